#include "maillist/csv_addresses.h"

#include <cstring>

using import_text::add_lines;
using import_text::address_from_parts;
using import_text::AddressParts;
using import_text::fail;
using import_text::holds_lines;
using import_text::join;
using import_text::normalize_name;
using import_text::strip_bom;
using import_text::trim;

namespace {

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

}  // namespace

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
