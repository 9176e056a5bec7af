/*
 * Checks mailing-list address records. read_address_records splits the list bytes into records of
 * text lines. find_zip_code takes the last word of the last non-blank line after the first as the
 * ZIP code and the word before it as the state, and check_address turns that into problem texts.
 * MailingCounts and summary_lines tally pieces by ZIP area. Line indexes are 0-based inside
 * records; problem line numbers are 1-based, with 0 for a whole-record problem.
 */
#include "maillist/address_check.h"

#include <cstdio>

#include "maillist/postal_tables.h"
#include "maillist/record_format.h"
#include "platform/text.h"
#include "setup/barcode_settings.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

// A byte of a line as a capital letter or digit; 0 for a word break.
char folded_char(uint8_t byte) {
    // Bytes from 0x80 up are read as code page 437 and reduced to a plain letter, so an accented
    // letter counts as its base letter; anything else not a letter or digit becomes a break.
    if (byte >= 0x80)
        byte = static_cast<uint8_t>(platform::plain_letter(platform::cp437_to_unicode(byte)));
    if (byte >= 'a' && byte <= 'z') byte = static_cast<uint8_t>(byte - 'a' + 'A');
    return is_upper(static_cast<char>(byte)) || is_digit(static_cast<char>(byte))
               ? static_cast<char>(byte)
               : 0;
}

// The words of a line split at spaces, as written.
std::vector<std::string_view> raw_words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

bool blank(std::string_view line) { return line.find_first_not_of(" \t") == line.npos; }

}  // namespace

std::vector<AddressRecord> read_address_records(std::string_view list_bytes) {
    std::vector<AddressRecord> records;
    MemoryInput input(list_bytes);
    LineReader lines(input);
    // The list's first byte names the separator; an empty list (negative) or a byte that is not a
    // separator character gives no records.
    const int separator = lines.first_byte();
    if (separator < 0 || !is_separator_character(separator)) return records;
    RecordReader reader(lines, static_cast<char>(separator));
    // Reading stops at max_record_count records even when more follow.
    while (records.size() < size_t(max_record_count)) {
        const ListRecord* record = reader.next();
        if (!record) break;
        AddressRecord& r = records.emplace_back();
        r.number = record->number;
        r.lines.reserve(static_cast<size_t>(record->line_count));
        for (int i = 0; i < record->line_count; ++i)
            r.lines.emplace_back(line_text(record->lines[i]));
    }
    return records;
}

// Example: "12 Main-St." folds to "12 MAIN ST"; with standard_words, each word
// standard_address_word knows is replaced by its standard form.
std::string fold_line(std::string_view line, bool standard_words) {
    std::string out;
    std::string word;
    const auto end_word = [&] {
        if (word.empty()) return;
        if (!out.empty()) out += ' ';
        const std::string_view standard = standard_words ? standard_address_word(word) : "";
        out += standard.empty() ? std::string_view(word) : standard;
        word.clear();
    };
    for (const char ch : line) {
        const char c = folded_char(static_cast<uint8_t>(ch));
        // An apostrophe joins its word ("O'NEIL" is ONEIL).
        if (c == 0 && (ch == '\'' || ch == '`')) continue;
        if (c == 0) {
            end_word();
        } else {
            word += c;
        }
    }
    end_word();
    return out;
}

ZipCode find_zip_code(const std::vector<std::string>& lines) {
    ZipCode zip;
    int last = -1;
    // Index 0 is never searched, so a ZIP code on a record's first line is not found.
    for (int i = static_cast<int>(lines.size()) - 1; i >= 1 && last < 0; --i)
        if (!blank(lines[i])) last = i;
    if (last < 0) return zip;
    const std::vector<std::string_view> words = raw_words(lines[static_cast<size_t>(last)]);
    if (words.empty()) return zip;
    const std::string_view token = words.back();
    std::string digits;
    // The word may hold only digits and hyphens; any other character means no ZIP code at all.
    for (const char c : token) {
        if (is_digit(c))
            digits += c;
        else if (c != '-')
            return zip;
    }
    if (digits.empty()) return zip;
    zip.line = last;
    zip.written = std::string(token);
    zip.digits = digits;
    const size_t hyphen = token.find('-');
    // "12345", "123456789" and "12345-6789" are valid; "1234-56789" (hyphen at 4) and "1234" are
    // found but invalid.
    zip.valid = (hyphen == token.npos && (digits.size() == 5 || digits.size() == 9)) ||
                (hyphen == 5 && token.size() == 10 && digits.size() == 9);
    if (words.size() >= 2) {
        std::string state;
        // Dots and commas are dropped, so "N.Y.," gives "NY"; any other non-letter leaves
        // state_word empty while the ZIP fields already set stand.
        for (const char c : words[words.size() - 2]) {
            if (c == '.' || c == ',') continue;
            const char f = folded_char(static_cast<uint8_t>(c));
            if (!is_upper(f)) return zip;
            state += f;
        }
        zip.state_word = state;
    }
    return zip;
}

