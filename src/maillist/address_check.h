// Looking at a mail list's addresses before a mailing, apart from screen and printer: reading
// every record of a list's bytes, the words of an address line as they are compared, where the
// ZIP code stands, the checks of one record (ZIP code, state, empty and one-line records, the
// routing code of the Intelligent Mail barcode), the counts of pieces per ZIP area, and the
// report's lines.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// One record of a list: its number (from 1, in file order) and its lines, code page 437.
struct AddressRecord {
    uint32_t number = 0;
    std::vector<std::string> lines;
};
// Every record of a list's bytes (at most the list's record limit); none for bytes that are not
// a mail list.
std::vector<AddressRecord> read_address_records(std::string_view list_bytes);

// A line as its words are compared: letters in capitals with their accents dropped, every
// character but letters and digits a word break, words one space apart; with standard_words
// each word a street suffix, unit word or directional stands for becomes its standard
// abbreviation ("Oak Street, Apt. 4" and "OAK ST APT 4" give the same).
std::string fold_line(std::string_view line, bool standard_words);

// The ZIP code of a record: the last word of its last filled line after the first, when that
// word is made of digits and hyphens only.
struct ZipCode {
    int line = -1;           // index in the record's lines; -1 when none was found
    std::string written;     // as the line holds it
    std::string digits;      // its digits
    bool valid = false;      // 5 digits, 9 digits, or 5 digits, a hyphen and 4
    std::string state_word;  // the word before it when that is letters only (dots dropped)
};
ZipCode find_zip_code(const std::vector<std::string>& lines);

// One problem of one record; line is from 1, 0 for the record as a whole.
struct AddressProblem {
    uint32_t record = 0;
    int line = 0;
    std::string text;
};
// "RECORD 12: LINE 3 "SPRINGFIELD ILL 62701": STATE ILL IS NOT A POSTAL ABBREVIATION".
std::string problem_line(const AddressProblem& problem, const std::vector<std::string>& lines);
// The problems of one record that need no printer and no font: an empty record, a record of one
// line, no ZIP code or one misplaced or malformed, a state that is not a postal abbreviation or
// does not own the ZIP code's prefix; with imb, a routing code the bar code cannot carry.
std::vector<AddressProblem> check_address(const AddressRecord& record, bool imb);

// The pieces of a mailing by ZIP area: records with a valid ZIP code, by their first five and
// first three digits, and how many carry a full ZIP+4.
struct MailingCounts {
    uint32_t pieces = 0;
    uint32_t without_zip = 0;
    uint32_t full_zip4 = 0;
    std::map<std::string, uint32_t> by_zip5;
    std::map<std::string, uint32_t> by_zip3;
    void add(const std::vector<std::string>& lines);
};
// The summary's lines: the totals, then a line per 3-digit area and per 5-digit area.
std::vector<std::string> summary_lines(const MailingCounts& counts, size_t problems);
