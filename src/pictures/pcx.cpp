#include "pictures/pcx.h"

#include <cstring>

PcxHeader read_pcx_header(const uint8_t* data, size_t size) {
    auto byte = [&](size_t i) -> int { return i < size ? data[i] : 0; };
    auto word = [&](size_t i) -> int { return byte(i) | (byte(i + 1) << 8); };
    PcxHeader h;
    h.manufacturer = byte(0);
    h.encoding = byte(2);
    h.bits_per_pixel = byte(3);
    h.xmin = word(4);
    h.ymin = word(6);
    h.xmax = word(8);
    h.ymax = word(10);
    h.planes = byte(65);
    h.bytes_per_line = word(66);
    return h;
}

bool pcx_header_standard(const PcxHeader& h) {
    // A picture without lines or without bytes per line has nothing to allocate or send.
    return h.manufacturer == 10 && h.encoding == 1 && pcx_height(h) >= 1 && h.bytes_per_line >= 1;
}

int pcx_height(const PcxHeader& h) { return h.ymax - h.ymin + 1; }
int pcx_true_width(const PcxHeader& h) { return h.xmax - h.xmin + 1; }

namespace {

// Clears every bit of the line beyond the picture's width: padding to whole bytes is white
// whatever the file holds in it.
void mask_line(uint8_t* line, size_t length, int true_width) {
    long width = true_width < 0 ? 0 : true_width;
    for (size_t i = 0; i < length; ++i) {
        long first_bit = static_cast<long>(i) * 8;
        if (first_bit + 8 <= width) continue;
        long keep = width - first_bit;  // bits of this byte within the picture
        line[i] &= keep <= 0 ? 0 : static_cast<uint8_t>(0xFF << (8 - keep));
    }
}

// Run-length decoding of up to length bytes, each XORed with flip; the number produced. A
// damaged run that crosses the end is cut there: the excess is dropped.
size_t decode_runs(PcxReader& r, uint8_t* destination, size_t length, uint8_t flip) {
    size_t produced = 0;
    while (produced < length) {
        if (r.pos >= r.size) break;
        uint8_t c = r.data[r.pos++];
        size_t count = 1;
        if ((c & 0xC0) == 0xC0) {
            count = c & 0x3F;
            if (r.pos >= r.size) break;
            c = r.data[r.pos++];
        }
        if (count > length - produced) count = length - produced;
        std::memset(destination + produced, static_cast<uint8_t>(c ^ flip), count);
        produced += count;
    }
    return produced;
}

}  // namespace

bool decode_pcx_line(PcxReader& r, uint8_t* destination, size_t length) {
    const bool complete = decode_runs(r, destination, length, 0xFF) == length;
    mask_line(destination, length, r.true_width);
    return complete;
}

bool decode_pcx_bytes(PcxReader& r, uint8_t* destination, size_t length) {
    return decode_runs(r, destination, length, 0) == length;
}

std::vector<uint8_t> turn_pcx_image(const uint8_t* image, int bytes_per_line, int height) {
    const int row_bytes = turned_row_bytes(height);
    const int rows = 8 * bytes_per_line;
    std::vector<uint8_t> out(static_cast<size_t>(rows) * row_bytes, 0);
    for (int j = 0; j < rows; ++j) {
        const int column_byte = bytes_per_line - 1 - j / 8;
        const uint8_t mask = static_cast<uint8_t>(1u << (j % 8));
        uint8_t* row = out.data() + static_cast<size_t>(j) * row_bytes;
        for (int i = 0; i < height; ++i) {
            if (image[static_cast<size_t>(i) * bytes_per_line + column_byte] & mask)
                row[i / 8] |= static_cast<uint8_t>(0x80u >> (i % 8));
        }
    }
    return out;
}
