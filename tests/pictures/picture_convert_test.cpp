/*
 * Tests read_source_picture and convert_picture end to end. PNG, SVG and PCX sources built in
 * memory are read into a SourcePicture, drawn into a render::Bitmap at a chosen size and written
 * by one_bit_pcx. The result is then decoded back with the PCX primitives and probed dot by dot.
 * Further tests cover the SourceError each unusable source reports, the time limit on drawing,
 * drawing in a child process, SVG length units, and the exact run-length bytes one_bit_pcx writes.
 */
#include "pictures/picture_convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "common/picture_sources.h"
#include "pictures/pcx.h"
#include "pictures/picture_check.h"

namespace {

// A view over the string's bytes with no copy, valid only while the string lives.
std::span<const uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// A PCX file of several planes or bits: every line's planes one after another, each byte
// written alone (as a run of one where its top bits would make it a count).
std::string multi_bit_pcx(int width, int bits, int planes, int bytes_per_line,
                          const std::vector<std::vector<uint8_t>>& lines,
                          const std::string& trailer = {}) {
    // Only the low byte of width - 1, line count - 1 and bytes per line is stored, so these
    // pictures stay within 256 dots, 256 lines and 255 bytes per line.
    std::string f(pcx_header_size, '\0');
    f[0] = 10;
    f[1] = 5;
    f[2] = 1;
    f[3] = static_cast<char>(bits);
    f[8] = static_cast<char>(width - 1);
    f[10] = static_cast<char>(lines.size() - 1);
    f[65] = static_cast<char>(planes);
    f[66] = static_cast<char>(bytes_per_line);
    for (const auto& line : lines)
        for (uint8_t b : line) {
            // A byte with both top bits set would read as a count, so it is written as a run of
            // one: 200 becomes 0xC1 0xC8.
            if ((b & 0xC0) == 0xC0) f += '\xC1';
            f += static_cast<char>(b);
        }
    return f + trailer;
}

// 24 bits in three planes: white, except black where black(x, y).
std::string true_colour_pcx(int width, int height, bool (*black)(int x, int y)) {
    std::vector<std::vector<uint8_t>> lines;
    for (int y = 0; y < height; ++y) {
        std::vector<uint8_t> line;
        for (int plane = 0; plane < 3; ++plane)
            for (int x = 0; x < width; ++x) line.push_back(black(x, y) ? 0 : 255);
        lines.push_back(line);
    }
    // Three planes of one byte per dot, so bytes per line equals the width.
    return multi_bit_pcx(width, 8, 3, width, lines);
}

bool diagonal(int x, int y) { return x == y || x == 11; }

// 256 colours: colour 0 black, 1 and 2 white, the rest red unless all_black_white.
std::string palette_pcx(const std::vector<std::vector<uint8_t>>& lines, bool all_black_white) {
    // The palette follows the image data as a 0x0C byte and 256 RGB triples.
    std::string palette = "\x0c";
    for (int i = 0; i < 256; ++i) {
        const bool white = i == 1 || i == 2 || (all_black_white && i > 2);
        palette += white    ? std::string("\xff\xff\xff", 3)
                   : i == 0 ? std::string(3, '\0')
                            : std::string("\xff\0\0", 3);
    }
    return multi_bit_pcx(static_cast<int>(lines[0].size()), 8, 1, static_cast<int>(lines[0].size()),
                         lines, palette);
}

std::string rgba_with_alpha() {
    // Black throughout; by tens of columns alpha 255, 0, 200, 60.
    PngSource s;
    s.width = 40;
    s.height = 10;
    s.colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
    // The rows below expect alpha 255 and 200 to print black and alpha 0 and 60 to print white, so
    // column 30 is white even in its top row.
    const uint8_t alpha[] = {255, 0, 200, 60};
    for (int y = 0; y < s.height; ++y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < s.width; ++x) row.insert(row.end(), {0, 0, 0, alpha[x / 10]});
        s.rows.push_back(row);
    }
    return png_file(s);
}

