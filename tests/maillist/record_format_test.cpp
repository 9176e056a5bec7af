// The mail list text format on its own: reading records, spans and deletions, key letters,
// the sorted-insert position, the bytes of new records and the tag list.
#include "maillist/record_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/table_rows.h"

namespace {

using table_rows::PrintTo;

using Record = std::vector<std::string>;

// The reader is rewound, and records are read until read_record returns 0. Each record's fixed
// slots lose their trailing empty ones, so records compare by their filled lines. An empty line
// between filled ones is kept, because only trailing slots are dropped.
std::vector<Record> read_all(const std::string& bytes, char separator) {
    MemoryInput input(bytes);
    LineReader reader(input);
    reader.rewind();
    std::vector<Record> records;
    RecordLines lines;
    while (read_record(reader, separator, lines)) {
        Record r;
        for (auto& l : lines) r.emplace_back(l);
        while (!r.empty() && r.back().empty()) r.pop_back();
        records.push_back(r);
    }
    return records;
}

// Every slot is zeroed first so that unused lines are empty strings. Each text must fit a slot
// with its terminator, and there can be no more texts than there are slots.
void set_lines(RecordLines& lines, const Record& text) {
    std::memset(lines, 0, sizeof(RecordLines));
    for (size_t i = 0; i < text.size(); ++i) std::strcpy(lines[i], text[i].c_str());
}

// Fifty characters: longer than the 39 a record line keeps.
const std::string long_line(50, 'L');

struct ReadRow {
    const char* name;
    std::string bytes;
    char separator;
    std::vector<Record> records;
};

class ReadRecordSplits : public testing::TestWithParam<ReadRow> {};

TEST_P(ReadRecordSplits, ListsIntoRecords) {
    const ReadRow& row = GetParam();
    EXPECT_EQ(read_all(row.bytes, row.separator), row.records);
}

// A line that begins with the separator counts as a separator line, whatever follows; "*x",
// "*note" and " B" under a space separator are examples. A CR or NUL cuts the rest of its line,
// and so does the 39th character; the cut part never becomes a line of its own. Separator lines
// alone make no record. The NUL row gives its length, 11, so the NUL stays in the string.
const ReadRow read_rows[] = {
    {"AsWrittenCrLf",
     "*\r\n*\r\nADAMS\r\n1 Main St\r\n*\r\n*\r\nBAKER",
     '*',
     {{"ADAMS", "1 Main St"}, {"BAKER"}}},
    {"LfOnlyAndAFinalLineEnd", "#\n#\nA\n#\n#\nB\n", '#', {{"A"}, {"B"}}},
    {"LongRunsOfSeparatorLines", "*\n*\n*\n*x\nA\n*\n*\n*\nB\n*\n", '*', {{"A"}, {"B"}}},
    {"SevenLineRecordReadsAsSixAndOne",
     "*\n*\n1\n2\n3\n4\n5\n6\n7\n*\n*\nN",
     '*',
     {{"1", "2", "3", "4", "5", "6"}, {"7"}, {"N"}}},
    {"LongLineCutAt39NeverSpills",
     "*\n*\n" + long_line + "\nB\n",
     '*',
     {{std::string(39, 'L'), "B"}}},
    {"CrInsideALineCutsIt", "*\n*\nab\rcd\nef\r\n", '*', {{"ab", "ef"}}},
    {"NulInsideALineCutsIt", std::string("*\n*\nab\0cd\nX", 11), '*', {{"ab", "X"}}},
    {"EmptyLineInsideARecord", "*\n*\nA\n\nC\n*\n", '*', {{"A", "", "C"}}},
    {"SeparatorsOnlyNoRecord", "*\n*\n", '*', {}},
    {"LineBeginningWithTheSeparatorEndsARecord", "*\n*\nA\n*note\nB", '*', {{"A"}, {"B"}}},
    {"SpaceAsSeparator", " \n \nA\n B\nC", ' ', {{"A"}, {"C"}}},
};
// name_of gives each row its name as the gtest parameter name.
INSTANTIATE_TEST_SUITE_P(Rows, ReadRecordSplits, testing::ValuesIn(read_rows),
                         table_rows::name_of<ReadRow>);

// A Ctrl-Z followed only by line ends ends the text.
struct EndRow {
    const char* name;
    std::string bytes;
    size_t end;
    std::vector<Record> records;
};

class EndOfFileMark : public testing::TestWithParam<EndRow> {};

TEST_P(EndOfFileMark, EndsTheTextWhenOnlyLineEndsFollow) {
    const EndRow& row = GetParam();
    MemoryInput input(row.bytes);
    // text_end and the LineReader's end() are checked against the same offset.
    EXPECT_EQ(text_end(input), row.end);
    LineReader reader(input);
    EXPECT_EQ(reader.end(), row.end);
    EXPECT_EQ(read_all(row.bytes, '*'), row.records);
}

const std::string two_records = "*\r\n*\r\nA\r\n*\r\n*\r\nB";
const size_t two_size = two_records.size();

// After a line end, the end falls after that line end, as in two_size + 2. When text follows a
// mark, nothing is cut: the end is two_size + 4 for "\x1A\r\nC", and the mark joins B's line.
// "LineEndsOnly" has no mark, so all 11 bytes are kept. The last row's 10000 line ends after the
// mark all belong to the tail that is cut.
const EndRow end_rows[] = {
    {"NoMark", two_records, two_size, {{"A"}, {"B"}}},
    {"MarkAtTheVeryEnd", two_records + "\x1A", two_size, {{"A"}, {"B"}}},
    {"MarkAfterALineEnd", two_records + "\r\n\x1A", two_size + 2, {{"A"}, {"B"}}},
    {"MarkWithCrLfAfterIt", two_records + "\r\n\x1A\r\n", two_size + 2, {{"A"}, {"B"}}},
    {"MarksAndLineEndsMixed", two_records + "\x1A\n\x1A\r\n\n", two_size, {{"A"}, {"B"}}},
    {"MarkWithTextAfterItIsText", two_records + "\x1A\r\nC", two_size + 4, {{"A"}, {"B\x1A", "C"}}},
    {"OnlyAMark", "\x1A", 0, {}},
    {"LineEndsOnly", "*\r\n*\r\nA\r\n\r\n", 11, {{"A"}}},
    {"TailLongerThanOneRead",
     two_records + "\x1A" + std::string(10000, '\n'),
     two_size,
     {{"A"}, {"B"}}},
};
INSTANTIATE_TEST_SUITE_P(Rows, EndOfFileMark, testing::ValuesIn(end_rows),
                         table_rows::name_of<EndRow>);

// Each line starts where the one before ended, even when its text was cut at record_line_max. The
// input has four lines, "*", the long one, "x" and "y", so the number ends at 5 and the last end
// equals the input size.
TEST(ReadRecord, LineNumbersAndOffsetsCoverTheInput) {
    const std::string bytes = "*\r\n" + long_line + "\nx\r\ny";
    MemoryInput input(bytes);
    LineReader reader(input);
    uint64_t expected_start = 0;
    uint32_t expected_number = 1;
    while (const ListLine* line = reader.next_line()) {
        EXPECT_EQ(line->start, expected_start);
        EXPECT_EQ(line->number, expected_number++);
        EXPECT_LE(line->text.size(), size_t(record_line_max));
        expected_start = line->end;
    }
    EXPECT_EQ(expected_number, 5u);
    EXPECT_EQ(expected_start, bytes.size());
}

// own_first_line is the line number of the record's first own line, after its separators. joined
// marks a record that began with no separators, as the line after a six-line run.
struct ExpectedRecord {
    uint32_t number;
    Record lines;
    uint32_t first_line, last_line;  // the span: separator run before it and its own lines
    uint64_t first_byte, end_byte;
    uint32_t own_first_line;
    bool joined;
};

// As well as gathering the records, this checks that every slot past line_count holds an empty
// string.
std::vector<ExpectedRecord> records_of(LineReader& reader, char separator) {
    RecordReader records(reader, separator);
    std::vector<ExpectedRecord> out;
    while (const ListRecord* r = records.next()) {
        Record lines;
        for (int i = 0; i < r->line_count; ++i) lines.emplace_back(r->lines[i]);
        for (int i = r->line_count; i < record_line_count; ++i) EXPECT_EQ(r->lines[i][0], 0);
        out.push_back({r->number, lines, r->span.first_line, r->span.last_line, r->span.first_byte,
                       r->span.end_byte, r->own_first_line, r->joined});
    }
    return out;
}

// EXPECT_EQ on vectors of ExpectedRecord needs this comparison.
bool operator==(const ExpectedRecord& a, const ExpectedRecord& b) {
    return a.number == b.number && a.lines == b.lines && a.first_line == b.first_line &&
           a.last_line == b.last_line && a.first_byte == b.first_byte && a.end_byte == b.end_byte &&
           a.own_first_line == b.own_first_line && a.joined == b.joined;
}

// Lets a failed comparison print the record's fields instead of raw bytes.
void PrintTo(const ExpectedRecord& r, std::ostream* os) {
    *os << "record " << r.number << " lines " << r.lines.size() << " span " << r.first_line << "-"
        << r.last_line << " bytes " << r.first_byte << "-" << r.end_byte << " own "
        << r.own_first_line << (r.joined ? " joined" : "");
}

struct RecordsRow {
    const char* name;
    std::string bytes;
    std::vector<ExpectedRecord> records;
};

class RecordReaderRecords : public testing::TestWithParam<RecordsRow> {};

TEST_P(RecordReaderRecords, EachWithItsNumberLinesAndSpan) {
    const RecordsRow& row = GetParam();
    MemoryInput input(row.bytes);
    LineReader reader(input);
    EXPECT_EQ(records_of(reader, '*'), row.records);
}

const RecordsRow records_rows[] = {
    {"AsWrittenTwoSeparatorsBeforeEach",
     "*\r\n*\r\nA1\r\nA2\r\n*\r\n*\r\nB1",
     {{1, {"A1", "A2"}, 1, 4, 0, 14, 3, false}, {2, {"B1"}, 5, 7, 14, 22, 7, false}}},
    {"RunOfThreeSeparatorsLastLineEnded",
     "*\n*\nA\n*\n*x\n*\nB\n",
     {{1, {"A"}, 1, 3, 0, 6, 3, false}, {2, {"B"}, 4, 7, 6, 15, 7, false}}},
    {"SevenLineRecordSixThenOneJoined",
     "*\n1\n2\n3\n4\n5\n6\n7\n*\nN",
     {{1, {"1", "2", "3", "4", "5", "6"}, 1, 7, 0, 14, 2, false},
      {2, {"7"}, 8, 8, 14, 16, 8, true},
      {3, {"N"}, 9, 10, 16, 19, 10, false}}},
    {"SixLineRecordThenSeparatorsNotJoined",
     "*\n1\n2\n3\n4\n5\n6\n*\nN",
     {{1, {"1", "2", "3", "4", "5", "6"}, 1, 7, 0, 14, 2, false},
      {2, {"N"}, 8, 9, 14, 17, 9, false}}},
    {"RecordOnTheFirstLineWithoutSeparators",
     "A\n*\nB",
     {{1, {"A"}, 1, 1, 0, 2, 1, false}, {2, {"B"}, 2, 3, 2, 5, 3, false}}},
    {"EmptyLinesInsideCountSeparatorsAloneFormNone",
     "*\n\nA\n\n*\n*\n",
     {{1, {"", "A", ""}, 1, 4, 0, 6, 2, false}}},
    {"WhatFollowsAClosingCtrlZIsNoPart", "*\nA\r\n\x1A\r\n", {{1, {"A"}, 1, 2, 0, 5, 2, false}}},
    // A line whose text is cut before its separator character is an empty record line.
    {"SeparatorAfterACarriageReturnIsNoSeparatorLine",
     "*\n\r*\nA\n",
     {{1, {"", "A"}, 1, 3, 0, 7, 2, false}}},
    {"SeparatorAfterANulIsNoSeparatorLine",
     std::string("*\n\0*\nA", 6),
     {{1, {"", "A"}, 1, 3, 0, 6, 2, false}}},
};
INSTANTIATE_TEST_SUITE_P(Rows, RecordReaderRecords, testing::ValuesIn(records_rows),
                         table_rows::name_of<RecordsRow>);

// Passing over the lines (as an index of the whole list does) finds the same records.
TEST_P(RecordReaderRecords, PassingOverTheLinesFindsTheSameSpans) {
    const RecordsRow& row = GetParam();
    MemoryInput input(row.bytes);
    LineReader reader(input);
    RecordReader records(reader, '*');
    std::vector<ExpectedRecord> passed;
    while (const ListRecord* r = records.next(false)) {
        EXPECT_EQ(r->lines[0][0], 0);
        passed.push_back({r->number,
                          {},
                          r->span.first_line,
                          r->span.last_line,
                          r->span.first_byte,
                          r->span.end_byte,
                          r->own_first_line,
                          r->joined});
    }
    ASSERT_EQ(passed.size(), row.records.size());
    for (size_t i = 0; i < passed.size(); ++i) {
        ExpectedRecord expected = row.records[i];
        expected.lines.clear();
        EXPECT_EQ(passed[i], expected) << i;
    }
}

// read_record carries on from wherever the reader stands. A RecordReader made later numbers its
// first record 1 and not 3.
TEST(RecordReader, ContinuesFromWhereTheLineReaderStands) {
    // Numbers count from where it starts; a record ended by a separator line leaves the line
    // reader after that line, a six-line record after its sixth line.
    const std::string list = "*\nA\n*\n1\n2\n3\n4\n5\n6\n7\n*\nC";
    MemoryInput input(list);
    LineReader reader(input);
    RecordLines lines;
    ASSERT_EQ(read_record(reader, '*', lines), 1);
    EXPECT_STREQ(lines[0], "A");
    ASSERT_EQ(read_record(reader, '*', lines), 1);
    EXPECT_STREQ(lines[5], "6");
    const ListLine* next = reader.next_line();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->text, "7");
    const auto rest = records_of(reader, '*');
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].number, 1u);
    EXPECT_EQ(rest[0].lines, Record{"C"});
}

