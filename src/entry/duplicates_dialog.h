// The mail list menu's search for duplicate addresses: exact copies removed all at once after a
// count and a question, then each group of records that are the same address shown with its
// records side by side; the person keeps one of a group and deletes the others, tags the group,
// or goes on; nothing is deleted without that choice.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "maillist/address_check.h"

void find_duplicate_addresses();

// The dialog's parts on their own.
constexpr int duplicates_shown = 4;  // records of a group drawn at once
// The text of the group screen's rows: the head, then for each shown record its number and
// lines in one of two columns, the keys.
std::vector<std::string> duplicate_group_rows(const std::vector<AddressRecord>& records,
                                              const std::vector<uint32_t>& group, size_t index,
                                              size_t groups);
// The records a "keep" of the group's k-th record (from 0) deletes: the others, ascending.
std::vector<uint32_t> records_deleted_by_keep(const std::vector<uint32_t>& group, size_t k);
