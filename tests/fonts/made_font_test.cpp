// The default soft fonts that the build makes with utils/mkfont, read back with our reader.
#include <gtest/gtest.h>

#include <algorithm>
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
    int width = 0;                         // columns (raster rows)
    int height = 0;                        // rows (bits per raster row)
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
        EXPECT_LT(l.fullest_column(), l.width / 2);                        // the stem on the left
        EXPECT_GE(l.fullest_row(), l.height / 2);                          // the foot at the bottom
        EXPECT_EQ(l.count(l.width * 3 / 4, 0, l.width, l.height / 2), 0);  // top right empty
        EXPECT_EQ(-static_cast<int8_t>(p.glyph('L').left_offset),
                  l.height);  // stands on the baseline

        Upright t(p.glyph('T'));
        EXPECT_LT(t.fullest_row(), t.height / 2);  // the bar at the top
        EXPECT_NEAR(t.fullest_column(), t.width / 2, t.width / 6);
        EXPECT_EQ(t.count(0, t.height / 2, t.width / 4, t.height), 0);  // lower left empty

        Upright q(p.glyph('p'));
        EXPECT_GT(q.height, -static_cast<int8_t>(p.glyph('p').left_offset));  // below the baseline
    }
}

// A reader of its own, written from the PCL bitmap soft font format: the font descriptor
// command, then for every character its code command and its descriptor with the raster.
// All fields are read whole, 16-bit fields big-endian and the offsets and delta X signed.
struct PclCharacter {
    int code = 0;
    int format = 0, continuation = 0, descriptor_size = 0, char_class = 0, orientation = 0;
    int left_offset = 0, top_offset = 0, width = 0, height = 0, delta_x = 0;
    size_t data_size = 0;  // bytes after the 16-byte descriptor
};
struct PclFont {
    std::vector<uint8_t> descriptor;
    std::vector<PclCharacter> characters;
    std::string error;  // empty when the whole file was read
    int u16(size_t at) const { return descriptor[at] << 8 | descriptor[at + 1]; }
};

PclFont read_pcl_font(const std::vector<uint8_t>& file) {
    PclFont font;
    size_t at = 0;
    // ESC, the two command bytes, a decimal number and the terminating letter.
    auto command = [&](const char* start, char end, int& number) {
        if (at + 3 > file.size() || file[at] != 27 || file[at + 1] != start[0] ||
            file[at + 2] != start[1])
            return false;
        at += 3;
        number = 0;
        size_t digits = 0;
        while (at < file.size() && file[at] >= '0' && file[at] <= '9') {
            number = number * 10 + (file[at++] - '0');
            ++digits;
        }
        return digits > 0 && at < file.size() && file[at++] == end;
    };
    auto s16 = [](const uint8_t* p) {
        return static_cast<int>(static_cast<int16_t>(p[0] << 8 | p[1]));
    };
    int count = 0;
    if (!command(")s", 'W', count) || at + count > file.size()) {
        font.error = "no font descriptor";
        return font;
    }
    font.descriptor.assign(file.begin() + at, file.begin() + at + count);
    at += count;
    while (at < file.size()) {
        PclCharacter c;
        if (!command("*c", 'E', c.code) || !command("(s", 'W', count) || count < 16 ||
            at + count > file.size()) {
            font.error = "bad character at byte " + std::to_string(at);
            return font;
        }
        const uint8_t* d = file.data() + at;
        c.format = d[0];
        c.continuation = d[1];
        c.descriptor_size = d[2];
        c.char_class = d[3];
        c.orientation = d[4];
        c.left_offset = s16(d + 6);
        c.top_offset = s16(d + 8);
        c.width = d[10] << 8 | d[11];
        c.height = d[12] << 8 | d[13];
        c.delta_x = s16(d + 14);
        c.data_size = static_cast<size_t>(count) - 16;
        font.characters.push_back(c);
        at += count;
    }
    return font;
}

