/*
 * Tests the 1-bit PCX primitives: read_pcx_header and pcx_header_standard on hand-built headers,
 * decode_pcx_line walking a PcxReader through run-length data, and turn_pcx_image, which turns a
 * decoded block so that its columns become rows. decode_pcx_line inverts each byte so that 1 means
 * black and clears bits beyond the true width. The reader's position carries over from one line to
 * the next.
 */
#include "pictures/pcx.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Only the fields the checks read are filled in, little-endian: manufacturer at 0, version 5 at 1,
// encoding at 2, one bit per pixel at 3, xmax at 8, ymax at 10, planes at 65 and bytes per line at
// 66. xmin at 4 and ymin at 6 stay 0 unless a test sets them.
Bytes header(int xmax, int ymax, int bytes_per_line, int planes = 1, int manufacturer = 10,
             int encoding = 1) {
    Bytes h(pcx_header_size, 0);
    h[0] = static_cast<uint8_t>(manufacturer);
    h[1] = 5;
    h[2] = static_cast<uint8_t>(encoding);
    h[3] = 1;
    h[8] = static_cast<uint8_t>(xmax & 0xFF);
    h[9] = static_cast<uint8_t>(xmax >> 8);
    h[10] = static_cast<uint8_t>(ymax & 0xFF);
    h[11] = static_cast<uint8_t>(ymax >> 8);
    h[65] = static_cast<uint8_t>(planes);
    h[66] = static_cast<uint8_t>(bytes_per_line & 0xFF);
    h[67] = static_cast<uint8_t>(bytes_per_line >> 8);
    return h;
}

