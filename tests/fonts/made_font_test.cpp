// The default soft fonts that the build makes with utils/mkfont, read back with our reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fonts/font_file.h"
#include "platform/file_io.h"

namespace {

std::vector<uint8_t> read_built_file(const std::string& name) {
    std::vector<uint8_t> bytes;
    auto file = platform::InputFile::open(std::string(TARVINEL_BUILD_HOME) + "/" + name);
    if (!file) return bytes;
    bytes.resize(file->size());
    bytes.resize(file->read(bytes.data(), bytes.size()));
    return bytes;
}

// A glyph turned back upright: column x of the upright glyph is raster row width - 1 - x.
struct Upright {
    int width = 0;   // columns (raster rows)
    int height = 0;  // rows (bits per raster row)
    std::vector<std::vector<bool>> pixel;  // [y][x]

    explicit Upright(const GlyphView& g) : width(g.height), height(g.width) {
        const int row_bytes = (height + 7) / 8;
        pixel.assign(height, std::vector<bool>(width, false));
        for (int x = 0; x < width; ++x) {
            const int r = width - 1 - x;
            for (int y = 0; y < height; ++y) {
                size_t at = static_cast<size_t>(r) * row_bytes + y / 8;
                pixel[y][x] = at < g.raster_size && ((g.raster[at] >> (7 - y % 8)) & 1);
            }
        }
    }
    int count(int x0, int y0, int x1, int y1) const {  // set pixels in [x0, x1) x [y0, y1)
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += pixel[y][x];
        return n;
    }
    int fullest_column() const {
        int best = 0, best_n = -1;
        for (int x = 0; x < width; ++x)
            if (int n = count(x, 0, x + 1, height); n > best_n) best = x, best_n = n;
        return best;
    }
    int fullest_row() const {
        int best = 0, best_n = -1;
        for (int y = 0; y < height; ++y)
            if (int n = count(0, y, width, y + 1); n > best_n) best = y, best_n = n;
        return best;
    }
};

struct MadeFont {
    int number;
    const char* name;
    int points;
};
const MadeFont made_fonts[] = {
    {1, "TVLTB12.SFL", 12},
    {2, "TVLTB10.SFL", 10},
    {3, "TVLHB12.SFL", 12},
    {4, "TVLHB10.SFL", 10},
};

TEST(MadeSoftFonts, ReadBackWithTheMetricsOfTheirGlyphs) {
    for (const MadeFont& f : made_fonts) {
        SCOPED_TRACE(std::string("row ") + std::to_string(f.number) + ": " + f.name);
        std::vector<uint8_t> file = read_built_file(f.name);
        ASSERT_FALSE(file.empty());
        EXPECT_LE(file.size(), 60000u);  // the font picker lists nothing larger

        FontMetrics m = font_metrics_from_head(file.data(), font_metrics_head_size);
        FontPreview p;
        std::vector<PreviewNote> notes;
        ASSERT_TRUE(parse_font_preview(file.data(), file.size(), p, notes));
        EXPECT_TRUE(notes.empty());
        EXPECT_EQ(p.point_size, f.points);
        EXPECT_EQ(p.orientation, 1);
        EXPECT_EQ(p.proportional, 1);
        EXPECT_EQ(m.ascent, p.baseline);
        EXPECT_EQ(m.leading, p.cell_height);
        EXPECT_GT(p.pitch, 0);

        // The baseline lies at the highest glyph top, the cell reaches the lowest descender.
        int top = 0, descent = 0, glyphs = 0;
        for (int code = 0; code < preview_table_size; ++code) {
            if (!p.has_glyph(code)) continue;
            ++glyphs;
            GlyphView g = p.glyph(code);
            int glyph_top = -static_cast<int8_t>(g.left_offset);
            top = std::max(top, glyph_top);
            if (code != ' ') descent = std::max(descent, g.width - glyph_top);
        }
        EXPECT_EQ(top, m.ascent);
        EXPECT_EQ(top + descent, m.leading);
        for (int code = 32; code <= 126; ++code) EXPECT_TRUE(p.has_glyph(code)) << code;
        for (int code : {0x80, 0x81, 0x82, 0x8E, 0x94, 0x9A, 0xA4, 0xA5})
            EXPECT_TRUE(p.has_glyph(code)) << code;
        EXPECT_FALSE(p.has_glyph(0xB3));  // box drawing is not a letter
    }
}

TEST(MadeSoftFonts, LettersStandUprightInLandscape) {
    for (const MadeFont& f : made_fonts) {
        SCOPED_TRACE(std::string("row ") + std::to_string(f.number) + ": " + f.name);
        std::vector<uint8_t> file = read_built_file(f.name);
        FontPreview p;
        std::vector<PreviewNote> notes;
        ASSERT_TRUE(parse_font_preview(file.data(), file.size(), p, notes));

        Upright l(p.glyph('L'));
        ASSERT_GT(l.count(0, 0, l.width, l.height), 0);
        EXPECT_LT(l.fullest_column(), l.width / 2);    // the stem on the left
        EXPECT_GE(l.fullest_row(), l.height / 2);      // the foot at the bottom
        EXPECT_EQ(l.count(l.width * 3 / 4, 0, l.width, l.height / 2), 0);  // top right empty
        EXPECT_EQ(-static_cast<int8_t>(p.glyph('L').left_offset), l.height);  // stands on the baseline

        Upright t(p.glyph('T'));
        EXPECT_LT(t.fullest_row(), t.height / 2);  // the bar at the top
        EXPECT_NEAR(t.fullest_column(), t.width / 2, t.width / 6);
        EXPECT_EQ(t.count(0, t.height / 2, t.width / 4, t.height), 0);  // lower left empty

        Upright q(p.glyph('p'));
        EXPECT_GT(q.height, -static_cast<int8_t>(p.glyph('p').left_offset));  // below the baseline
    }
}

}  // namespace
