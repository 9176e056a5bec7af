// Screen text in the program's font kinds, rendered monochrome with FreeType from Debian's
// TrueType fonts. Strings are code page 437 bytes. Every kind 1..4 is laid out in fixed cells:
// text_width(s) is exactly strlen(s) x the kind's character width, and capitals are the kind's
// character height tall, so boxes computed from cell metrics always hold their text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct TextMetrics {
    int char_width;
    int char_height;
    int line_height;
    int text_y_offset;
};

// Kinds 1..4: 8x8 bitmap look, small, triplex look, sans; 5: the blackletter title font.
constexpr int title_font_kind = 5;

// Returns false (and keeps the previous kind) when the kind is unknown.
bool set_text_kind(int kind);
int text_kind();
TextMetrics text_metrics(int kind);  // the cell metrics each kind is laid out with

int text_width(std::string_view text);
int text_height(std::string_view text);
// Draws text with its top-left at (x, y) in the current colour, clipped like the canvas.
void out_text_xy(int x, int y, std::string_view text);

// The Unicode character a code page 437 byte shows (its picture for the control range).
uint32_t cp437_to_unicode(uint8_t byte);
// The byte that types a Unicode character: printable ASCII as it is, 0x80..0xFE where code page
// 437 has the character; 0 for any other (controls, the pictures of the control range, and
// characters the code page lacks).
uint8_t unicode_to_cp437(uint32_t code_point);
// The Unicode characters of UTF-8 text; a malformed sequence gives U+FFFD, which no code page
// byte stands for.
std::vector<uint32_t> decode_utf8(std::string_view text);
// UTF-8 text (a file name) as the code page 437 bytes that show it: '?' for a character the
// code page lacks, a control character or a byte that is not UTF-8.
std::string cp437_from_utf8(std::string_view utf8);

}  // namespace platform
