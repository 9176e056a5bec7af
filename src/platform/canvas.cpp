/*
 * Keeps one 640 x 480 screen of colour indexes, together with its drawing state (viewport, clip
 * flag, line colour, fill style and user pattern), in a file-level object and draws on it. Each
 * public drawing call takes viewport-relative coordinates. plot and fill_span_clipped add the
 * viewport origin and test the result against clip_box, which is the viewport cut to the screen
 * when clipping is on and the whole screen otherwise. Filled shapes go through fill_span, which
 * takes each pixel from the 8 x 8 pattern cell; outlines go through plot in the line colour.
 * Images move between the screen and a planar byte format, and framebuffer and palette expose the
 * result for presenting.
 */
#include "platform/canvas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// Pattern cells as the classic 16-colour graphics library drew them: rows top to bottom,
// bit 7 the leftmost pixel; set bits take the fill colour, clear bits the background (0).
constexpr uint8_t pattern_cells[12][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // empty
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // solid
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},  // lines
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // light slashes
    {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70},  // slashes
    {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1},  // backslashes
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // light backslashes
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // hatch
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // cross-hatch
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // interleave
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // wide dots
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // close dots
};

// Sixteen 0xRRGGBB entries, indexed by the colour values stored in the framebuffer; palette()
// hands out this table.
constexpr uint32_t vga_palette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The one screen and its drawing state.
struct Screen {
    // One byte per pixel, row-major, holding a colour index 0..15: set_colour, set_fill_style and
    // put_pixel mask with 15, and put_image builds each value from four plane bits.
    uint8_t pixels[screen_height][screen_width] = {};
    // Inclusive on all four sides, in screen pixels. set_viewport stores only rectangles lying
    // within the screen, and clear_device restores the full screen.
    int view_left = 0, view_top = 0, view_right = screen_width - 1, view_bottom = screen_height - 1;
    // When false, drawing may leave the viewport but is still cut to the screen by clip_box.
    bool clip = true;
    int colour = WHITE;
    // An index into pattern_cells, or USER_FILL to read user_cell; set_fill_style keeps it within
    // 0..12.
    int fill_pattern = SOLID_FILL;
    int fill_colour = WHITE;
    // Starts solid. set_user_fill_pattern overwrites it and switches fill_pattern to USER_FILL.
    uint8_t user_cell[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
};
Screen screen;

// The rectangle, in screen pixels, that drawing may touch.
struct Clip {
    int left, top, right, bottom;
};

// Each drawing call computes this afresh, so a viewport change takes effect from the next call.
Clip clip_box() {
    if (!screen.clip) return {0, 0, screen_width - 1, screen_height - 1};
    return {std::max(screen.view_left, 0), std::max(screen.view_top, 0),
            std::min(screen.view_right, screen_width - 1),
            std::min(screen.view_bottom, screen_height - 1)};
}

// Plots a viewport-relative point in colour c if it lies inside the clip box.
inline void plot(int x, int y, int c, const Clip& box) {
    x += screen.view_left;
    y += screen.view_top;
    if (x < box.left || x > box.right || y < box.top || y > box.bottom) return;
    screen.pixels[y][x] = static_cast<uint8_t>(c);
}

// No range check is needed: fill_pattern stays within 0..12, and 12 is served by user_cell because
// pattern_cells has only 12 rows.
const uint8_t* current_cell() {
    return screen.fill_pattern == USER_FILL ? screen.user_cell : pattern_cells[screen.fill_pattern];
}

// Fills screen row y from x1 to x2 (screen pixels, already clipped) with the fill style; the
// pattern is anchored to the screen, not the viewport, as the old library did.
void fill_span(int y, int x1, int x2, const uint8_t* cell) {
    // Row and column bits come from screen y and x. For the hatch pattern on row y = 1 the bits
    // are 0x88, so the pixels with x & 7 equal to 0 or 4 get the fill colour and the rest get 0.
    uint8_t bits = cell[y & 7];
    uint8_t on = static_cast<uint8_t>(screen.fill_colour);
    uint8_t* row = screen.pixels[y];
    if (bits == 0x00 || bits == 0xFF) {  // solid and empty rows: one fill (windows, desktop)
        // Needs x1 <= x2 inside the row; fill_span_clipped guarantees this before calling.
        std::memset(row + x1, bits ? on : 0, static_cast<size_t>(x2 - x1 + 1));
        return;
    }
    for (int x = x1; x <= x2; ++x) row[x] = (bits & (0x80 >> (x & 7))) ? on : 0;
}

// Viewport-relative span, clipped.
void fill_span_clipped(int y, int x1, int x2, const Clip& box, const uint8_t* cell) {
    // Translate to screen pixels first, because the clip box is in screen pixels.
    y += screen.view_top;
    x1 += screen.view_left;
    x2 += screen.view_left;
    if (y < box.top || y > box.bottom) return;
    x1 = std::max(x1, box.left);
    x2 = std::min(x2, box.right);
    if (x1 <= x2) fill_span(y, x1, x2, cell);
}

// Integer line stepping. dx is the horizontal distance and dy the negated vertical one, and err
// tracks how far the pixel is from the true line. For (0,0) to (3,1): dx = 3, dy = -1, err = 2,
// and the pixels come out (0,0), (1,0), (2,1), (3,1).
void draw_line(int x1, int y1, int x2, int y2, const Clip& box) {
    // One direction only, so a line drawn back from its other end covers the same pixels.
    if (x1 > x2 || (x1 == x2 && y1 > y2)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        plot(x1, y1, screen.colour, box);
        if (x1 == x2 && y1 == y2) break;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

// Bytes per plane row, rounded up: a width of 10 needs 2.
int row_bytes(int width) { return (width + 7) / 8; }

}  // namespace

// Returns nullptr outside 0..12. The user cell is returned as live storage, so a later
// set_user_fill_pattern changes what the pointer shows.
const uint8_t* fill_pattern_cell(int pattern) {
    if (pattern == USER_FILL) return screen.user_cell;
    if (pattern < 0 || pattern > USER_FILL) return nullptr;
    return pattern_cells[pattern];
}

// The line colour and the fill style are kept.
void clear_device() {
    std::memset(screen.pixels, 0, sizeof screen.pixels);
    screen.view_left = 0;
    screen.view_top = 0;
    screen.view_right = screen_width - 1;
    screen.view_bottom = screen_height - 1;
    screen.clip = true;
}

void set_viewport(int left, int top, int right, int bottom, bool clip) {
    // A viewport outside the screen is refused, as the old library refused it.
    if (left < 0 || top < 0 || right >= screen_width || bottom >= screen_height || left > right ||
        top > bottom)
        return;
    screen.view_left = left;
    screen.view_top = top;
    screen.view_right = right;
    screen.view_bottom = bottom;
    screen.clip = clip;
}

// Only the low four bits are kept, so 17 becomes 1.
void set_colour(int colour) { screen.colour = colour & 15; }
int get_colour() { return screen.colour; }

// An out-of-range pattern leaves both the pattern and the colour unchanged.
void set_fill_style(int pattern, int colour) {
    if (pattern < EMPTY_FILL || pattern > USER_FILL) return;
    screen.fill_pattern = pattern;
    screen.fill_colour = colour & 15;
}

// The cell is copied, so the caller's array may change afterwards without effect.
void set_user_fill_pattern(const uint8_t cell[8], int colour) {
    std::memcpy(screen.user_cell, cell, 8);
    screen.fill_pattern = USER_FILL;
    screen.fill_colour = colour & 15;
}

// The corners are put in order first. With EMPTY_FILL every row is 0x00, so the area is set to
// colour 0 rather than left alone.
void bar(int left, int top, int right, int bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    Clip box = clip_box();
    const uint8_t* cell = current_cell();
    for (int y = top; y <= bottom; ++y) fill_span_clipped(y, left, right, box, cell);
}

// Outline only, in the line colour. The reversed edges cover the same pixels because draw_line
// normalises the direction.
void rectangle(int left, int top, int right, int bottom) {
    Clip box = clip_box();
    draw_line(left, top, right, top, box);
    draw_line(right, top, right, bottom, box);
    draw_line(right, bottom, left, bottom, box);
    draw_line(left, bottom, left, top, box);
}

void line(int x1, int y1, int x2, int y2) { draw_line(x1, y1, x2, y2, clip_box()); }

// Midpoint circle: one octant is stepped and mirrored eight ways. Radius 1 plots the four pixels
// next to the centre; radius 0 plots the centre alone.
void circle(int x, int y, int radius) {
    if (radius < 0) return;
    Clip box = clip_box();
    int dx = radius, dy = 0, err = 1 - radius;
    while (dx >= dy) {
        const int points[8][2] = {{dx, dy},   {dy, dx},   {-dy, dx}, {-dx, dy},
                                  {-dx, -dy}, {-dy, -dx}, {dy, -dx}, {dx, -dy}};
        for (const auto& p : points) plot(x + p[0], y + p[1], screen.colour, box);
        ++dy;
        if (err < 0) {
            err += 2 * dy + 1;
        } else {
            --dx;
            err += 2 * (dy - dx) + 1;
        }
    }
}

// Works row by row from half-widths. For x_radius 3 and y_radius 2, half becomes [3, 2, 0]: a
// 7-pixel middle row, 5-pixel rows above and below it, and single pixels at the top and bottom.
// Zero radii give one pixel.
void fill_ellipse(int x, int y, int x_radius, int y_radius) {
    x_radius = std::abs(x_radius);
    y_radius = std::abs(y_radius);
    Clip box = clip_box();
    const uint8_t* cell = current_cell();
    // Half-width of each row of the ellipse; rows are filled, then the edge drawn over them.
    long long a2 = static_cast<long long>(x_radius) * x_radius;
    long long b2 = static_cast<long long>(y_radius) * y_radius;
    std::vector<int> half(static_cast<size_t>(y_radius) + 1);
    for (int dy = 0; dy <= y_radius; ++dy) {
        int w = x_radius;
        while (w > 0 && b2 * w * w + a2 * dy * dy > a2 * b2) --w;
        half[static_cast<size_t>(dy)] = w;
    }
    for (int dy = 0; dy <= y_radius; ++dy) {
        int w = half[static_cast<size_t>(dy)];
        fill_span_clipped(y + dy, x - w, x + w, box, cell);
        // Row 0 is filled once; the other rows are mirrored above and below.
        if (dy != 0) fill_span_clipped(y - dy, x - w, x + w, box, cell);
    }
    // The outline: inside pixels with a neighbour outside, so the edge has no gaps.
    auto inside = [&](int dx, int dy) {
        dy = std::abs(dy);
        return dy <= y_radius && std::abs(dx) <= half[static_cast<size_t>(dy)];
    };
    for (int dy = -y_radius; dy <= y_radius; ++dy) {
        int w = half[static_cast<size_t>(std::abs(dy))];
        for (int dx = -w; dx <= w; ++dx) {
            if (!inside(dx - 1, dy) || !inside(dx + 1, dy) || !inside(dx, dy - 1) ||
                !inside(dx, dy + 1))
                plot(x + dx, y + dy, screen.colour, box);
        }
    }
}

// The colour is masked to 0..15 and clipped like any other drawing.
void put_pixel(int x, int y, int colour) { plot(x, y, colour & 15, clip_box()); }

// Only the screen bounds are checked, not the viewport clip. Points off the screen read as 0.
int get_pixel(int x, int y) {
    x += screen.view_left;
    y += screen.view_top;
    if (x < 0 || x >= screen_width || y < 0 || y >= screen_height) return 0;
    return screen.pixels[y][x];
}

// Example: a 16 x 10 region needs 4 + 10 * 4 * 2 = 84 bytes. The full screen would need 4 + 480 *
// 4 * 80 = 153604 bytes and so gets 0xFFFF.
unsigned image_size(int left, int top, int right, int bottom) {
    long long width = std::abs(right - left) + 1LL;
    long long height = std::abs(bottom - top) + 1LL;
    long long size = 4 + height * 4 * ((width + 7) / 8);
    return size >= 0xFFFF ? 0xFFFFu : static_cast<unsigned>(size);
}

// The caller must supply image_size bytes for the same corners. Each colour is split into four
// planes: colour 5 (binary 0101) in column 3 sets bit 0x10 in planes 0 and 2.
void get_image(int left, int top, int right, int bottom, uint8_t* image) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    int width = right - left + 1, height = bottom - top + 1;
    // The header stores width - 1 and height - 1 as little-endian 16-bit values, so 1..65536 fit.
    image[0] = static_cast<uint8_t>((width - 1) & 0xFF);
    image[1] = static_cast<uint8_t>((width - 1) >> 8);
    image[2] = static_cast<uint8_t>((height - 1) & 0xFF);
    image[3] = static_cast<uint8_t>((height - 1) >> 8);
    int bytes = row_bytes(width);
    uint8_t* out = image + 4;
    for (int row = 0; row < height; ++row) {
        // The row is cleared first because the plane bits are OR-ed in below.
        std::memset(out, 0, static_cast<size_t>(4 * bytes));
        for (int col = 0; col < width; ++col) {
            // Pixels off the screen are captured as colour 0.
            int c = get_pixel(left + col, top + row);
            uint8_t bit = static_cast<uint8_t>(0x80 >> (col & 7));
            for (int plane = 0; plane < 4; ++plane)
                if (c & (1 << plane)) out[plane * bytes + col / 8] |= bit;
        }
        out += 4 * bytes;
    }
}

// Clips pixel by pixel. XOR_PUT combines with the screen, and any other op copies.
void put_image(int x, int y, const uint8_t* image, int op) {
    int width = (image[0] | (image[1] << 8)) + 1;
    int height = (image[2] | (image[3] << 8)) + 1;
    int bytes = row_bytes(width);
    Clip box = clip_box();
    const uint8_t* in = image + 4;
    // in advances in the loop header, so rows skipped by clipping still step over their bytes.
    for (int row = 0; row < height; ++row, in += 4 * bytes) {
        int sy = y + row + screen.view_top;
        if (sy < box.top || sy > box.bottom) continue;
        for (int col = 0; col < width; ++col) {
            int sx = x + col + screen.view_left;
            if (sx < box.left || sx > box.right) continue;
            uint8_t bit = static_cast<uint8_t>(0x80 >> (col & 7));
            int c = 0;
            for (int plane = 0; plane < 4; ++plane)
                if (in[plane * bytes + col / 8] & bit) c |= 1 << plane;
            uint8_t& p = screen.pixels[sy][sx];
            p = static_cast<uint8_t>(op == XOR_PUT ? (p ^ c) : c);
        }
    }
}

int get_max_x() { return screen_width - 1; }
int get_max_y() { return screen_height - 1; }
int get_max_colour() { return 15; }

// screen_height rows of screen_width bytes each.
const uint8_t* framebuffer() { return &screen.pixels[0][0]; }
const uint32_t* palette() { return vga_palette; }

}  // namespace platform
