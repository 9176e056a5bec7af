#include "print/barcode_font_source.h"

#include <string>
#include <string_view>

const std::array<std::array<uint8_t, 5>, 10> postnet_bars = {{
    {1, 1, 0, 0, 0},  // 0
    {0, 0, 0, 1, 1},  // 1
    {0, 0, 1, 0, 1},  // 2
    {0, 0, 1, 1, 0},  // 3
    {0, 1, 0, 0, 1},  // 4
    {0, 1, 0, 1, 0},  // 5
    {0, 1, 1, 0, 0},  // 6
    {1, 0, 0, 0, 1},  // 7
    {1, 0, 0, 1, 0},  // 8
    {1, 0, 1, 0, 0},  // 9
}};

namespace {

using Row = std::array<uint8_t, barcode_font_row_bytes>;
constexpr Row full_row = {0xFF, 0xFF, 0xFF, 0xFF, 0xFC};
// Dots 23 to 37: half bars stand on the same baseline as full bars.
constexpr Row half_row = {0x00, 0x00, 0x01, 0xFF, 0xFC};
constexpr Row gap_row = {0, 0, 0, 0, 0};

constexpr int bar_rows = 6;
constexpr int gap_rows = 9;
constexpr int lead_in_rows = 64;

// The printer ignores it; it names the font (space-padded, as font names are).
constexpr std::string_view font_comment = "TARVINEL POSTNET BAR CODES   ";
static_assert(font_comment.size() == 29);

void put_word(std::vector<uint8_t>& out, int value) {
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    out.push_back(static_cast<uint8_t>(value & 0xFF));
}

void put_escape(std::vector<uint8_t>& out, const std::string& rest) {
    out.push_back(27);
    out.insert(out.end(), rest.begin(), rest.end());
}

std::vector<uint8_t> font_descriptor() {
    std::vector<uint8_t> d;
    put_word(d, 64);   // descriptor size
    d.push_back(0);    // bitmap
    d.push_back(0);    // 7-bit font, codes 32 to 127
    put_word(d, 0);    // reserved
    put_word(d, 1);    // baseline position
    put_word(d, 72);   // cell width
    put_word(d, 38);   // cell height
    d.push_back(1);    // landscape
    d.push_back(1);    // proportional
    put_word(d, 21);   // symbol set 0U
    put_word(d, 96);   // pitch, quarter dots
    put_word(d, 40);   // height, quarter dots
    put_word(d, 152);  // x-height, quarter dots
    d.push_back(0);    // width type
    d.push_back(0);    // style
    d.push_back(0);    // stroke weight
    d.push_back(255);  // typeface
    d.resize(64, 0);
    d.push_back(0);
    d.push_back(31);
    d.push_back(1);
    d.insert(d.end(), font_comment.begin(), font_comment.end());
    return d;
}

void put_glyph(std::vector<uint8_t>& out, int code, int top_offset, int delta_x_quarters,
               const std::vector<Row>& rows) {
    put_escape(out, "*c" + std::to_string(code) + "E");
    const int count = 16 + static_cast<int>(rows.size()) * barcode_font_row_bytes;
    put_escape(out, "(s" + std::to_string(count) + "W");
    out.push_back(4);            // format
    out.push_back(0);            // continuation
    out.push_back(14);           // descriptor size
    out.push_back(1);            // bitmap
    out.push_back(1);            // landscape
    out.push_back(0);            // reserved
    put_word(out, -1 & 0xFFFF);  // left offset
    put_word(out, top_offset);
    put_word(out, 38);  // width
    put_word(out, static_cast<int>(rows.size()));
    put_word(out, delta_x_quarters);
    for (const Row& r : rows) out.insert(out.end(), r.begin(), r.end());
}

void put_bar(std::vector<Row>& rows, const Row& r) { rows.insert(rows.end(), bar_rows, r); }

// Landscape text advances toward the top of the page, so the last row group prints first: the
// bars are stored in reverse printing order.
std::vector<Row> digit_rows(int digit) {
    std::vector<Row> rows;
    for (int bar = 4; bar >= 0; --bar) {
        put_bar(rows, postnet_bars[digit][bar] ? full_row : half_row);
        if (bar > 0) rows.insert(rows.end(), gap_rows, gap_row);
    }
    return rows;
}

}  // namespace

std::vector<uint8_t> build_barcode_font() {
    std::vector<uint8_t> out;
    const std::vector<uint8_t> descriptor = font_descriptor();
    put_escape(out, ")s" + std::to_string(descriptor.size()) + "W");
    out.insert(out.end(), descriptor.begin(), descriptor.end());
    for (int digit = 0; digit < 10; ++digit)
        put_glyph(out, '0' + digit, 64, 296, digit_rows(digit));
    std::vector<Row> opening;
    put_bar(opening, full_row);
    opening.insert(opening.end(), lead_in_rows, gap_row);
    put_glyph(out, 'A', 68, 312, opening);
    std::vector<Row> closing;
    put_bar(closing, full_row);
    put_glyph(out, 'B', 4, 316, closing);
    return out;
}
