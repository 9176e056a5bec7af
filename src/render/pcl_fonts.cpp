#include "render/pcl_fonts.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace render::pcl {
namespace {

constexpr int max_glyph_side = 16384;
constexpr std::size_t record_cost = 64;  // bytes charged at least for a font or character kept

int s16(const std::vector<uint8_t>& r, std::size_t at) {
    return static_cast<int16_t>((r[at] << 8) | r[at + 1]);
}
int u16(const std::vector<uint8_t>& r, std::size_t at) { return (r[at] << 8) | r[at + 1]; }

}  // namespace

void Fonts::reset() {
    font_id_ = 0;
    char_code_ = 0;
    selection_ = FontSelection{};
    drop_fonts([](const SoftFont& f) { return !f.permanent; });
}

double Fonts::hmi() const {
    if (!selection_.use_soft && !selection_.internal.proportional)
        return dots_per_inch / std::max(0.5, selection_.internal.pitch);
    return 30;
}

bool Fonts::print(uint8_t code, PrintedCharacter& printed) {
    if (selection_.use_soft) {
        auto font = fonts_.find(selection_.soft_id);
        if (font != fonts_.end()) {
            SoftFont& f = font->second;
            auto found = f.glyphs.find(code);
            if (found == f.glyphs.end()) {
                printed.advance = f.pitch_quarter_dots / 4.0;
                return true;
            }
            SoftGlyph& g = found->second;
            if (!g.built) build_glyph(g);
            const int advance = f.proportional ? g.advance_quarter_dots : f.pitch_quarter_dots;
            printed.advance = advance / 4.0;
            if (g.image) {
                printed.image = g.image;
                printed.left = g.left;
                printed.up = -g.top;
                printed.character = symbol_set_character(f.symbol_set, code);
                printed.em = f.height;
                printed.soft_font = selection_.soft_id;
            }
            return true;
        }
    }
    const uint32_t character = symbol_set_character(selection_.symbol_set, code);
    const InternalGlyph* g =
        character == 0 ? nullptr : internal_.glyph(selection_.internal, character, internal_bytes_);
    if (internal_bytes_ > 0) {
        const std::size_t new_bytes = std::exchange(internal_bytes_, 0);
        if (!budget_.make_image(new_bytes) || !budget_.charge_image(new_bytes)) return false;
    }
    printed.advance = internal_.advance(selection_.internal, g);
    if (g && g->image) {
        printed.image = g->image;
        printed.left = g->left;
        printed.up = g->top;
        printed.character = character;
        printed.face = g;
    }
    return true;
}

// Turns a downloaded character into an upright image: a landscape character's raster rows lie
// across the landscape line, the first row at its right end.
void Fonts::build_glyph(SoftGlyph& g) {
    g.built = true;
    const std::vector<uint8_t>& r = g.record;
    if (r.size() < 16 || r[0] != 4 || r[3] != 1) return;  // only uncompressed bitmaps
    const int orientation = r[4];
    const int left_offset = s16(r, 6), top_offset = s16(r, 8);
    const int bits = u16(r, 10), rows = u16(r, 12);
    if (bits <= 0 || rows <= 0 || bits > max_glyph_side || rows > max_glyph_side) return;
    const std::size_t row_bytes = (static_cast<std::size_t>(bits) + 7) / 8;
    const std::size_t data = 16;
    const std::size_t have_rows = std::min<std::size_t>(rows, (r.size() - data) / row_bytes);
    const bool turned = orientation == 1;
    const std::size_t image_bytes = (static_cast<std::size_t>(turned ? rows : bits) + 7) / 8 *
                                    static_cast<std::size_t>(turned ? bits : rows);
    if (!budget_.make_image(image_bytes) || !budget_.charge_image(image_bytes)) return;
    g.image_charge = image_bytes;
    auto image = std::make_shared<Bitmap>(turned ? rows : bits, turned ? bits : rows);
    for (std::size_t row = 0; row < have_rows; ++row) {
        const uint8_t* src = &r[data + row * row_bytes];
        if (!turned) {
            std::memcpy(&image->bits[row * image->stride], src, row_bytes);
            continue;
        }
        const int column = rows - 1 - static_cast<int>(row);
        for (int b = 0; b < bits; ++b)
            if ((src[b / 8] >> (7 - b % 8)) & 1) image->set(column, b);
    }
    if (!turned && bits % 8 != 0)
        for (int y = 0; y < image->height; ++y)
            image->bits[static_cast<std::size_t>(y) * image->stride + image->stride - 1] &=
                static_cast<uint8_t>(0xFF << (8 - bits % 8));
    if (std::all_of(image->bits.begin(), image->bits.end(), [](uint8_t b) { return b == 0; }))
        return;  // a blank character (the space) prints nothing
    if (turned) {
        g.left = top_offset - (rows - 1);
        g.top = left_offset;
    } else {
        g.left = left_offset;
        g.top = -top_offset;
    }
    g.image = std::move(image);
}

