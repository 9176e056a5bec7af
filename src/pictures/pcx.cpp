#include "pictures/pcx.h"

#include <algorithm>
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

// Eight picture lines of one byte column at a time: the 8 x 8 block of bits is turned in a
// 64-bit word (three exchanges of bit fields), and a blank block costs nothing more.
std::vector<uint8_t> turn_pcx_image(const uint8_t* image, int bytes_per_line, int height) {
    const size_t row_bytes = static_cast<size_t>(turned_row_bytes(height));
    std::vector<uint8_t> out(8 * static_cast<size_t>(bytes_per_line) * row_bytes, 0);
    for (int group = 0; group * 8 < height; ++group) {
        const int lines = std::min(8, height - group * 8);
        for (int column = 0; column < bytes_per_line; ++column) {
            // Line k of the group in byte 7 - k, the picture's leftmost dot in bit 7.
            uint64_t x = 0;
            for (int k = 0; k < lines; ++k)
                x |= uint64_t{image[static_cast<size_t>(group * 8 + k) * bytes_per_line + column]}
                     << (56 - 8 * k);
            if (x == 0) continue;
            uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAULL;
            x = x ^ t ^ (t << 7);
            t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCULL;
            x = x ^ t ^ (t << 14);
            t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ULL;
            x = x ^ t ^ (t << 28);
            // Turned row m of the column's eight holds the dots of bit m, the group's first
            // line in bit 7; the picture's last byte column turns into the first rows.
            const size_t first_row = 8 * static_cast<size_t>(bytes_per_line - 1 - column);
            for (int m = 0; m < 8; ++m)
                out[(first_row + static_cast<size_t>(m)) * row_bytes + static_cast<size_t>(group)] =
                    static_cast<uint8_t>(x >> (8 * m));
        }
    }
    return out;
}
