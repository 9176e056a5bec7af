// Sorting a mail list by ZIP code, surname or first line: the keys, the orders, the bytes of
// the sorted list and the tags that follow their records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maillist/list_sort.h"

namespace {

struct SurnameRow {
    const char* name;
    std::string line;
    std::string surname;
};

class SurnameTable : public ::testing::TestWithParam<SurnameRow> {};

TEST_P(SurnameTable, LastWordWithoutTitlesAndSuffixes) {
    EXPECT_EQ(surname_key(GetParam().line), GetParam().surname);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SurnameTable,
    ::testing::Values(SurnameRow{"Plain", "JOHN SMITH", "SMITH"},
                      SurnameRow{"TitleMr", "MR JOHN SMITH", "SMITH"},
                      SurnameRow{"TitleMrsWithStop", "Mrs. Ann Lee", "LEE"},
                      SurnameRow{"TitleDrOnly", "DR LEE", "LEE"},
                      SurnameRow{"SuffixJr", "JOHN SMITH JR.", "SMITH"},
                      SurnameRow{"SuffixJrAfterComma", "John Smith, Jr.", "SMITH"},
                      SurnameRow{"SuffixIII", "DR ANN LEE III", "LEE"},
                      SurnameRow{"TwoSuffixes", "BOB KING JR PHD", "KING"},
                      SurnameRow{"SurnameFirstWithComma", "SMITH, JOHN", "SMITH"},
                      SurnameRow{"AccentFolded", "Hans M\x81ller", "MULLER"},
                      SurnameRow{"CoupleSharesSurname", "MR AND MRS JOHN SMITH", "SMITH"},
                      SurnameRow{"OnlyTitlesKeepTheLine", "MR JR", "MR JR"},
                      SurnameRow{"Company", "ACME SUPPLY CO", "CO"}),
    [](const auto& row) { return std::string(row.param.name); });

// Eight records; the comments give the ZIP and the surname.
const std::string list =
    "*\r\n*\r\nMR TOM YOUNG\r\nSPRINGFIELD IL 62701\r\n"      // 1 62701      YOUNG
    "*\r\n*\r\nann lee\r\nAUSTIN TX 73301-0002\r\n"           // 2 73301-0002 LEE
    "*\r\n*\r\nDR CAROL ADAMS III\r\nNO ZIP TOWN\r\n"         // 3 none       ADAMS
    "*\r\n*\r\nBOB KING JR\r\nAUSTIN TX 73301\r\n"            // 4 73301      KING
    "*\r\n*\r\nZED BROWN\r\nDECATUR IL 62701\r\n"             // 5 62701      BROWN
    "*\r\n*\r\nAL BAKER\r\nLONDON\r\n"                        // 6 none       BAKER
    "*\r\n*\r\nAMY LEE\r\nAUSTIN TX 73301-0001\r\n"           // 7 73301-0001 LEE
    "*\r\n*\r\nMRS JANE YOUNG\r\nSPRINGFIELD IL 62701-0009";  // 8 62701-0009 YOUNG

struct OrderRow {
    const char* name;
    SortOrder order;
    std::vector<uint16_t> numbers;
};

class SortOrderTable : public ::testing::TestWithParam<OrderRow> {};

TEST_P(SortOrderTable, RecordsComeInOrder) {
    ListIndex index;
    ASSERT_TRUE(read_list_index(list, index));
    EXPECT_EQ(sorted_order(index, GetParam().order), GetParam().numbers);
}

INSTANTIATE_TEST_SUITE_P(Rows, SortOrderTable,
                         ::testing::Values(
                             // 62701 twice (by first line: MR TOM before ZED), its +4 after; 73301
                             // before its +4s; no ZIP last, by first line.
                             OrderRow{"Zip", SortOrder::zip, {1, 5, 8, 4, 7, 2, 6, 3}},
                             // ADAMS BAKER BROWN KING LEE(AMY) LEE(ann) YOUNG(MR TOM) YOUNG(MRS
                             // JANE): equal surnames by their first lines, case ignored.
                             OrderRow{"Surname", SortOrder::surname, {3, 6, 5, 4, 7, 2, 1, 8}},
                             OrderRow{"Name", SortOrder::name, {6, 7, 2, 4, 3, 1, 8, 5}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(SortOrderNamed, TheCommandLineNames) {
    EXPECT_EQ(sort_order_named("zip"), SortOrder::zip);
    EXPECT_EQ(sort_order_named("surname"), SortOrder::surname);
    EXPECT_EQ(sort_order_named("name"), SortOrder::name);
    EXPECT_FALSE(sort_order_named("ZIP"));
    EXPECT_FALSE(sort_order_named(""));
}

TEST(SortedListBytes, RecordsKeepTheirLinesBetweenSeparatorPairs) {
    // A list with "#" separators, a run of three separator lines, LF line ends in one record and
    // a Ctrl-Z at the end.
    const std::string bytes =
        "#\r\n#\r\n#\r\nZOE\r\nX 99999\r\n#\r\nAL\nY 11111\n#\r\n#\r\nMO\r\n\x1A";
    ListIndex index;
    ASSERT_TRUE(read_list_index(bytes, index));
    std::vector<uint16_t> new_numbers;
    const std::string sorted =
        sorted_list_bytes(bytes, index, sorted_order(index, SortOrder::zip), new_numbers);
    EXPECT_EQ(sorted, "#\r\n#\r\nAL\nY 11111\r\n#\r\n#\r\nZOE\r\nX 99999\r\n#\r\n#\r\nMO");
    EXPECT_EQ(new_numbers, (std::vector<uint16_t>{2, 1, 3}));
    ListIndex again;
    ASSERT_TRUE(read_list_index(sorted, again));
    EXPECT_EQ(sorted_order(again, SortOrder::zip), (std::vector<uint16_t>{1, 2, 3}));
}

}  // namespace
