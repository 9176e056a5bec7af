// The POSTNET bar-code soft font (printer font ID 205), kept in the program only as an LZW
// stream and expanded straight to the printer when a job downloads its resources.
#pragma once
#include <cstdint>
#include <functional>
#include <span>

// The printer font ID the bar-code font is downloaded as and selected by.
constexpr int barcode_font_id = 205;

// The expanded size: the byte source never hands out more stored bytes than this.
constexpr int barcode_font_size = 4129;

// The stored stream (made by utils/mkbarcodefont).
std::span<const uint8_t> barcode_font_stream();

// Expands the stored stream through write_byte with freshly allocated tables; the result of
// lzw_expand (or -2 when the tables could not be had).
int expand_barcode_font(const std::function<void(uint8_t)>& write_byte);

// The download step of an envelope job: font ID 205, the font, made temporary.
void send_embedded_barcode_font();
