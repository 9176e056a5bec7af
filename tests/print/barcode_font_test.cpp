/*
 * Tests for the expanded bar-code soft font returned by expanded_font(): its total size, the
 * descriptor fields after the opening command, and the bitmap rows of the digit and frame glyphs.
 * glyph() and word_at() from font_glyphs.h read the font's bytes. The shared row patterns full,
 * half and empty serve as the reference bars.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font_glyphs.h"

namespace {

TEST(BarcodeFont, StartsWithItsDescriptor) {
    const std::vector<uint8_t> font = expanded_font();
    // 4129 bytes is also the size shown in the download message that the printer tests expect.
    ASSERT_EQ(font.size(), 4129u);
    // The descriptor follows this 6-byte command, so field offsets below are counted from byte 6.
    EXPECT_EQ(std::string(font.begin(), font.begin() + 6), "\x1b)s96W");
    struct Field {
        int offset;
        int width;
        int value;
        const char* name;
    };
    const Field fields[] = {
        {0, 2, 64, "descriptor size"}, {2, 1, 0, "bitmap"},      {3, 1, 0, "7-bit"},
        {4, 2, 0, "reserved"},         {6, 2, 1, "baseline"},    {8, 2, 72, "cell width"},
        {10, 2, 38, "cell height"},    {12, 1, 1, "landscape"},  {13, 1, 1, "proportional"},
        {14, 2, 21, "symbol set 0U"},  {16, 2, 96, "pitch"},     {18, 2, 40, "height"},
        {20, 2, 152, "x-height"},      {22, 1, 0, "width type"}, {23, 1, 0, "style"},
        {24, 1, 0, "stroke weight"},   {25, 1, 255, "typeface"}, {64, 1, 0, "byte 64"},
        {65, 1, 31, "byte 65"},        {66, 1, 1, "byte 66"},
    };
    const size_t base = 6;
    for (const Field& f : fields) {
        // Two-byte fields are read with word_at; one-byte fields are read directly.
        const int v = f.width == 2 ? word_at(font, base + f.offset) : font[base + f.offset];
        EXPECT_EQ(v, f.value) << f.name;
    }
    // Descriptor bytes 26 to 63 are not checked field by field above, so each must be zero.
    for (int i = 26; i < 64; ++i) EXPECT_EQ(font[base + i], 0) << "descriptor byte " << i;
    // Bytes 67 to 95 make up the rest of the 96-byte block named in the opening command. They must
    // be printable text.
    for (int i = 67; i < 96; ++i) EXPECT_GE(font[base + i], 32) << "comment byte " << i;
    // Glyph "B" is stored last, and its final raster row is a full bar, so the font's last byte
    // matches full's last byte.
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
        // 66 rows: five bar groups of 15 rows, except the last group, which stops after its 6 bar
        // rows (4 x 15 + 6 = 66).
        ASSERT_EQ(g.rows.size(), 66u);
        std::string printed;
        // Group 4 (rows 60..65) prints first, so the loop walks from bar 4 down to bar 0 to build
        // the bars in printing order.
        for (int bar = 4; bar >= 0; --bar) {
            const int first = bar * 15;
            const std::vector<uint8_t>& kind = g.rows[first];
            // The first row of a group decides its kind; '?' marks a pattern that is neither full
            // nor half, which then fails the comparison.
            printed += kind == full ? 'F' : kind == half ? 'H' : '?';
            for (int r = first; r < first + 6; ++r) EXPECT_EQ(g.rows[r], kind) << "row " << r;
            // The r < 66 bound stops the gap check in the last group, which has no gap rows after
            // its bar.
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
        // 'A' has 6 bar rows followed by 64 blank rows, 70 in all; 'B' has only its 6 bar rows.
        ASSERT_EQ(g.height, c.full_rows + c.empty_rows);
        for (int r = 0; r < g.height; ++r) EXPECT_EQ(g.rows[r], r < c.full_rows ? full : empty);
    }
}

}  // namespace