TEST(MadeSoftFonts, FieldsReadBackByThePclFormat) {
    const int pc8 = 10 * 32 + ('U' - 64);  // symbol set "10U"
    for (const MadeFont& f : made_fonts) {
        SCOPED_TRACE(std::string("row ") + std::to_string(f.number) + ": " + f.name);
        const PclFont font = read_pcl_font(read_built_file(f.name));
        ASSERT_EQ(font.error, "");
        ASSERT_EQ(font.descriptor.size(), 64u);
        EXPECT_EQ(font.u16(0), 64);         // descriptor size
        EXPECT_EQ(font.descriptor[2], 0);   // bitmap
        EXPECT_EQ(font.descriptor[3], 2);   // codes 0 to 255
        EXPECT_EQ(font.descriptor[12], 1);  // landscape
        EXPECT_EQ(font.descriptor[13], 1);  // proportional
        EXPECT_EQ(font.u16(14), pc8);
        EXPECT_EQ(font.u16(18), (f.points * 1200 + 36) / 72);  // height, quarter dots

        // Codes: 32 to 126 and the accented letters, rising, as the descriptor names them.
        ASSERT_EQ(font.characters.size(), 95u + 34u);
        EXPECT_EQ(font.characters.front().code, 32);
        EXPECT_EQ(font.u16(36), 32);
        EXPECT_EQ(font.u16(38), font.characters.back().code);
        int baseline = 0, descent = 0;
        const PclCharacter* by_code[256] = {};
        for (size_t i = 0; i < font.characters.size(); ++i) {
            const PclCharacter& c = font.characters[i];
            SCOPED_TRACE("code " + std::to_string(c.code));
            ASSERT_TRUE(c.code >= 0 && c.code <= 255);
            if (i > 0) {
                EXPECT_GT(c.code, font.characters[i - 1].code);
            }
            by_code[c.code] = &c;
            EXPECT_EQ(c.format, 4);
            EXPECT_EQ(c.continuation, 0);
            EXPECT_EQ(c.descriptor_size, 14);
            EXPECT_EQ(c.char_class, 1);
            EXPECT_EQ(c.orientation, 1);
            EXPECT_EQ(c.data_size, static_cast<size_t>((c.width + 7) / 8 * c.height));
            EXPECT_GT(c.delta_x, 0);
            EXPECT_EQ(c.delta_x % 4, 0);  // whole dots
            if (c.code != ' ') {
                baseline = std::max(baseline, -c.left_offset);
                descent = std::max(descent, c.width + c.left_offset);
            }
        }
        EXPECT_EQ(font.u16(6), baseline);
        EXPECT_EQ(font.u16(10), baseline + descent);          // cell height
        EXPECT_EQ(font.u16(16), by_code[int{' '}]->delta_x);  // pitch: the space

        // Letters standing on the baseline reach exactly down to it; descenders go below.
        for (int code : {int{'H'}, int{'L'}, int{'x'}, int{'n'}, 0x8E}) {
            SCOPED_TRACE(std::string("letter ") + std::to_string(code));
            const PclCharacter& c = *by_code[code];
            EXPECT_EQ(-c.left_offset, c.width);
            // The top offset reaches across the glyph to its far side, within the advance.
            EXPECT_GE(c.top_offset, c.height - 1);
            EXPECT_LE(c.top_offset, c.delta_x / 4);
        }
        for (int code : {int{'p'}, int{'g'}, int{'y'}})
            EXPECT_GT(by_code[code]->width, -by_code[code]->left_offset);
        EXPECT_GT(by_code[int{'_'}]->left_offset, 0);                  // wholly below the baseline
        EXPECT_EQ(font.u16(20), -by_code[int{'x'}]->left_offset * 4);  // x-height, quarter dots
        // Accented capitals stand higher than their letters; proportional advances.
        EXPECT_GT(-by_code[0x8E]->left_offset, -by_code[int{'A'}]->left_offset);
        EXPECT_GT(by_code[int{'W'}]->delta_x, by_code[int{'i'}]->delta_x);
    }
    // The same face at 12 and at 10 points: advances in proportion.
    const PclFont big = read_pcl_font(read_built_file("TVLTB12.SFL"));
    const PclFont small = read_pcl_font(read_built_file("TVLTB10.SFL"));
    ASSERT_EQ(big.characters.size(), small.characters.size());
    const int m_big = big.characters['M' - 32].delta_x;
    const int m_small = small.characters['M' - 32].delta_x;
    EXPECT_NEAR(m_big * 10.0 / 12.0, m_small, 8.0);
}

}  // namespace