TEST(PcxHeader, FieldsAndChecks) {
    Bytes h = header(20, 99, 4);
    h[4] = 2;  // xmin
    h[6] = 1;  // ymin
    PcxHeader p = read_pcx_header(h.data(), h.size());
    EXPECT_EQ(p.xmin, 2);
    EXPECT_EQ(p.ymin, 1);
    EXPECT_EQ(pcx_true_width(p), 19);
    EXPECT_EQ(pcx_height(p), 99);
    EXPECT_EQ(p.bytes_per_line, 4);
    EXPECT_EQ(p.planes, 1);
    EXPECT_TRUE(pcx_header_standard(p));

    struct Row {
        int number;
        const char* what;
        Bytes bytes;
        bool standard;
    };
    // Each failing row breaks one field: manufacturer, encoding, ymax below ymin, zero bytes per
    // line, or a header cut to 3 bytes. The last row, with xmax = ymax = 0 and one byte per line,
    // is the smallest header that passes.
    const Row rows[] = {
        {1, "wrong manufacturer", header(7, 7, 2, 1, 11), false},
        {2, "not run-length encoded", header(7, 7, 2, 1, 10, 0), false},
        {3, "ymax below ymin",
         [] {
             Bytes b = header(7, 0, 2);
             b[6] = 5;
             return b;
         }(),
         false},
        {4, "no bytes per line", header(7, 7, 0), false},
        {5, "header cut short", Bytes{10, 5, 1}, false},
        {6, "one line of one byte", header(0, 0, 1), true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(pcx_header_standard(read_pcx_header(row.bytes.data(), row.bytes.size())),
                  row.standard)
            << "row " << row.number << ": " << row.what;
}

// A byte with both top bits set is a count, in its low six bits, for the byte after it, and any
// other byte stands for itself. With a true width of 21 the third byte keeps its top 5 bits (0xF8)
// and the fourth is cleared. The result is false wherever the data ends before the line is full.
TEST(PcxDecode, LinesAreInvertedAndCutAtTheTrueWidth) {
    struct Row {
        int number;
        const char* what;
        Bytes data;
        int true_width;
        Bytes line;  // expected, after inversion and mask
        bool complete;
    };
    const Row rows[] = {
        {1, "literal bytes inverted", {0x0F, 0x3C}, 16, {0xF0, 0xC3}, true},
        {2, "run of three", {0xC3, 0x00}, 24, {0xFF, 0xFF, 0xFF}, true},
        {3, "21 pixels keep columns 19 and 20", {0xC4, 0x00}, 21, {0xFF, 0xFF, 0xF8, 0x00}, true},
        {4, "17 pixels: one bit, no stripe", {0xC4, 0x00}, 17, {0xFF, 0xFF, 0x80, 0x00}, true},
        {5, "whole padding byte cleared", {0xC2, 0x00}, 8, {0xFF, 0x00}, true},
        {6, "one pixel", {0xC2, 0x00}, 1, {0x80, 0x00}, true},
        {7, "width beyond the line keeps all", {0xC2, 0x00}, 40, {0xFF, 0xFF}, true},
        {8, "width 0 keeps nothing", {0xC2, 0x00}, 0, {0x00, 0x00}, true},
        {9, "white stays white", {0xC2, 0xFF}, 16, {0x00, 0x00}, true},
        {10, "run crossing the line end is cut", {0xC5, 0x00}, 16, {0xFF, 0xFF}, true},
        {11, "empty run produces nothing", {0xC0, 0x00, 0x0F, 0x0F}, 16, {0xF0, 0xF0}, true},
        {12, "data ends inside the line", {0x00}, 16, {0xFF, 0x00}, false},
        {13, "data ends inside a run", {0x00, 0xC2}, 16, {0xFF, 0x00}, false},
        {14, "no data", {}, 16, {0x00, 0x00}, false},
    };
    for (const Row& row : rows) {
        Bytes line(row.line.size(), 0);
        PcxReader reader{row.data.data(), row.data.size(), 0, row.true_width};
        EXPECT_EQ(decode_pcx_line(reader, line.data(), line.size()), row.complete)
            << "row " << row.number << ": " << row.what;
        EXPECT_EQ(line, row.line) << "row " << row.number << ": " << row.what;
    }
}

// The run of 5 fills only the first line's 2 bytes. Its other 3 bytes are dropped rather than
// carried into the second line, which decodes from 0x0F, and the reader stops exactly at the
// data's end.
TEST(PcxDecode, ReadingGoesOnAfterACutRun) {
    // The first line's run of 5 is cut at 2 bytes; the second line starts after it.
    const Bytes data = {0xC5, 0x00, 0x0F, 0x3C};
    PcxReader reader{data.data(), data.size(), 0, 16};
    Bytes block(4, 0);
    ASSERT_TRUE(decode_pcx_line(reader, block.data(), 2));
    ASSERT_TRUE(decode_pcx_line(reader, block.data() + 2, 2));
    EXPECT_EQ(block, (Bytes{0xFF, 0xFF, 0xF0, 0xC3}));
    EXPECT_EQ(reader.pos, data.size());
}

TEST(PcxDecode, DamagedRunAtTheLastLineStaysInsideTheBlock) {
    // Two lines of 2 bytes; the last line's run claims 63 bytes. The block is exactly 4 bytes
    // (AddressSanitizer catches a write beyond it).
    const Bytes data = {0x00, 0x00, 0xFF, 0x00};
    PcxReader reader{data.data(), data.size(), 0, 16};
    std::vector<uint8_t> block(4, 0);
    // 0xFF is a count of 63 for 0x00, yet only the 2 bytes of the last line are written.
    ASSERT_TRUE(decode_pcx_line(reader, block.data(), 2));
    ASSERT_TRUE(decode_pcx_line(reader, block.data() + 2, 2));
    EXPECT_EQ(block, (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(PcxTurn, SmallAsymmetricPictureBitByBit) {
    // 10 pixels wide (2 bytes per line), 3 lines, black = 1:
    //   line 0: X.........
    //   line 1: XX........
    //   line 2: XXXXXXXXXX
    const Bytes image = {0x80, 0x00, 0xC0, 0x00, 0xFF, 0xC0};
    // 2 bytes per line give 16 columns, including 6 padding columns, so there are 16 rows, and 3
    // lines fit in one byte per row.
    const Bytes turned = turn_pcx_image(image.data(), 2, 3);
    // 16 rows of one byte; row j is column 15 - j, line 0 in the top bit.
    const Bytes expected = {
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00,              // columns 15..10: padding
        0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,  // columns 9..2: line 2 only
        0x60,                                            // column 1: lines 1 and 2
        0xE0,                                            // column 0: all three lines
    };
    EXPECT_EQ(turned, expected);
}

// A turned picture has bytes_per_line × 8 rows, each of turned_row_bytes(height) = ceil(height /
// 8) bytes, so 100 lines give 13 bytes. In an all-black source, the spare low bits of the last
// byte stay clear: 13 × 8 - 100 = 4 gives 0xF0, and 9 lines in 2 bytes give 0x80.
TEST(PcxTurn, RowCountAndLengthFollowTheSize) {
    struct Row {
        int number;
        const char* what;
        int bytes_per_line;
        int height;
        int rows;
        int row_bytes;
    };
    const Row rows[] = {
        {1, "100 lines give rows of 13 bytes", 2, 100, 16, 13},
        {2, "17 bytes per line give 136 rows", 17, 10, 136, 2},
        {3, "8 lines fill one byte", 1, 8, 8, 1},
        {4, "9 lines need a second byte", 1, 9, 8, 2},
    };
    for (const Row& row : rows) {
        Bytes image(static_cast<size_t>(row.bytes_per_line) * row.height, 0xFF);
        Bytes turned = turn_pcx_image(image.data(), row.bytes_per_line, row.height);
        EXPECT_EQ(turned_row_bytes(row.height), row.row_bytes) << "row " << row.number;
        EXPECT_EQ(turned.size(), static_cast<size_t>(row.rows * row.row_bytes))
            << "row " << row.number << ": " << row.what;
        // A black picture: every line's bit set, the unused bits of the last byte clear.
        const int spare = row.row_bytes * 8 - row.height;
        EXPECT_EQ(turned.back(), static_cast<uint8_t>(0xFF << spare)) << "row " << row.number;
    }
}

}  // namespace
