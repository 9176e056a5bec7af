// Finding the same address twice: the groups, exact copies and the list without the records
// removed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maillist/duplicates.h"

namespace {

using Groups = std::vector<std::vector<uint32_t>>;

// A list of the records, each after two separator lines.
std::string list_of(const std::vector<std::vector<std::string>>& records) {
    std::string list;
    for (const auto& record : records) {
        list += "*\r\n*\r\n";
        for (size_t i = 0; i < record.size(); ++i)
            list += record[i] + (i + 1 < record.size() ? "\r\n" : "");
        list += "\r\n";
    }
    return list;
}

struct GroupRow {
    const char* name;
    std::vector<std::vector<std::string>> records;
    Groups expected;
};

class DuplicateGroups : public testing::TestWithParam<GroupRow> {};

TEST_P(DuplicateGroups, SameAddressAfterFolding) {
    const GroupRow& row = GetParam();
    EXPECT_EQ(duplicate_groups(read_address_records(list_of(row.records))), row.expected);
}

const std::vector<std::string> smith = {"JOHN SMITH", "12 OAK STREET", "SPRINGFIELD IL 62701"};

INSTANTIATE_TEST_SUITE_P(
    Lists, DuplicateGroups,
    testing::Values(GroupRow{"title_initial_suffix_case_zip4",
                             {{"Dr. J. Smith", "12 Oak St.", "Springfield, IL 62701-1234"}, smith},
                             {{1, 2}}},
                    GroupRow{"unit_and_directional_words",
                             {{"ANN LEE", "100 NORTH MAIN AVENUE SUITE 4", "AUSTIN TX 78701"},
                              {"Ann Lee", "100 N Main Ave Ste 4", "Austin TX 78701"}},
                             {{1, 2}}},
                    GroupRow{"accents_and_spaces",
                             {{"Jos\x82 Nu\xA4"
                               "ez",
                               "9  Elm   Rd", "Miami FL 33101"},
                              {"JOSE NUNEZ", "9 ELM ROAD", "MIAMI FL 33101"}},
                             {{1, 2}}},
                    GroupRow{"different_plus_four_apart",
                             {{"JOHN SMITH", "12 OAK ST", "SPRINGFIELD IL 62701-1234"},
                              {"JOHN SMITH", "12 OAK ST", "SPRINGFIELD IL 62701-9999"}},
                             {}},
                    GroupRow{"other_first_name_apart",
                             {smith, {"JANE SMITH", "12 OAK STREET", "SPRINGFIELD IL 62701"}},
                             {}},
                    GroupRow{"initial_of_another_name_apart",
                             {smith, {"K. SMITH", "12 OAK ST", "SPRINGFIELD IL 62701"}},
                             {}},
                    GroupRow{"other_surname_apart",
                             {smith, {"JOHN SMYTH", "12 OAK ST", "SPRINGFIELD IL 62701"}},
                             {}},
                    GroupRow{"other_house_number_apart",
                             {smith, {"JOHN SMITH", "14 OAK ST", "SPRINGFIELD IL 62701"}},
                             {}},
                    GroupRow{"other_unit_apart",
                             {{"ANN LEE", "1 ELM ST APT 2", "AUSTIN TX 78701"},
                              {"ANN LEE", "1 ELM ST APT 3", "AUSTIN TX 78701"}},
                             {}},
                    GroupRow{"three_in_a_group_and_a_second_group",
                             {smith,
                              {"ANN LEE", "1 ELM ST", "AUSTIN TX 78701"},
                              {"J SMITH", "12 OAK ST", "SPRINGFIELD IL 62701"},
                              {"Ann Lee", "1 Elm Street", "Austin TX 78701-0001"},
                              {"Mr John Smith Jr", "12 Oak St", "Springfield IL 627010000"}},
                             {{1, 3, 5}, {2, 4}}},
                    GroupRow{
                        "one_line_records_are_no_addresses", {{"JOHN SMITH"}, {"JOHN SMITH"}}, {}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ExactRepeats, LaterByteForByteCopiesOnly) {
    const auto records =
        read_address_records(list_of({smith,
                                      {"JOHN SMITH", "12 OAK ST", "SPRINGFIELD IL 62701"},
                                      smith,
                                      smith,
                                      {"john smith", "12 OAK STREET", "SPRINGFIELD IL 62701"}}));
    EXPECT_EQ(exact_repeats(records), (std::vector<uint32_t>{3, 4}));
}

TEST(RemoveRecords, TheRecordsWithTheirSeparatorsGo) {
    const std::string list = "*\r\n*\r\nA\r\n*\r\n*\r\nB\r\nB2\r\n*\r\n*\r\nC\r\n*\r\n*\r\nD";
    EXPECT_EQ(remove_records(list, {2}), "*\r\n*\r\nA\r\n*\r\n*\r\nC\r\n*\r\n*\r\nD");
    EXPECT_EQ(remove_records(list, {1, 4}), "*\r\n*\r\nB\r\nB2\r\n*\r\n*\r\nC\r\n");
    EXPECT_EQ(remove_records(list, {}), list);
    EXPECT_EQ(remove_records(list, {1, 2, 3, 4}), "*\r\n");
    // The records left read as they did.
    const auto left = read_address_records(remove_records(list, {1, 3}));
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].lines, (std::vector<std::string>{"B", "B2"}));
    EXPECT_EQ(left[1].lines, (std::vector<std::string>{"D"}));
}

TEST(RemoveRecords, ARecordJoinedToASixLineRecordStaysItsOwn) {
    // Record 2 is six lines; record 3 follows it with no separator line.
    const std::string list = "*\r\n*\r\nA\r\n*\r\n*\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\nJ\r\n";
    const auto before = read_address_records(list);
    ASSERT_EQ(before.size(), 3u);
    const auto after = read_address_records(remove_records(list, {2}));
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].lines, (std::vector<std::string>{"A"}));
    EXPECT_EQ(after[1].lines, (std::vector<std::string>{"J"}));
}

}  // namespace
