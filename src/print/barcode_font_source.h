// The bar-code soft font as the printer receives it, built from its description: a 96-byte font
// descriptor and twelve glyphs (the ten POSTNET digits and the two frame bars). The program
// stores only its compressed form; this builder is where those bytes come from (the generator
// in utils/ compresses it, and a test checks the stored stream against it).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

// The published two-of-five table: for each digit its five bars in printing order, 1 = full bar,
// 0 = half bar.
extern const std::array<std::array<uint8_t, 5>, 10> postnet_bars;

constexpr int barcode_font_row_bytes = 5;  // 38 dots a row, the last 2 bits unused
constexpr int barcode_digit_rows = 66;

std::vector<uint8_t> build_barcode_font();
