#include "render/internal_fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/text.h"

namespace render {
namespace {

// Roman-8 from 0xA0 on (0x80..0x9F are controls).
constexpr uint16_t roman8_high[96] = {
    0x00A0, 0x00C0, 0x00C2, 0x00C8, 0x00CA, 0x00CB, 0x00CE, 0x00CF, 0x00B4, 0x02CB, 0x02C6, 0x00A8,
    0x02DC, 0x00D9, 0x00DB, 0x20A4, 0x00AF, 0x00DD, 0x00FD, 0x00B0, 0x00C7, 0x00E7, 0x00D1, 0x00F1,
    0x00A1, 0x00BF, 0x00A4, 0x00A3, 0x00A5, 0x00A7, 0x0192, 0x00A2, 0x00E2, 0x00EA, 0x00F4, 0x00FB,
    0x00E1, 0x00E9, 0x00F3, 0x00FA, 0x00E0, 0x00E8, 0x00F2, 0x00F9, 0x00E4, 0x00EB, 0x00F6, 0x00FC,
    0x00C5, 0x00EE, 0x00D8, 0x00C6, 0x00E5, 0x00ED, 0x00F8, 0x00E6, 0x00C4, 0x00EC, 0x00D6, 0x00DC,
    0x00C9, 0x00EF, 0x00DF, 0x00D4, 0x00C1, 0x00C3, 0x00E3, 0x00D0, 0x00F0, 0x00CD, 0x00CC, 0x00D3,
    0x00D2, 0x00D5, 0x00F5, 0x0160, 0x0161, 0x00DA, 0x0178, 0x00FF, 0x00DE, 0x00FE, 0x00B7, 0x00B5,
    0x00B6, 0x00BE, 0x2014, 0x00BC, 0x00BD, 0x00AA, 0x00BA, 0x00AB, 0x25A0, 0x00BB, 0x00B1, 0x0000,
};

// The printer's typefaces are drawn with the URW base 35 faces (Debian fonts-urw-base35), which
// keep the metrics of the faces they stand for: Nimbus Mono PS for Courier and the other
// fixed-pitch fonts (Line Printer too: every fixed face is scaled to its pitch), Nimbus Roman
// for CG Times and the Times faces, Nimbus Sans for Univers, Helvetica, Arial and the other
// sans faces, and C059, P052, URW Bookman and URW Gothic for the faces they match. Each family
// has its regular, bold, italic and bold italic face, in that order. Where the package is
// missing, the DejaVu faces stand in.
enum Family { mono, roman, sans, schoolbook, palatino, bookman, gothic, family_count };
constexpr int variants = 4;  // regular, bold, italic, bold italic
constexpr const char* urw_dir = "/usr/share/fonts/opentype/urw-base35/";
const char* const urw_files[family_count][variants] = {
    {"NimbusMonoPS-Regular.otf", "NimbusMonoPS-Bold.otf", "NimbusMonoPS-Italic.otf",
     "NimbusMonoPS-BoldItalic.otf"},
    {"NimbusRoman-Regular.otf", "NimbusRoman-Bold.otf", "NimbusRoman-Italic.otf",
     "NimbusRoman-BoldItalic.otf"},
    {"NimbusSans-Regular.otf", "NimbusSans-Bold.otf", "NimbusSans-Italic.otf",
     "NimbusSans-BoldItalic.otf"},
    {"C059-Roman.otf", "C059-Bold.otf", "C059-Italic.otf", "C059-BdIta.otf"},
    {"P052-Roman.otf", "P052-Bold.otf", "P052-Italic.otf", "P052-BoldItalic.otf"},
    {"URWBookman-Light.otf", "URWBookman-Demi.otf", "URWBookman-LightItalic.otf",
     "URWBookman-DemiItalic.otf"},
    {"URWGothic-Book.otf", "URWGothic-Demi.otf", "URWGothic-BookOblique.otf",
     "URWGothic-DemiOblique.otf"},
};
// The stand-ins, upright only: mono, mono bold, sans, sans bold, serif, serif bold.
constexpr int urw_face_count = family_count * variants;
constexpr int face_count = urw_face_count + 6;
const char* const dejavu_files[6] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
};

std::string face_file(int face) {
    if (face < urw_face_count)
        return std::string(urw_dir) + urw_files[face / variants][face % variants];
    return dejavu_files[face - urw_face_count];
}

// The DejaVu face that stands in for a URW face.
int stand_in(int face) {
    const bool bold = face % variants == 1 || face % variants == 3;
    const int family = face / variants;
    const int kind = family == mono ? 0 : family == sans || family == gothic ? 2 : 4;
    return urw_face_count + kind + (bold ? 1 : 0);
}

FT_Library freetype() {
    static FT_Library library = nullptr;
    static bool started = false;
    if (!started) {
        started = true;
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
    return library;
}

// The faces stay open for the life of the program: every page renders from the same ones.
FT_Face open_face(int face) {
    static FT_Face faces[face_count] = {};
    static bool tried[face_count] = {};
    if (face < 0 || face >= face_count || !freetype()) return nullptr;
    if (!tried[face]) {
        tried[face] = true;
        if (FT_New_Face(freetype(), face_file(face).c_str(), 0, &faces[face]) != 0)
            faces[face] = nullptr;
    }
    return faces[face];
}

// The URW face of a font, or its DejaVu stand-in when the URW file cannot be opened (said once).
int usable_face(int face) {
    if (open_face(face)) return face;
    static bool said = false;
    if (!said) {
        said = true;
        std::fprintf(stderr,
                     "tarvinel: the printer's fonts are drawn with DejaVu faces, which do not "
                     "measure like them: %s cannot be read (install the package "
                     "fonts-urw-base35)\n",
                     face_file(face).c_str());
    }
    return stand_in(face);
}

// The family of a proportional typeface, by its PCL typeface number.
Family proportional_family(int typeface) {
    switch (typeface) {
        case 5:      // Times Roman
        case 4101:   // CG Times
        case 16901:  // Times New
        case 25093:  // Times
        case 4197:   // Garamond
        case 4113:   // CG Omega
            return roman;
        case 23:     // Century Schoolbook
        case 4119:   // CG Century Schoolbook
        case 24607:  // New Century Schoolbook
            return schoolbook;
        case 15:     // Palatino
        case 24703:  // Palatino
            return palatino;
        case 24623:  // ITC Bookman
            return bookman;
        case 31:     // ITC Avant Garde Gothic
        case 24591:  // ITC Avant Garde Gothic
            return gothic;
        default: return sans;  // Univers, Helvetica, Arial, Antique Olive and the rest
    }
}

int face_for(const InternalFont& f) {
    const bool bold = f.weight > 0;
    const bool italic = (f.style & 3) != 0;  // posture: italic or alternate italic
    const Family family = f.proportional ? proportional_family(f.typeface) : mono;
    return usable_face(family * variants + (bold ? 1 : 0) + (italic ? 2 : 0));
}

double clamp_points(double points) { return std::clamp(points, 1.0, 999.0); }
double clamp_pitch(double pitch) { return std::clamp(pitch, 0.5, 300.0); }

}  // namespace

uint32_t symbol_set_character(int symbol_set, uint8_t byte) {
    if (symbol_set == symbol_set_pc8) return platform::cp437_to_unicode(byte);
    if (byte < 0x80) return byte;
    if (symbol_set == symbol_set_roman8) return byte >= 0xA0 ? roman8_high[byte - 0xA0] : 0;
    return byte >= 0xA0 ? byte : 0;
}

const InternalGlyph* InternalFonts::glyph(const InternalFont& font, uint32_t character,
                                          std::size_t& image_bytes) {
    const int face_index = face_for(font);
    FT_Face face = open_face(face_index);
    if (!face) return nullptr;
    const double points = clamp_points(font.points);
    // A fixed-pitch face is narrowed or widened so that its advance is the pitch's cell.
    double width_points = points;
    if (!font.proportional && face->units_per_EM > 0 && face->max_advance_width > 0) {
        const double natural =
            points * dots_per_inch / 72.0 * face->max_advance_width / face->units_per_EM;
        width_points = points * (dots_per_inch / clamp_pitch(font.pitch)) / natural;
    }
    const int w26 = static_cast<int>(std::lround(width_points * 64));
    const int h26 = static_cast<int>(std::lround(points * 64));
    const auto key = std::make_tuple(face_index, w26, h26, character);
    if (auto found = cache_.find(key); found != cache_.end()) return &found->second;

    InternalGlyph& g = cache_[key];
    g.face = face_index;
    g.em_x = static_cast<float>(width_points * dots_per_inch / 72.0);
    g.em_y = static_cast<float>(points * dots_per_inch / 72.0);
    if (FT_Set_Char_Size(face, w26, h26, dots_per_inch, dots_per_inch) != 0) return &g;
    const FT_UInt index = FT_Get_Char_Index(face, character);
    if (index == 0) return &g;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0) return &g;
    g.advance = face->glyph->advance.x / 64.0;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) return &g;
    const FT_Bitmap& bm = face->glyph->bitmap;
    if (bm.width == 0 || bm.rows == 0 || bm.pixel_mode != FT_PIXEL_MODE_MONO) return &g;
    auto image = std::make_shared<Bitmap>(static_cast<int>(bm.width), static_cast<int>(bm.rows));
    const size_t row_bytes =
        std::min(static_cast<size_t>(image->stride), static_cast<size_t>(std::abs(bm.pitch)));
    for (int y = 0; y < image->height; ++y)
        std::memcpy(&image->bits[static_cast<size_t>(y) * image->stride],
                    bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch, row_bytes);
    // Padding bits beyond the glyph's width stay paper.
    if (image->width % 8 != 0)
        for (int y = 0; y < image->height; ++y)
            image->bits[static_cast<size_t>(y) * image->stride + image->stride - 1] &=
                static_cast<uint8_t>(0xFF << (8 - image->width % 8));
    // Blank characters (the space) print nothing.
    if (std::all_of(image->bits.begin(), image->bits.end(), [](uint8_t b) { return b == 0; }))
        return &g;
    g.left = face->glyph->bitmap_left;
    g.top = face->glyph->bitmap_top;
    image_bytes += image->bits.size();
    g.image = std::move(image);
    return &g;
}

