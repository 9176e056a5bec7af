// An address as an import reads it from a file, before the list's rules are applied, and what
// the CSV and vCard readers share: the largest file they read, the result of a read, and an
// address's parts (UTF-8) made into its code page 437 lines. Pure work on bytes.
#pragma once
#include <cstdint>
#include <initializer_list>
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

// The readers' common ground (CSV, vCard, and the merge's keys).
namespace import_text {

char upper(char c);                          // ASCII letters only
std::string upper_text(std::string_view s);  // ASCII letters only
// Letters (lower case) and digits only: "Address 1 - Street" is "address1street".
std::string normalize_name(std::string_view s);
// Without the spaces and tabs at either end.
std::string trim(std::string_view s);
// The parts that are not blank, trimmed, with glue between.
std::string join(std::initializer_list<std::string_view> parts, const char* glue);
// Without a leading UTF-8 byte-order mark.
std::string_view strip_bom(std::string_view s);
// A failed read with its error.
ImportResult fail(std::string error);
// True when any address gave a line.
bool holds_lines(const std::vector<ImportedAddress>& addresses);

// The parts of an address, in UTF-8, as read from a file.
struct AddressParts {
    std::string name, company, street, city, state, zip, country;
};

// UTF-8 text (which may hold line breaks) into the address's code page 437 lines, blank ones
// left out. False for text that is not UTF-8.
bool add_lines(std::string_view text, ImportedAddress& a);
// The parts into the address's lines in the usual US order: name, company, street, then city,
// state and ZIP on one line, and the country unless it is the United States.
bool address_from_parts(const AddressParts& p, ImportedAddress& a);

}  // namespace import_text
