// Finding the same address twice in a mail list, apart from screen and files. Two records are
// the same address when their address lines (all but the first) read the same after folding
// (case, accents, spaces and punctuation ignored, street suffixes, unit words and directionals
// as their standard abbreviations), their ZIP codes agree in five digits and in the +4 when both
// carry one, and their names (the first line, titles and suffixes such as DR or JR left out)
// have the same surname and given names that agree, an initial agreeing with any name it begins.
// Records are put in buckets by a hash of the folded address and surname, so a list of any size
// takes one pass; only records of one bucket are compared with each other.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "maillist/address_check.h"

// The folded address and surname that puts a record in its bucket, and the parts compared
// within it.
struct AddressKey {
    std::string bucket;              // folded address lines, 5-digit ZIP code, surname
    std::vector<std::string> given;  // given names and initials, folded
    std::string zip4;                // the +4, when the ZIP code carries one
};
AddressKey address_key(const std::vector<std::string>& lines);
// Whether two records of one bucket stand for the same person at the same address.
bool same_person(const AddressKey& a, const AddressKey& b);

// Groups of two or more records that are the same address, each group's numbers in file order,
// the groups in the order of their first record.
std::vector<std::vector<uint32_t>> duplicate_groups(const std::vector<AddressRecord>& records);

// The records that repeat an earlier record byte for byte, every line alike: the later copies,
// in file order. Removing them loses nothing.
std::vector<uint32_t> exact_repeats(const std::vector<AddressRecord>& records);

// The list's bytes without the records of these numbers (ascending), each with the separator
// lines before it, so the list keeps its layout; a record that directly follows a six-line
// record keeps the separators of the one removed before it. A list left without records is
// the single separator line.
std::string remove_records(std::string_view list_bytes, const std::vector<uint32_t>& numbers);
