// Source pictures for the conversion tests, made byte by byte: PNG files of every colour type
// (written with libpng, rows given as the file holds them) and small SVG documents.
#pragma once
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <string>
#include <vector>

struct PngSource {
    int width = 0;
    int height = 0;
    int bit_depth = 8;
    int colour_type = PNG_COLOR_TYPE_GRAY;
    std::vector<std::vector<uint8_t>> rows;  // packed samples, as the file holds them
    std::vector<png_color> palette;          // PLTE, for PNG_COLOR_TYPE_PALETTE
    std::vector<uint8_t> transparency;       // tRNS alpha per palette entry
};

inline void append_png_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}
inline void no_png_flush(png_structp) {}

inline std::string png_file(const PngSource& s) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, append_png_bytes, no_png_flush);
    // Sides past the library's usual million pixels too, as any program may write them.
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_set_IHDR(png, info, s.width, s.height, s.bit_depth, s.colour_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty())
        png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
    if (!s.transparency.empty())
        png_set_tRNS(png, info, s.transparency.data(), static_cast<int>(s.transparency.size()),
                     nullptr);
    png_write_info(png, info);
    for (const auto& row : s.rows) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// An 8-bit grey PNG from a lightness per pixel.
inline std::string grey_png(int width, int height, uint8_t (*grey)(int x, int y)) {
    PngSource s;
    s.width = width;
    s.height = height;
    for (int y = 0; y < height; ++y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < width; ++x) row.push_back(grey(x, y));
        s.rows.push_back(row);
    }
    return png_file(s);
}

// A one-inch by half-inch logo: a dark blue L drawn as a path (as text becomes when it is turned
// into outlines) and two strokes thinner than a dot, one along the bottom, one down the right.
inline const char* const svg_logo =
    "<svg xmlns='http://www.w3.org/2000/svg' width='1in' height='0.5in' viewBox='0 0 300 150'>"
    "<path d='M 20 20 h 20 v 80 h 40 v 20 h -60 z' fill='#202080'/>"
    "<path d='M 10 135.5 H 290' stroke='#000' stroke-width='0.4' fill='none'/>"
    "<path d='M 250 10 V 120' stroke='#000' stroke-width='0.6' fill='none'/>"
    "</svg>";
