// Reads the expanded bar-code font back: its characters, their descriptors and raster rows.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/barcode_font.h"
#include "print/lzw.h"

inline std::vector<uint8_t> expanded_font() {
    std::vector<uint8_t> out;
    EXPECT_EQ(expand_barcode_font([&](uint8_t b) { out.push_back(b); }), lzw_finished);
    return out;
}

inline int word_at(const std::vector<uint8_t>& b, size_t at) { return (b[at] << 8) | b[at + 1]; }

// One downloaded character: its descriptor fields and rows, found by its "*c%dE" command.
struct Glyph {
    int left_offset;
    int top_offset;
    int width;
    int height;
    int delta_x;
    std::vector<std::vector<uint8_t>> rows;
};

inline Glyph glyph(const std::vector<uint8_t>& font, int code) {
    const std::string code_command = "\x1b*c" + std::to_string(code) + "E";
    const std::string text(font.begin(), font.end());
    const size_t at = text.find(code_command);
    EXPECT_NE(at, std::string::npos) << code;
    if (at == std::string::npos) return {};
    size_t p = at + code_command.size();
    EXPECT_EQ(text.substr(p, 3), "\x1b(s");
    p += 3;
    const size_t w = text.find('W', p);
    const int count = std::stoi(text.substr(p, w - p));
    p = w + 1;
    EXPECT_EQ(font[p], 4);       // format
    EXPECT_EQ(font[p + 1], 0);   // continuation
    EXPECT_EQ(font[p + 2], 14);  // descriptor size
    EXPECT_EQ(font[p + 3], 1);   // bitmap
    EXPECT_EQ(font[p + 4], 1);   // landscape
    EXPECT_EQ(font[p + 5], 0);
    Glyph g;
    g.left_offset = static_cast<int16_t>(word_at(font, p + 6));
    g.top_offset = static_cast<int16_t>(word_at(font, p + 8));
    g.width = word_at(font, p + 10);
    g.height = word_at(font, p + 12);
    g.delta_x = word_at(font, p + 14);
    EXPECT_EQ(count, 16 + g.height * 5);
    for (int r = 0; r < g.height; ++r) {
        const size_t row = p + 16 + static_cast<size_t>(r) * 5;
        g.rows.emplace_back(font.begin() + row, font.begin() + row + 5);
    }
    return g;
}

inline const std::vector<uint8_t> full = {0xFF, 0xFF, 0xFF, 0xFF, 0xFC};
inline const std::vector<uint8_t> half = {0x00, 0x00, 0x01, 0xFF, 0xFC};  // dots 23 to 37
inline const std::vector<uint8_t> empty = {0, 0, 0, 0, 0};

// A digit's five bars in printing order (the last row group prints first): F full, H half.
inline std::string printed_bars(const Glyph& g) {
    std::string bars;
    for (int bar = 4; bar >= 0 && g.rows.size() == 66; --bar) {
        const std::vector<uint8_t>& kind = g.rows[bar * 15];
        bars += kind == full ? 'F' : kind == half ? 'H' : '?';
    }
    return bars;
}
