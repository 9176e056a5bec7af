#include "maillist/address_exchange.h"

#include <algorithm>
#include <cstring>

#include "maillist/record_format.h"
#include "platform/text.h"

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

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

bool is_us(std::string_view country) {
    std::string n = normalize_name(country);
    return n.empty() || n == "us" || n == "usa" || n == "unitedstates" ||
           n == "unitedstatesofamerica";
}

bool holds_lines(const std::vector<ImportedAddress>& addresses) {
    return std::any_of(addresses.begin(), addresses.end(),
                       [](const ImportedAddress& a) { return !a.lines.empty(); });
}

// The parts of an address, in UTF-8, as read from a file.
struct AddressParts {
    std::string name, company, street, city, state, zip, country;
};

// UTF-8 text (which may hold line breaks) into the address's code page 437 lines.
bool add_lines(std::string_view text, ImportedAddress& a) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        std::string line;
        if (!utf8_to_cp437(text.substr(start, end - start), line, a.replaced)) return false;
        line = trim(line);
        if (!line.empty()) a.lines.push_back(line);
        start = end + 1;
    }
    return true;
}

bool address_from_parts(const AddressParts& p, ImportedAddress& a) {
    std::string city_line = join({p.city, p.state, p.zip}, " ");
    return add_lines(p.name, a) && add_lines(p.company, a) && add_lines(p.street, a) &&
           add_lines(city_line, a) && (is_us(p.country) || add_lines(p.country, a));
}

// CSV.

enum class Role {
    none,
    name,
    title,
    first,
    middle,
    last,
    suffix,
    company,
    street1,
    street2,
    street3,
    city,
    state,
    zip,
    country,
    line1
};  // line1..line6 follow line1

Role exact_role(const std::string& n) {
    static const struct {
        const char* name;
        Role role;
    } table[] = {
        {"name", Role::name},
        {"fullname", Role::name},
        {"displayname", Role::name},
        {"contactname", Role::name},
        {"title", Role::title},
        {"nameprefix", Role::title},
        {"prefix", Role::title},
        {"salutation", Role::title},
        {"firstname", Role::first},
        {"givenname", Role::first},
        {"first", Role::first},
        {"forename", Role::first},
        {"middlename", Role::middle},
        {"additionalname", Role::middle},
        {"lastname", Role::last},
        {"familyname", Role::last},
        {"surname", Role::last},
        {"last", Role::last},
        {"suffix", Role::suffix},
        {"namesuffix", Role::suffix},
        {"company", Role::company},
        {"companyname", Role::company},
        {"organization", Role::company},
        {"organisation", Role::company},
        {"organizationname", Role::company},
        {"organisationname", Role::company},
        {"organization1name", Role::company},
        {"org", Role::company},
        {"street", Role::street1},
        {"address", Role::street1},
        {"streetaddress", Role::street1},
        {"address1", Role::street1},
        {"addressline1", Role::street1},
        {"street1", Role::street1},
        {"address2", Role::street2},
        {"addressline2", Role::street2},
        {"street2", Role::street2},
        {"address3", Role::street3},
        {"addressline3", Role::street3},
        {"street3", Role::street3},
        {"city", Role::city},
        {"town", Role::city},
        {"locality", Role::city},
        {"state", Role::state},
        {"region", Role::state},
        {"province", Role::state},
        {"stateprovince", Role::state},
        {"stateorprovince", Role::state},
        {"zip", Role::zip},
        {"zipcode", Role::zip},
        {"postalcode", Role::zip},
        {"postcode", Role::zip},
        {"zippostalcode", Role::zip},
        {"country", Role::country},
        {"countryregion", Role::country},
        {"countryname", Role::country},
    };
    for (const auto& row : table)
        if (n == row.name) return row.role;
    if (n.size() == 5 && n.starts_with("line") && n[4] >= '1' && n[4] <= '6')
        return Role(int(Role::line1) + (n[4] - '1'));
    return Role::none;
}

// A column name as address books write it ("Address 1 - Street", "Business Postal Code").
Role column_role(std::string_view header) {
    std::string n = normalize_name(header);
    Role r = exact_role(n);
    if (r != Role::none) return r;
    for (const char* prefix : {"address1", "address", "home", "business", "work", "other",
                               "mailing", "primary", "postal"}) {
        if (!n.starts_with(prefix) || n.size() == std::strlen(prefix)) continue;
        r = exact_role(n.substr(std::strlen(prefix)));
        if (r >= Role::street1 && r <= Role::country) return r;
    }
    return Role::none;
}