// A record passed over leaves every slot zeroed, not the lines left from record 1. count() is the
// number of records returned so far.
TEST(RecordReader, PassingOverLinesLeavesNoTextBehind) {
    const std::string list = "*\nA1\nA2\nA3\n*\nB\n*\nC1\n*\nD1\nD2";
    MemoryInput input(list);
    LineReader reader(input);
    RecordReader records(reader, '*');
    const struct {
        bool keep;
        uint32_t number;
        int line_count;
        Record lines;  // all six slots
    } steps[] = {
        {true, 1, 3, {"A1", "A2", "A3", "", "", ""}},
        {false, 2, 1, {"", "", "", "", "", ""}},
        {true, 3, 1, {"C1", "", "", "", "", ""}},
        {true, 4, 2, {"D1", "D2", "", "", "", ""}},
    };
    for (const auto& step : steps) {
        const ListRecord* r = records.next(step.keep);
        ASSERT_NE(r, nullptr) << step.number;
        EXPECT_EQ(r->number, step.number);
        EXPECT_EQ(r->line_count, step.line_count) << step.number;
        Record got;
        for (const auto& line : r->lines) got.emplace_back(line, record_line_size);
        Record expected;
        for (const auto& text : step.lines) {
            expected.push_back(text);
            expected.back().resize(record_line_size, '\0');
        }
        EXPECT_EQ(got, expected) << step.number;
        EXPECT_EQ(records.count(), step.number);
    }
    EXPECT_EQ(records.next(), nullptr);
}

