// PCX pictures (one bit plane, run-length encoded) as the program reads them: the header, the
// line decoder with inversion, and the turned raster that a picture macro holds. Pure work on
// bytes in memory; files, messages and the printer live in pictures.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr size_t pcx_header_size = 128;

struct PcxHeader {
    int manufacturer = 0;    // 10 for ZSoft PCX
    int encoding = 0;        // 1 for run-length
    int bits_per_pixel = 0;  // per plane
    int xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    int planes = 0;
    int bytes_per_line = 0;  // per plane
};

// Reads the header fields (16-bit little-endian); bytes the file lacks read as 0.
PcxHeader read_pcx_header(const uint8_t* data, size_t size);
// Manufacturer 10 with run-length encoding, and sizes that make a picture at all.
bool pcx_header_standard(const PcxHeader& h);
int pcx_height(const PcxHeader& h);      // lines: ymax - ymin + 1
int pcx_true_width(const PcxHeader& h);  // pixels: xmax - xmin + 1

// The encoded image data while a picture is decoded, line after line.
struct PcxReader {
    const uint8_t* data;
    size_t size;
    size_t pos;
    int true_width;  // pixels of a line that belong to the picture
};

// Decodes one line of `length` bytes into destination, each byte inverted (PCX 1 = white
// becomes 1 = black). Never writes beyond `length` bytes: a run that crosses the end of the
// line is cut there. Every bit beyond the picture's true width is cleared. False when the data
// ended before the line was complete.
bool decode_pcx_line(PcxReader& reader, uint8_t* destination, size_t length);

// Decodes `length` bytes of run-length data as the file holds them (no inversion, no mask):
// the lines of a picture of several planes or bits per pixel. A run that crosses the end is
// cut there. False when the data ended first.
bool decode_pcx_bytes(PcxReader& reader, uint8_t* destination, size_t length);

// The picture turned for the landscape envelope: 8 x bytes_per_line raster rows of
// (height + 7) / 8 bytes, one after another. Row j holds image column
// 8 x bytes_per_line - 1 - j (the rightmost column first), top line in the top bit.
std::vector<uint8_t> turn_pcx_image(const uint8_t* image, int bytes_per_line, int height);
inline int turned_row_bytes(int height) { return (height + 7) / 8; }
