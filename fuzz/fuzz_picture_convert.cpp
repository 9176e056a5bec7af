// Picture conversion on any bytes: the first byte chooses PNG, SVG or PCX, the rest is read as
// that format; a picture read is converted at a small size and written as a one-bit PCX.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "pictures/picture_convert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const PictureFormat formats[] = {PictureFormat::png, PictureFormat::svg, PictureFormat::pcx};
    const SourceResult source =
        read_source_picture(formats[data[0] % 3], std::span<const uint8_t>(data + 1, size - 1));
    if (!source.picture) return 0;
    // A picture read has a size to scale by.
    if (!(source.picture->aspect_width > 0) || !(source.picture->aspect_height > 0))
        __builtin_trap();
    const int width = 64;
    const double height = width * source.picture->aspect_height / source.picture->aspect_width;
    const int lines = static_cast<int>(std::clamp(height, 1.0, 256.0));
    // Drawn in this process, so the fuzzer sees what the drawing reaches.
    if (const auto bitmap = convert_picture(*source.picture, width, lines, nullptr,
                                            std::chrono::milliseconds::zero())) {
        if (one_bit_pcx(*bitmap).size() < 128) __builtin_trap();
    }
    return 0;
}
