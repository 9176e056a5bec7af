// The pure side of choosing a soft font: which directory entries make the font list, the font
// picker's moves, and the dots of a text drawn in a font's preview glyphs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fonts/font_file.h"

constexpr int font_list_limit = 60;           // names the list holds
constexpr long long font_file_limit = 60000;  // bytes; a larger file is not offered
constexpr int font_name_limit = 12;           // characters of the setup's soft font name field

// One file found by the directory search; size is -1 when it is not a regular file.
struct FontCandidate {
    std::string name;
    long long size;
    bool no_font_header = false;  // the file does not start with a whole font descriptor
};
struct FontList {
    std::vector<std::string> names;  // sorted byte by byte
    int left_out = 0;                // usable files that did not fit in the list
};
// The font list from the ".SFL" files and then the ".USL" files, each in the order found:
// files that are not regular, larger than the limit, without a font header, with names the
// setup cannot hold whole or that are not bare names are left out. At most 60 are kept: first
// those named in `in_use` (compared ignoring letter case), so that the fonts in use never drop
// out of a full list, then the others in the order found.
FontList choose_font_names(const std::vector<FontCandidate>& found,
                           const std::vector<std::string>& in_use = {});

// The picker's list: count names, `visible` rows on screen, the first shown name and the
// cursor row.
struct FontPicker {
    int count = 0;
    int visible = 0;
    int top = 0;
    int row = 0;
    int selected() const { return top + row; }
};
constexpr int picker_rows = 21;
constexpr int picker_page = 20;
FontPicker make_font_picker(int count);

enum class PickerStep { moved, refused, chosen, cancelled, help };
// One key word: the arrows, Home, End, PgUp and PgDn move; Enter chooses; Esc cancels; F1
// asks for the list's help page; any other key is refused.
PickerStep picker_key(FontPicker& picker, uint16_t key);
// A left click on visible row `row` of the list (counted from the top row shown): the row that
// is already selected is chosen; another row holding a name becomes the cursor row; a row
// without a name is refused.
PickerStep picker_click(FontPicker& picker, int row);

// The dots of `text` drawn in the preview glyphs of a landscape font, the pen starting at x
// with the cell's top at y: each stored raster row becomes a screen column so that the glyph
// stands upright. Only dots inside the clip rectangle (edges included) are given to plot, and
// only raster bytes the file held are read, whatever the glyph's header claims. A portrait font
// draws nothing.
struct DotClip {
    int left, top, right, bottom;
};
template <class Plot>
void for_each_label_dot(const FontPreview& font, const char* text, int x, int y,
                        const DotClip& clip, Plot&& plot);

// ----------------------------------------------------------------------------------------------

template <class Plot>
void for_each_label_dot(const FontPreview& font, const char* text, int x, int y,
                        const DotClip& clip, Plot&& plot) {
    if (font.orientation != 1) return;
    int pen = x;
    for (const char* p = text; *p != '\0' && pen <= clip.right; ++p) {
        const int code = static_cast<uint8_t>(*p);
        if (code == ' ' || !font.has_glyph(code)) {
            pen += font.pitch;
            continue;
        }
        const GlyphView g = font.glyph(code);
        // The offsets are the low bytes of signed values: above the baseline is negative.
        const int glyph_top = y + font.baseline + static_cast<int8_t>(g.left_offset);
        const int glyph_right = pen + static_cast<int8_t>(g.top_offset);
        const size_t row_bytes = (static_cast<size_t>(g.width) + 7) / 8;
        for (int r = 0; r < g.height; ++r) {
            const int sx = glyph_right - r;
            if (sx < clip.left || sx > clip.right) continue;
            const size_t row_at = static_cast<size_t>(r) * row_bytes;
            for (int b = 0; b < g.width; ++b) {
                const size_t at = row_at + static_cast<size_t>(b / 8);
                if (at >= g.raster_size) break;
                if (!(g.raster[at] & (0x80 >> (b % 8)))) continue;
                const int sy = glyph_top + b;
                if (sy >= clip.top && sy <= clip.bottom) plot(sx, sy);
            }
        }
        pen += font.proportional ? g.advance : font.pitch;
    }
}
