#include "platform/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <sys/stat.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/canvas.h"

namespace platform {
namespace {

// Unicode code points of code page 437's upper half (0x80..0xFF).
constexpr uint16_t cp437_high[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Code page 437's control-range pictures (0x01..0x1F) and 0x7F.
constexpr uint16_t cp437_low[32] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Plain letters for U+00C0..U+017F, for characters code page 437 lacks.
const char latin1_plain[] = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo?ouuuuyty";
const char latin_a_plain[] =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLl"
    "NnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";

constexpr TextMetrics kind_metrics[6] = {
    {0, 0, 0, 0},   {8, 8, 14, 3},   {6, 9, 13, 0}, {7, 9, 14, 2},
    {7, 12, 18, 2}, {20, 40, 50, 0},  // the title font is proportional; char_width is only a
                                      // nominal figure
};

// Face files tried for each kind, best first; any DejaVu face found serves as a last resort.
const char* const mono_bold_files[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansMono-Bold.ttf",
};
const char* const mono_files[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansMono-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoMono-Regular.ttf",
};
const char* const title_files[] = {
    "/usr/share/fonts/truetype/blankenburg/Blankenburg_UNZ1A.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
};
const char* const fallback_files[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
};

struct Glyph {
    bool loaded = false;
    int left = 0;     // from the pen position
    int top = 0;      // from the baseline, upwards
    int advance = 0;  // pixels (used by the proportional title font only)
    int width = 0, height = 0;
    std::vector<uint8_t> bits;  // one byte per pixel, 1 = ink
};

struct Font {
    bool tried = false;
    FT_Face face = nullptr;
    std::array<Glyph, 256> glyphs;
};

struct TextState {
    FT_Library library = nullptr;
    bool library_tried = false;
    std::array<Font, 6> fonts;
    int kind = 1;
};
TextState state;

bool file_exists(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

FT_Face open_first(const char* const* paths, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (!file_exists(paths[i])) continue;
        FT_Face face = nullptr;
        if (FT_New_Face(state.library, paths[i], 0, &face) == 0) return face;
    }
    return nullptr;
}

template <size_t N>
FT_Face open_first(const char* const (&paths)[N]) {
    return open_first(paths, N);
}

// Sizes the face so that a capital is exactly char_height tall and the advance of a fixed
// cell exactly char_width wide (x and y scaled separately).
void size_face(FT_Face face, int kind) {
    const TextMetrics& m = kind_metrics[kind];
    double units = face->units_per_EM;
    double cap = units * 0.73;  // fallback when the face has no capital H
    // The height of H above the baseline (a blackletter H has a tail below it).
    if (FT_Load_Char(face, 'H', FT_LOAD_NO_SCALE) == 0 && face->glyph->metrics.horiBearingY > 0)
        cap = face->glyph->metrics.horiBearingY;
    double advance = units * 0.6;
    if (FT_Load_Char(face, 'M', FT_LOAD_NO_SCALE) == 0 && face->glyph->metrics.horiAdvance > 0)
        advance = face->glyph->metrics.horiAdvance;
    double y_ppem = m.char_height * units / cap;
    double x_ppem = kind == title_font_kind ? y_ppem : m.char_width * units / advance;
    FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(std::lround(x_ppem * 64)),
                     static_cast<FT_F26Dot6>(std::lround(y_ppem * 64)), 72, 72);
}

Font& font_for(int kind) {
    Font& font = state.fonts[static_cast<size_t>(kind)];
    if (font.tried) return font;
    font.tried = true;
    if (!state.library_tried) {
        state.library_tried = true;
        if (FT_Init_FreeType(&state.library) != 0) state.library = nullptr;
    }
    if (!state.library) return font;
    if (kind == 1 || kind == 4)
        font.face = open_first(mono_bold_files);
    else if (kind == title_font_kind)
        font.face = open_first(title_files);
    else
        font.face = open_first(mono_files);
    if (!font.face) font.face = open_first(fallback_files);
    if (font.face) size_face(font.face, kind);
    return font;
}

const Glyph& glyph_for(Font& font, uint8_t byte) {
    Glyph& g = font.glyphs[byte];
    if (g.loaded || !font.face) return g;
    g.loaded = true;
    FT_Face face = font.face;
    FT_UInt index = FT_Get_Char_Index(face, cp437_to_unicode(byte));
    if (index == 0 && byte >= 0x20) index = FT_Get_Char_Index(face, '?');
    if (index == 0) return g;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0) return g;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) return g;
    const FT_Bitmap& bm = face->glyph->bitmap;
    g.left = face->glyph->bitmap_left;
    g.top = face->glyph->bitmap_top;
    g.advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    g.bits.assign(static_cast<size_t>(g.width) * static_cast<size_t>(g.height), 0);
    for (int row = 0; row < g.height; ++row) {
        const unsigned char* src = bm.buffer + row * bm.pitch;
        for (int col = 0; col < g.width; ++col)
            if (src[col / 8] & (0x80 >> (col % 8)))
                g.bits[static_cast<size_t>(row * g.width + col)] = 1;
    }
    return g;
}

}  // namespace

