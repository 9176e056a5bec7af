// Feeds arbitrary streams to the bar-code font's decompressor: it must end, write no more than
// one decode stack per code read, and never write past its stack.
#include <cstdint>
#include <cstdlib>

#include "print/lzw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (lzw_allocate() != 0) return 0;
    size_t next = 0;
    size_t written = 0;
    const int result = lzw_expand([&] { return next < size ? int{data[next++]} : -1; },
                                  [&](uint8_t) { ++written; });
    lzw_release();
    if (result != lzw_finished && result != lzw_stream_broken) std::abort();
    if (written > (size * 8 / 9 + 1) * (lzw_stack_steps + 1)) std::abort();
    return 0;
}
