// Finding text in a mail list (case and accents ignored), the next and previous match, the ZIP
// code of a record, envelopes per ZIP area and tagging many records at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maillist/list_search.h"

namespace {

// "\x9A" is U with diaeresis, "\x81" u with diaeresis, "\x82" e acute in code page 437.
const std::string list =
    "*\r\n*\r\nHANS M\x9ALLER\r\n12 ELM STREET\r\nSPRINGFIELD IL 62701\r\n"
    "*\r\n*\r\nANNA MULLER\r\n4 OAK ROAD\r\nDECATUR IL 62521-1234\r\n"
    "*\r\n*\r\nREN\x82 DUBOIS\r\n62701 RUE HAUTE\r\nPARIS FRANCE\r\n"
    "*\r\n*\r\nJo M\x81ller\r\nPO BOX 9\r\nSpringfield, IL 62702\r\n"
    "*\r\n*\r\nACME INC\r\nATTN: SHIPPING";

// Reads the shared five-record list into a fresh index on each call. EXPECT_TRUE is used rather
// than ASSERT_TRUE, so a failed read is reported and the test then goes on with whatever index
// came back.
ListIndex indexed() {
    ListIndex index;
    EXPECT_TRUE(read_list_index(list, index));
    return index;
}

// A search case. name becomes the gtest parameter name through the lambda given to
// INSTANTIATE_TEST_SUITE_P. found holds the record numbers, counted from 1, in list order.
struct FindRow {
    const char* name;
    std::string text;
    std::vector<uint16_t> found;
};

class FindTable : public ::testing::TestWithParam<FindRow> {};

// The whole vector is compared, so a record listed twice or out of order fails as surely as a
// missing one.
TEST_P(FindTable, FindsTheRecordsHoldingTheText) {
    const FindRow& row = GetParam();
    EXPECT_EQ(find_records(indexed(), row.text), row.found);
}

// "muller" finds records 1, 2 and 4: upper-case U with diaeresis, plain U and lower-case u with
// diaeresis. Folding therefore applies to every record, and by the next row to the typed text too.
// "627" finds record 3 through its street line "62701 RUE HAUTE", so every line is searched, not
// just the town line. Text is matched within a single line only, and empty text finds nothing
// rather than every record.
INSTANTIATE_TEST_SUITE_P(Rows, FindTable,
                         ::testing::Values(FindRow{"PlainFindsAccented", "muller", {1, 2, 4}},
                                           FindRow{"AccentTypedFindsPlain", "M\x81LLER", {1, 2, 4}},
                                           FindRow{"LowerFindsUpper", "springfield", {1, 4}},
                                           FindRow{"AnyLineZipDigits", "627", {1, 3, 4}},
                                           FindRow{"StreetLine", "oak r", {2}},
                                           FindRow{"AccentedE", "rene", {3}},
                                           FindRow{"LastLineOfLastRecord", "shipping", {5}},
                                           FindRow{"TextAcrossTwoLinesIsNoMatch", "INC ATTN", {}},
                                           FindRow{"Nothing", "zanzibar", {}},
                                           FindRow{"EmptyText", "", {}}),
                         [](const auto& row) { return std::string(row.param.name); });

// A list edited by hand: a line longer than a record line keeps (39 characters: the rest is
// not read), a line with text after a CR, a run of three separator lines, a seven-line stretch
// (the seventh line begins a record of its own) and a Ctrl-Z at the end.
const std::string hand_edited =
    "*\r\n*\r\nAMY STONE\r\nA LINE OF THIRTY-NINE CHARACTERS, ENDS:HERE\r\n"
    "*\r\n*\r\n*\r\nBOB\rHIDDEN\r\n1 B ST\r\n"
    "*\r\n*\r\nL1\r\nL2\r\nL3\r\nL4\r\nL5\r\nL6\r\nJOINED\r\n"
    "*\r\n*\r\nLAST\r\n\x1A";

// Runs the same search rows against the hand-edited list above.
class HandEditedFindTable : public ::testing::TestWithParam<FindRow> {};

// The five records are AMY STONE, BOB, L1 to L6, JOINED and LAST. The three separator lines before
// BOB make one record, and the Ctrl-Z adds none.
TEST_P(HandEditedFindTable, FindsOnlyTheTextOfRecordLines) {
    ListIndex index;
    ASSERT_TRUE(read_list_index(hand_edited, index));
    ASSERT_EQ(index.entries.size(), 5u);
    EXPECT_EQ(find_records(index, GetParam().text), GetParam().found);
}

// The long line's first 39 characters end exactly with "ENDS:", so "ends:" matches but "ENDS:H"
// and "HERE" do not. "L" matches record 1 through "A LINE", record 3 through several of its lines
// and record 5 through "LAST". Each of these is listed once. Record 2 is not matched because
// "HIDDEN" after the CR is never read.
INSTANTIATE_TEST_SUITE_P(Rows, HandEditedFindTable,
                         ::testing::Values(FindRow{"UpToTheCut", "ends:", {1}},
                                           FindRow{"AcrossTheCutIsNoMatch", "ENDS:H", {}},
                                           FindRow{"PastTheCutIsNoMatch", "HERE", {}},
                                           FindRow{"AfterACarriageReturnIsNoMatch", "HIDDEN", {}},
                                           FindRow{"SeparatorLinesHoldNoRecord", "*", {}},
                                           FindRow{"SixthLine", "L6", {3}},
                                           FindRow{"TheSeventhLineIsTheNextRecord", "JOINED", {4}},
                                           FindRow{"AcrossTwoRecordsIsNoMatch", "L6JOINED", {}},
                                           FindRow{"EveryRecordOnce", "L", {1, 3, 5}},
                                           FindRow{"BeforeTheEndMark", "LAST", {5}}),
                         [](const auto& row) { return std::string(row.param.name); });

// A next-match case: the current record number, the direction, and the record expected.
struct MatchRow {
    const char* name;
    uint16_t current;
    bool forward;
    uint16_t expected;
};

class NextMatchTable : public ::testing::TestWithParam<MatchRow> {};

// Going forward, the result is the first match strictly after current, wrapping to the first
// match. Going back, it is the last match strictly before current, wrapping to the last. For
// example, 9 forward gives 12, and 3 back wraps to 12.
TEST_P(NextMatchTable, GoesRoundTheList) {
    const std::vector<uint16_t> matches = {3, 8, 12};
    const MatchRow& row = GetParam();
    EXPECT_EQ(next_match(matches, row.current, row.forward), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, NextMatchTable,
                         ::testing::Values(MatchRow{"ForwardFromBefore", 1, true, 3},
                                           MatchRow{"ForwardFromAMatch", 3, true, 8},
                                           MatchRow{"ForwardBetween", 9, true, 12},
                                           MatchRow{"ForwardWrapsToFirst", 12, true, 3},
                                           MatchRow{"BackFromAMatch", 8, false, 3},
                                           MatchRow{"BackBetween", 11, false, 8},
                                           MatchRow{"BackWrapsToLast", 3, false, 12},
                                           MatchRow{"FromZeroIncludesFirst", 0, true, 3}),
                         [](const auto& row) { return std::string(row.param.name); });

// With no matches the result is 0 in either direction. Record numbers start at 1, so 0 cannot be a
// record.
TEST(NextMatch, NoMatchesGiveZero) {
    EXPECT_EQ(next_match({}, 5, true), 0);
    EXPECT_EQ(next_match({}, 5, false), 0);
}

// A ZIP case. line is the 0-based index of the line the ZIP was taken from, or -1 when none was
// found; in that case five and plus4 are both empty.
struct ZipRow {
    const char* name;
    std::vector<std::string_view> lines;
    std::string five, plus4;
    int line;
};

class ZipTable : public ::testing::TestWithParam<ZipRow> {};

// All three parts of the ListZip are checked for each case.
TEST_P(ZipTable, FindsTheZipCodeOnTheTownLine) {
    const ZipRow& row = GetParam();
    const ListZip zip = find_zip(row.lines);
    EXPECT_EQ(zip.five, row.five);
    EXPECT_EQ(zip.plus4, row.plus4);
    EXPECT_EQ(zip.line, row.line);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ZipTable,
    ::testing::Values(ZipRow{"Five", {"AMY STONE", "1 ASH ST", "AUSTIN TX 73301"}, "73301", "", 2},
                      ZipRow{"PlusFour", {"BOB", "BOSTON MA 02101-0042"}, "02101", "0042", 1},
                      ZipRow{"CountryLineAfter", {"AL", "DENVER CO 80201", "USA"}, "80201", "", 1},
                      ZipRow{"TrailingFullStop", {"AL", "DENVER CO 80201."}, "80201", "", 1},
                      ZipRow{
                          "StreetNumberFirstIsNoZip", {"AL", "12345 MAIN ST", "PARIS"}, "", "", -1},
                      ZipRow{"SixDigitsIsNoZip", {"AL", "TOWN 123456"}, "", "", -1},
                      ZipRow{"BadPlusFour", {"AL", "TOWN 12345-12"}, "", "", -1},
                      ZipRow{"NoLines", {}, "", "", -1}),
    [](const auto& row) { return std::string(row.param.name); });

// An empty selection counts every record. Areas come in ascending order by their first three
// digits, with NONE last: 62521-1234 gives 625, 62701 and 62702 give 627, and records 3 and 5 have
// none. With {3, 4, 5}, only those records are counted: 4 gives 627, and 3 and 5 give NONE.
TEST(ZipAreas, CountsEnvelopesPerThreeDigitAreaTaggedOrAll) {
    const ListIndex index = indexed();
    const std::vector<ZipArea> all = zip_areas(index, {});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].area, "625");
    EXPECT_EQ(all[0].envelopes, 1u);
    EXPECT_EQ(all[1].area, "627");
    EXPECT_EQ(all[1].envelopes, 2u);
    EXPECT_EQ(all[2].area, "NONE");  // records 3 and 5 have no ZIP code
    EXPECT_EQ(all[2].envelopes, 2u);
    const std::vector<ZipArea> chosen = zip_areas(index, {3, 4, 5});
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].area, "627");
    EXPECT_EQ(chosen[0].envelopes, 1u);
    EXPECT_EQ(chosen[1].area, "NONE");
    EXPECT_EQ(chosen[1].envelopes, 2u);
}