std::string problem_line(const AddressProblem& problem, const std::vector<std::string>& lines) {
    std::string text = "RECORD " + std::to_string(problem.record) + ": ";
    if (problem.line > 0) {
        text += "LINE " + std::to_string(problem.line);
        if (size_t(problem.line) <= lines.size())
            text += " \"" + lines[static_cast<size_t>(problem.line - 1)] + "\"";
        text += ": ";
    }
    return text + problem.text;
}

std::vector<AddressProblem> check_address(const AddressRecord& record, bool imb) {
    std::vector<AddressProblem> problems;
    const auto add = [&](int line, std::string text) {
        problems.push_back({record.number, line, std::move(text)});
    };
    // Only non-blank lines count, so a record of blank lines is empty.
    int filled = 0;
    for (const std::string& line : record.lines)
        if (!blank(line)) ++filled;
    if (filled == 0) {
        add(0, "EMPTY RECORD");
        return problems;
    }
    if (filled == 1) {
        add(0, "ONE LINE ONLY - NO ADDRESS");
        return problems;
    }
    const ZipCode zip = find_zip_code(record.lines);
    if (zip.line < 0) {
        // A ZIP code on a line above the last: the last line is in the wrong place.
        for (int i = static_cast<int>(record.lines.size()) - 1; i >= 1; --i) {
            const ZipCode above = find_zip_code(
                std::vector<std::string>(record.lines.begin(), record.lines.begin() + i + 1));
            if (above.line >= 1 && above.valid) {
                add(above.line + 1, "THE ZIP CODE IS NOT ON THE LAST LINE");
                return problems;
            }
        }
        add(0, "NO ZIP CODE - NO BAR CODE WILL PRINT");
        return problems;
    }
    const int line = zip.line + 1;
    // An invalid ZIP code skips the state checks.
    if (!zip.valid) {
        add(line, "ZIP CODE " + zip.written + " IS NOT 5 OR 9 DIGITS");
    } else if (!zip.state_word.empty()) {
        if (!is_state_abbreviation(zip.state_word)) {
            add(line, "STATE " + zip.state_word + " IS NOT A POSTAL ABBREVIATION");
        } else {
            // A valid ZIP code has at least 5 digits, so the first three exist; 62701 gives prefix
            // 627.
            const int prefix = std::stoi(zip.digits.substr(0, 3));
            if (!zip_prefix_fits_state(prefix, zip.state_word))
                add(line, "ZIP CODE " + zip.digits.substr(0, 5) + " IS NOT IN " + zip.state_word +
                              " (" + zip.digits.substr(0, 3) + " IS " +
                              std::string(zip_prefix_state(prefix)) + ")");
        }
    }
    // The routing check runs on the digits whether or not the ZIP code was valid.
    if (imb) {
        const std::string why = imb_routing_problem(zip.digits);
        if (!why.empty()) add(line, "IMB: " + why);
    }
    return problems;
}

void MailingCounts::add(const std::vector<std::string>& lines) {
    const ZipCode zip = find_zip_code(lines);
    // A ZIP code found but invalid counts as without a ZIP code, like none at all.
    if (!zip.valid) {
        ++without_zip;
        return;
    }
    ++pieces;
    if (zip.digits.size() == 9) ++full_zip4;
    ++by_zip5[zip.digits.substr(0, 5)];
    ++by_zip3[zip.digits.substr(0, 3)];
}

std::vector<std::string> summary_lines(const MailingCounts& counts, size_t problems) {
    std::vector<std::string> lines;
    char text[120];
    std::snprintf(text, sizeof text,
                  "SUMMARY: %zu PROBLEMS; %lu PIECES WITH A ZIP CODE, %lu WITH A FULL ZIP+4, %lu "
                  "WITHOUT A ZIP CODE",
                  problems, static_cast<unsigned long>(counts.pieces),
                  static_cast<unsigned long>(counts.full_zip4),
                  static_cast<unsigned long>(counts.without_zip));
    lines.emplace_back(text);
    // 3-digit areas are listed before 5-digit ones, each in its map's iteration order.
    for (const auto& [area, n] : counts.by_zip3) {
        std::snprintf(text, sizeof text, "3-DIGIT ZIP AREA %s: %lu PIECES", area.c_str(),
                      static_cast<unsigned long>(n));
        lines.emplace_back(text);
    }
    for (const auto& [area, n] : counts.by_zip5) {
        std::snprintf(text, sizeof text, "5-DIGIT ZIP AREA %s: %lu PIECES", area.c_str(),
                      static_cast<unsigned long>(n));
        lines.emplace_back(text);
    }
    return lines;
}
