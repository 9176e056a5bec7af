// Addresses from CSV files (RFC 4180), as address books and spreadsheets write them.
#pragma once
#include <string_view>

#include "maillist/imported_address.h"

// Reads a CSV file: separator (comma, semicolon or tab) detected from the first row, UTF-8 with
// or without a byte-order mark, a header row of known column names mapped to the usual US
// address order, else one column per line.
ImportResult read_csv_addresses(std::string_view bytes);