namespace {

// Appends a number in face units, at most two decimals.
void put_number(std::string& out, double v) {
    char text[32];
    const long hundredths = std::lround(v * 100);
    if (hundredths % 100 == 0)
        std::snprintf(text, sizeof text, "%ld", hundredths / 100);
    else
        std::snprintf(text, sizeof text, "%.2f", hundredths / 100.0);
    out += text;
}

struct OutlineWriter {
    std::string* path;
    double x = 0, y = 0;  // the current point
    void point(const FT_Vector* v) {
        put_number(*path, v->x);
        *path += ' ';
        put_number(*path, v->y);
        *path += ' ';
    }
};

int move_to(const FT_Vector* to, void* user) {
    auto* w = static_cast<OutlineWriter*>(user);
    if (!w->path->empty()) *w->path += "h\n";
    w->point(to);
    *w->path += "m\n";
    w->x = to->x;
    w->y = to->y;
    return 0;
}

int line_to(const FT_Vector* to, void* user) {
    auto* w = static_cast<OutlineWriter*>(user);
    w->point(to);
    *w->path += "l\n";
    w->x = to->x;
    w->y = to->y;
    return 0;
}

// A quadratic curve as the cubic that draws it.
int conic_to(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* w = static_cast<OutlineWriter*>(user);
    const FT_Vector c1{static_cast<FT_Pos>(std::lround(w->x + 2.0 / 3 * (control->x - w->x))),
                       static_cast<FT_Pos>(std::lround(w->y + 2.0 / 3 * (control->y - w->y)))};
    const FT_Vector c2{static_cast<FT_Pos>(std::lround(to->x + 2.0 / 3 * (control->x - to->x))),
                       static_cast<FT_Pos>(std::lround(to->y + 2.0 / 3 * (control->y - to->y)))};
    w->point(&c1);
    w->point(&c2);
    w->point(to);
    *w->path += "c\n";
    w->x = to->x;
    w->y = to->y;
    return 0;
}

int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* w = static_cast<OutlineWriter*>(user);
    w->point(c1);
    w->point(c2);
    w->point(to);
    *w->path += "c\n";
    w->x = to->x;
    w->y = to->y;
    return 0;
}

}  // namespace

