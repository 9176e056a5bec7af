// Makes src/print/barcode_font_data.cpp: builds the bar-code soft font from its description,
// compresses it with the program's LZW encoder and prints the stored stream as C++ source.
// Usage: mkbarcodefont > src/print/barcode_font_data.cpp
#include <cstdio>

#include "print/barcode_font.h"
#include "print/barcode_font_source.h"
#include "print/lzw.h"

int main() {
    const std::vector<uint8_t> font = build_barcode_font();
    if (static_cast<int>(font.size()) != barcode_font_size) {
        std::fprintf(stderr, "mkbarcodefont: font is %zu bytes, expected %d\n", font.size(),
                     barcode_font_size);
        return 1;
    }
    const std::vector<uint8_t> stream = lzw_compress(font);
    std::printf(
        "// Made by utils/mkbarcodefont from print/barcode_font_source.cpp; do not edit.\n");
    std::printf("// The bar-code soft font, %zu bytes expanded, LZW-compressed.\n", font.size());
    std::printf("#include \"print/barcode_font.h\"\n\n");
    std::printf("namespace {\n\nconst uint8_t stored_stream[%zu] = {", stream.size());
    for (size_t i = 0; i < stream.size(); ++i) {
        std::printf("%s0x%02X,", i % 12 == 0 ? "\n    " : " ", stream[i]);
    }
    std::printf("\n};\n\n}  // namespace\n\n");
    std::printf("std::span<const uint8_t> barcode_font_stream() { return stored_stream; }\n");
    return 0;
}
