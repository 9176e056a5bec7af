#include "print/barcode_font.h"

#include "print/lzw.h"

int expand_barcode_font(const std::function<void(uint8_t)>& write_byte) {
    if (lzw_allocate() != 0) return lzw_out_of_memory;
    const std::span<const uint8_t> stream = barcode_font_stream();
    size_t next = 0;
    const int result = lzw_expand(
        [&]() -> int {
            if (next >= stream.size() || next >= static_cast<size_t>(barcode_font_size)) return -1;
            return stream[next++];
        },
        write_byte);
    lzw_release();
    return result;
}

void send_embedded_barcode_font() {}