bool set_text_kind(int kind) {
    if (kind < 1 || kind > title_font_kind) return false;
    state.kind = kind;
    return true;
}

int text_kind() { return state.kind; }

TextMetrics text_metrics(int kind) {
    if (kind < 1 || kind > title_font_kind) return kind_metrics[0];
    return kind_metrics[kind];
}

int text_width(std::string_view text) {
    if (state.kind != title_font_kind)
        return static_cast<int>(text.size()) * kind_metrics[state.kind].char_width;
    Font& font = font_for(state.kind);
    if (!font.face) return static_cast<int>(text.size()) * kind_metrics[state.kind].char_width;
    int width = 0;
    for (char c : text) width += glyph_for(font, static_cast<uint8_t>(c)).advance;
    return width;
}

int text_height(std::string_view) { return kind_metrics[state.kind].char_height; }

void out_text_xy(int x, int y, std::string_view text) {
    Font& font = font_for(state.kind);
    if (!font.face) return;
    const int cell = kind_metrics[state.kind].char_width;
    const int baseline = y + kind_metrics[state.kind].char_height;
    const int colour = get_colour();
    int pen = x;
    for (char c : text) {
        const Glyph& g = glyph_for(font, static_cast<uint8_t>(c));
        // Fixed cells: a glyph wider than its cell is centred on it and may touch the next.
        int gx = state.kind == title_font_kind ? pen + g.left : pen + (cell - g.width) / 2;
        int gy = baseline - g.top;
        for (int row = 0; row < g.height; ++row)
            for (int col = 0; col < g.width; ++col)
                if (g.bits[static_cast<size_t>(row * g.width + col)])
                    put_pixel(gx + col, gy + row, colour);
        pen += state.kind == title_font_kind ? g.advance : cell;
    }
}

uint32_t cp437_to_unicode(uint8_t byte) {
    if (byte >= 0x80) return cp437_high[byte - 0x80];
    if (byte < 0x20) return cp437_low[byte];
    if (byte == 0x7F) return 0x2302;
    return byte;
}

uint8_t unicode_to_cp437(uint32_t code_point) {
    if (code_point >= 0x20 && code_point < 0x7F) return static_cast<uint8_t>(code_point);
    // 0xFF is the no-break space: it is not typed.
    for (int i = 0; i < 0x7F; ++i) {
        if (cp437_high[i] == code_point) return static_cast<uint8_t>(0x80 + i);
    }
    return 0;
}

char plain_letter(uint32_t c) {
    if (c >= 0xC0 && c <= 0xFF) return latin1_plain[c - 0xC0];
    if (c >= 0x100 && c <= 0x17F) return latin_a_plain[c - 0x100];
    switch (c) {
        case 0x2018:
        case 0x2019:
        case 0x201A: return '\'';
        case 0x201C:
        case 0x201D:
        case 0x201E: return '"';
        case 0x2010:
        case 0x2011:
        case 0x2013:
        case 0x2014: return '-';
        case 0x09:
        case 0x2002:
        case 0x2003:
        case 0x2009: return ' ';
        default: return '?';
    }
}