bool internal_glyph_outline(int face_index, float em_x, float em_y, uint32_t character,
                            GlyphOutline& outline) {
    if (face_index < 0 || face_index >= face_count) return false;
    FT_Face face = open_face(face_index);
    if (!face) return false;
    // The size InternalFonts::glyph set for the picture.
    const auto w26 = static_cast<FT_F26Dot6>(std::lround(em_x * 72.0 / dots_per_inch * 64));
    const auto h26 = static_cast<FT_F26Dot6>(std::lround(em_y * 72.0 / dots_per_inch * 64));
    if (FT_Set_Char_Size(face, w26, h26, dots_per_inch, dots_per_inch) != 0) return false;
    const FT_UInt index = FT_Get_Char_Index(face, character);
    if (index == 0) return false;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) != 0)
        return false;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    outline = GlyphOutline{};
    outline.advance = static_cast<double>(face->glyph->advance.x);
    FT_BBox box;
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    outline.left = static_cast<int>(box.xMin);
    outline.bottom = static_cast<int>(box.yMin);
    outline.right = static_cast<int>(box.xMax);
    outline.top = static_cast<int>(box.yMax);
    OutlineWriter writer{&outline.path};
    const FT_Outline_Funcs funcs{move_to, line_to, conic_to, cubic_to, 0, 0};
    if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &writer) != 0) return false;
    if (!outline.path.empty()) outline.path += "h f\n";
    return true;
}

double InternalFonts::advance(const InternalFont& font, const InternalGlyph* glyph) const {
    if (font.proportional && glyph && glyph->advance > 0) return glyph->advance;
    return dots_per_inch / clamp_pitch(font.pitch);
}

}  // namespace render
