// The 640 x 480 screen: a framebuffer of 4-bit colour indexes (standard VGA palette) with the
// drawing operations the program uses. Coordinates are screen pixels relative to the current
// viewport; drawing is clipped to the viewport when clipping is on, and always to the screen.
#pragma once
#include <cstdint>
#include <vector>

namespace platform {

constexpr int screen_width = 640;
constexpr int screen_height = 480;

enum Colour : int {
    BLACK,
    BLUE,
    GREEN,
    CYAN,
    RED,
    MAGENTA,
    BROWN,
    LIGHTGRAY,
    DARKGRAY,
    LIGHTBLUE,
    LIGHTGREEN,
    LIGHTCYAN,
    LIGHTRED,
    LIGHTMAGENTA,
    YELLOW,
    WHITE
};

// Fill patterns 0..12: empty, solid, lines, light slashes, slashes, backslashes,
// light backslashes, hatch, cross-hatch, interleave, wide dots, close dots, user.
enum FillPattern : int {
    EMPTY_FILL,
    SOLID_FILL,
    LINE_FILL,
    LTSLASH_FILL,
    SLASH_FILL,
    BKSLASH_FILL,
    LTBKSLASH_FILL,
    HATCH_FILL,
    XHATCH_FILL,
    INTERLEAVE_FILL,
    WIDE_DOT_FILL,
    CLOSE_DOT_FILL,
    USER_FILL
};

enum PutOp : int { COPY_PUT = 0, XOR_PUT = 1 };

// The 8 x 8 cell of a fill pattern, row by row, bit 7 leftmost (pattern 12: the user pattern).
const uint8_t* fill_pattern_cell(int pattern);

void clear_device();  // whole screen to colour 0, viewport reset to the full screen
void set_viewport(int left, int top, int right, int bottom, bool clip);
void set_colour(int colour);
int get_colour();
void set_fill_style(int pattern, int colour);
void set_user_fill_pattern(const uint8_t cell[8], int colour);
void bar(int left, int top, int right, int bottom);  // filled with the fill style, no outline
void rectangle(int left, int top, int right, int bottom);
void line(int x1, int y1, int x2, int y2);
void circle(int x, int y, int radius);
void fill_ellipse(int x, int y, int x_radius, int y_radius);  // fill style inside, colour outline
void put_pixel(int x, int y, int colour);
int get_pixel(int x, int y);

// Images: a 4-byte header (width - 1 and height - 1, 16-bit little-endian) then, per row,
// 4 planes of ceil(width / 8) bytes. image_size answers 0xFFFF when that is 64 KB or more.
unsigned image_size(int left, int top, int right, int bottom);
void get_image(int left, int top, int right, int bottom, uint8_t* image);
void put_image(int x, int y, const uint8_t* image, int op);

int get_max_x();       // 639
int get_max_y();       // 479
int get_max_colour();  // 15

// The whole screen, row by row, one colour index per byte (for presenting and screenshots).
const uint8_t* framebuffer();
// The 16 palette entries as 0xRRGGBB.
const uint32_t* palette();

}  // namespace platform
