// Table tests: each row of a parameterised suite is a test of its own, named after the row's
// name, so that --gtest_filter='*/RowName' runs one row, and a failing row shows as its name.
//
//   INSTANTIATE_TEST_SUITE_P(Rows, Suite, testing::ValuesIn(rows), table_rows::name_of);
//
// A test file's rows print as their names with `using table_rows::PrintTo;` in the namespace
// that declares them (gtest finds PrintTo beside the row's type).
#pragma once
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace table_rows {

template <typename Row>
std::string name_of(const testing::TestParamInfo<Row>& info) {
    return info.param.name;
}

template <typename Row>
    requires requires(const Row& row) { row.name; }
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

}  // namespace table_rows