TEST(SeparatorCharacters, ThirtyIncludingTheSpace) {
    EXPECT_EQ(std::strlen(separator_characters), 30u);
}

struct SeparatorRow {
    const char* name;
    int byte;
    bool ok;
};

class SeparatorCharacter : public testing::TestWithParam<SeparatorRow> {};

// The argument is an int, so -1 (end of file) can be passed and is not a separator.
TEST_P(SeparatorCharacter, IsOneOrNot) {
    EXPECT_EQ(is_separator_character(GetParam().byte), GetParam().ok);
}

const SeparatorRow separator_rows[] = {
    {"Star", '*', true},       {"Hash", '#', true},    {"Space", ' ', true},
    {"Slash", '/', true},      {"Letter", 'A', false}, {"Digit", '1', false},
    {"LineFeed", '\n', false}, {"Nul", 0, false},      {"ByteFE", 0xFE, false},
    {"EndOfFile", -1, false},
};
INSTANTIATE_TEST_SUITE_P(Rows, SeparatorCharacter, testing::ValuesIn(separator_rows),
                         table_rows::name_of<SeparatorRow>);

// Splices the deletion range of record n out of the bytes.
std::string delete_from(const std::string& bytes, char separator, uint32_t n, bool& found) {
    // When record n is not found, the bytes come back unchanged.
    MemoryInput input(bytes);
    LineReader reader(input);
    RecordSpan span;
    found = deletion_range(reader, separator, n, span);
    if (!found) return bytes;
    return bytes.substr(0, span.first_byte) + bytes.substr(span.end_byte);
}

