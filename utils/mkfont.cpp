// mkfont: makes a PCL landscape bitmap soft font at 300 dpi from a TrueType font.
//
//   mkfont FONT.ttf POINTS OUT.SFL [serif|sans]
//
// The file holds the font descriptor (format 0, landscape, proportional, PC-8 symbol set) and
// the characters 32..126 and the accented letters of code page 437 at their codes, ready to be
// downloaded unchanged. Landscape characters are stored as the printer lays them on the
// physical page: raster row r is the upright glyph's column (width - 1 - r) read top to bottom,
// so the glyph stands upright when the page is read in landscape.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/disk.h"

namespace {

struct CodeChar {
    int code;  // code page 437
    char32_t unicode;
};

std::vector<CodeChar> character_set() {
    std::vector<CodeChar> set;
    for (int c = 32; c <= 126; ++c) set.push_back({c, static_cast<char32_t>(c)});
    // The letters of code page 437 with accents (and the few other letters of those rows).
    const CodeChar letters[] = {
        {0x80, U'\u00C7'}, {0x81, U'\u00FC'}, {0x82, U'\u00E9'}, {0x83, U'\u00E2'},
        {0x84, U'\u00E4'}, {0x85, U'\u00E0'}, {0x86, U'\u00E5'}, {0x87, U'\u00E7'},
        {0x88, U'\u00EA'}, {0x89, U'\u00EB'}, {0x8A, U'\u00E8'}, {0x8B, U'\u00EF'},
        {0x8C, U'\u00EE'}, {0x8D, U'\u00EC'}, {0x8E, U'\u00C4'}, {0x8F, U'\u00C5'},
        {0x90, U'\u00C9'}, {0x91, U'\u00E6'}, {0x92, U'\u00C6'}, {0x93, U'\u00F4'},
        {0x94, U'\u00F6'}, {0x95, U'\u00F2'}, {0x96, U'\u00FB'}, {0x97, U'\u00F9'},
        {0x98, U'\u00FF'}, {0x99, U'\u00D6'}, {0x9A, U'\u00DC'}, {0xA0, U'\u00E1'},
        {0xA1, U'\u00ED'}, {0xA2, U'\u00F3'}, {0xA3, U'\u00FA'}, {0xA4, U'\u00F1'},
        {0xA5, U'\u00D1'}, {0xE1, U'\u00DF'},
    };
    set.insert(set.end(), std::begin(letters), std::end(letters));
    return set;
}

// One rendered glyph, upright: rows top to bottom, a bool per pixel.
struct Glyph {
    int code = 0;
    int left = 0;   // pixels from the pen to the first column
    int top = 0;    // rows from the baseline up to the first row
    int width = 0;  // columns
    int rows = 0;
    int advance = 0;  // dots
    std::vector<bool> pixels;
    bool at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

void put16(std::vector<uint8_t>& out, size_t at, int value) {
    out[at] = static_cast<uint8_t>((value >> 8) & 0xFF);
    out[at + 1] = static_cast<uint8_t>(value & 0xFF);
}

void append(std::vector<uint8_t>& out, const std::string& s) {
    out.insert(out.end(), s.begin(), s.end());
}

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "mkfont: %s\n", what.c_str());
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5) fail("usage: mkfont FONT.ttf POINTS OUT.SFL [serif|sans]");
    const std::string font_path = argv[1];
    const int points = std::atoi(argv[2]);
    const std::string out_path = argv[3];
    const bool serif = argc < 5 || std::string(argv[4]) != "sans";
    if (points < 4 || points > 72) fail("point size must be 4 to 72");

    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library)) fail("cannot start FreeType");
    if (FT_New_Face(library, font_path.c_str(), 0, &face)) fail("cannot open " + font_path);
    if (FT_Set_Char_Size(face, 0, points * 64, 300, 300)) fail("cannot set the size");

    std::vector<Glyph> glyphs;
    for (const CodeChar& cc : character_set()) {
        if (FT_Get_Char_Index(face, cc.unicode) == 0) continue;
        if (FT_Load_Char(face, cc.unicode,
                         FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME))
            continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        Glyph g;
        g.code = cc.code;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(bm.width);
        g.rows = static_cast<int>(bm.rows);
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        g.pixels.assign(static_cast<size_t>(g.width) * g.rows, false);
        for (int y = 0; y < g.rows; ++y) {
            const uint8_t* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
            for (int x = 0; x < g.width; ++x)
                g.pixels[static_cast<size_t>(y) * g.width + x] = (row[x / 8] >> (7 - x % 8)) & 1;
        }
        glyphs.push_back(std::move(g));
    }
    if (glyphs.empty()) fail("no characters in " + font_path);

    // The cell holds every glyph: the baseline lies below the highest top, the cell reaches
    // down to the lowest descender. The program spaces lines by the cell height.
    int ascent = 0, descent = 0, cell_width = 0, x_height = 0, space = 0;
    long lower_sum = 0, lower_count = 0;
    for (const Glyph& g : glyphs) {
        if (g.rows > 0) {
            ascent = std::max(ascent, g.top);
            descent = std::max(descent, g.rows - g.top);
        }
        cell_width = std::max({cell_width, g.advance, g.left + g.width});
        if (g.code == 'x') x_height = g.top;
        if (g.code == ' ') space = g.advance;
        if (g.code >= 'a' && g.code <= 'z') {
            lower_sum += g.advance;
            ++lower_count;
        }
    }
    const int cell_height = ascent + descent;
    const int height_quarter_dots = (points * 1200 + 36) / 72;  // points at 300 dpi, x 4
    const int last_code = glyphs.back().code;

    std::vector<uint8_t> d(64, 0);
    put16(d, 0, 64);      // descriptor size
    d[2] = 0;             // format 0: PCL bitmap
    d[3] = 2;             // font type: all 256 codes (PC-8)
    put16(d, 6, ascent);  // baseline position
    put16(d, 8, cell_width);
    put16(d, 10, cell_height);
    d[12] = 1;                           // landscape
    d[13] = 1;                           // proportional
    put16(d, 14, 10 * 32 + ('U' - 64));  // symbol set 10U, PC-8
    put16(d, 16, space * 4);             // pitch: the space, quarter dots
    put16(d, 18, height_quarter_dots);
    put16(d, 20, x_height * 4);
    d[24] = 3;                                                // stroke weight: bold
    d[25] = serif ? 5 : 4;                                    // typeface: Times / Helvetica class
    d[27] = serif ? 128 : 64;                                 // serif style: serif / sans serif
    d[28] = 2;                                                // letter quality
    d[30] = static_cast<uint8_t>(-std::max(1, descent / 3));  // underline below the baseline
    d[31] = static_cast<uint8_t>(std::max(1, points / 4));    // underline thickness
    put16(d, 32, cell_height * 4);                            // text height
    put16(d, 34, lower_count ? static_cast<int>(lower_sum * 4 / lower_count) : space * 4);
    put16(d, 36, 32);  // first code
    put16(d, 38, last_code);
    std::string name = std::string(serif ? "TVL Serif Bold" : "TVL Sans Bold");
    name.resize(16, ' ');
    std::copy(name.begin(), name.end(), d.begin() + 48);

    std::vector<uint8_t> out;
    append(out, "\x1b)s64W");
    out.insert(out.end(), d.begin(), d.end());

    for (const Glyph& g : glyphs) {
        // Landscape raster: one row per upright column, right to left; a row's bits run from
        // the glyph's top down. An empty glyph (the space) gets one blank dot.
        const bool blank = g.width == 0 || g.rows == 0;
        const int bits = blank ? 1 : g.rows;    // character width on the physical page
        const int lines = blank ? 1 : g.width;  // character height on the physical page
        const int row_bytes = (bits + 7) / 8;
        std::vector<uint8_t> c(16 + static_cast<size_t>(row_bytes) * lines, 0);
        c[0] = 4;                                       // format: bitmap
        c[2] = 14;                                      // descriptor size
        c[3] = 1;                                       // class: uncompressed
        c[4] = 1;                                       // landscape
        put16(c, 6, blank ? 0 : -g.top);                // left offset: up to the glyph's top
        put16(c, 8, blank ? 0 : g.left + g.width - 1);  // top offset: to its rightmost column
        put16(c, 10, bits);
        put16(c, 12, lines);
        put16(c, 14, g.advance * 4);
        if (!blank) {
            for (int r = 0; r < lines; ++r) {
                const int x = g.width - 1 - r;
                uint8_t* row = c.data() + 16 + static_cast<size_t>(r) * row_bytes;
                for (int y = 0; y < g.rows; ++y)
                    if (g.at(x, y)) row[y / 8] |= static_cast<uint8_t>(0x80 >> (y % 8));
            }
        }
        append(out, "\x1b*c" + std::to_string(g.code) + "E");
        append(out, "\x1b(s" + std::to_string(c.size()) + "W");
        out.insert(out.end(), c.begin(), c.end());
    }

    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!platform::write_file_replacing(out_path, out)) fail("cannot write " + out_path);
    std::printf("%s: %d point, %zu characters, baseline %d, cell %d x %d, pitch %d, height %d\n",
                out_path.c_str(), points, glyphs.size(), ascent, cell_width, cell_height, space * 4,
                height_quarter_dots);
    return 0;
}
