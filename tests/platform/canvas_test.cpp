// The canvas against a slow per-pixel model of what each operation must leave on the screen.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/canvas.h"

using namespace platform;

namespace {

constexpr int W = screen_width, H = screen_height;

std::vector<uint8_t> screen_now() { return {framebuffer(), framebuffer() + W * H}; }

// A screen of noise, so that operations that touch too much or too little show.
void fill_noise() {
    clear_device();
    uint32_t seed = 12345;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            seed = seed * 1103515245 + 12345;
            put_pixel(x, y, static_cast<int>((seed >> 16) & 15));
        }
}

struct View {
    int left, top, right, bottom;
    bool clip;
};

// What the screen must hold after an operation: every pixel that `inside` accepts (screen
// coordinates) and that the viewport's clip lets through gets `colour_at`, the rest is unchanged.
std::vector<uint8_t> model(const std::vector<uint8_t>& before, const View& v,
                           const std::function<bool(int, int)>& inside,
                           const std::function<int(int, int)>& colour_at) {
    std::vector<uint8_t> after = before;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (v.clip && (x < v.left || x > v.right || y < v.top || y > v.bottom)) continue;
            if (inside(x - v.left, y - v.top))
                after[y * W + x] = static_cast<uint8_t>(colour_at(x, y));
        }
    return after;
}

int diff_count(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

struct ClipCase {
    const char* name;
    View view;
    int left, top, right, bottom;  // relative to the viewport
};

const ClipCase clip_cases[] = {
    {"1 inside the viewport", {100, 50, 300, 200, true}, 10, 10, 60, 40},
    {"2 crossing the viewport's top-left", {100, 50, 300, 200, true}, -20, -30, 15, 12},
    {"3 crossing the viewport's bottom-right", {100, 50, 300, 200, true}, 150, 120, 260, 190},
    {"4 wholly outside the viewport", {100, 50, 300, 200, true}, 250, 10, 290, 40},
    {"5 corners given in reverse", {100, 50, 300, 200, true}, 60, 40, 10, 10},
    {"6 clipping off: beyond the viewport, cut at the screen",
     {600, 440, 639, 479, false},
     -30,
     -20,
     80,
     70},
    {"7 whole screen, full viewport", {0, 0, 639, 479, true}, 0, 0, 639, 479},
    {"8 one pixel at the screen's last corner", {0, 0, 639, 479, true}, 639, 479, 639, 479},
};

bool in_box(int x, int y, int l, int t, int r, int b) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    return x >= l && x <= r && y >= t && y <= b;
}

}  // namespace

TEST(Canvas, BarAndRectangleMatchTheModelForEveryClipCase) {
    for (const ClipCase& c : clip_cases) {
        SCOPED_TRACE(c.name);
        const View& v = c.view;
        fill_noise();
        set_viewport(v.left, v.top, v.right, v.bottom, v.clip);
        auto before = screen_now();
        set_fill_style(HATCH_FILL, YELLOW);
        bar(c.left, c.top, c.right, c.bottom);
        const uint8_t* cell = fill_pattern_cell(HATCH_FILL);
        auto expected = model(
            before, v, [&](int x, int y) { return in_box(x, y, c.left, c.top, c.right, c.bottom); },
            [&](int x, int y) { return (cell[y & 7] & (0x80 >> (x & 7))) ? YELLOW : BLACK; });
        EXPECT_EQ(diff_count(screen_now(), expected), 0) << "bar";

        before = screen_now();
        set_colour(LIGHTRED);
        rectangle(c.left, c.top, c.right, c.bottom);
        expected = model(
            before, v,
            [&](int x, int y) {
                return in_box(x, y, c.left, c.top, c.right, c.bottom) &&
                       (x == c.left || x == c.right || y == c.top || y == c.bottom);
            },
            [](int, int) { return LIGHTRED; });
        EXPECT_EQ(diff_count(screen_now(), expected), 0) << "rectangle";
    }
}

TEST(Canvas, PutImageCopiesAndClipsLikeTheModel) {
    for (const ClipCase& c : clip_cases) {
        SCOPED_TRACE(c.name);
        fill_noise();
        set_viewport(0, 0, W - 1, H - 1, true);
        // The image: a 37 x 23 area of the noise, an odd size so the row padding is exercised.
        std::vector<uint8_t> image(image_size(200, 300, 236, 322));
        get_image(200, 300, 236, 322, image.data());
        auto source = screen_now();
        const View& v = c.view;
        set_viewport(v.left, v.top, v.right, v.bottom, v.clip);
        auto before = screen_now();
        put_image(c.left, c.top, image.data(), COPY_PUT);
        auto expected = model(
            before, v,
            [&](int x, int y) { return in_box(x, y, c.left, c.top, c.left + 36, c.top + 22); },
            [&](int x, int y) {
                return source[(300 + y - v.top - c.top) * W + 200 + x - v.left - c.left];
            });
        EXPECT_EQ(diff_count(screen_now(), expected), 0);
    }
}

