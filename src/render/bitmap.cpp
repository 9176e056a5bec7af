#include <algorithm>
#include <cstring>

#include "render/page.h"

namespace render {

Bitmap::Bitmap(int w, int h) {
    if (w <= 0 || h <= 0) return;
    width = w;
    height = h;
    stride = (w + 7) / 8;
    bits.assign(static_cast<size_t>(stride) * static_cast<size_t>(h), 0);
}

bool Bitmap::ink(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    return (bits[static_cast<size_t>(y) * stride + static_cast<size_t>(x / 8)] >> (7 - x % 8)) & 1;
}

void Bitmap::set(int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    bits[static_cast<size_t>(y) * stride + static_cast<size_t>(x / 8)] |=
        static_cast<uint8_t>(0x80 >> (x % 8));
}

namespace {

// Ordered dither thresholds: a grey of p percent inks the cells whose threshold lies below
// p x 64 / 100, so greys tile evenly and line up from one mark to the next.
constexpr uint8_t bayer8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

void draw_image(Bitmap& sheet, const Bitmap& image, int x, int y) {
    const int top = std::max(0, -y);
    const int bottom = std::min(image.height, sheet.height - y);
    const int left = std::max(0, -x);
    const int right = std::min(image.width, sheet.width - x);
    if (top >= bottom || left >= right) return;
    const int shift = ((x % 8) + 8) % 8;
    for (int r = top; r < bottom; ++r) {
        const uint8_t* src = &image.bits[static_cast<size_t>(r) * image.stride];
        uint8_t* dst = &sheet.bits[static_cast<size_t>(y + r) * sheet.stride];
        // Whole source bytes, shifted into place; the edge columns are masked below.
        for (int c = left; c < right;) {
            const int sx = x + c;
            if (c % 8 == 0 && right - c >= 8) {
                const uint8_t b = src[c / 8];
                if (b != 0) {
                    const int db = sx >> 3;  // sx >= 0 here
                    dst[db] |= static_cast<uint8_t>(b >> shift);
                    if (shift != 0 && db + 1 < sheet.stride)
                        dst[db + 1] |= static_cast<uint8_t>(b << (8 - shift));
                }
                c += 8;
            } else {
                if ((src[c / 8] >> (7 - c % 8)) & 1)
                    dst[sx / 8] |= static_cast<uint8_t>(0x80 >> (sx % 8));
                ++c;
            }
        }
    }
}

void fill_rectangle(Bitmap& sheet, const Mark& m) {
    const int x0 = std::max(0, m.x), x1 = std::min(sheet.width, m.x + m.width);
    const int y0 = std::max(0, m.y), y1 = std::min(sheet.height, m.y + m.height);
    if (x0 >= x1 || y0 >= y1) return;
    const int level = std::clamp(m.shade_percent, 0, 100) * 64 / 100;
    for (int y = y0; y < y1; ++y) {
        uint8_t* row = &sheet.bits[static_cast<size_t>(y) * sheet.stride];
        // The row's ink in every byte: the dither's row repeats every eight dots, as a byte.
        uint8_t ink = 0xFF;
        if (m.shade_percent < 100) {
            ink = 0;
            for (int x = 0; x < 8; ++x)
                if (bayer8[y & 7][x] < level) ink |= static_cast<uint8_t>(0x80 >> x);
        }
        int x = x0;
        for (; x < x1 && x % 8 != 0; ++x) row[x / 8] |= ink & static_cast<uint8_t>(0x80 >> (x % 8));
        for (; x + 8 <= x1; x += 8) row[x / 8] |= ink;
        for (; x < x1; ++x) row[x / 8] |= ink & static_cast<uint8_t>(0x80 >> (x % 8));
    }
}

}  // namespace

Bitmap rasterize(const Page& page) {
    Bitmap sheet(page.width, page.height);
    for (const Mark& m : page.marks) {
        if (m.kind == Mark::Kind::image) {
            if (m.image) draw_image(sheet, *m.image, m.x, m.y);
        } else {
            fill_rectangle(sheet, m);
        }
    }
    return sheet;
}

Bitmap cut_bitmap(const Bitmap& image, int x, int y, int width, int height) {
    Bitmap part(width, height);
    if (part.width > 0) draw_image(part, image, -x, -y);
    return part;
}

Page cut_page(const Page& page, int x, int y, int width, int height) {
    Page cut;
    cut.width = std::max(0, width);
    cut.height = std::max(0, height);
    cut.paper = "Envelope";
    cut.landscape = page.landscape;
    cut.copies = page.copies;
    cut.origin_x = page.origin_x - x;
    cut.origin_y = page.origin_y - y;
    for (const Mark& m : page.marks) {
        if (m.x >= x + width || m.y >= y + height || m.x + m.width <= x || m.y + m.height <= y)
            continue;
        Mark moved = m;
        moved.x -= x;
        moved.y -= y;
        moved.pen_x -= x;
        moved.pen_y -= y;
        cut.marks.push_back(std::move(moved));
    }
    return cut;
}

}  // namespace render
