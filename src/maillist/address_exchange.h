// Addresses in and out of mail lists: a CSV or vCard file (read by csv_addresses and
// vcard_addresses) merged into a list's bytes, and a list written out as UTF-8 CSV. Pure work
// on bytes: no files, no screen.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "maillist/imported_address.h"

// vCard when the first non-blank text is BEGIN:VCARD, else CSV. UTF-16 input (see
// platform::text_encoding) is read as its UTF-8 text; UTF-16 that does not decode is refused whole.
ImportResult read_addresses(std::string_view bytes);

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
