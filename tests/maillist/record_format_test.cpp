// The mail list text format on its own: reading records, spans and deletions, key letters,
// the sorted-insert position, the bytes of new records and the tag list.
#include "maillist/record_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Record = std::vector<std::string>;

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

void set_lines(RecordLines& lines, const Record& text) {
    std::memset(lines, 0, sizeof(RecordLines));
    for (size_t i = 0; i < text.size(); ++i) std::strcpy(lines[i], text[i].c_str());
}

const std::string long_line(50, 'L');

struct ReadCase {
    const char* what;
    std::string bytes;
    char separator;
    std::vector<Record> records;
};

TEST(ReadRecord, SplitsListsIntoRecords) {
    const ReadCase cases[] = {
        {"1 list as written, CR LF",
         "*\r\n*\r\nADAMS\r\n1 Main St\r\n*\r\n*\r\nBAKER",
         '*',
         {{"ADAMS", "1 Main St"}, {"BAKER"}}},
        {"2 LF only and a final line end", "#\n#\nA\n#\n#\nB\n", '#', {{"A"}, {"B"}}},
        {"3 long runs of separator lines", "*\n*\n*\n*x\nA\n*\n*\n*\nB\n*\n", '*', {{"A"}, {"B"}}},
        {"4 a seven-line record reads as six and one",
         "*\n*\n1\n2\n3\n4\n5\n6\n7\n*\n*\nN",
         '*',
         {{"1", "2", "3", "4", "5", "6"}, {"7"}, {"N"}}},
        {"5 a long line is cut at 39 and never spills",
         "*\n*\n" + long_line + "\nB\n",
         '*',
         {{std::string(39, 'L'), "B"}}},
        {"6 a CR inside a line cuts it", "*\n*\nab\rcd\nef\r\n", '*', {{"ab", "ef"}}},
        {"7 a NUL inside a line cuts it", std::string("*\n*\nab\0cd\nX", 11), '*', {{"ab", "X"}}},
        {"8 an empty line inside a record", "*\n*\nA\n\nC\n*\n", '*', {{"A", "", "C"}}},
        {"9 separators only: no record", "*\n*\n", '*', {}},
        {"10 a line beginning with the separator ends a record",
         "*\n*\nA\n*note\nB",
         '*',
         {{"A"}, {"B"}}},
        {"11 the space as separator", " \n \nA\n B\nC", ' ', {{"A"}, {"C"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(read_all(c.bytes, c.separator), c.records) << c.what;
}

TEST(EndOfFileMark, ACtrlZFollowedOnlyByLineEndsEndsTheText) {
    const std::string two = "*\r\n*\r\nA\r\n*\r\n*\r\nB";
    const struct {
        const char* what;
        std::string bytes;
        size_t end;
        std::vector<Record> records;
    } cases[] = {
        {"1 no mark", two, two.size(), {{"A"}, {"B"}}},
        {"2 mark at the very end", two + "\x1A", two.size(), {{"A"}, {"B"}}},
        {"3 mark after a line end", two + "\r\n\x1A", two.size() + 2, {{"A"}, {"B"}}},
        {"4 mark with CR LF after it", two + "\r\n\x1A\r\n", two.size() + 2, {{"A"}, {"B"}}},
        {"5 marks and line ends mixed", two + "\x1A\n\x1A\r\n\n", two.size(), {{"A"}, {"B"}}},
        {"6 a mark with text after it is text",
         two + "\x1A\r\nC",
         two.size() + 4,
         {{"A"}, {"B\x1A", "C"}}},
        {"7 only a mark", "\x1A", 0, {}},
        {"8 line ends only", "*\r\n*\r\nA\r\n\r\n", 11, {{"A"}}},
        {"9 a tail longer than one read",
         two + "\x1A" + std::string(10000, '\n'),
         two.size(),
         {{"A"}, {"B"}}},
    };
    for (const auto& c : cases) {
        MemoryInput input(c.bytes);
        EXPECT_EQ(text_end(input), c.end) << c.what;
        LineReader reader(input);
        EXPECT_EQ(reader.end(), c.end) << c.what;
        EXPECT_EQ(read_all(c.bytes, '*'), c.records) << c.what;
    }
}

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

struct ExpectedRecord {
    uint32_t number;
    Record lines;
    uint32_t first_line, last_line;  // the span: separator run before it and its own lines
    uint64_t first_byte, end_byte;
    uint32_t own_first_line;
    bool joined;
};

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

bool operator==(const ExpectedRecord& a, const ExpectedRecord& b) {
    return a.number == b.number && a.lines == b.lines && a.first_line == b.first_line &&
           a.last_line == b.last_line && a.first_byte == b.first_byte && a.end_byte == b.end_byte &&
           a.own_first_line == b.own_first_line && a.joined == b.joined;
}

void PrintTo(const ExpectedRecord& r, std::ostream* os) {
    *os << "record " << r.number << " lines " << r.lines.size() << " span " << r.first_line << "-"
        << r.last_line << " bytes " << r.first_byte << "-" << r.end_byte << " own "
        << r.own_first_line << (r.joined ? " joined" : "");
}

TEST(RecordReader, EachRecordWithItsNumberLinesAndSpan) {
    const struct {
        const char* what;
        std::string bytes;
        std::vector<ExpectedRecord> records;
    } cases[] = {
        {"1 as written: two separators before each record",
         "*\r\n*\r\nA1\r\nA2\r\n*\r\n*\r\nB1",
         {{1, {"A1", "A2"}, 1, 4, 0, 14, 3, false}, {2, {"B1"}, 5, 7, 14, 22, 7, false}}},
        {"2 a run of three separators, the last line ended",
         "*\n*\nA\n*\n*x\n*\nB\n",
         {{1, {"A"}, 1, 3, 0, 6, 3, false}, {2, {"B"}, 4, 7, 6, 15, 7, false}}},
        {"3 a seven-line record: six, then one joined with no separators",
         "*\n1\n2\n3\n4\n5\n6\n7\n*\nN",
         {{1, {"1", "2", "3", "4", "5", "6"}, 1, 7, 0, 14, 2, false},
          {2, {"7"}, 8, 8, 14, 16, 8, true},
          {3, {"N"}, 9, 10, 16, 19, 10, false}}},
        {"4 a six-line record, then separators: the next is not joined",
         "*\n1\n2\n3\n4\n5\n6\n*\nN",
         {{1, {"1", "2", "3", "4", "5", "6"}, 1, 7, 0, 14, 2, false},
          {2, {"N"}, 8, 9, 14, 17, 9, false}}},
        {"5 a record on the first line has no separators before it",
         "A\n*\nB",
         {{1, {"A"}, 1, 1, 0, 2, 1, false}, {2, {"B"}, 2, 3, 2, 5, 3, false}}},
        {"6 empty lines inside a record count; separators alone form none",
         "*\n\nA\n\n*\n*\n",
         {{1, {"", "A", ""}, 1, 4, 0, 6, 2, false}}},
        {"7 what follows a closing Ctrl-Z is no part of it",
         "*\nA\r\n\x1A\r\n",
         {{1, {"A"}, 1, 2, 0, 5, 2, false}}},
    };
    for (const auto& c : cases) {
        MemoryInput input(c.bytes);
        LineReader reader(input);
        EXPECT_EQ(records_of(reader, '*'), c.records) << c.what;
    }
}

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
    const struct {
        int byte;
        bool ok;
    } cases[] = {{'*', true},  {'#', true},   {' ', true}, {'/', true},   {'A', false},
                 {'1', false}, {'\n', false}, {0, false},  {0xFE, false}, {-1, false}};
    for (const auto& c : cases) EXPECT_EQ(is_separator_character(c.byte), c.ok) << c.byte;
}

// Splices the deletion range of record n out of the bytes.
std::string delete_from(const std::string& bytes, char separator, uint32_t n, bool& found) {
    MemoryInput input(bytes);
    LineReader reader(input);
    RecordSpan span;
    found = deletion_range(reader, separator, n, span);
    if (!found) return bytes;
    return bytes.substr(0, span.first_byte) + bytes.substr(span.end_byte);
}

TEST(FindRecord, SpanIsTheSeparatorRunAndTheRecord) {
    const std::string list = "*\n*\nA1\nA2\n*\n*\n*\nB1\n*\n*\nC1";
    const struct {
        const char* what;
        uint32_t n;
        int found;
        Record lines;
        uint32_t first_line, last_line;
    } cases[] = {
        {"1 first record: from line 1", 1, 1, {"A1", "A2"}, 1, 4},
        {"2 three separators before record 2", 2, 1, {"B1"}, 5, 8},
        {"3 last record without a line end", 3, 1, {"C1"}, 9, 11},
        {"4 past the end: not found, lines empty", 4, 0, {}, 0, 0},
    };
    for (const auto& c : cases) {
        MemoryInput input(list);
        LineReader reader(input);
        RecordLines lines;
        RecordSpan span;
        EXPECT_EQ(find_record(reader, '*', c.n, lines, span), c.found) << c.what;
        Record got;
        for (auto& l : lines) got.emplace_back(l);
        while (!got.empty() && got.back().empty()) got.pop_back();
        EXPECT_EQ(got, c.lines) << c.what;
        EXPECT_EQ(span.first_line, c.first_line) << c.what;
        EXPECT_EQ(span.last_line, c.last_line) << c.what;
    }
}

TEST(DeletionRange, RemovesSeparatorsBeforeAndTheRecord) {
    const struct {
        const char* what;
        std::string bytes;
        uint32_t n;
        std::string after;
    } cases[] = {
        {"1 record 1 of three", "*\r\n*\r\nA\r\n*\r\n*\r\nB\r\n*\r\n*\r\nC", 1,
         "*\r\n*\r\nB\r\n*\r\n*\r\nC"},
        {"2 the middle record", "*\n*\nA\n*\n*\nB\nB2\n*\n*\nC", 2, "*\n*\nA\n*\n*\nC"},
        {"3 the last record", "*\n*\nA\n*\n*\nB", 2, "*\n*\nA\n"},
        {"4 after a six-line record: its own line only", "*\n*\n1\n2\n3\n4\n5\n6\n7\n*\n*\nC", 2,
         "*\n*\n1\n2\n3\n4\n5\n6\n*\n*\nC"},
        {"5 a six-line record followed by a line: separators stay",
         "*\n*\nA\n*\n*\n1\n2\n3\n4\n5\n6\n7\n*\n*\nC", 2, "*\n*\nA\n*\n*\n7\n*\n*\nC"},
    };
    for (const auto& c : cases) {
        bool found = false;
        EXPECT_EQ(delete_from(c.bytes, '*', c.n, found), c.after) << c.what;
        EXPECT_TRUE(found) << c.what;
    }
    bool found = true;
    EXPECT_EQ(delete_from("*\n*\nA\n", '*', 2, found), "*\n*\nA\n");
    EXPECT_FALSE(found);
}

TEST(DeletionRange, EveryOtherRecordReadsAsBefore) {
    // Hand-edited lists: six-line records without separators, long lines, stray empty lines.
    const std::string lists[] = {
        "*\n*\nA\n*\n*\nB\n*\n*\nC\n",
        "*\n*\n1\n2\n3\n4\n5\n6\n7\n8\n*\n*\nX\n*\nY",
        "*\n*\n1\n2\n3\n4\n5\n6\n1\n2\n3\n4\n5\n6\n7\n*\n" + long_line + "\n",
        "#\n\n#\nA\n\n\n#\nB\n#\n#\n#\n",
    };
    for (const auto& list : lists) {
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
}

TEST(KeyLetter, FirstAndLastNameRules) {
    const struct {
        const char* what;
        const char* line;
        int key;
        char letter;
        size_t position;
    } cases[] = {
        {"1 last name", "John Smith", 1, 'S', 5},
        {"2 last word counts", "John Smith Jr.", 1, 'J', 11},
        {"3 one word", "Smith", 1, 'S', 0},
        {"4 trailing spaces ignored", "ann lee  ", 1, 'L', 4},
        {"5 title skipped", "Mrs. Ann Lee", 0, 'A', 5},
        {"6 title skipped", "Dr. Lee", 0, 'L', 4},
        {"7 not a letter", "1st Bank", 0, 0, 0},
        {"8 only one title word skipped", "Dr. Mrs. Jones", 0, 'M', 4},
        {"9 titles ignore case", "d.d.s. zed", 0, 'Z', 7},
        {"10 no title: first character", "mary", 0, 'M', 0},
        {"11 a title without its space is no title", "Dr.Who", 0, 'D', 0},
        {"12 empty line", "", 1, 0, 0},
        {"13 leading space, last name", " Smith", 1, 0, 0},
        // Code page 437: an accented initial is found under its letter.
        {"14 E acute, first name", "\x90mile Zola", 0, 'E', 0},
        {"15 e acute, last name", "Anne \x82mery", 1, 'E', 5},
        {"16 A umlaut after a title", "Mr. \x8Eke Berg", 0, 'A', 4},
        {"17 C cedilla",
         "\x80"
         "elik",
         0, 'C', 0},
        {"18 N tilde",
         "Jos\x82 \xA5u\xA4"
         "ez",
         1, 'N', 5},
        {"19 a Greek letter has none", "\xE0lpha", 0, 0, 0},
        {"20 a line-drawing character has none", "\xC9 Box", 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(key_letter(c.line, c.key), c.letter) << c.what;
        EXPECT_EQ(key_letter_position(c.line, c.key), c.position) << c.what;
    }
    // A line without a terminator is read no further than its 39 characters.
    char unterminated[record_line_size];
    std::memset(unterminated, 'x', sizeof unterminated);
    EXPECT_EQ(key_letter(unterminated, 1), 'X');
}

TEST(SortedInsert, PositionBeforeFirstRecordThatSortsAfter) {
    const std::string list =
        "*\r\n*\r\nADAMS\r\nZULU ST\r\n*\r\n*\r\nSMITH JOHN\r\n2 Elm\r\n*\r\n*\r\nTAYLOR\r\n";
    const struct {
        const char* what;
        const char* new_line;
        const char* before;  // the line it goes before; null = appended at the end
    } cases[] = {
        {"1 equal first line goes first", "SMITH JOHN", "SMITH JOHN"},
        {"2 a prefix sorts before", "smith", "SMITH JOHN"},
        {"3 after every record", "ZZZ", nullptr},
        {"4 before every record", "AAA", "ADAMS"},
        {"5 case ignored", "adams", "ADAMS"},
        {"6 between; the second line ZULU ST is no first line", "Brown", "SMITH JOHN"},
    };
    for (const auto& c : cases) {
        MemoryInput input(list);
        LineReader reader(input);
        int64_t expected = c.before ? int64_t(list.find(std::string("\n") + c.before) + 1) : -1;
        EXPECT_EQ(sorted_insert_offset(reader, '*', c.new_line), expected) << c.what;
    }
}

TEST(SortedInsert, TheNewRecordTakesTheNumberOfTheRecordItGoesBefore) {
    // Record 2 has six lines, so "7TH" is record 3 although no separator stands before it.
    const std::string list =
        "*\n*\nADAMS\n*\n*\nBAKER\n2\n3\n4\n5\n6\n7TH\n*\n*\nCOLE\n*\n*\nDAVIS";
    const struct {
        const char* what;
        const char* new_line;
        int64_t offset;
        uint32_t record;
    } cases[] = {
        {"1 before the first", "AAA", 4, 1},
        {"2 before the second", "B", 14, 2},
        {"3 after a six-line record and the line that follows it", "C", 38, 4},
        {"4 before the last", "CZ", 47, 5},
        {"5 after every record", "ZZZ", -1, 99},
    };
    for (const auto& c : cases) {
        MemoryInput input(list);
        LineReader reader(input);
        uint32_t record = 99;
        EXPECT_EQ(sorted_insert_offset(reader, '*', c.new_line, &record), c.offset) << c.what;
        EXPECT_EQ(record, c.record) << c.what;
    }
}

TEST(SortsAfter, LineEndCountsAndBytesAboveLetters) {
    const struct {
        const char* file;
        const char* fresh;
        bool after;
    } cases[] = {{"SMITH", "SMITH", true}, {"SMITH", "SMITHE", false}, {"SMITHE", "smith", true},
                 {"[", "Z", true},         {"_", "a", true},           {"", "A", false},
                 {"", "", true},           {"\x82", "z", true}};
    for (const auto& c : cases)
        EXPECT_EQ(sorts_after(c.file, c.fresh), c.after) << c.file << " vs " << c.fresh;
}

TEST(NewRecordBytes, AppendAndInsertLayouts) {
    const struct {
        const char* what;
        Record address;
        char separator;
        int last_byte;
        std::string append, insert;
    } cases[] = {
        {"1 new list", {"A", "B"}, '*', -1, "*\r\n*\r\nA\r\nB", "A\r\nB\r\n*\r\n*\r\n"},
        {"2 list ending in a line end", {"A"}, '#', '\n', "#\r\n#\r\nA", "A\r\n#\r\n#\r\n"},
        {"3 list ending without one", {"A"}, '*', 'Z', "\r\n*\r\n*\r\nA", "A\r\n*\r\n*\r\n"},
        {"4 empty lines between filled ones left out",
         {"A", "", "C", "", "E"},
         '*',
         '\n',
         "*\r\n*\r\nA\r\nC\r\nE",
         "A\r\nC\r\nE\r\n*\r\n*\r\n"},
        {"5 empty address: nothing", {}, '*', '\n', "", ""},
        {"6 first line empty", {"", "B"}, '*', -1, "*\r\n*\r\nB", "B\r\n*\r\n*\r\n"},
    };
    for (const auto& c : cases) {
        RecordLines lines;
        set_lines(lines, c.address);
        EXPECT_EQ(append_bytes(lines, c.separator, c.last_byte), c.append) << c.what;
        EXPECT_EQ(insert_bytes(lines, c.separator), c.insert) << c.what;
    }
    RecordLines full;
    std::memset(full, 'x', sizeof full);  // no terminators at all: 39 characters a line
    EXPECT_EQ(append_bytes(full, '*', -1).size(), 6 + 6 * 39 + 5 * 2u);
}

TEST(Tags, TagsFollowTheirRecordsThroughDeletionsAndInsertions) {
    const struct {
        const char* what;
        std::vector<uint16_t> tags;
        bool inserted;  // else record n is deleted
        uint16_t n;
        std::vector<uint16_t> after;
    } cases[] = {
        {"1 tagged record deleted", {2, 3, 5, 7}, false, 3, {2, 4, 6}},
        {"2 untagged record deleted", {7, 2, 5}, false, 4, {6, 2, 4}},
        {"3 last tag deleted", {1}, false, 1, {}},
        {"4 deleted after every tag", {1, 2}, false, 9, {1, 2}},
        {"5 tagging order kept", {9, 1, 5}, false, 1, {8, 4}},
        {"6 inserted: the record at its number and later ones move",
         {2, 3, 5, 1},
         true,
         3,
         {2, 4, 6, 1}},
        {"7 inserted before every tag", {4, 1}, true, 1, {5, 2}},
        {"8 inserted after every tag", {1, 2}, true, 3, {1, 2}},
        {"9 inserted, no tags", {}, true, 1, {}},
    };
    for (const auto& c : cases) {
        uint16_t records[max_tagged_records] = {};
        std::copy(c.tags.begin(), c.tags.end(), records);
        uint16_t count = static_cast<uint16_t>(c.tags.size());
        if (c.inserted)
            renumber_tags_after_insert(records, count, c.n);
        else
            renumber_tags_after_delete(records, count, c.n);
        EXPECT_EQ(std::vector<uint16_t>(records, records + count), c.after) << c.what;
        EXPECT_EQ(records[count], 0) << c.what;  // entries past the count stay empty
    }
}

}  // namespace
