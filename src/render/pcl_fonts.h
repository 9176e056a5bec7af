// The fonts a job prints with: the printer's own, chosen by attributes, and fonts downloaded
// by the job (descriptors and characters, kept until deleted or, when temporary, until the
// printer is reset), the font selected, and what each character code prints.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "render/internal_fonts.h"
#include "render/page.h"
#include "render/pcl_budget.h"
#include "render/pcl_lexer.h"

namespace render::pcl {

// The font characters print in: a downloaded one by its ID, else the printer's own.
struct FontSelection {
    bool use_soft = false;
    int soft_id = 0;
    InternalFont internal;
    int symbol_set = symbol_set_roman8;
};

struct SoftGlyph {
    std::vector<uint8_t> record;  // descriptor and data as downloaded, continuations appended
    std::shared_ptr<const Bitmap> image;
    bool built = false;
    int left = 0, top = 0;  // the upright image's top left from the reference point
    int advance_quarter_dots = 0;
    std::size_t record_charge = 0;  // charged to the images held for the record and the image
    std::size_t image_charge = 0;
};

struct SoftFont {
    int symbol_set = symbol_set_roman8;
    double height = 0;  // dots
    int orientation = 0;
    bool proportional = false;
    int pitch_quarter_dots = 120;
    bool permanent = false;
    std::map<int, SoftGlyph> glyphs;
    std::size_t charge = 0;  // the descriptor's
};

// What a character code prints: its image (none for a blank or missing character) at its
// place from the pen, and the pen's move after it.
struct PrintedCharacter {
    std::shared_ptr<const Bitmap> image;
    int left = 0, up = 0;    // the image's left edge from the pen, top above the baseline
    uint32_t character = 0;  // Unicode; 0 for none
    double advance = 0;      // dots
    const InternalGlyph* face = nullptr;  // a printer font's glyph
    double em = 0;                        // a downloaded font's height, dots
    int soft_font = -1;                   // a downloaded font's ID
};

class Fonts {
public:
    explicit Fonts(Budget& budget) : budget_(budget) {}

    // The printer's reset: the printer's default font, IDs 0, temporary fonts gone.
    void reset();

    FontSelection selection() const { return selection_; }
    void restore(const FontSelection& selection) { selection_ = selection; }
    // The horizontal motion index: a column's width in the selected font, dots.
    double hmi() const;

    // What a character code prints in the selected font; false when nothing is printed and
    // the pen stays (the images bound was reached).
    bool print(uint8_t code, PrintedCharacter& printed);

    // ---- commands ----
    void set_font_id(int id) { font_id_ = id; }
    void set_character_code(int code) { char_code_ = code; }
    // A font descriptor for the font ID: a new font, replacing the one of that ID.
    void descriptor(std::span<const uint8_t> data);
    // Font control: deletions and making fonts temporary or permanent. False for other values.
    bool control(int n);
    // "ESC ( ..." : a downloaded font by its ID, or a symbol set.
    bool primary_font(const Param& p, int n);
    // "ESC ( s ...": the printer font's attributes, or a downloaded character's data.
    bool attribute(const Param& p, double v);

private:
    void download_character(std::span<const uint8_t> data);
    void build_glyph(SoftGlyph& g);
    static std::size_t font_bytes(const SoftFont& f);
    template <class Which>
    void drop_fonts(Which which);

    Budget& budget_;
    FontSelection selection_;
    int font_id_ = 0;
    int char_code_ = 0;
    std::map<int, SoftFont> fonts_;
    InternalFonts internal_;
    std::size_t internal_bytes_ = 0;  // glyph images the printer's fonts rendered, not yet charged
};

}  // namespace render::pcl
