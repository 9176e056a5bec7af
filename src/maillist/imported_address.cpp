/*
 * Text helpers shared by the address readers, plus the step that turns an address's UTF-8 parts
 * into code page 437 lines in US order. address_from_parts builds the city line with join, then
 * feeds each part through add_lines, which splits on line breaks, converts, trims and drops blank
 * lines.
 */
#include "maillist/imported_address.h"

#include <algorithm>

#include "platform/text.h"

namespace import_text {

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

std::string upper_text(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upper(c);
    return out;
}

// Any byte other than an ASCII letter or digit is dropped, so "U.S.A." becomes "usa".
std::string normalize_name(std::string_view s) {
    std::string out;
    for (char c : s)
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out += c;
        else if (c >= 'A' && c <= 'Z')
            out += char(c + 32);
    return out;
}

std::string trim(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return std::string(s.substr(a, b - a));
}

std::string join(std::initializer_list<std::string_view> parts, const char* glue) {
    std::string out;
    for (auto p : parts) {
        std::string t = trim(p);
        if (t.empty()) continue;
        if (!out.empty()) out += glue;
        out += t;
    }
    return out;
}

std::string_view strip_bom(std::string_view s) {
    if (s.starts_with("\xEF\xBB\xBF")) s.remove_prefix(3);
    return s;
}

ImportResult fail(std::string error) {
    ImportResult r;
    r.error = std::move(error);
    return r;
}

bool holds_lines(const std::vector<ImportedAddress>& addresses) {
    return std::any_of(addresses.begin(), addresses.end(),
                       [](const ImportedAddress& a) { return !a.lines.empty(); });
}

namespace {

bool is_us(std::string_view country) {
    std::string n = normalize_name(country);
    return n.empty() || n == "us" || n == "usa" || n == "unitedstates" ||
           n == "unitedstatesofamerica";
}

}  // namespace

bool add_lines(std::string_view text, ImportedAddress& a) {
    size_t start = 0;
    // The <= lets text without a line break, or the text after its last break, be a line. "\r\n"
    // leaves an empty piece between its two bytes, which is dropped as blank. On text that is not
    // UTF-8, the lines added before it stay in a.
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        std::string line;
        if (!platform::utf8_to_cp437(text.substr(start, end - start), line, a.replaced))
            return false;
        line = trim(line);
        if (!line.empty()) a.lines.push_back(line);
        start = end + 1;
    }
    return true;
}

bool address_from_parts(const AddressParts& p, ImportedAddress& a) {
    std::string city_line = join({p.city, p.state, p.zip}, " ");
    // The && chain stops at the first part that fails. An empty country counts as the United
    // States and adds no line.
    return add_lines(p.name, a) && add_lines(p.company, a) && add_lines(p.street, a) &&
           add_lines(city_line, a) && (is_us(p.country) || add_lines(p.country, a));
}

}  // namespace import_text
