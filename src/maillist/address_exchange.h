// Addresses in and out of mail lists: reading CSV (RFC 4180) and vCard 2.1/3.0/4.0 files into
// records of code page 437 lines, merging them into a list's bytes, and writing a list out as
// UTF-8 CSV. Pure work on bytes: no files, no screen.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The longest file an import reads and the longest list an import or export reads: far more
// than the largest list (65534 records) or any address book for it, read in a few seconds.
constexpr uint64_t max_address_file_bytes = uint64_t{128} << 20;

// One address taken from a file: its lines in code page 437, before the 39-character and
// six-line rule is applied.
struct ImportedAddress {
    std::vector<std::string> lines;
    uint32_t where = 0;     // CSV: line number of the row; vCard: card number (both from 1)
    bool replaced = false;  // a character was replaced by a plain letter or "?"
    bool no_postal_address = false;  // a vCard without ADR: the name (and company) only
};

struct ImportResult {
    bool ok = false;
    std::string error;  // when !ok: what is wrong and where
    // In file order; a row or card that gave no line at all is here too (without lines), so
    // that it is reported. Rows whose fields are all blank are not addresses and are left out.
    std::vector<ImportedAddress> addresses;
    bool vcard = false;  // true when the input was read as vCard
};

// Reads a CSV file: separator (comma, semicolon or tab) detected from the first row, UTF-8 with
// or without a byte-order mark, a header row of known column names mapped to the usual US
// address order, else one column per line.
ImportResult read_csv_addresses(std::string_view bytes);
// Reads a vCard file (one or more cards): FN or N, ORG, the preferred (else the first) ADR.
ImportResult read_vcard_addresses(std::string_view bytes);
// vCard when the first non-blank text is BEGIN:VCARD, else CSV. UTF-16 input (see text_encoding)
// is read as its UTF-8 text; UTF-16 that does not decode is refused whole.
ImportResult read_addresses(std::string_view bytes);

// How a file's text is encoded: UTF-16 by its byte-order mark, or (without one) by the zero
// bytes its ASCII characters hold, little endian when they stand second; UTF-8 when it holds no
// zero byte; unknown when zero bytes are scattered in it as in no UTF-16 text.
enum class TextEncoding { utf8, utf16_little_endian, utf16_big_endian, unknown };
TextEncoding text_encoding(std::string_view bytes);
// UTF-16 to UTF-8, a leading byte-order mark left out. False for an odd length, a lone
// surrogate or a NUL character.
bool utf16_to_utf8(std::string_view bytes, bool big_endian, std::string& out);

// UTF-8 to code page 437: characters the code page lacks become their plain letter, else "?",
// and replaced is set. False for bytes that are not UTF-8.
bool utf8_to_cp437(std::string_view text, std::string& out, bool& replaced);
// Code page 437 to UTF-8.
std::string cp437_to_utf8(std::string_view text);

// Merging addresses into a list.
struct MergeOptions {
    bool sorted = false;  // each in the list's sorted order, else appended in file order
    bool cut = false;     // cut long lines and extra lines instead of refusing
};

struct MergeResult {
    bool ok = false;
    std::string error;                 // when !ok
    bool bad_file = false;             // the error is the file's (else the list's)
    bool needs_cut = false;            // refused only for the 39-character/six-line rule
    std::vector<std::string> reports;  // one per address concerned (replaced, cut, refused)
    std::string list;                  // the new list bytes, when ok
    int added = 0;
    int duplicates = 0;  // skipped: already in the list (lines, case ignored)
    // Where the list's records went: record k (from 1) of the old list is record
    // new_numbers[k - 1] of the new one.
    std::vector<uint16_t> new_numbers;
};

// existing: the list's bytes (empty for a new list). Nothing in result.list is meaningful
// unless ok; an address over the 39-character/six-line rule without cut, a list that is not a
// mail list, or more than 65534 records make it fail.
MergeResult merge_addresses(std::string_view existing, std::vector<ImportedAddress> addresses,
                            const MergeOptions& options, bool vcard);

// A whole import: the file's bytes read as vCard or CSV and merged into the list's bytes.
MergeResult import_addresses(std::string_view file, std::string_view existing,
                             const MergeOptions& options);
// The summary of a successful import: "N addresses imported, N duplicates skipped, N reported".
std::string import_summary(const MergeResult& result);

// The list as CSV: a header "Line 1".."Line 6" (and "Tagged" when tagged is not empty), one
// row per record, UTF-8, CR LF line ends. tagged: record numbers (from 1). False when the bytes
// are not a mail list.
bool export_csv(std::string_view list, const std::vector<uint16_t>& tagged, std::string& csv);