Utf8Char read_utf8(std::string_view text) {
    const auto lead = static_cast<uint8_t>(text[0]);
    int extra = -1;
    if (lead < 0x80)
        extra = 0;
    else if ((lead >> 5) == 6)
        extra = 1;
    else if ((lead >> 4) == 14)
        extra = 2;
    else if ((lead >> 3) == 30)
        extra = 3;
    if (extra < 0 || static_cast<size_t>(extra) >= text.size()) return {};
    uint32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const auto next = static_cast<uint8_t>(text[static_cast<size_t>(k)]);
        if (!is_utf8_continuation(next)) return {};
        cp = (cp << 6) | (next & 0x3F);
    }
    static constexpr uint32_t least[4] = {0, 0x80, 0x800, 0x10000};
    const bool well_formed = cp >= least[extra] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    return {cp, static_cast<size_t>(extra) + 1, well_formed};
}

void append_utf8(uint32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::vector<uint32_t> decode_utf8(std::string_view text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        const Utf8Char c = read_utf8(text.substr(i));
        out.push_back(c.code_point);
        i += c.length;
    }
    return out;
}

std::string cp437_from_utf8(std::string_view utf8) {
    std::string shown;
    for (const uint32_t c : decode_utf8(utf8)) {
        const uint8_t byte = unicode_to_cp437(c);
        shown += byte != 0 ? static_cast<char>(byte) : '?';
    }
    return shown;
}

bool utf8_to_cp437(std::string_view text, std::string& out, bool& replaced) {
    out.clear();
    for (size_t i = 0; i < text.size();) {
        const Utf8Char c = read_utf8(text.substr(i));
        if (!c.well_formed) return false;
        i += c.length;
        if (c.code_point == 0xFEFF) continue;  // a byte-order mark inside the text
        uint8_t byte =
            (c.code_point >= 0x20 && c.code_point != 0x7F) ? unicode_to_cp437(c.code_point) : 0;
        if (byte == 0) {
            byte = static_cast<uint8_t>(plain_letter(c.code_point));
            replaced = true;
        }
        out += static_cast<char>(byte);
    }
    return true;
}

std::string cp437_to_utf8(std::string_view text) {
    std::string out;
    for (const char b : text) append_utf8(cp437_to_unicode(static_cast<uint8_t>(b)), out);
    return out;
}

std::string latin1_to_utf8(std::string_view text) {
    std::string out;
    for (const char b : text) append_utf8(static_cast<uint8_t>(b), out);
    return out;
}

TextEncoding text_encoding(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE")) return TextEncoding::utf16_little_endian;
    if (bytes.starts_with("\xFE\xFF")) return TextEncoding::utf16_big_endian;
    if (bytes.starts_with("\xEF\xBB\xBF")) return TextEncoding::utf8;
    // Without a mark: text that holds zero bytes is UTF-16, its ASCII characters (the digits,
    // spaces, commas and line ends of any address at least) with their zero byte second (little
    // endian) or first (big endian). Zero bytes scattered in other text make it neither.
    size_t zeros[2] = {};
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == 0) ++zeros[i % 2];
    if (zeros[0] + zeros[1] == 0) return TextEncoding::utf8;
    const size_t units = bytes.size() / 2;
    if (bytes.size() % 2 != 0 || std::max(zeros[0], zeros[1]) * 4 < units)
        return TextEncoding::unknown;
    return zeros[1] >= zeros[0] ? TextEncoding::utf16_little_endian
                                : TextEncoding::utf16_big_endian;
}

bool utf16_to_utf8(std::string_view bytes, bool big_endian, std::string& out) {
    out.clear();
    if (bytes.size() % 2 != 0) return false;
    out.reserve(bytes.size() / 2);
    auto unit = [&](size_t at) {
        const auto a = static_cast<uint8_t>(bytes[at]), b = static_cast<uint8_t>(bytes[at + 1]);
        return big_endian ? static_cast<uint32_t>(a << 8 | b) : static_cast<uint32_t>(b << 8 | a);
    };
    size_t at = 0;
    if (bytes.size() >= 2 && unit(0) == 0xFEFF) at = 2;  // the byte-order mark
    for (; at < bytes.size(); at += 2) {
        uint32_t c = unit(at);
        if (c >= 0xDC00 && c <= 0xDFFF) return false;  // a second half alone
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (at + 3 >= bytes.size()) return false;
            const uint32_t low = unit(at + 2);
            if (low < 0xDC00 || low > 0xDFFF) return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            at += 2;
        }
        if (c == 0) return false;  // no text holds a NUL
        append_utf8(c, out);
    }
    return true;
}

}  // namespace platform