std::string palette_png() {
    // 4 bits per pixel, by fours of columns: white, dark blue, yellow, transparent black, red.
    PngSource s;
    s.width = 20;
    s.height = 4;
    s.bit_depth = 4;
    s.colour_type = PNG_COLOR_TYPE_PALETTE;
    s.palette = {{255, 255, 255}, {0, 0, 128}, {255, 255, 0}, {0, 0, 0}, {255, 0, 0}};
    s.transparency = {255, 255, 255, 0, 255};
    for (int y = 0; y < s.height; ++y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < s.width; x += 2)
            row.push_back(static_cast<uint8_t>((x / 4) << 4 | ((x + 1) / 4)));
        s.rows.push_back(row);
    }
    return png_file(s);
}

std::string sixteen_bit_ramp() {
    // Grey rising by 128 a column: the high byte reaches 128 at column 256.
    PngSource s;
    s.width = 512;
    s.height = 2;
    s.bit_depth = 16;
    for (int y = 0; y < s.height; ++y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < s.width; ++x) {
            // v = x × 128, so the high byte is x / 2: 127 at column 255 (black) and 128 at column
            // 256 (white).
            const int v = x * 128;
            row.insert(row.end(), {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v & 0xFF)});
        }
        s.rows.push_back(row);
    }
    return png_file(s);
}

// A line one pixel high across a white picture, and a black block: scaled to a third, the line
// covers a third of a dot row.
uint8_t thin_line(int x, int y) { return y == 14 || (x >= 60 && y >= 21) ? 0 : 255; }

// Lines come from decode_pcx_line, so a set bit is black. black() reads bit 7 - x % 8 of byte x /
// 8, and at() throws on a probe outside the picture instead of reading past a line.
struct Converted {
    PcxHeader header;
    int version, bits, dpi_x, dpi_y;
    std::vector<std::vector<uint8_t>> lines;  // 1 = black, as decoded for printing
    bool black(int x, int y) const { return (lines.at(y).at(x / 8) >> (7 - x % 8)) & 1; }
};

// Fields PcxHeader does not hold are read straight from the bytes: version at 1, bits per pixel at
// 3, and the two resolutions little-endian at 12 and 14. Every line must decode in full, and the
// reader must finish exactly at the file's end.
Converted read_back(const std::vector<uint8_t>& file) {
    Converted c;
    c.header = read_pcx_header(file.data(), file.size());
    c.version = file[1];
    c.bits = file[3];
    c.dpi_x = file[12] | file[13] << 8;
    c.dpi_y = file[14] | file[15] << 8;
    PcxReader reader{file.data() + pcx_header_size, file.size() - pcx_header_size, 0,
                     pcx_true_width(c.header)};
    for (int y = 0; y < pcx_height(c.header); ++y) {
        std::vector<uint8_t> line(c.header.bytes_per_line);
        EXPECT_TRUE(decode_pcx_line(reader, line.data(), line.size())) << "line " << y;
        c.lines.push_back(line);
    }
    EXPECT_EQ(reader.pos, reader.size) << "data after the last line";
    return c;
}

struct Point {
    int x, y;
};

