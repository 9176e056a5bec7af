// The program's one UTF-8 reader and writer: what each sequence reads as, how many bytes it
// takes, which are well-formed, and the bytes each character is written as.
#include <gtest/gtest.h>

#include <string>

#include "common/table_rows.h"
#include "platform/text.h"

namespace {

using table_rows::PrintTo;

// The bytes may run past the first sequence, as in "A!" or "\xC3\xA9x". The length field says how
// many bytes from the front read_utf8 took.
struct ReadRow {
    const char* name;
    std::string bytes;
    uint32_t code_point;
    size_t length;
    bool well_formed;
};

class Utf8Read : public testing::TestWithParam<ReadRow> {};

// Only the first sequence of the string is read. The trailing bytes in some rows check that
// reading stops at that sequence's end.
TEST_P(Utf8Read, TakesOneSequence) {
    const ReadRow& row = GetParam();
    const platform::Utf8Char c = platform::read_utf8(row.bytes);
    EXPECT_EQ(c.code_point, row.code_point);
    EXPECT_EQ(c.length, row.length);
    EXPECT_EQ(c.well_formed, row.well_formed);
}

// Malformed input splits two ways. A complete but invalid shape such as "\xC1\x81" is taken whole:
// 2 bytes, 0x41, not well-formed. A sequence cut short, like "\xE2\x82", gives U+FFFD with length
// 1, so a caller stepping by length moves on one byte and can pick up the next sequence.
const ReadRow read_rows[] = {
    {"Ascii", "A!", 0x41, 1, true},
    {"TwoBytes", "\xC3\xA9x", 0xE9, 2, true},
    {"ThreeBytes", "\xE2\x82\xAC", 0x20AC, 3, true},
    {"FourBytes", "\xF0\x9F\x98\x80", 0x1F600, 4, true},
    {"LargestCharacter", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
    // Sequences of the right shape that no encoder writes: read whole, not well-formed.
    {"OverlongTwoBytes", "\xC1\x81", 0x41, 2, false},
    {"OverlongThreeBytes", "\xE0\x80\xAF", 0x2F, 3, false},
    {"OverlongFourBytes", "\xF0\x8F\xBF\xBF", 0xFFFF, 4, false},
    {"Surrogate", "\xED\xA0\x80", 0xD800, 3, false},
    {"BeyondUnicode", "\xF4\x90\x80\x80", 0x110000, 4, false},
    // Bytes that begin no sequence: U+FFFD for the one byte.
    {"StrayContinuation",
     "\x80"
     "A",
     0xFFFD, 1, false},
    {"CutShort", "\xE2\x82", 0xFFFD, 1, false},
    {"ContinuationMissing",
     "\xC3"
     "A",
     0xFFFD, 1, false},
    {"FiveByteLead", "\xF8\x88\x80\x80\x80", 0xFFFD, 1, false},
    {"ByteFF", "\xFF", 0xFFFD, 1, false},
};
INSTANTIATE_TEST_SUITE_P(Rows, Utf8Read, testing::ValuesIn(read_rows),
                         table_rows::name_of<ReadRow>);

struct WriteRow {
    const char* name;
    uint32_t code_point;
    std::string bytes;
};

class Utf8Write : public testing::TestWithParam<WriteRow> {};

// Writing into a string that already holds "x" checks that append_utf8 adds to the end rather than
// replacing. Each row is then read back, making it a round trip that must be well-formed and use
// all its bytes.
TEST_P(Utf8Write, WritesTheShortestFormAndReadsItBack) {
    const WriteRow& row = GetParam();
    std::string out = "x";
    platform::append_utf8(row.code_point, out);
    EXPECT_EQ(out, "x" + row.bytes);
    const platform::Utf8Char c = platform::read_utf8(row.bytes);
    EXPECT_EQ(c.code_point, row.code_point);
    EXPECT_EQ(c.length, row.bytes.size());
    EXPECT_TRUE(c.well_formed);
}

// The rows sit on each length boundary. 0x7F is the last one-byte value and 0x80 the first
// two-byte one (C2 80); 0x7FF/0x800 and 0xFFFF/0x10000 do the same for the longer lengths. An
// off-by-one in a range check shows up as a wrong byte count.
const WriteRow write_rows[] = {
    {"LargestOneByte", 0x7F, "\x7F"},
    {"SmallestTwoBytes", 0x80, "\xC2\x80"},
    {"LargestTwoBytes", 0x7FF, "\xDF\xBF"},
    {"SmallestThreeBytes", 0x800, "\xE0\xA0\x80"},
    {"LargestThreeBytes", 0xFFFF, "\xEF\xBF\xBF"},
    {"SmallestFourBytes", 0x10000, "\xF0\x90\x80\x80"},
    {"LargestCharacter", 0x10FFFF, "\xF4\x8F\xBF\xBF"},
};
INSTANTIATE_TEST_SUITE_P(Rows, Utf8Write, testing::ValuesIn(write_rows),
                         table_rows::name_of<WriteRow>);

}  // namespace
