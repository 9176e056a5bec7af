#include "maillist/vcard_addresses.h"

#include <algorithm>

#include "platform/text.h"

using import_text::address_from_parts;
using import_text::AddressParts;
using import_text::fail;
using import_text::holds_lines;
using import_text::join;
using import_text::strip_bom;
using import_text::trim;
using import_text::upper;
using import_text::upper_text;

namespace {

std::string decode_quoted_printable(std::string_view s) {
    auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        c = upper(c);
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '=' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
            out += char(hex(s[i + 1]) * 16 + hex(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Splits a structured value at unescaped sep, undoing backslash escapes.
std::vector<std::string> split_value(std::string_view v, char sep) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < v.size(); ++i) {
        char c = v[i];
        if (c == '\\' && i + 1 < v.size()) {
            char e = v[++i];
            parts.back() += (e == 'n' || e == 'N') ? '\n' : e;
        } else if (c == sep) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

struct Property {
    std::string name;                 // upper case, group removed
    std::vector<std::string> params;  // upper case
    std::string value;                // decoded to UTF-8, escapes still in
};

bool parse_property(std::string_view line, Property& p) {
    bool quoted = false;
    size_t colon = std::string_view::npos;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon == std::string_view::npos) return false;
    std::string head = upper_text(line.substr(0, colon));
    std::string_view value = line.substr(colon + 1);
    std::vector<std::string> parts = split_value(head, ';');
    p.name = parts[0];
    if (size_t dot = p.name.rfind('.'); dot != std::string::npos) p.name.erase(0, dot + 1);
    p.params.assign(parts.begin() + 1, parts.end());
    bool qp = false, latin1 = false;
    for (const auto& param : p.params) {
        if (param == "QUOTED-PRINTABLE" || param == "ENCODING=QUOTED-PRINTABLE") qp = true;
        if (param == "CHARSET=ISO-8859-1" || param == "CHARSET=WINDOWS-1252") latin1 = true;
    }
    p.value = qp ? decode_quoted_printable(value) : std::string(value);
    if (latin1) p.value = platform::latin1_to_utf8(p.value);
    return true;
}

// Lower is more preferred: PREF=n, a "pref" type, else none.
int preference(const Property& p) {
    int best = 1000;
    for (const auto& param : p.params) {
        if (param == "PREF") best = std::min(best, 1);
        if (param.starts_with("PREF=")) {
            int n = 0;
            for (char c : param.substr(5))
                if (c >= '0' && c <= '9' && n < 100) n = n * 10 + (c - '0');
            best = std::min(best, n);
        }
        if (param.starts_with("TYPE=")) {
            for (const auto& t : split_value(param.substr(5), ','))
                if (t == "PREF") best = std::min(best, 1);
        }
    }
    return best;
}

bool card_address(const std::vector<Property>& props, ImportedAddress& a) {
    AddressParts parts;
    const Property* adr = nullptr;
    std::string n_name;
    for (const auto& p : props) {
        if (p.name == "FN" && parts.name.empty()) parts.name = split_value(p.value, '\x01')[0];
        if (p.name == "N" && n_name.empty()) {
            auto n = split_value(p.value, ';');
            n.resize(5);
            n_name = join({n[3], n[1], n[2], n[0], n[4]}, " ");
        }
        if (p.name == "ORG" && parts.company.empty()) parts.company = split_value(p.value, ';')[0];
        if (p.name == "ADR" && (!adr || preference(p) < preference(*adr))) adr = &p;
    }
    if (trim(parts.name).empty()) parts.name = n_name;
    a.no_postal_address = adr == nullptr;
    if (adr) {
        auto c = split_value(adr->value, ';');
        c.resize(7);
        std::string street;
        for (std::string_view s :
             {std::string_view(c[1]), std::string_view(c[2]), std::string_view(c[0])}) {
            if (trim(s).empty()) continue;
            if (!street.empty()) street += '\n';
            street += s;
        }
        parts.street = street;
        parts.city = c[3];
        parts.state = c[4];
        parts.zip = c[5];
        parts.country = c[6];
    }
    return address_from_parts(parts, a);
}

}  // namespace

ImportResult read_vcard_addresses(std::string_view bytes) {
    std::string_view s = strip_bom(bytes);
    // Physical lines, then logical ones: folded lines (beginning with a space or tab) and
    // quoted-printable soft line breaks (a line ending in "=") join the line before.
    std::vector<std::string> lines;
    bool soft_break = false;
    for (size_t at = 0; at < s.size();) {
        size_t end = s.find('\n', at);
        if (end == std::string_view::npos) end = s.size();
        std::string_view line = s.substr(at, end - at);
        if (line.ends_with('\r')) line.remove_suffix(1);
        at = end + 1;
        if (soft_break && !lines.empty()) {
            lines.back().pop_back();  // the "="
            lines.back() += line;
        } else if (!lines.empty() && !line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            lines.back() += line.substr(1);
        } else {
            lines.emplace_back(line);
        }
        const std::string& last = lines.back();
        size_t colon = last.find(':');
        soft_break = last.ends_with('=') && colon != std::string::npos &&
                     upper_text(std::string_view(last).substr(0, colon)).find("QUOTED-PRINTABLE") !=
                         std::string::npos;
    }
    ImportResult result;
    result.vcard = true;
    std::vector<Property> card;
    bool in_card = false;
    uint32_t number = 0;
    for (const auto& line : lines) {
        std::string u = upper_text(trim(line));
        if (u == "BEGIN:VCARD") {
            if (in_card) return fail("card " + std::to_string(number) + ": no END:VCARD");
            in_card = true;
            ++number;
            card.clear();
        } else if (u == "END:VCARD") {
            if (!in_card) return fail("card " + std::to_string(number + 1) + ": no BEGIN:VCARD");
            in_card = false;
            ImportedAddress a;
            a.where = number;
            if (!card_address(card, a))
                return fail("card " + std::to_string(number) + ": not UTF-8 text");
            result.addresses.push_back(std::move(a));
        } else if (in_card) {
            Property p;
            if (parse_property(line, p)) card.push_back(std::move(p));
        }
    }
    if (in_card) return fail("card " + std::to_string(number) + ": no END:VCARD");
    if (number == 0) return fail("the file holds no vCard");
    if (!holds_lines(result.addresses)) return fail("the file holds no addresses");
    result.ok = true;
    return result;
}