void Fonts::descriptor(std::span<const uint8_t> d) {
    SoftFont font;
    if (d.size() >= 14) {
        font.orientation = d[12];
        font.proportional = d[13] == 1;
    }
    if (d.size() >= 18) {
        const int pitch = (d[16] << 8) | d[17];
        if (pitch > 0) font.pitch_quarter_dots = pitch;
    }
    if (d.size() >= 16) font.symbol_set = (d[14] << 8) | d[15];
    if (d.size() >= 20) font.height = ((d[18] << 8) | d[19]) / 4.0;
    font.charge = std::max<std::size_t>(d.size(), record_cost);
    if (!budget_.charge_image(font.charge)) return;
    // A new descriptor replaces the font and its characters.
    if (auto old = fonts_.find(font_id_); old != fonts_.end())
        budget_.release_image(font_bytes(old->second));
    fonts_[font_id_] = std::move(font);
}

// Fonts let go give back what they were charged to the images held.
std::size_t Fonts::font_bytes(const SoftFont& f) {
    std::size_t n = f.charge;
    for (const auto& g : f.glyphs) n += g.second.record_charge + g.second.image_charge;
    return n;
}

template <class Which>
void Fonts::drop_fonts(Which which) {
    for (auto entry = fonts_.begin(); entry != fonts_.end();) {
        if (!which(entry->second)) {
            ++entry;
            continue;
        }
        budget_.release_image(font_bytes(entry->second));
        entry = fonts_.erase(entry);
    }
}

void Fonts::download_character(std::span<const uint8_t> data) {
    auto font = fonts_.find(font_id_);
    if (font == fonts_.end() || data.size() < 2) return;
    const std::size_t cost = std::max<std::size_t>(data.size(), record_cost);
    if (!budget_.charge_image(cost)) return;
    SoftFont& f = font->second;
    if (data[1] != 0) {  // a continuation block adds raster data to the last character
        auto last = f.glyphs.find(char_code_);
        if (last == f.glyphs.end()) return budget_.release_image(cost);
        SoftGlyph& g = last->second;
        g.record.insert(g.record.end(), data.begin() + 2, data.end());
        g.record_charge += cost;
        g.built = false;
        g.image.reset();
        budget_.release_image(std::exchange(g.image_charge, 0));
        return;
    }
    SoftGlyph g;
    g.record.assign(data.begin(), data.end());
    g.record_charge = cost;
    if (data.size() >= 16)
        g.advance_quarter_dots = static_cast<int16_t>((data[14] << 8) | data[15]);
    if (auto old = f.glyphs.find(char_code_); old != f.glyphs.end())
        budget_.release_image(old->second.record_charge + old->second.image_charge);
    f.glyphs[char_code_] = std::move(g);
}

bool Fonts::control(int n) {
    switch (n) {
        case 0: drop_fonts([](const SoftFont&) { return true; }); break;
        case 1: drop_fonts([](const SoftFont& f) { return !f.permanent; }); break;
        case 2:
            if (auto f = fonts_.find(font_id_); f != fonts_.end()) {
                budget_.release_image(font_bytes(f->second));
                fonts_.erase(f);
            }
            break;
        case 3:
            if (auto f = fonts_.find(font_id_); f != fonts_.end()) {
                if (auto g = f->second.glyphs.find(char_code_); g != f->second.glyphs.end()) {
                    budget_.release_image(g->second.record_charge + g->second.image_charge);
                    f->second.glyphs.erase(g);
                }
            }
            break;
        case 4:
        case 5:
            if (auto f = fonts_.find(font_id_); f != fonts_.end()) f->second.permanent = n == 5;
            break;
        default: return false;
    }
    return true;
}

bool Fonts::primary_font(const Param& p, int n) {
    if (p.letter == 'x') {  // a downloaded font by its ID; without one, the printer's own
        selection_.use_soft = fonts_.count(n) != 0;
        selection_.soft_id = n;
        return true;
    }
    if (p.letter == '@' || n < 0 || n > 2047) return false;
    // Any other letter names a symbol set: value x 32 + letter.
    selection_.symbol_set = n * 32 + (p.letter - 'a' + 1);
    selection_.use_soft = false;
    return true;
}

bool Fonts::attribute(const Param& p, double v) {
    InternalFont& internal = selection_.internal;
    switch (p.letter) {
        case 'w': download_character(p.data); return true;
        case 'p': internal.proportional = v == 1; break;
        case 'h':
            if (v > 0) internal.pitch = v;
            break;
        case 'v':
            if (v > 0) internal.points = v;
            break;
        case 's': internal.style = p.value.whole(); break;
        case 'b': internal.weight = p.value.whole(); break;
        case 't': internal.typeface = p.value.whole(); break;
        default: return false;
    }
    selection_.use_soft = false;
    return true;
}

}  // namespace render::pcl