TEST(ListIndex, RecordsKeepTheirBytesAndLines) {
    const ListIndex index = indexed();
    ASSERT_EQ(index.entries.size(), 5u);
    EXPECT_FALSE(index.over_limit);
    const ListEntry& e = index.entries[3];
    const ListRecordText text = index.record_text(3);
    EXPECT_EQ(text.line(0), "Jo M\x81ller");
    EXPECT_EQ(text.line(2), "Springfield, IL 62702");
    EXPECT_EQ(text.line(3), "");
    EXPECT_EQ(text.zip.five, "62702");
    EXPECT_EQ(list.substr(e.first_byte, e.end_byte - e.first_byte),
              "Jo M\x81ller\r\nPO BOX 9\r\nSpringfield, IL 62702\r\n");
    ListIndex none;
    EXPECT_FALSE(read_list_index("HANS\r\n", none));  // no separator first: not a list
}

// The table starts with 5 and 2. Of {2, 7, 7, 1, 0}, the 2 is already tagged, the second 7 repeats
// the first and 0 is no record. Only 7 and 1 are added, at the end, so the return value is 2 and
// count becomes 4.
TEST(AddTags, AddsOnlyUntaggedRecordsInTheOrderGiven) {
    uint16_t records[max_tagged_records] = {5, 2};
    uint16_t count = 2;
    EXPECT_EQ(add_tags(records, count, {2, 7, 7, 1, 0}), 2);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(std::vector<uint16_t>(records, records + count), (std::vector<uint16_t>{5, 2, 7, 1}));
}

// The table is static because its size, max_tagged_records entries, is large for the stack. Of 1
// to 65535, only 65534 fit; the last one kept is 65534 at index 65533, and 65535 is dropped.
TEST(AddTags, StopsAtTheTableSize) {
    static uint16_t records[max_tagged_records];
    uint16_t count = 0;
    std::vector<uint16_t> all;
    for (int n = 1; n <= 65535; ++n) all.push_back(static_cast<uint16_t>(n));
    EXPECT_EQ(add_tags(records, count, all), max_tagged_records);
    EXPECT_EQ(count, 65534);
    EXPECT_EQ(records[65533], 65534);
}

}  // namespace