TEST(Canvas, XorPutTwiceRestoresTheScreen) {
    fill_noise();
    set_viewport(0, 0, W - 1, H - 1, true);
    std::vector<uint8_t> image(image_size(0, 0, 99, 49));
    get_image(10, 20, 109, 69, image.data());
    auto before = screen_now();
    put_image(300, 200, image.data(), XOR_PUT);
    EXPECT_GT(diff_count(screen_now(), before), 1000);  // the first put really changed the area
    put_image(300, 200, image.data(), XOR_PUT);
    EXPECT_EQ(diff_count(screen_now(), before), 0);
}

TEST(Canvas, ImageSizeCountsFourPlanesOfWholeBytesPerRowPlusTheHeader) {
    struct Row {
        const char* name;
        int left, top, right, bottom;
        unsigned size;
    };
    const Row rows[] = {
        {"1 one pixel", 5, 5, 5, 5, 4 + 4},
        {"2 eight pixels wide fit one byte", 0, 0, 7, 0, 4 + 4},
        {"3 nine pixels wide take two bytes", 0, 0, 8, 0, 4 + 8},
        {"4 400 x 30", 0, 0, 399, 29, 4 + 30 * 4 * 50},
        {"5 just under 64 KB", 0, 0, 7, 16381, 4 + 16382 * 4},
        {"6 exactly 64 KB answers 0xFFFF", 0, 0, 7, 16382, 0xFFFF},
        {"7 the whole screen answers 0xFFFF", 0, 0, 639, 479, 0xFFFF},
    };
    for (const Row& r : rows)
        EXPECT_EQ(image_size(r.left, r.top, r.right, r.bottom), r.size) << r.name;
}

// Each pattern's 8 x 8 cell has the shape its name promises.
TEST(Canvas, FillPatternCellsHaveTheirShapes) {
    auto rotl = [](uint8_t b) { return static_cast<uint8_t>((b << 1) | (b >> 7)); };
    auto rotr = [](uint8_t b) { return static_cast<uint8_t>((b >> 1) | (b << 7)); };
    auto bits = [](uint8_t b) { return std::popcount(static_cast<unsigned>(b)); };
    // A diagonal: every row is the row above moved one pixel (left for '/', right for '\').
    auto diagonal = [&](const uint8_t* c, bool slash, int min_bits, int max_bits) {
        for (int r = 0; r < 8; ++r) {
            if (bits(c[r]) < min_bits || bits(c[r]) > max_bits) return false;
            uint8_t next = c[(r + 1) & 7];
            if (next != (slash ? rotl(c[r]) : rotr(c[r]))) return false;
        }
        return true;
    };
    // Dots: no two set pixels touch, even corner to corner (the cell repeats).
    auto isolated_dots = [](const uint8_t* c) {
        for (int r = 0; r < 8; ++r)
            for (int x = 0; x < 8; ++x) {
                if (!(c[r] & (0x80 >> x))) continue;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if ((dy || dx) && (c[(r + dy + 8) & 7] & (0x80 >> ((x + dx + 8) & 7))))
                            return false;
            }
        return true;
    };
    auto count = [&](const uint8_t* c) {
        int n = 0;
        for (int r = 0; r < 8; ++r) n += bits(c[r]);
        return n;
    };
    auto cell = fill_pattern_cell;

    EXPECT_EQ(count(cell(EMPTY_FILL)), 0) << "0 empty";
    EXPECT_EQ(count(cell(SOLID_FILL)), 64) << "1 solid";
    int full = 0, blank = 0;
    for (int r = 0; r < 8; ++r) {
        full += cell(LINE_FILL)[r] == 0xFF;
        blank += cell(LINE_FILL)[r] == 0x00;
    }
    EXPECT_TRUE(full > 0 && blank > 0 && full + blank == 8) << "2 lines: whole rows, some empty";
    EXPECT_TRUE(diagonal(cell(LTSLASH_FILL), true, 1, 1)) << "3 light slashes";
    EXPECT_TRUE(diagonal(cell(SLASH_FILL), true, 2, 4)) << "4 slashes";
    EXPECT_TRUE(diagonal(cell(BKSLASH_FILL), false, 2, 4)) << "5 backslashes";
    EXPECT_TRUE(diagonal(cell(LTBKSLASH_FILL), false, 1, 1)) << "6 light backslashes";
    const uint8_t* hatch = cell(HATCH_FILL);
    uint8_t column = 0xFF;
    bool full_row = false;
    for (int r = 0; r < 8; ++r) {
        column &= hatch[r];
        full_row |= hatch[r] == 0xFF;
    }
    EXPECT_TRUE(full_row && column != 0 && count(hatch) < 64) << "7 hatch: a + grid";
    const uint8_t* x = cell(XHATCH_FILL);
    bool both_diagonals = true, no_full_row = true;
    for (int r = 0; r < 8; ++r) {
        both_diagonals &= (x[r] & (0x80 >> r)) && (x[r] & (0x01 << r));
        no_full_row &= x[r] != 0xFF;
    }
    EXPECT_TRUE(both_diagonals && no_full_row) << "8 cross-hatch: an x grid";
    const uint8_t* il = cell(INTERLEAVE_FILL);
    bool alternate = true;
    for (int r = 0; r < 8; ++r)
        alternate &= il[r] != 0 && (il[r] & il[(r + 1) & 7]) == 0 && il[r] == il[(r + 2) & 7];
    EXPECT_TRUE(alternate) << "9 interleave: alternate rows fill each other's gaps";
    EXPECT_TRUE(isolated_dots(cell(WIDE_DOT_FILL))) << "10 wide dots";
    EXPECT_TRUE(isolated_dots(cell(CLOSE_DOT_FILL))) << "11 close dots";
    EXPECT_GT(count(cell(CLOSE_DOT_FILL)), count(cell(WIDE_DOT_FILL))) << "close dots are denser";

    const uint8_t user[8] = {0xF0, 0, 0x0F, 0, 0xAA, 0, 0x55, 0};
    set_user_fill_pattern(user, RED);
    EXPECT_EQ(std::memcmp(cell(USER_FILL), user, 8), 0) << "12 user";
}

