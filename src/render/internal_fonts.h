// The printer's own fonts, chosen by attributes, drawn with faces that keep their metrics (the
// URW base 35 faces): a fixed-pitch font with Nimbus Mono PS scaled so that it advances by the
// pitch, a proportional one with the face of its typeface (Nimbus Roman for the Times faces,
// Nimbus Sans for Univers and the sans faces, ...), bold when the stroke weight is above 0,
// italic when the style says so. Each glyph is rendered once per face, size and character and
// shared by every mark that prints it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "render/page.h"

namespace render {

struct InternalFont {
    bool proportional = false;
    double pitch = 10;   // characters per inch (fixed pitch)
    double points = 12;  // height
    int weight = 0;      // stroke weight, 0 medium
    int style = 0;       // posture + 4 x width + 32 x structure; 0 upright
    int typeface = 3;    // 3 Courier, 0 Line Printer, 4101 CG Times, ...
};

struct InternalGlyph {
    std::shared_ptr<const Bitmap> image;  // none for a blank character
    int left = 0;                         // image's left edge from the pen, dots
    int top = 0;                          // image's top row above the baseline, dots
    double advance = 0;                   // dots (proportional fonts)
    int face = -1;                        // the face drawing it (internal_glyph_outline)
    float em_x = 0;                       // the face's size across and high, dots
    float em_y = 0;
};

// A character of a face at a size (em_x across, em_y high, dots) as the path that draws it,
// fitted to the printer's dots as its picture is: PDF path operators ending with a fill, in
// 64ths of a dot, y upwards from the baseline.
struct GlyphOutline {
    std::string path;
    double advance = 0;                            // 64ths of a dot
    int left = 0, bottom = 0, right = 0, top = 0;  // the outline's bounds
};
// False when the face or the character is not there.
bool internal_glyph_outline(int face, float em_x, float em_y, uint32_t character,
                            GlyphOutline& outline);

// The Unicode character a byte stands for in a PCL symbol set (PC-8 10U, Roman-8 8U, ISO
// Latin-1 0N and anything else as Latin-1); 0 when the byte has no character there.
uint32_t symbol_set_character(int symbol_set, uint8_t byte);
// Symbol set values as "ESC ( value letter" gives them: value x 32 + letter - 64.
constexpr int symbol_set_pc8 = 10 * 32 + ('U' - 64);
constexpr int symbol_set_roman8 = 8 * 32 + ('U' - 64);

class InternalFonts {
public:
    // The glyph of a character, or nullptr when no face is installed; image bytes newly
    // rendered are added to `image_bytes`.
    const InternalGlyph* glyph(const InternalFont& font, uint32_t character,
                               std::size_t& image_bytes);
    // The pen's move after a character: the pitch for fixed fonts, the glyph's own advance for
    // proportional ones.
    double advance(const InternalFont& font, const InternalGlyph* glyph) const;

private:
    std::map<std::tuple<int, int, int, uint32_t>, InternalGlyph> cache_;
};

}  // namespace render
