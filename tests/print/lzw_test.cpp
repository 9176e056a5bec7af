#include "print/lzw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "print/barcode_font.h"
#include "print/barcode_font_source.h"

namespace {

// Packs (code, width) pairs most significant bit first, padding the last byte with zeros.
std::vector<uint8_t> pack(const std::vector<std::pair<int, int>>& codes) {
    std::vector<uint8_t> out;
    int bits = 0;
    for (auto [code, width] : codes) {
        for (int i = width - 1; i >= 0; --i) {
            if (bits % 8 == 0) out.push_back(0);
            if ((code >> i) & 1) out.back() |= static_cast<uint8_t>(0x80 >> (bits % 8));
            ++bits;
        }
    }
    return out;
}

struct Expansion {
    int result;
    std::vector<uint8_t> bytes;
};

Expansion expand(const std::vector<uint8_t>& stream) {
    EXPECT_EQ(lzw_allocate(), 0);
    Expansion e{};
    size_t next = 0;
    e.result = lzw_expand([&] { return next < stream.size() ? int{stream[next++]} : -1; },
                          [&](uint8_t b) { e.bytes.push_back(b); });
    lzw_release();
    return e;
}

std::string text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::vector<uint8_t> stored() {
    auto s = barcode_font_stream();
    return {s.begin(), s.end()};
}

struct StreamRow {
    const char* name;
    std::vector<std::pair<int, int>> codes;
    int result;
    const char* expected;
};
// A row shows as its name in the test list.
void PrintTo(const StreamRow& row, std::ostream* os) { *os << row.name; }

class LzwHandMadeStreams : public testing::TestWithParam<StreamRow> {};

TEST_P(LzwHandMadeStreams, Decode) {
    const StreamRow& c = GetParam();
    Expansion e = expand(pack(c.codes));
    EXPECT_EQ(e.result, c.result);
    EXPECT_EQ(text(e.bytes), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lzw, LzwHandMadeStreams,
    testing::Values(
        // The end code first writes nothing.
        StreamRow{"EndCodeFirst", {{256, 9}}, lzw_finished, ""},
        // Plain bytes, then a dictionary string (259 = "AB").
        StreamRow{
            "DictionaryString", {{'A', 9}, {'B', 9}, {259, 9}, {256, 9}}, lzw_finished, "ABAB"},
        // A code equal to the next free code: previous string plus its own first character.
        StreamRow{"KwKwK", {{'a', 9}, {259, 9}, {256, 9}}, lzw_finished, "aaa"},
        // The same case one string later ("ab", then 260 = "ab" + "a").
        StreamRow{"KwKwKAfterAString",
                  {{'a', 9}, {'b', 9}, {259, 9}, {261, 9}, {256, 9}},
                  lzw_finished,
                  "abababa"},
        // The widening code makes the following codes 10 bits wide.
        StreamRow{"Widening",
                  {{'A', 9}, {257, 9}, {'B', 10}, {259, 10}, {256, 10}},
                  lzw_finished,
                  "ABAB"},
        // A new dictionary forgets 259 = "AB": 259 is then the next free code again.
        StreamRow{"NewDictionary",
                  {{'A', 9}, {'B', 9}, {258, 9}, {'C', 9}, {259, 9}, {256, 9}},
                  lzw_finished,
                  "ABCCC"},
        // The input runs out before the end code.
        StreamRow{"Truncated", {{'A', 9}, {'B', 9}}, lzw_stream_broken, "AB"},
        // A code beyond the next free code cannot be decoded.
        StreamRow{"CodeFromTheFuture", {{'A', 9}, {300, 9}, {256, 9}}, lzw_stream_broken, "A"},
        // A first code that is not a byte.
        StreamRow{"FirstCodeNotAByte", {{259, 9}, {256, 9}}, lzw_stream_broken, ""}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Lzw, RefusesWideningPastFourteenBits) {
    std::vector<std::pair<int, int>> codes = {{'A', 9}};
    for (int width = 9; width < 14; ++width) codes.push_back({257, width});
    codes.push_back({'B', 14});
    codes.push_back({257, 14});
    codes.push_back({'C', 15});
    Expansion e = expand(pack(codes));
    EXPECT_EQ(e.result, lzw_stream_broken);
    EXPECT_EQ(text(e.bytes), "AB");
}

// Each KwKwK code makes a string one byte longer than the one before; the decode stack holds
// lzw_stack_steps + 1 bytes, so the first longer string ends the expansion unwritten.
TEST(Lzw, StringLongerThanTheStackIsRefused) {
    const int longest = lzw_stack_steps + 1;
    std::vector<std::pair<int, int>> codes = {{'a', 9}};
    int width = 9;
    for (int length = 2; length <= longest + 1; ++length) {
        const int code = lzw_first_free_code + length - 2;
        if (code >= (1 << width)) codes.push_back({257, width++});
        codes.push_back({code, width});
    }
    codes.push_back({256, width});
    Expansion e = expand(pack(codes));
    EXPECT_EQ(e.result, lzw_stream_broken);
    const size_t written =
        static_cast<size_t>(longest) * (longest + 1) / 2;  // 1 + 2 + ... + longest
    EXPECT_EQ(e.bytes.size(), written);
    EXPECT_EQ(e.bytes.back(), 'a');
}

TEST(Lzw, RandomStreamsEndWithoutOverrun) {
    std::mt19937 rng(2024);
    for (int run = 0; run < 300; ++run) {
        std::vector<uint8_t> stream(1 + rng() % 700);
        for (auto& b : stream) b = static_cast<uint8_t>(rng());
        Expansion e = expand(stream);
        EXPECT_TRUE(e.result == lzw_finished || e.result == lzw_stream_broken) << run;
        // Every code read writes at most one stack of bytes.
        EXPECT_LE(e.bytes.size(), stream.size() * 8 / 9 * (lzw_stack_steps + 1)) << run;
    }
}

// Enough codes to widen and start new dictionaries.
std::vector<uint8_t> noisy_input() {
    std::mt19937 rng(7);
    std::vector<uint8_t> noisy(40000);
    for (auto& b : noisy) b = static_cast<uint8_t>(rng() % 7 == 0 ? rng() : 'q');
    return noisy;
}

struct InputRow {
    const char* name;
    std::vector<uint8_t> input;
};
void PrintTo(const InputRow& row, std::ostream* os) { *os << row.name; }

class LzwRoundTrip : public testing::TestWithParam<InputRow> {};

TEST_P(LzwRoundTrip, EncoderOutputExpandsBack) {
    const InputRow& r = GetParam();
    Expansion e = expand(lzw_compress(r.input));
    EXPECT_EQ(e.result, lzw_finished);
    EXPECT_EQ(e.bytes, r.input);
}

INSTANTIATE_TEST_SUITE_P(
    Lzw, LzwRoundTrip,
    testing::Values(InputRow{"EmptyInput", {}}, InputRow{"OneByte", {'x'}},
                    // Long runs of one byte: KwKwK throughout.
                    InputRow{"LongRunOfOneByte", std::vector<uint8_t>(5000, 'a')},
                    InputRow{"ShortRepeats", {'a', 'b', 'a', 'b', 'a', 'b', 'a'}},
                    InputRow{"Noisy", noisy_input()}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Lzw, NoTablesNoWork) {
    lzw_release();
    int reads = 0;
    int writes = 0;
    EXPECT_EQ(lzw_expand(
                  [&] {
                      ++reads;
                      return 0;
                  },
                  [&](uint8_t) { ++writes; }),
              lzw_no_tables);
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(writes, 0);

    lzw_set_memory_limit(1000);
    EXPECT_EQ(lzw_allocate(), lzw_out_of_memory);
    EXPECT_EQ(lzw_expand(
                  [&] {
                      ++reads;
                      return 0;
                  },
                  [&](uint8_t) { ++writes; }),
              lzw_no_tables);
    lzw_set_memory_limit(-1);
    EXPECT_EQ(lzw_allocate(), 0);
    lzw_release();
}

TEST(BarcodeFontStream, ExpandsToTheFontTwice) {
    const std::vector<uint8_t> font = build_barcode_font();
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<uint8_t> out;
        EXPECT_EQ(expand_barcode_font([&](uint8_t b) { out.push_back(b); }), lzw_finished);
        EXPECT_EQ(out.size(), static_cast<size_t>(barcode_font_size));
        EXPECT_EQ(out, font);
    }
}

TEST(BarcodeFontStream, IsTheEncodingOfTheFont) {
    const std::vector<uint8_t> font = build_barcode_font();
    ASSERT_EQ(font.size(), static_cast<size_t>(barcode_font_size));
    EXPECT_EQ(lzw_compress(font), stored());
}

struct PackingRow {
    const char* name;
    const char* input;
    std::vector<std::pair<int, int>> codes;  // what the encoder must write, padding included
};
void PrintTo(const PackingRow& row, std::ostream* os) { *os << row.name; }

class LzwEncoder : public testing::TestWithParam<PackingRow> {};

TEST_P(LzwEncoder, PacksCodesAndPadsTheLastByte) {
    const PackingRow& c = GetParam();
    std::string in = c.input;
    std::vector<uint8_t> expected = pack(c.codes);
    int bits = 0;
    for (auto [code, width] : c.codes) bits += width;
    expected.resize(bits / 8);  // whole bytes only
    EXPECT_EQ(lzw_compress(std::vector<uint8_t>(in.begin(), in.end())), expected);
}

INSTANTIATE_TEST_SUITE_P(Lzw, LzwEncoder,
                         testing::Values(
                             // Empty input: the end code stands for the current string.
                             PackingRow{"EmptyInput", "", {{256, 9}, {256, 9}, {0, 9}}},
                             // Two bytes, no string found.
                             PackingRow{"TwoBytes", "ab", {{'a', 9}, {'b', 9}, {256, 9}, {0, 9}}},
                             // "aa" is found and written as 259.
                             PackingRow{
                                 "StringFound", "aaa", {{'a', 9}, {259, 9}, {256, 9}, {0, 9}}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(BarcodeFontStream, TruncatedStreamGivesAPrefix) {
    const std::vector<uint8_t> font = build_barcode_font();
    const std::vector<uint8_t> s = stored();
    for (size_t keep : {size_t{0}, size_t{1}, s.size() / 3, s.size() / 2, s.size() - 3}) {
        SCOPED_TRACE(keep);
        Expansion e = expand(std::vector<uint8_t>(s.begin(), s.begin() + keep));
        EXPECT_EQ(e.result, lzw_stream_broken);
        ASSERT_LT(e.bytes.size(), font.size());
        EXPECT_TRUE(std::equal(e.bytes.begin(), e.bytes.end(), font.begin()));
    }
}

}  // namespace