TEST(Canvas, BarLaysEachPatternOnTheScreenGrid) {
    clear_device();
    for (int p = EMPTY_FILL; p <= CLOSE_DOT_FILL; ++p) {
        SCOPED_TRACE(p);
        set_viewport(0, 0, W - 1, H - 1, true);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) put_pixel(103 + x, 205 + y, WHITE);
        // The viewport moves, the pattern stays anchored to the screen.
        set_viewport(3, 5, 600, 400, true);
        set_fill_style(p, GREEN);
        bar(100, 200, 119, 219);
        const uint8_t* cell = fill_pattern_cell(p);
        int wrong = 0;
        for (int y = 205; y < 225; ++y)
            for (int x = 103; x < 123; ++x) {
                int want = (cell[y & 7] & (0x80 >> (x & 7))) ? GREEN : BLACK;
                wrong += framebuffer()[y * W + x] != want;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Canvas, ShapesTouchTheirExtremesAndNothingBeyond) {
    clear_device();
    set_colour(YELLOW);
    line(10, 10, 40, 25);
    EXPECT_EQ(get_pixel(10, 10), YELLOW);
    EXPECT_EQ(get_pixel(40, 25), YELLOW);
    auto forward = screen_now();
    clear_device();
    set_colour(YELLOW);
    line(40, 25, 10, 10);
    EXPECT_EQ(diff_count(screen_now(), forward), 0) << "a line is the same drawn either way";

    clear_device();
    set_colour(WHITE);
    circle(320, 240, 50);
    for (auto [x, y] : {std::pair{370, 240}, {270, 240}, {320, 290}, {320, 190}})
        EXPECT_EQ(get_pixel(x, y), WHITE);
    EXPECT_EQ(get_pixel(320, 240), BLACK);
    EXPECT_EQ(get_pixel(371, 240), BLACK);

    clear_device();
    set_colour(WHITE);
    set_fill_style(SOLID_FILL, RED);
    fill_ellipse(200, 100, 40, 20);
    EXPECT_EQ(get_pixel(200, 100), RED) << "filled inside";
    for (auto [x, y] : {std::pair{240, 100}, {160, 100}, {200, 120}, {200, 80}})
        EXPECT_EQ(get_pixel(x, y), WHITE) << "outline at " << x << "," << y;
    int outside = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (x < 160 || x > 240 || y < 80 || y > 120) outside += framebuffer()[y * W + x] != 0;
    EXPECT_EQ(outside, 0);
}
