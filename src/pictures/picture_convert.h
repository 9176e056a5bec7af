// Pictures in today's formats (PNG, SVG, and PCX files of more than one bit per pixel) made
// into the one-bit PCX files the picture slots print. Pure work on bytes in memory: reading the
// source, scaling it to the printed size at 300 dpi, deciding black or white, and writing the
// PCX file's bytes.
//
// Black or white is decided by a threshold, not by error diffusion: logos are flat colours and
// lines, which a threshold keeps solid with clean edges, where diffusion would speckle every
// flat colour and break thin lines into rows of dots. A threshold alone would drop a line
// thinner than a dot (drawn, or scaled down, as a light grey): a dot that is a narrow dark
// ridge between clearly lighter neighbours is therefore inked down to a quarter coverage.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "render/page.h"

enum class PictureFormat { unknown, pcx, png, svg };
// By the name's extension, ignoring letter case.
PictureFormat picture_format_of(std::string_view name);

// A source picture read and checked, ready to be converted at any size.
struct SourcePicture {
    PictureFormat format = PictureFormat::unknown;
    // Its own size in dots at 300 dpi: a PNG's or PCX's pixels, an SVG's width and height.
    // An SVG that gives only a view box has no own size (0) but its aspect in aspect_*.
    double own_width = 0;
    double own_height = 0;
    double aspect_width = 0;  // width : height of the picture, always above 0
    double aspect_height = 0;
    // PNG and PCX: lightness of every pixel (0 black to 255 white, transparent as white),
    // pixel_width x pixel_height, line after line.
    int pixel_width = 0;
    int pixel_height = 0;
    std::vector<uint8_t> lightness;
    // SVG: the document, rendered anew at the chosen size.
    std::vector<uint8_t> document;
};

enum class SourceError {
    none,
    damaged,          // not a readable picture of its format
    too_large,        // more pixels than a conversion will hold in memory
    not_black_white,  // a PCX file with a pixel that is neither black nor white
    no_size,          // an SVG without width, height or view box
    too_complex,      // an SVG of more elements than a logo has (svg_element_limit)
    too_slow,         // an SVG that takes longer to draw than svg_draw_limit
};
struct SourceResult {
    std::optional<SourcePicture> picture;
    SourceError error = SourceError::none;
};

// The most pixels a PNG or PCX source may have, and the largest source file read at all (no
// logo comes near either).
constexpr uint64_t source_pixel_limit = uint64_t{1} << 24;
constexpr long long source_file_limit = 64ll << 20;
// The longest side of a PNG source, in pixels (a logo's is a few thousand).
constexpr uint32_t source_side_limit = 1000000;
// The most elements an SVG may hold: drawing work grows with them, whatever the picture's size.
constexpr size_t svg_element_limit = 100000;

// Reads a PNG, an SVG, or a PCX file of more than one bit per pixel or plane (one-bit files
// need no conversion). A PCX file is accepted only when its every pixel is black or white.
SourceResult read_source_picture(PictureFormat format, std::span<const uint8_t> bytes);

// The longest an SVG may take to draw: a logo draws in a fraction of a second, while a few
// filters over a large picture can keep a drawing busy for many minutes.
constexpr std::chrono::milliseconds svg_draw_limit{5000};

// The picture at width x height dots, one bit per dot (set = black); nothing when an SVG
// fails to render, or takes longer than draw_limit to draw (*why, when given, says which:
// damaged or too_slow). An SVG is drawn by a child process that is stopped at the limit;
// a limit of zero draws it in this process, however long it takes.
std::optional<render::Bitmap> convert_picture(
    const SourcePicture& source, int width, int height, SourceError* why = nullptr,
    std::chrono::milliseconds draw_limit = svg_draw_limit);

// Threshold with the thin-line rule (see the top of this file) on a lightness image.
render::Bitmap threshold_lightness(const std::vector<uint8_t>& lightness, int width, int height);

// Bytes per line of a one-bit PCX file of width dots: whole bytes, an even number of them.
int one_bit_pcx_bytes_per_line(int width);
// The 128-byte header of a one-bit, 300-dpi PCX file of width x height dots.
std::vector<uint8_t> one_bit_pcx_header(int width, int height);
// A whole one-bit, 300-dpi PCX file of the bitmap (1 = white in the file, as PCX holds it;
// padding to whole lines is white).
std::vector<uint8_t> one_bit_pcx(const render::Bitmap& bitmap);