struct FindRow {
    const char* name;
    uint32_t n;
    int found;
    Record lines;
    uint32_t first_line, last_line;
};

class FindRecord : public testing::TestWithParam<FindRow> {};

TEST_P(FindRecord, SpanIsTheSeparatorRunAndTheRecord) {
    const FindRow& row = GetParam();
    // Record 2 has three separator lines before it, so its span runs from 5 to 8.
    const std::string list = "*\n*\nA1\nA2\n*\n*\n*\nB1\n*\n*\nC1";
    MemoryInput input(list);
    LineReader reader(input);
    RecordLines lines;
    RecordSpan span;
    // The found flag, the filled lines and the span come from one call.
    EXPECT_EQ(find_record(reader, '*', row.n, lines, span), row.found);
    Record got;
    for (auto& l : lines) got.emplace_back(l);
    while (!got.empty() && got.back().empty()) got.pop_back();
    EXPECT_EQ(got, row.lines);
    EXPECT_EQ(span.first_line, row.first_line);
    EXPECT_EQ(span.last_line, row.last_line);
}

// Past the end, the result is 0, every line is empty and the span is 0 to 0.
const FindRow find_rows[] = {
    {"FirstRecordFromLine1", 1, 1, {"A1", "A2"}, 1, 4},
    {"ThreeSeparatorsBeforeRecord2", 2, 1, {"B1"}, 5, 8},
    {"LastRecordWithoutALineEnd", 3, 1, {"C1"}, 9, 11},
    {"PastTheEndNotFoundLinesEmpty", 4, 0, {}, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Rows, FindRecord, testing::ValuesIn(find_rows),
                         table_rows::name_of<FindRow>);

struct DeletionRow {
    const char* name;
    std::string bytes;
    uint32_t n;
    std::string after;
};

class DeletionRange : public testing::TestWithParam<DeletionRow> {};

// The deletion range is the record's own separator run plus its lines.
TEST_P(DeletionRange, RemovesSeparatorsBeforeAndTheRecord) {
    const DeletionRow& row = GetParam();
    bool found = false;
    EXPECT_EQ(delete_from(row.bytes, '*', row.n, found), row.after);
    EXPECT_TRUE(found);
}

// Deleting the last record keeps the line end after A, so "*\n*\nA\n" remains. The joined seventh
// line has no separators, so only its own line goes. Deleting a six-line record leaves the pair
// before it, so "7" keeps separators and still reads as a record of its own.
const DeletionRow deletion_rows[] = {
    {"Record1OfThree", "*\r\n*\r\nA\r\n*\r\n*\r\nB\r\n*\r\n*\r\nC", 1,
     "*\r\n*\r\nB\r\n*\r\n*\r\nC"},
    {"MiddleRecord", "*\n*\nA\n*\n*\nB\nB2\n*\n*\nC", 2, "*\n*\nA\n*\n*\nC"},
    {"LastRecord", "*\n*\nA\n*\n*\nB", 2, "*\n*\nA\n"},
    {"AfterASixLineRecordItsOwnLineOnly", "*\n*\n1\n2\n3\n4\n5\n6\n7\n*\n*\nC", 2,
     "*\n*\n1\n2\n3\n4\n5\n6\n*\n*\nC"},
    {"SixLineRecordFollowedByALineSeparatorsStay", "*\n*\nA\n*\n*\n1\n2\n3\n4\n5\n6\n7\n*\n*\nC", 2,
     "*\n*\nA\n*\n*\n7\n*\n*\nC"},
};
INSTANTIATE_TEST_SUITE_P(Rows, DeletionRange, testing::ValuesIn(deletion_rows),
                         table_rows::name_of<DeletionRow>);

TEST(DeletionRangePastTheEnd, FindsNothingAndRemovesNothing) {
    bool found = true;
    EXPECT_EQ(delete_from("*\n*\nA\n", '*', 2, found), "*\n*\nA\n");
    EXPECT_FALSE(found);
}

// Hand-edited lists: six-line records without separators, long lines, stray empty lines.
struct HandEditedRow {
    const char* name;
    std::string list;
};

class DeletionRangeOthers : public testing::TestWithParam<HandEditedRow> {};

// The list's first byte is taken as its separator. Each record in turn is deleted from the
// original list, and the rest must read exactly as before minus that record.
TEST_P(DeletionRangeOthers, EveryOtherRecordReadsAsBefore) {
    const std::string& list = GetParam().list;
    char sep = list[0];
    auto before = read_all(list, sep);
    ASSERT_FALSE(before.empty());
    for (uint32_t n = 1; n <= before.size(); ++n) {
        bool found = false;
        auto after = read_all(delete_from(list, sep, n, found), sep);
        auto expected = before;
        expected.erase(expected.begin() + (n - 1));
        EXPECT_TRUE(found);
        EXPECT_EQ(after, expected) << "record " << n << " of " << list;
    }
}

const HandEditedRow hand_edited_rows[] = {
    {"AsWritten", "*\n*\nA\n*\n*\nB\n*\n*\nC\n"},
    {"SevenAndEightLineRecords", "*\n*\n1\n2\n3\n4\n5\n6\n7\n8\n*\n*\nX\n*\nY"},
    {"SixLineRecordsWithoutSeparatorsAndALongLine",
     "*\n*\n1\n2\n3\n4\n5\n6\n1\n2\n3\n4\n5\n6\n7\n*\n" + long_line + "\n"},
    {"StrayEmptyLines", "#\n\n#\nA\n\n\n#\nB\n#\n#\n#\n"},
};
INSTANTIATE_TEST_SUITE_P(Rows, DeletionRangeOthers, testing::ValuesIn(hand_edited_rows),
                         table_rows::name_of<HandEditedRow>);

// Key letters: search key 0 is the first name, 1 the last name.
struct KeyRow {
    const char* name;
    const char* line;
    int key;
    char letter;
    size_t position;
};

class KeyLetter : public testing::TestWithParam<KeyRow> {};

// Both the letter and its position in the line are checked. The letter is 0 when the line has
// none.
TEST_P(KeyLetter, FirstAndLastNameRules) {
    const KeyRow& row = GetParam();
    EXPECT_EQ(key_letter(row.line, row.key), row.letter);
    EXPECT_EQ(key_letter_position(row.line, row.key), row.position);
}

// "John Smith Jr." with key 1 gives J at 11: the last word counts, even a suffix. Only one title
// word is skipped, so "Dr. Mrs. Jones" gives M at 4. A title needs its space, so "Dr.Who" gives D
// at 0. Per the comment in the table, an accented initial gives its plain upper-case letter.
const KeyRow key_rows[] = {
    {"LastName", "John Smith", 1, 'S', 5},
    {"LastWordCounts", "John Smith Jr.", 1, 'J', 11},
    {"OneWord", "Smith", 1, 'S', 0},
    {"TrailingSpacesIgnored", "ann lee  ", 1, 'L', 4},
    {"TitleSkipped", "Mrs. Ann Lee", 0, 'A', 5},
    {"ShortTitleSkipped", "Dr. Lee", 0, 'L', 4},
    {"NotALetter", "1st Bank", 0, 0, 0},
    {"OnlyOneTitleWordSkipped", "Dr. Mrs. Jones", 0, 'M', 4},
    {"TitlesIgnoreCase", "d.d.s. zed", 0, 'Z', 7},
    {"NoTitleFirstCharacter", "mary", 0, 'M', 0},
    {"TitleWithoutItsSpaceIsNoTitle", "Dr.Who", 0, 'D', 0},
    {"EmptyLine", "", 1, 0, 0},
    {"LeadingSpaceLastName", " Smith", 1, 0, 0},
    // Code page 437: an accented initial is found under its letter.
    {"EAcuteFirstName", "\x90mile Zola", 0, 'E', 0},
    {"EAcuteLastName", "Anne \x82mery", 1, 'E', 5},
    {"AUmlautAfterATitle", "Mr. \x8Eke Berg", 0, 'A', 4},
    {"CCedilla",
     "\x80"
     "elik",
     0, 'C', 0},
    {"NTilde",
     "Jos\x82 \xA5u\xA4"
     "ez",
     1, 'N', 5},
    {"GreekLetterHasNone", "\xE0lpha", 0, 0, 0},
    {"LineDrawingCharacterHasNone", "\xC9 Box", 0, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Rows, KeyLetter, testing::ValuesIn(key_rows), table_rows::name_of<KeyRow>);

TEST(KeyLetterUnterminated, ReadsNoFurtherThan39Characters) {
    // A line without a terminator is read no further than its 39 characters.
    char unterminated[record_line_size];
    // The whole buffer is 'x' with no terminator, and the letter comes back upper case as X.
    std::memset(unterminated, 'x', sizeof unterminated);
    EXPECT_EQ(key_letter(unterminated, 1), 'X');
}

struct InsertRow {
    const char* name;
    const char* new_line;
    const char* before;  // the line it goes before; null = appended at the end
};

class SortedInsertPosition : public testing::TestWithParam<InsertRow> {};

TEST_P(SortedInsertPosition, BeforeTheFirstRecordThatSortsAfter) {
    const InsertRow& row = GetParam();
    const std::string list =
        "*\r\n*\r\nADAMS\r\nZULU ST\r\n*\r\n*\r\nSMITH JOHN\r\n2 Elm\r\n*\r\n*\r\nTAYLOR\r\n";
    MemoryInput input(list);
    LineReader reader(input);
    // The expected offset is the first byte of the named line, just after its preceding "\n", and
    // -1 means appended at the end.
    int64_t expected = row.before ? int64_t(list.find(std::string("\n") + row.before) + 1) : -1;
    EXPECT_EQ(sorted_insert_offset(reader, '*', row.new_line), expected);
}

const InsertRow insert_rows[] = {
    {"EqualFirstLineGoesFirst", "SMITH JOHN", "SMITH JOHN"},
    {"PrefixSortsBefore", "smith", "SMITH JOHN"},
    {"AfterEveryRecord", "ZZZ", nullptr},
    {"BeforeEveryRecord", "AAA", "ADAMS"},
    {"CaseIgnored", "adams", "ADAMS"},
    // The second line ZULU ST is no first line.
    {"BetweenRecords", "Brown", "SMITH JOHN"},
};
INSTANTIATE_TEST_SUITE_P(Rows, SortedInsertPosition, testing::ValuesIn(insert_rows),
                         table_rows::name_of<InsertRow>);

struct InsertNumberRow {
    const char* name;
    const char* new_line;
    int64_t offset;
    uint32_t record;
};

class SortedInsertNumber : public testing::TestWithParam<InsertNumberRow> {};

// When the new record is appended, record is left untouched at 99.
TEST_P(SortedInsertNumber, TheNewRecordTakesTheNumberOfTheRecordItGoesBefore) {
    const InsertNumberRow& row = GetParam();
    // Record 2 has six lines, so "7TH" is record 3 although no separator stands before it.
    const std::string list =
        "*\n*\nADAMS\n*\n*\nBAKER\n2\n3\n4\n5\n6\n7TH\n*\n*\nCOLE\n*\n*\nDAVIS";
    MemoryInput input(list);
    LineReader reader(input);
    uint32_t record = 99;
    EXPECT_EQ(sorted_insert_offset(reader, '*', row.new_line, &record), row.offset);
    EXPECT_EQ(record, row.record);
}

// "*\n*\n" puts ADAMS at 4, and BAKER starts at 14. BAKER's six lines and "7TH" run to 34, and the
// pair after them to 38, where COLE stands as record 4. "C" sorts after "7TH", so it goes before
// COLE. DAVIS starts at 47 as record 5.
const InsertNumberRow insert_number_rows[] = {
    {"BeforeTheFirst", "AAA", 4, 1},
    {"BeforeTheSecond", "B", 14, 2},
    {"AfterASixLineRecordAndTheLineThatFollowsIt", "C", 38, 4},
    {"BeforeTheLast", "CZ", 47, 5},
    {"AfterEveryRecord", "ZZZ", -1, 99},
};
INSTANTIATE_TEST_SUITE_P(Rows, SortedInsertNumber, testing::ValuesIn(insert_number_rows),
                         table_rows::name_of<InsertNumberRow>);

// The file line's line end counts, and bytes above the letters sort after them.
struct SortsAfterRow {
    const char* name;
    const char* file;
    const char* fresh;
    bool after;
};

class SortsAfter : public testing::TestWithParam<SortsAfterRow> {};

// Equal lines count as "after", which is why an equal new line goes first.
TEST_P(SortsAfter, LineEndCountsAndBytesAboveLetters) {
    EXPECT_EQ(sorts_after(GetParam().file, GetParam().fresh), GetParam().after);
}

// The rows show letters compared without case: "smith" sorts before "SMITHE", and "_" sorts after
// "a".
const SortsAfterRow sorts_after_rows[] = {
    {"EqualLines", "SMITH", "SMITH", true},
    {"FileLineAPrefix", "SMITH", "SMITHE", false},
    {"NewLineAPrefixIgnoringCase", "SMITHE", "smith", true},
    {"BracketAfterZ", "[", "Z", true},
    {"UnderscoreAfterSmallA", "_", "a", true},
    {"EmptyFileLineBeforeALetter", "", "A", false},
    {"BothEmpty", "", "", true},
    {"AccentedAfterSmallZ", "\x82", "z", true},
};
INSTANTIATE_TEST_SUITE_P(Rows, SortsAfter, testing::ValuesIn(sorts_after_rows),
                         table_rows::name_of<SortsAfterRow>);

struct NewRecordRow {
    const char* name;
    Record address;
    char separator;
    int last_byte;
    std::string append, insert;
};

class NewRecordBytes : public testing::TestWithParam<NewRecordRow> {};

// The last argument is the list's last byte, or -1 for a new list. A line end is added first only
// when that byte is not one. Insert bytes put the lines first and the separator pair after them.
TEST_P(NewRecordBytes, AppendAndInsertLayouts) {
    const NewRecordRow& row = GetParam();
    RecordLines lines;
    set_lines(lines, row.address);
    EXPECT_EQ(append_bytes(lines, row.separator, row.last_byte), row.append);
    EXPECT_EQ(insert_bytes(lines, row.separator), row.insert);
}

const NewRecordRow new_record_rows[] = {
    {"NewList", {"A", "B"}, '*', -1, "*\r\n*\r\nA\r\nB", "A\r\nB\r\n*\r\n*\r\n"},
    {"ListEndingInALineEnd", {"A"}, '#', '\n', "#\r\n#\r\nA", "A\r\n#\r\n#\r\n"},
    {"ListEndingWithoutOne", {"A"}, '*', 'Z', "\r\n*\r\n*\r\nA", "A\r\n*\r\n*\r\n"},
    {"EmptyLinesBetweenFilledOnesLeftOut",
     {"A", "", "C", "", "E"},
     '*',
     '\n',
     "*\r\n*\r\nA\r\nC\r\nE",
     "A\r\nC\r\nE\r\n*\r\n*\r\n"},
    {"EmptyAddressNothing", {}, '*', '\n', "", ""},
    {"FirstLineEmpty", {"", "B"}, '*', -1, "*\r\n*\r\nB", "B\r\n*\r\n*\r\n"},
};
INSTANTIATE_TEST_SUITE_P(Rows, NewRecordBytes, testing::ValuesIn(new_record_rows),
                         table_rows::name_of<NewRecordRow>);

TEST(NewRecordBytesUnterminated, SixLinesOf39Characters) {
    RecordLines full;
    std::memset(full, 'x', sizeof full);  // no terminators at all: 39 characters a line
    // The count is 6 for the separator pair with its CRLFs, 6 lines of 39 characters, and 5 CRLFs
    // between them, since no line end follows the last: 250 bytes.
    EXPECT_EQ(append_bytes(full, '*', -1).size(), 6 + 6 * 39 + 5 * 2u);
}

struct TagsRow {
    const char* name;
    std::vector<uint16_t> tags;
    bool inserted;  // else record n is deleted
    uint16_t n;
    std::vector<uint16_t> after;
};

class Tags : public testing::TestWithParam<TagsRow> {};

TEST_P(Tags, FollowTheirRecordsThroughDeletionsAndInsertions) {
    const TagsRow& row = GetParam();
    // The table starts zeroed, so the check after the count shows that a delete clears the place
    // it frees.
    uint16_t records[max_tagged_records] = {};
    std::copy(row.tags.begin(), row.tags.end(), records);
    uint16_t count = static_cast<uint16_t>(row.tags.size());
    if (row.inserted)
        renumber_tags_after_insert(records, count, row.n);
    else
        renumber_tags_after_delete(records, count, row.n);
    EXPECT_EQ(std::vector<uint16_t>(records, records + count), row.after);
    EXPECT_EQ(records[count], 0);  // entries past the count stay empty
}

// After a delete, tags above n move down one and a tag on n goes. After an insert at n, tags at n
// or above move up one. The tagging order is kept; for example, {9, 1, 5} with 1 deleted becomes
// {8, 4}.
const TagsRow tags_rows[] = {
    {"TaggedRecordDeleted", {2, 3, 5, 7}, false, 3, {2, 4, 6}},
    {"UntaggedRecordDeleted", {7, 2, 5}, false, 4, {6, 2, 4}},
    {"LastTagDeleted", {1}, false, 1, {}},
    {"DeletedAfterEveryTag", {1, 2}, false, 9, {1, 2}},
    {"TaggingOrderKept", {9, 1, 5}, false, 1, {8, 4}},
    // The record at its number and later ones move.
    {"Inserted", {2, 3, 5, 1}, true, 3, {2, 4, 6, 1}},
    {"InsertedBeforeEveryTag", {4, 1}, true, 1, {5, 2}},
    {"InsertedAfterEveryTag", {1, 2}, true, 3, {1, 2}},
    {"InsertedNoTags", {}, true, 1, {}},
};
INSTANTIATE_TEST_SUITE_P(Rows, Tags, testing::ValuesIn(tags_rows), table_rows::name_of<TagsRow>);

}  // namespace