// A row width of 0 means the picture's own width. The height is round(width × aspect_height /
// aspect_width), so the 2 × 1 picture drawn 100 dots wide is 50 high, and each pixel is a 50-dot
// block.
TEST(PictureConversion, FormatsBecomeOneBitPcxFiles) {
    struct Row {
        int number;
        const char* what;
        std::string bytes;
        PictureFormat format;
        int width;  // dots; 0: the picture's own size
        int expected_width, expected_height;
        std::vector<Point> black, white;
    };
    const Row rows[] = {
        {1,
         "alpha: transparent is white, mostly opaque black is black",
         rgba_with_alpha(),
         PictureFormat::png,
         0,
         40,
         10,
         {{5, 5}, {25, 5}, {29, 9}},
         {{15, 5}, {35, 5}, {30, 0}}},
        {2,
         "grey ramp splits at half lightness",
         grey_png(256, 4, [](int x, int) { return static_cast<uint8_t>(x); }),
         PictureFormat::png,
         0,
         256,
         4,
         {{0, 0}, {127, 3}},
         {{128, 0}, {255, 3}}},
        {3,
         "palette: dark colours black, light and transparent white",
         palette_png(),
         PictureFormat::png,
         0,
         20,
         4,
         {{6, 1}, {18, 3}},
         {{2, 0}, {10, 1}, {14, 2}}},
        {4,
         "16 bits: the high byte as stored",
         sixteen_bit_ramp(),
         PictureFormat::png,
         0,
         512,
         2,
         {{255, 0}, {0, 1}},
         {{256, 0}, {511, 1}}},
        {5,
         "line of one pixel scaled to a third stays",
         grey_png(90, 30, thin_line),
         PictureFormat::png,
         30,
         30,
         10,
         {{0, 4}, {15, 4}, {29, 4}, {25, 8}},
         {{15, 3}, {15, 5}, {15, 8}, {19, 9}}},
        {6,
         "scaled up: each pixel a block",
         grey_png(2, 1, [](int x, int) { return static_cast<uint8_t>(x == 0 ? 0 : 255); }),
         PictureFormat::png,
         100,
         100,
         50,
         {{0, 0}, {49, 49}},
         {{50, 0}, {99, 49}}},
        {7,
         "SVG at its own size: the L path and both thin strokes",
         svg_logo,
         PictureFormat::svg,
         0,
         300,
         150,
         {{21, 21}, {39, 99}, {79, 119}, {12, 135}, {150, 135}, {288, 135}},
         {{60, 50}, {41, 50}, {150, 134}, {150, 136}, {247, 60}, {252, 60}, {81, 110}}},
        {8,
         "SVG drawn afresh at half the width",
         svg_logo,
         PictureFormat::svg,
         150,
         150,
         75,
         {{11, 11}, {19, 49}, {39, 59}},
         {{30, 30}, {21, 49}, {41, 55}}},
        {9,
         "24-bit PCX of black and white, pixel for pixel",
         true_colour_pcx(12, 5, diagonal),
         PictureFormat::pcx,
         0,
         12,
         5,
         {{0, 0}, {4, 4}, {11, 2}},
         {{1, 0}, {10, 4}}},
        {10,
         "256-colour PCX whose colours are black and white",
         palette_pcx({{0, 1, 2, 0}, {200, 0, 1, 1}}, true),
         PictureFormat::pcx,
         0,
         4,
         2,
         {{0, 0}, {3, 0}, {1, 1}},
         {{1, 0}, {2, 0}, {0, 1}, {3, 1}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "row " << r.number << ": " << r.what);
        const SourceResult source = read_source_picture(r.format, bytes_of(r.bytes));
        ASSERT_TRUE(source.picture);
        const int width = r.width > 0 ? r.width : static_cast<int>(source.picture->own_width);
        const int height = static_cast<int>(
            std::lround(width * source.picture->aspect_height / source.picture->aspect_width));
        const auto bitmap = convert_picture(*source.picture, width, height);
        ASSERT_TRUE(bitmap);
        const std::vector<uint8_t> file = one_bit_pcx(*bitmap);
        const Converted c = read_back(file);
        EXPECT_EQ(c.header.manufacturer, 10);
        EXPECT_EQ(c.version, 5);
        EXPECT_EQ(c.header.encoding, 1);
        EXPECT_EQ(c.bits, 1);
        EXPECT_EQ(c.header.planes, 1);
        EXPECT_EQ(c.dpi_x, 300);
        EXPECT_EQ(c.dpi_y, 300);
        EXPECT_EQ(c.header.xmin, 0);
        EXPECT_EQ(c.header.ymin, 0);
        EXPECT_EQ(pcx_true_width(c.header), r.expected_width);
        EXPECT_EQ(pcx_height(c.header), r.expected_height);
        // Bytes per line are rounded up to an even count: 40 dots need 5 bytes and get (40 + 15) /
        // 16 × 2 = 6.
        EXPECT_EQ(c.header.bytes_per_line, (r.expected_width + 15) / 16 * 2);
        // The written file must itself pass check_picture_header.
        EXPECT_EQ(check_picture_header(file.data(), file.size()).status, picture_accepted);
        for (Point p : r.black) EXPECT_TRUE(c.black(p.x, p.y)) << p.x << "," << p.y;
        for (Point p : r.white) EXPECT_FALSE(c.black(p.x, p.y)) << p.x << "," << p.y;
    }
}

// Dot row 135 must be solid from 11 to 288. The upright stroke may fall on column 249 or 250, but
// it must not miss any row from 11 to 118.
TEST(PictureConversion, ThinStrokesStayWholeLines) {
    // Every dot along the strokes thinner than a dot is black: a line, not a row of dots.
    const SourceResult source = read_source_picture(PictureFormat::svg, bytes_of(svg_logo));
    ASSERT_TRUE(source.picture);
    const auto bitmap = convert_picture(*source.picture, 300, 150);
    ASSERT_TRUE(bitmap);
    for (int x = 11; x < 289; ++x) EXPECT_TRUE(bitmap->ink(x, 135)) << "x " << x;
    for (int y = 11; y < 119; ++y)
        EXPECT_TRUE(bitmap->ink(249, y) || bitmap->ink(250, y)) << "y " << y;
    // The edges of the L are not thickened by the rule that keeps the strokes.
    for (int y = 21; y < 99; ++y) {
        EXPECT_FALSE(bitmap->ink(19, y)) << "y " << y;
        EXPECT_FALSE(bitmap->ink(40, y)) << "y " << y;
    }
}

// Builds count empty 1 × 1 rects; 100000 of them make row 10 of the next test too_complex.
std::string many_rects(int count) {
    std::string rects;
    for (int i = 0; i < count; ++i) rects += "<rect width='1' height='1'/>";
    return rects;
}

// Every source must yield no picture and the named error. Row 2 flips bits of byte 40 with 0x55.
// Row 4 has 4097 × 4096 = 16,781,312 pixels in rows of 513 bytes. Row 9 keeps only 140 bytes of a
// file whose five lines need 5 × 36 = 180 bytes of data.
TEST(PictureConversion, UnusableSourcesAreNamed) {
    const std::string png = grey_png(8, 8, [](int, int) { return uint8_t{0}; });
    const std::string cut_png = png.substr(0, png.size() - 20);
    std::string bad_crc = png;
    bad_crc[40] = static_cast<char>(bad_crc[40] ^ 0x55);
    struct Row {
        int number;
        const char* what;
        std::string bytes;
        PictureFormat format;
        SourceError error;
    };
    const Row rows[] = {
        {1, "PNG cut short", cut_png, PictureFormat::png, SourceError::damaged},
        {2, "PNG with a damaged chunk", bad_crc, PictureFormat::png, SourceError::damaged},
        {3, "not a PNG at all", "GIF89a....", PictureFormat::png, SourceError::damaged},
        {4, "PNG over the pixel limit", png_file([] {
             PngSource s;
             s.width = 4097;
             s.height = 4096;
             s.bit_depth = 1;
             s.rows.assign(4096, std::vector<uint8_t>(513, 0xFF));
             return s;
         }()),
         PictureFormat::png, SourceError::too_large},
        {5, "SVG that ends in the middle", "<svg xmlns='http://www.w3.org/2000/svg' width='1in'",
         PictureFormat::svg, SourceError::damaged},
        {6, "SVG without width, height or view box",
         "<svg xmlns='http://www.w3.org/2000/svg'><rect width='5' height='5'/></svg>",
         PictureFormat::svg, SourceError::no_size},
        {7, "PCX with a red pixel", palette_pcx({{0, 1, 3, 0}}, false), PictureFormat::pcx,
         SourceError::not_black_white},
        {8, "256-colour PCX without its palette", multi_bit_pcx(2, 8, 1, 2, {{0, 1}}),
         PictureFormat::pcx, SourceError::damaged},
        {9, "24-bit PCX whose data ends early", true_colour_pcx(12, 5, diagonal).substr(0, 140),
         PictureFormat::pcx, SourceError::damaged},
        {10, "SVG of more elements than a logo has",
         "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 1 1' width='1in' height='1in'>" +
             many_rects(100000) + "</svg>",
         PictureFormat::svg, SourceError::too_complex},
        // Within the pixel limit, but wider than the PNG library reads: too large, not damaged.
        {11, "PNG of 16,777,216 x 1 pixels", png_file([] {
             PngSource s;
             s.width = 16777216;
             s.height = 1;
             s.bit_depth = 1;
             s.rows.assign(1, std::vector<uint8_t>(16777216 / 8, 0xFF));
             return s;
         }()),
         PictureFormat::png, SourceError::too_large},
    };
    for (const Row& r : rows) {
        const SourceResult source = read_source_picture(r.format, bytes_of(r.bytes));
        EXPECT_FALSE(source.picture) << "row " << r.number << ": " << r.what;
        EXPECT_EQ(source.error, r.error) << "row " << r.number << ": " << r.what;
    }
}

// A 200 ms limit must end with no bitmap and too_slow. The logo is then drawn with a zero limit
// and with the default one, and the two are compared byte for byte through one_bit_pcx. why
// returning to none shows that a success overwrites the too_slow left over from before.
TEST(PictureConversion, ADrawingStillBusyAtTheLimitIsStopped) {
    // Each blurred square keeps the drawing busy for a good part of a second at this size.
    std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 1 1' width='2in' height='2in'>"
        "<defs><filter id='b'><feGaussianBlur stdDeviation='50'/></filter></defs>";
    for (int i = 0; i < 100; ++i) svg += "<rect width='1' height='1' filter='url(#b)'/>";
    svg += "</svg>";
    const SourceResult source = read_source_picture(PictureFormat::svg, bytes_of(svg));
    ASSERT_TRUE(source.picture);
    SourceError why = SourceError::none;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(convert_picture(*source.picture, 600, 600, &why, std::chrono::milliseconds(200)));
    EXPECT_EQ(why, SourceError::too_slow);
    // Stopped, not waited for: well before the drawing could have ended.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));

    // A logo drawn by the child process is the logo drawn here, dot for dot.
    const SourceResult logo = read_source_picture(PictureFormat::svg, bytes_of(svg_logo));
    ASSERT_TRUE(logo.picture);
    const auto here =
        convert_picture(*logo.picture, 300, 150, nullptr, std::chrono::milliseconds::zero());
    const auto drawn_apart = convert_picture(*logo.picture, 300, 150, &why);
    ASSERT_TRUE(here && drawn_apart);
    EXPECT_EQ(why, SourceError::none);
    EXPECT_EQ(one_bit_pcx(*here), one_bit_pcx(*drawn_apart));
    // A drawing that fails in the child is damaged, not slow.
    const SourceResult broken = read_source_picture(
        PictureFormat::svg,
        bytes_of("<svg xmlns='http://www.w3.org/2000/svg' width='1in' height='1in'/>"));
    // Runs only when the SVG was read. Halving cut.document leaves a document whose drawing fails,
    // and that failure must be reported as damaged.
    if (broken.picture) {
        SourcePicture cut = *broken.picture;
        cut.document.resize(cut.document.size() / 2);
        EXPECT_FALSE(convert_picture(cut, 30, 30, &why));
        EXPECT_EQ(why, SourceError::damaged);
    }
}

// The view box alone fixes the 40:10 shape, so aspect_width / aspect_height is 4, but it gives no
// size, so own_width is 0.
TEST(PictureConversion, SvgWithOnlyAViewBoxHasAnAspectButNoOwnSize) {
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 40 10'><rect width='40' "
        "height='10'/></svg>";
    const SourceResult source = read_source_picture(PictureFormat::svg, bytes_of(svg));
    ASSERT_TRUE(source.picture);
    EXPECT_EQ(source.picture->own_width, 0);
    EXPECT_EQ(source.picture->aspect_width / source.picture->aspect_height, 4);
}

// An SVG's own size in printer dots (300 to the inch) from its width and height in any unit; a
// pixel, and a number without a unit, is CSS's 1/96 inch. What the document draws in pixels
// keeps its share of the picture: a bar 48 pixels wide is half an inch.
struct SvgUnitsRow {
    const char* name;
    const char* width;
    const char* height;
    double dots_wide, dots_high;
};

class SvgUnits : public testing::TestWithParam<SvgUnitsRow> {};

// Counting inked dots along the middle row measures the bar, expected to be 150 dots within 1. Its
// 1000-unit height makes it cross that row at every size in the table.
TEST_P(SvgUnits, OwnSizeIsTheTrueLength) {
    const SvgUnitsRow& r = GetParam();
    const std::string svg = std::string("<svg xmlns='http://www.w3.org/2000/svg' width='") +
                            r.width + "' height='" + r.height +
                            "'><rect x='0' y='0' width='48' height='1000'/></svg>";
    const SourceResult source = read_source_picture(PictureFormat::svg, bytes_of(svg));
    ASSERT_TRUE(source.picture);
    EXPECT_NEAR(source.picture->own_width, r.dots_wide, 0.01);
    EXPECT_NEAR(source.picture->own_height, r.dots_high, 0.01);
    const int width = static_cast<int>(std::lround(source.picture->own_width));
    const int height = static_cast<int>(std::lround(source.picture->own_height));
    const auto bitmap = convert_picture(*source.picture, width, height);
    ASSERT_TRUE(bitmap);
    int inked = 0;  // the bar's width along the middle row
    for (int x = 0; x < width; ++x) inked += bitmap->ink(x, height / 2);
    EXPECT_NEAR(inked, std::min(150, width), 1);
}

// Worked sizes at 300 dots an inch: 200 px is 200 / 96 in, or 625 dots. 5.08 cm, 50.8 mm, 144 pt
// and 12 pc are each 2 in, or 600 dots. A pica is 12 points, so 6 pc is 1 in, or 300 dots.
INSTANTIATE_TEST_SUITE_P(PictureConversion, SvgUnits,
                         testing::Values(SvgUnitsRow{"Pixels", "200px", "96px", 625, 300},
                                         SvgUnitsRow{"NoUnit", "200", "96", 625, 300},
                                         SvgUnitsRow{"Inches", "2in", "0.5in", 600, 150},
                                         SvgUnitsRow{"Centimetres", "5.08cm", "2.54cm", 600, 300},
                                         SvgUnitsRow{"Millimetres", "50.8mm", "12.7mm", 600, 150},
                                         SvgUnitsRow{"Points", "144pt", "36pt", 600, 150},
                                         SvgUnitsRow{"Picas", "12pc", "6pc", 600, 300},
                                         SvgUnitsRow{"Mixed", "1in", "48px", 300, 150}),
                         [](const testing::TestParamInfo<SvgUnitsRow>& row) {
                             return row.param.name;
                         });

TEST(PictureConversion, RunsStopAtSixtyThreeAndAtTheLineEndAndPaddingIsWhite) {
    // 1004 dots: 126 bytes per line, the last four bits padding. Line 1 has dots 996 to 1003
    // black, across the last two bytes.
    render::Bitmap b(1004, 2);
    for (int x = 996; x < 1004; ++x) b.set(x, 1);
    const std::vector<uint8_t> file = one_bit_pcx(b);
    const std::vector<uint8_t> data(file.begin() + pcx_header_size, file.end());
    const std::vector<uint8_t> expected = {
        0xFF, 0xFF, 0xFF, 0xFF,                     // line 0: 63 + 63 white bytes
        0xFF, 0xFF, 0xFD, 0xFF, 0xC1, 0xF0, 0x0F};  // line 1: 63 + 61 white, 0xF0 escaped, 0x0F
    EXPECT_EQ(data, expected);
}

}  // namespace
