// Sorting a mail list: by ZIP code (the 5 digits, then the +4; records without a ZIP last; name
// order among equal codes), by surname (the last word of the first line, titles such as MR or
// DR and suffixes such as JR or III left out) or by the first line, ignoring case, as the
// alphabetical add orders it. The list is rewritten whole: a new copy renamed over the old.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "maillist/list_search.h"

enum class SortOrder { zip, surname, name };
// "zip", "surname" or "name".
std::optional<SortOrder> sort_order_named(std::string_view name);

// The surname of a first line, folded as finding folds text ("MR JOHN SMITH JR." gives SMITH;
// "SMITH, JOHN" gives SMITH); the whole line when every word is a title or suffix.
std::string surname_key(std::string_view first_line);

// Record numbers (from 1) in their new order. Equal keys keep their order in the list.
std::vector<uint16_t> sorted_order(const ListIndex& index, SortOrder order);

// The list's bytes with its records in order (numbers from sorted_order): each record after
// two separator lines, its lines as they stand in the list, CR LF between lines and no line end
// after the last. new_numbers[k - 1] is the new number of old record k.
std::string sorted_list_bytes(std::string_view bytes, const ListIndex& index,
                              const std::vector<uint16_t>& order,
                              std::vector<uint16_t>& new_numbers);

struct SortResult {
    bool ok = false;
    std::string error;  // when !ok: "no such mail list", "not a mail list", ...
    uint32_t records = 0;
    std::vector<uint16_t> new_numbers;
};
// Sorts the list at path in place, safely: until the new copy is whole on the disk the old
// list stands.
SortResult sort_list_file(const std::string& path, SortOrder order);
