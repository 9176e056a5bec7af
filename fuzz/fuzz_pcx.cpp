// The PCX decoder on any bytes: the header, every line decoded into a block of exactly the
// picture's size, and the turned raster.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pictures/pcx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const PcxHeader h = read_pcx_header(data, size);
    if (!pcx_header_standard(h) || h.planes > 1) return 0;
    const int height = pcx_height(h);
    const size_t image_size = static_cast<size_t>(h.bytes_per_line) * height;
    if (image_size > (1u << 16)) return 0;  // what the picture menu accepts
    std::vector<uint8_t> image(image_size, 0);
    const size_t start = size < pcx_header_size ? size : pcx_header_size;
    PcxReader reader{data + start, size - start, 0, pcx_true_width(h)};
    for (int i = 0; i < height; ++i)
        if (!decode_pcx_line(reader, image.data() + static_cast<size_t>(i) * h.bytes_per_line,
                             h.bytes_per_line))
            break;
    std::vector<uint8_t> turned = turn_pcx_image(image.data(), h.bytes_per_line, height);
    return turned.empty() ? 0 : 0;
}
