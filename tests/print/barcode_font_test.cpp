#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/barcode_font.h"
#include "print/lzw.h"

namespace {

std::vector<uint8_t> expanded_font() {
    std::vector<uint8_t> out;
    EXPECT_EQ(expand_barcode_font([&](uint8_t b) { out.push_back(b); }), lzw_finished);
    return out;
}

int word_at(const std::vector<uint8_t>& b, size_t at) { return (b[at] << 8) | b[at + 1]; }

// One downloaded character: its descriptor fields and rows, found by its "*c%dE" command.
struct Glyph {
    int left_offset;
    int top_offset;
    int width;
    int height;
    int delta_x;
    std::vector<std::vector<uint8_t>> rows;
};

Glyph glyph(const std::vector<uint8_t>& font, int code) {
    const std::string code_command = "\x1b*c" + std::to_string(code) + "E";
    const std::string text(font.begin(), font.end());
    const size_t at = text.find(code_command);
    EXPECT_NE(at, std::string::npos) << code;
    if (at == std::string::npos) return {};
    size_t p = at + code_command.size();
    EXPECT_EQ(text.substr(p, 3), "\x1b(s");
    p += 3;
    const size_t w = text.find('W', p);
    const int count = std::stoi(text.substr(p, w - p));
    p = w + 1;
    EXPECT_EQ(font[p], 4);       // format
    EXPECT_EQ(font[p + 1], 0);   // continuation
    EXPECT_EQ(font[p + 2], 14);  // descriptor size
    EXPECT_EQ(font[p + 3], 1);   // bitmap
    EXPECT_EQ(font[p + 4], 1);   // landscape
    EXPECT_EQ(font[p + 5], 0);
    Glyph g;
    g.left_offset = static_cast<int16_t>(word_at(font, p + 6));
    g.top_offset = static_cast<int16_t>(word_at(font, p + 8));
    g.width = word_at(font, p + 10);
    g.height = word_at(font, p + 12);
    g.delta_x = word_at(font, p + 14);
    EXPECT_EQ(count, 16 + g.height * 5);
    for (int r = 0; r < g.height; ++r) {
        const size_t row = p + 16 + static_cast<size_t>(r) * 5;
        g.rows.emplace_back(font.begin() + row, font.begin() + row + 5);
    }
    return g;
}

const std::vector<uint8_t> full = {0xFF, 0xFF, 0xFF, 0xFF, 0xFC};
const std::vector<uint8_t> half = {0x00, 0x00, 0x01, 0xFF, 0xFC};  // dots 23 to 37
const std::vector<uint8_t> empty = {0, 0, 0, 0, 0};

TEST(BarcodeFont, StartsWithItsDescriptor) {
    const std::vector<uint8_t> font = expanded_font();
    ASSERT_EQ(font.size(), 4129u);
    EXPECT_EQ(std::string(font.begin(), font.begin() + 6), "\x1b)s96W");
    struct Field {
        int offset;
        int width;
        int value;
        const char* name;
    };
    const Field fields[] = {
        {0, 2, 64, "descriptor size"},  {2, 1, 0, "bitmap"},          {3, 1, 0, "7-bit"},
        {4, 2, 0, "reserved"},          {6, 2, 1, "baseline"},        {8, 2, 72, "cell width"},
        {10, 2, 38, "cell height"},     {12, 1, 1, "landscape"},      {13, 1, 1, "proportional"},
        {14, 2, 21, "symbol set 0U"},   {16, 2, 96, "pitch"},         {18, 2, 40, "height"},
        {20, 2, 152, "x-height"},       {22, 1, 0, "width type"},     {23, 1, 0, "style"},
        {24, 1, 0, "stroke weight"},    {25, 1, 255, "typeface"},     {64, 1, 0, "byte 64"},
        {65, 1, 31, "byte 65"},         {66, 1, 1, "byte 66"},
    };
    const size_t base = 6;
    for (const Field& f : fields) {
        const int v = f.width == 2 ? word_at(font, base + f.offset) : font[base + f.offset];
        EXPECT_EQ(v, f.value) << f.name;
    }
    for (int i = 26; i < 64; ++i) EXPECT_EQ(font[base + i], 0) << "descriptor byte " << i;
    for (int i = 67; i < 96; ++i) EXPECT_GE(font[base + i], 32) << "comment byte " << i;
    EXPECT_EQ(font.back(), full.back());  // the last raster byte of "B"
}

// Rows are stored from the last bar printed to the first: row group 4 prints first.
TEST(BarcodeFont, DigitsSpellTheirPostnetPatterns) {
    struct Case {
        char digit;
        const char* bars;  // printing order, F full, H half (the published table)
    };
    const Case cases[] = {
        {'0', "FFHHH"}, {'1', "HHHFF"}, {'2', "HHFHF"}, {'3', "HHFFH"}, {'4', "HFHHF"},
        {'5', "HFHFH"}, {'6', "HFFHH"}, {'7', "FHHHF"}, {'8', "FHHFH"}, {'9', "FHFHH"},
    };
    const std::vector<uint8_t> font = expanded_font();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digit);
        const Glyph g = glyph(font, c.digit);
        EXPECT_EQ(g.left_offset, -1);
        EXPECT_EQ(g.top_offset, 64);
        EXPECT_EQ(g.width, 38);
        EXPECT_EQ(g.delta_x, 296);
        ASSERT_EQ(g.rows.size(), 66u);
        std::string printed;
        for (int bar = 4; bar >= 0; --bar) {
            const int first = bar * 15;
            const std::vector<uint8_t>& kind = g.rows[first];
            printed += kind == full ? 'F' : kind == half ? 'H' : '?';
            for (int r = first; r < first + 6; ++r) EXPECT_EQ(g.rows[r], kind) << "row " << r;
            for (int r = first + 6; r < first + 15 && r < 66; ++r) EXPECT_EQ(g.rows[r], empty);
        }
        EXPECT_EQ(printed, c.bars);
    }
}

TEST(BarcodeFont, FrameBars) {
    struct Case {
        char code;
        int top_offset;
        int delta_x;
        int full_rows;
        int empty_rows;
    };
    const Case cases[] = {
        {'A', 68, 312, 6, 64},  // 1: lead-in, then the opening frame bar
        {'B', 4, 316, 6, 0},    // 2: the closing frame bar
    };
    const std::vector<uint8_t> font = expanded_font();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const Glyph g = glyph(font, c.code);
        EXPECT_EQ(g.left_offset, -1);
        EXPECT_EQ(g.top_offset, c.top_offset);
        EXPECT_EQ(g.delta_x, c.delta_x);
        ASSERT_EQ(g.height, c.full_rows + c.empty_rows);
        for (int r = 0; r < g.height; ++r) EXPECT_EQ(g.rows[r], r < c.full_rows ? full : empty);
    }
}

}  // namespace
