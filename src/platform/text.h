// Screen text in the program's font kinds, rendered monochrome with FreeType from Debian's
// TrueType fonts. Strings are code page 437 bytes. Every kind 1..4 is laid out in fixed cells:
// text_width(s) is exactly strlen(s) x the kind's character width, and capitals are the kind's
// character height tall, so boxes computed from cell metrics always hold their text.
//
// And the program's text encodings: code page 437, UTF-8 (the one reader and the one writer of
// it), UTF-16 and Latin-1, as pure functions on bytes.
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
// The plain ASCII character of a Latin letter (U+00C0..U+017F) or a typographic quote, dash or
// space; '?' for any other character.
char plain_letter(uint32_t code_point);

// One UTF-8 sequence at the start of text (which is not empty): a lead byte followed by the
// continuation bytes it announces gives their character and takes them all (1 to 4 bytes); any
// other byte gives U+FFFD and takes that byte alone. well_formed is true only for the shortest
// form of a character up to U+10FFFF that is no surrogate.
struct Utf8Char {
    uint32_t code_point = 0xFFFD;
    size_t length = 1;
    bool well_formed = false;
};
Utf8Char read_utf8(std::string_view text);
// A byte that continues a UTF-8 sequence (10xxxxxx), never one that begins one.
constexpr bool is_utf8_continuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }
// Appends a character (up to U+10FFFF) as UTF-8.
void append_utf8(uint32_t code_point, std::string& out);

// The Unicode characters of UTF-8 text, each sequence as read_utf8 reads it; a malformed one
// gives U+FFFD, which no code page byte stands for.
std::vector<uint32_t> decode_utf8(std::string_view text);
// UTF-8 text (a file name) as the code page 437 bytes that show it: '?' for a character the
// code page lacks, a control character or a byte that is not UTF-8.
std::string cp437_from_utf8(std::string_view utf8);
// UTF-8 to code page 437 for text that is stored: characters the code page lacks (controls
// too) become their plain letter, else "?", and replaced is set; a byte-order mark inside the
// text is left out. False for bytes that are not well-formed UTF-8.
bool utf8_to_cp437(std::string_view text, std::string& out, bool& replaced);
// Code page 437 to UTF-8.
std::string cp437_to_utf8(std::string_view text);
// Latin-1 (ISO 8859-1) to UTF-8.
std::string latin1_to_utf8(std::string_view text);

// How a file's text is encoded: UTF-16 by its byte-order mark, or (without one) by the zero
// bytes its ASCII characters hold, little endian when they stand second; UTF-8 when it holds no
// zero byte; unknown when zero bytes are scattered in it as in no UTF-16 text.
enum class TextEncoding { utf8, utf16_little_endian, utf16_big_endian, unknown };
TextEncoding text_encoding(std::string_view bytes);
// UTF-16 to UTF-8, a leading byte-order mark left out. False for an odd length, a lone
// surrogate or a NUL character.
bool utf16_to_utf8(std::string_view bytes, bool big_endian, std::string& out);

}  // namespace platform