struct CsvRow {
    std::vector<std::string> fields;
    uint32_t line = 0;
};

// The separator found most often in the first row that holds any (a file of one column has
// none: comma then).
char detect_separator(std::string_view s) {
    const char seps[3] = {',', ';', '\t'};
    int counts[3] = {};
    bool quoted = false;
    for (char c : s) {
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == '\n') {
            if (counts[0] + counts[1] + counts[2] > 0) break;
        } else if (!quoted) {
            for (int i = 0; i < 3; ++i)
                if (c == seps[i]) ++counts[i];
        }
    }
    int best = 0;
    for (int i = 1; i < 3; ++i)
        if (counts[i] > counts[best]) best = i;
    return seps[best];
}

// The most fields a row may hold: address books write a few dozen columns at most.
constexpr size_t max_csv_fields = 1000;

// Reads rows one at a time, so that a file costs the memory of one row beside its addresses.
class CsvParser {
public:
    explicit CsvParser(std::string_view s) : s_(s), sep_(detect_separator(s)) {}
    // The next row that is not blank; false at the end or on an error (then error is set).
    bool next(CsvRow& row, std::string& error);

private:
    std::string_view s_;
    char sep_;
    size_t i_ = 0;
    uint32_t line_ = 1;
};

bool CsvParser::next(CsvRow& row, std::string& error) {
    const std::string_view s = s_;
    size_t& i = i_;
    uint32_t& line = line_;
    while (i < s.size()) {
        row.fields.clear();
        row.line = line;
        bool blank = true;
        for (;;) {  // one field
            if (row.fields.size() == max_csv_fields) {
                error = "line " + std::to_string(row.line) + ": more than " +
                        std::to_string(max_csv_fields) + " fields";
                return false;
            }
            std::string& field = row.fields.emplace_back();
            if (i < s.size() && s[i] == '"') {
                uint32_t quote_line = line;
                ++i;
                for (;;) {
                    const size_t stop = s.find_first_of("\"\n", i);
                    if (stop == std::string_view::npos) {
                        error = "line " + std::to_string(quote_line) + ": unterminated quote";
                        return false;
                    }
                    field.append(s.substr(i, stop - i));
                    i = stop;
                    if (s[i] == '"') {
                        if (i + 1 < s.size() && s[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    ++line;
                    field += s[i++];
                }
            }
            // Text after a closing quote (not RFC 4180) is kept as it stands.
            const char stops[4] = {sep_, '\n', '\r', 0};
            size_t stop = s.find_first_of(std::string_view(stops, 3), i);
            if (stop == std::string_view::npos) stop = s.size();
            field.append(s.substr(i, stop - i));
            i = stop;
            if (blank && !trim(field).empty()) blank = false;
            if (i < s.size() && s[i] == sep_) {
                ++i;
                continue;
            }
            break;
        }
        if (i < s.size() && s[i] == '\r') ++i;
        if (i < s.size() && s[i] == '\n') ++i;
        ++line;
        if (!blank) return true;
    }
    return false;
}

ImportResult fail(std::string error) {
    ImportResult r;
    r.error = std::move(error);
    return r;
}

std::string_view strip_bom(std::string_view s) {
    if (s.starts_with("\xEF\xBB\xBF")) s.remove_prefix(3);
    return s;
}

// vCard.

std::string upper_text(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upper(c);
    return out;
}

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

std::string latin1_to_utf8(std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x80) {
            out += char(c);
        } else {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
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
    if (latin1) p.value = latin1_to_utf8(p.value);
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

bool utf8_to_cp437(std::string_view text, std::string& out, bool& replaced) {
    out.clear();
    for (size_t i = 0; i < text.size();) {
        unsigned char b = text[i];
        uint32_t c = 0;
        int extra = 0;
        if (b < 0x80)
            c = b;
        else if ((b & 0xE0) == 0xC0)
            c = b & 0x1F, extra = 1;
        else if ((b & 0xF0) == 0xE0)
            c = b & 0x0F, extra = 2;
        else if ((b & 0xF8) == 0xF0)
            c = b & 0x07, extra = 3;
        else
            return false;
        if (i + extra >= text.size() && extra > 0) return false;  // cut short
        for (int k = 1; k <= extra; ++k) {
            unsigned char cb = text[i + k];
            if ((cb & 0xC0) != 0x80) return false;
            c = (c << 6) | (cb & 0x3F);
        }
        static const uint32_t least[4] = {0, 0x80, 0x800, 0x10000};
        if (c < least[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        i += extra + 1;
        if (c == 0xFEFF) continue;  // a byte-order mark inside the text
        uint8_t byte = (c >= 0x20 && c != 0x7F) ? platform::unicode_to_cp437(c) : 0;
        if (byte == 0) {
            byte = uint8_t(plain_letter(c));
            replaced = true;
        }
        out += char(byte);
    }
    return true;
}

std::string cp437_to_utf8(std::string_view text) {
    std::string out;
    for (unsigned char b : text) {
        uint32_t c = platform::cp437_to_unicode(b);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

ImportResult read_csv_addresses(std::string_view bytes) {
    std::string_view s = strip_bom(bytes);
    CsvParser parser(s);
    CsvRow row;
    std::string error;
    if (!parser.next(row, error))
        return fail(error.empty() ? "the file holds no addresses" : error);
    std::vector<Role> roles;
    bool header = false;
    for (const auto& f : row.fields) {
        roles.push_back(column_role(f));
        if (roles.back() != Role::none) header = true;
    }
    bool more = !header || parser.next(row, error);
    if (!more && !error.empty()) return fail(error);
    if (!more) return fail("the file holds a header and no addresses");
    ImportResult result;
    std::string text_error;  // the first row that is not text; an error of the form wins
    for (; more; more = parser.next(row, error)) {
        if (!text_error.empty()) continue;
        ImportedAddress a;
        a.where = row.line;
        bool ok = true;
        if (!header) {
            for (const auto& f : row.fields) ok = ok && add_lines(f, a);
        } else {
            AddressParts p;
            std::string title, first, middle, last, suffix, street[3], lines[6];
            bool by_lines = false;
            for (size_t c = 0; c < row.fields.size() && c < roles.size(); ++c) {
                const std::string& f = row.fields[c];
                auto set = [&](std::string& to) {
                    if (to.empty()) to = f;
                };
                switch (roles[c]) {
                    case Role::none: break;
                    case Role::name: set(p.name); break;
                    case Role::title: set(title); break;
                    case Role::first: set(first); break;
                    case Role::middle: set(middle); break;
                    case Role::last: set(last); break;
                    case Role::suffix: set(suffix); break;
                    case Role::company: set(p.company); break;
                    case Role::street1: set(street[0]); break;
                    case Role::street2: set(street[1]); break;
                    case Role::street3: set(street[2]); break;
                    case Role::city: set(p.city); break;
                    case Role::state: set(p.state); break;
                    case Role::zip: set(p.zip); break;
                    case Role::country: set(p.country); break;
                    default:
                        by_lines = true;
                        set(lines[int(roles[c]) - int(Role::line1)]);
                        break;
                }
            }
            if (by_lines) {
                for (const auto& l : lines) ok = ok && add_lines(l, a);
            } else {
                if (trim(p.name).empty()) p.name = join({title, first, middle, last, suffix}, " ");
                for (const auto& st : street) {
                    if (trim(st).empty()) continue;
                    if (!p.street.empty()) p.street += '\n';
                    p.street += st;
                }
                ok = address_from_parts(p, a);
            }
        }
        if (!ok) text_error = "line " + std::to_string(row.line) + ": not UTF-8 text";
        if (ok) result.addresses.push_back(std::move(a));
    }
    if (!error.empty()) return fail(error);
    if (!text_error.empty()) return fail(text_error);
    if (!holds_lines(result.addresses)) return fail("the file holds no addresses");
    result.ok = true;
    return result;
}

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

namespace {

void append_utf8(uint32_t c, std::string& out) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

}  // namespace

TextEncoding text_encoding(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE")) return TextEncoding::utf16_little_endian;
    if (bytes.starts_with("\xFE\xFF")) return TextEncoding::utf16_big_endian;
    if (bytes.starts_with("\xEF\xBB\xBF")) return TextEncoding::utf8;
    // Without a mark: text that holds zero bytes is UTF-16, its ASCII characters (the digits,
    // spaces, commas and line ends of any address at least) with their zero byte second (little
    // endian) or first (big endian). Zero bytes scattered in other text make it neither.
    size_t zeros[2] = {};
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == 0) ++zeros[i % 2];
    if (zeros[0] + zeros[1] == 0) return TextEncoding::utf8;
    const size_t units = bytes.size() / 2;
    if (bytes.size() % 2 != 0 || std::max(zeros[0], zeros[1]) * 4 < units)
        return TextEncoding::unknown;
    return zeros[1] >= zeros[0] ? TextEncoding::utf16_little_endian
                                : TextEncoding::utf16_big_endian;
}

bool utf16_to_utf8(std::string_view bytes, bool big_endian, std::string& out) {
    out.clear();
    if (bytes.size() % 2 != 0) return false;
    out.reserve(bytes.size() / 2);
    auto unit = [&](size_t at) {
        const auto a = uint8_t(bytes[at]), b = uint8_t(bytes[at + 1]);
        return big_endian ? uint32_t(a << 8 | b) : uint32_t(b << 8 | a);
    };
    size_t at = 0;
    if (bytes.size() >= 2 && unit(0) == 0xFEFF) at = 2;  // the byte-order mark
    for (; at < bytes.size(); at += 2) {
        uint32_t c = unit(at);
        if (c >= 0xDC00 && c <= 0xDFFF) return false;  // a second half alone
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (at + 3 >= bytes.size()) return false;
            const uint32_t low = unit(at + 2);
            if (low < 0xDC00 || low > 0xDFFF) return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            at += 2;
        }
        if (c == 0) return false;  // no text holds a NUL
        append_utf8(c, out);
    }
    return true;
}

ImportResult read_addresses(std::string_view bytes) {
    // UTF-16 (a spreadsheet's "Unicode text") is read as the text it is.
    std::string decoded;
    const TextEncoding encoding = text_encoding(bytes);
    if (encoding != TextEncoding::utf8) {
        if (encoding == TextEncoding::unknown ||
            !utf16_to_utf8(bytes, encoding == TextEncoding::utf16_big_endian, decoded))
            return fail("not UTF-8 or UTF-16 text");
        bytes = decoded;
    }
    std::string_view s = strip_bom(bytes);
    size_t at = s.find_first_not_of(" \t\r\n");
    if (at != std::string_view::npos && s.size() - at >= 11 &&
        upper_text(s.substr(at, 11)) == "BEGIN:VCARD")
        return read_vcard_addresses(bytes);
    return read_csv_addresses(bytes);
}

namespace {

std::string record_key(const std::vector<std::string>& lines) {
    std::string key;
    for (const auto& l : lines) {
        key += upper_text(l);
        key += '\n';
    }
    return key;
}

void to_record_lines(const std::vector<std::string>& lines, RecordLines& out) {
    std::memset(out, 0, sizeof out);
    for (size_t i = 0; i < lines.size() && i < size_t(record_line_count); ++i)
        std::memcpy(out[i], lines[i].data(), std::min(lines[i].size(), size_t(record_line_max)));
}

// The imported addresses fitted to the rule, in file order (an empty one is skipped).
using FreshRecords = std::vector<std::vector<std::string>>;

// A record of the list, with where its own first line begins.
struct StoredRecord {
    std::vector<std::string> lines;
    uint64_t start = 0;
};

// The list's records as the mail list reads them.
struct StoredList {
    bool ok = true;  // false: the bytes are not a mail list
    char separator = '*';
    uint64_t end = 0;  // where its text ends
    std::vector<StoredRecord> records;
};

StoredList read_list(std::string_view existing) {
    StoredList list;
    MemoryInput input(existing);
    LineReader reader(input);
    list.end = reader.end();
    if (list.end == 0) return list;
    const int first = reader.first_byte();
    if (!is_separator_character(first)) {
        list.ok = false;
        return list;
    }
    list.separator = char(first);
    RecordReader records(reader, list.separator);
    while (const ListRecord* record = records.next()) {
        StoredRecord& stored = list.records.emplace_back();
        stored.start = record->own_first_byte;
        for (int i = 0; i < record->line_count; ++i)
            stored.lines.emplace_back(line_text(record->lines[i]));
    }
    return list;
}

// The characters of a record's key (record_key) one at a time, from its lines or from a key
// already made; compare orders keys as their strings are ordered.
class KeyCursor {
public:
    explicit KeyCursor(const std::vector<std::string>& lines) : lines_(&lines) {}
    explicit KeyCursor(std::string_view key) : key_(key) {}
    int compare(KeyCursor other) {
        for (;;) {
            const int a = next(), b = other.next();
            if (a != b) return a < b ? -1 : 1;
            if (a < 0) return 0;
        }
    }

private:
    int next() {  // -1 at the end
        if (!lines_) return at_ < key_.size() ? uint8_t(key_[at_++]) : -1;
        while (line_ < lines_->size()) {
            const std::string& l = (*lines_)[line_];
            if (at_ < l.size()) return uint8_t(upper(l[at_++]));
            ++line_;
            at_ = 0;
            return '\n';
        }
        return -1;
    }
    const std::vector<std::string>* lines_ = nullptr;
    std::string_view key_;
    size_t line_ = 0;
    size_t at_ = 0;
};

// The duplicate keys of the list's records (trailing empty lines left out), sorted.
std::vector<std::string> sorted_keys(const std::vector<StoredRecord>& records) {
    std::vector<std::string> keys;
    for (const auto& r : records) {
        std::vector<std::string> lines = r.lines;
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        keys.push_back(record_key(lines));
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The 39-character and six-line rule, and the separator at a line's start, for one address:
// its lines as they go in (empty lines left out; none when it is skipped). What it breaks goes
// into what; refused is set when it breaks the rule and options do not allow a cut.
std::vector<std::string> fit_address(ImportedAddress& a, char separator,
                                     const MergeOptions& options, std::string& what,
                                     bool& over_rule, bool& refused) {
    std::vector<std::string> lines = std::move(a.lines);  // each address is fitted once
    over_rule = false;  // a long line, a separator at a line's start, too many lines
    if (a.replaced) what += "; characters replaced";
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].size() > size_t(record_line_max)) {
            what += "; line " + std::to_string(i + 1) + " has " + std::to_string(lines[i].size()) +
                    " characters";
            over_rule = true;
            if (options.cut)
                lines[i] = trim(lines[i].substr(0, record_line_max));
            else
                refused = true;
        }
        if (!lines[i].empty() && lines[i][0] == separator) {
            what += "; line " + std::to_string(i + 1) + " begins with the separator";
            over_rule = true;
            if (options.cut) {
                // Separators and blanks mixed ("* * c") all go, so the line never starts
                // with the separator again.
                const char leading[] = {separator, ' ', '\t', '\0'};
                size_t text = lines[i].find_first_not_of(leading);
                lines[i] = text == std::string::npos ? "" : trim(lines[i].substr(text));
            } else
                refused = true;
        }
    }
    if (lines.size() > size_t(record_line_count)) {
        what += "; " + std::to_string(lines.size()) + " lines";
        over_rule = true;
        if (options.cut)
            lines.resize(record_line_count);
        else
            refused = true;
    }
    std::erase_if(lines, [](const std::string& l) { return l.empty(); });
    if (lines.empty())
        what += "; no name or address (skipped)";
    else if (a.no_postal_address)
        what += "; no postal address";
    return lines;
}

// Every address fitted to the rule, in file order, with one report per address concerned.
// False when an address breaks the rule and options do not allow a cut.
bool fit_addresses(std::vector<ImportedAddress>& addresses, char separator,
                   const MergeOptions& options, bool vcard, FreshRecords& fresh,
                   MergeResult& result) {
    const std::string where_word = vcard ? "card " : "line ";
    bool refused = false;
    fresh.reserve(addresses.size());
    for (auto& a : addresses) {
        std::string what;
        bool over_rule = false;
        fresh.push_back(fit_address(a, separator, options, what, over_rule, refused));
        if (!what.empty()) {
            result.reports.push_back(where_word + std::to_string(a.where) + ": " + what.substr(2) +
                                     (options.cut && over_rule ? " (cut)" : ""));
        }
    }
    return !refused;
}

// The indexes of the fresh addresses that go in, in file order: not empty and not already in
// the list or among earlier addresses. The others count as duplicates.
std::vector<size_t> drop_duplicates(const FreshRecords& fresh, const std::vector<std::string>& keys,
                                    int& duplicates) {
    // The fresh records' keys are compared where they stand, never made: a large file's
    // addresses are not held twice.
    std::vector<size_t> order;
    for (size_t i = 0; i < fresh.size(); ++i)
        if (!fresh[i].empty()) order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        return KeyCursor(fresh[x]).compare(KeyCursor(fresh[y])) < 0;
    });
    auto in_list = [&](const std::vector<std::string>& lines) {
        const auto at = std::lower_bound(keys.begin(), keys.end(), lines,
                                         [](const std::string& key, const auto& l) {
                                             return KeyCursor(key).compare(KeyCursor(l)) < 0;
                                         });
        return at != keys.end() && KeyCursor(*at).compare(KeyCursor(lines)) == 0;
    };
    std::vector<bool> keep(fresh.size(), false);
    for (size_t k = 0; k < order.size(); ++k) {
        bool dup =
            in_list(fresh[order[k]]) ||
            (k > 0 && KeyCursor(fresh[order[k - 1]]).compare(KeyCursor(fresh[order[k]])) == 0);
        if (dup)
            ++duplicates;
        else
            keep[order[k]] = true;
    }
    std::vector<size_t> kept;
    for (size_t i = 0; i < fresh.size(); ++i)
        if (keep[i]) kept.push_back(i);
    return kept;
}

// The order of the records: entries >= 0 are list records, < 0 are -(fresh index) - 1.
using MergeOrder = std::vector<int64_t>;

int64_t fresh_entry(size_t i) { return -int64_t(i) - 1; }

bool list_is_sorted(const std::vector<StoredRecord>& records) {
    for (size_t i = 1; i < records.size(); ++i)
        if (sorts_after(records[i - 1].lines[0], records[i].lines[0]) &&
            !sorts_after(records[i].lines[0], records[i - 1].lines[0]))
            return false;
    return true;
}

// Each new record, in file order, goes before the first record that then sorts after it.
MergeOrder sorted_order(const std::vector<StoredRecord>& records, const FreshRecords& fresh,
                        const std::vector<size_t>& kept) {
    if (list_is_sorted(records)) {
        // Inserting one by one before the first record that sorts after: on a sorted list
        // that is a merge, later imports going before equal earlier ones.
        std::vector<size_t> news(kept.rbegin(), kept.rend());
        std::stable_sort(news.begin(), news.end(), [&](size_t x, size_t y) {
            return !sorts_after(fresh[x][0], fresh[y][0]) && sorts_after(fresh[y][0], fresh[x][0]);
        });
        MergeOrder merged;
        size_t i = 0, j = 0;
        while (i < records.size() || j < news.size()) {
            if (j < news.size() &&
                (i == records.size() || sorts_after(records[i].lines[0], fresh[news[j]][0])))
                merged.push_back(fresh_entry(news[j++]));
            else
                merged.push_back(int64_t(i++));
        }
        return merged;
    }
    MergeOrder order;
    for (size_t i = 0; i < records.size(); ++i) order.push_back(int64_t(i));
    auto first_of_entry = [&](int64_t e) -> const std::string& {
        return e >= 0 ? records[size_t(e)].lines[0] : fresh[size_t(-e - 1)][0];
    };
    for (size_t i : kept) {
        const std::string& line = fresh[i][0];
        auto at = std::find_if(order.begin(), order.end(),
                               [&](int64_t e) { return sorts_after(first_of_entry(e), line); });
        order.insert(at, fresh_entry(i));
    }
    return order;
}

MergeOrder merge_order(const std::vector<StoredRecord>& records, const FreshRecords& fresh,
                       const std::vector<size_t>& kept, bool sorted) {
    if (sorted) return sorted_order(records, fresh, kept);
    MergeOrder order;
    for (size_t i = 0; i < records.size(); ++i) order.push_back(int64_t(i));
    for (size_t i : kept) order.push_back(fresh_entry(i));
    return order;
}

// The bytes: list records keep their bytes up to the next record; a new record before
// another goes in as insert_bytes, one at the end as append_bytes.
std::string list_bytes(std::string_view existing, const StoredList& list, const FreshRecords& fresh,
                       const MergeOrder& order, size_t added) {
    const std::vector<StoredRecord>& records = list.records;
    std::string out;
    out.reserve(existing.size() + added * 64);
    out.append(existing.substr(0, records.empty() ? list.end : records[0].start));
    bool at_record_start = !records.empty();
    RecordLines buffer;
    for (int64_t e : order) {
        if (e >= 0) {
            size_t i = size_t(e);
            uint64_t stop = i + 1 < records.size() ? records[i + 1].start : list.end;
            out.append(existing.substr(records[i].start, stop - records[i].start));
            at_record_start = i + 1 < records.size();
        } else {
            to_record_lines(fresh[size_t(-e - 1)], buffer);
            if (at_record_start)
                out += insert_bytes(buffer, list.separator);
            else
                out += append_bytes(buffer, list.separator,
                                    out.empty() ? -1 : (unsigned char)out.back());
        }
    }
    return out;
}

// Where each list record went: record k (from 1) is new_numbers[k - 1].
std::vector<uint16_t> new_numbers(const MergeOrder& order, size_t list_records) {
    std::vector<uint16_t> numbers(list_records);
    for (size_t at = 0; at < order.size(); ++at)
        if (order[at] >= 0) numbers[size_t(order[at])] = uint16_t(at + 1);
    return numbers;
}

}  // namespace

MergeResult merge_addresses(std::string_view existing, std::vector<ImportedAddress> addresses,
                            const MergeOptions& options, bool vcard) {
    MergeResult result;
    const StoredList list = read_list(existing);
    if (!list.ok) {
        result.error = "the list is not a mail list";
        return result;
    }
    FreshRecords fresh;
    const bool fitted = fit_addresses(addresses, list.separator, options, vcard, fresh, result);
    std::vector<ImportedAddress>().swap(addresses);  // their lines are in fresh now
    if (!fitted) {
        result.error = "addresses longer than 39 characters or 6 lines; nothing imported";
        result.needs_cut = true;
        return result;
    }
    const std::vector<size_t> kept =
        drop_duplicates(fresh, sorted_keys(list.records), result.duplicates);
    if (list.records.size() + kept.size() > size_t(max_record_count)) {
        result.error = "the list would hold more than 65534 records";
        return result;
    }
    const MergeOrder order = merge_order(list.records, fresh, kept, options.sorted);
    result.list = list_bytes(existing, list, fresh, order, kept.size());
    result.new_numbers = new_numbers(order, list.records.size());
    result.added = int(kept.size());
    result.ok = true;
    return result;
}

MergeResult import_addresses(std::string_view file, std::string_view existing,
                             const MergeOptions& options) {
    ImportResult read = read_addresses(file);
    if (!read.ok) {
        MergeResult result;
        result.error = read.error;
        result.bad_file = true;
        return result;
    }
    return merge_addresses(existing, std::move(read.addresses), options, read.vcard);
}

std::string import_summary(const MergeResult& result) {
    return std::to_string(result.added) + " addresses imported, " +
           std::to_string(result.duplicates) + " duplicates skipped, " +
           std::to_string(result.reports.size()) + " reported";
}

bool export_csv(std::string_view list, const std::vector<uint16_t>& tagged, std::string& csv) {
    csv = "Line 1,Line 2,Line 3,Line 4,Line 5,Line 6";
    if (!tagged.empty()) csv += ",Tagged";
    csv += "\r\n";
    MemoryInput input(list);
    LineReader reader(input);
    if (reader.end() == 0) return true;
    int first = reader.first_byte();
    if (!is_separator_character(first)) return false;
    RecordLines lines;
    for (uint32_t n = 1; read_record(reader, char(first), lines); ++n) {
        for (int i = 0; i < record_line_count; ++i) {
            if (i > 0) csv += ',';
            std::string text = cp437_to_utf8(line_text(lines[i]));
            if (text.find_first_of(",\"\r\n;\t") != std::string::npos || text.starts_with(' ') ||
                text.ends_with(' ')) {
                csv += '"';
                for (char c : text) {
                    if (c == '"') csv += '"';
                    csv += c;
                }
                csv += '"';
            } else {
                csv += text;
            }
        }
        if (!tagged.empty())
            csv += std::find(tagged.begin(), tagged.end(), n) != tagged.end() ? ",Yes" : ",";
        csv += "\r\n";
    }
    return true;
}
