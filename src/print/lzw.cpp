#include "print/lzw.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>

namespace {

constexpr int max_width = 14;
constexpr int max_code = (1 << max_width) - 1;

// The decoder's tables, held only for one expansion.
struct Tables {
    std::unique_ptr<int16_t[]> code;
    std::unique_ptr<uint16_t[]> prefix;
    std::unique_ptr<uint8_t[]> suffix;
};
Tables tables;
long memory_limit = -1;

class BitReader {
public:
    explicit BitReader(const std::function<int()>& read_byte) : read_byte_(read_byte) {}
    // The next code of `width` bits, most significant bit first; -1 when the input ran out.
    int read(int width) {
        int code = 0;
        for (int i = 0; i < width; ++i) {
            if (bits_left_ == 0) {
                int b = read_byte_();
                if (b < 0) return -1;
                byte_ = b & 0xFF;
                bits_left_ = 8;
            }
            --bits_left_;
            code = (code << 1) | ((byte_ >> bits_left_) & 1);
        }
        return code;
    }

private:
    const std::function<int()>& read_byte_;
    int byte_ = 0;
    int bits_left_ = 0;
};

class BitWriter {
public:
    void put(int code, int width) {
        for (int i = width - 1; i >= 0; --i) {
            byte_ = static_cast<uint8_t>((byte_ << 1) | ((code >> i) & 1));
            if (++bits_ == 8) {
                out_.push_back(byte_);
                byte_ = 0;
                bits_ = 0;
            }
        }
    }
    // Whole bytes only: the padding code has completed the last one.
    std::vector<uint8_t> take() { return std::move(out_); }

private:
    std::vector<uint8_t> out_;
    uint8_t byte_ = 0;
    int bits_ = 0;
};

}  // namespace

void lzw_set_memory_limit(long bytes) { memory_limit = bytes; }

int lzw_allocate() {
    lzw_release();
    const long need = lzw_table_size * (2L + 2L + 1L);
    if (memory_limit >= 0 && need > memory_limit) return lzw_out_of_memory;
    tables.code.reset(new (std::nothrow) int16_t[lzw_table_size]);
    tables.prefix.reset(new (std::nothrow) uint16_t[lzw_table_size]);
    tables.suffix.reset(new (std::nothrow) uint8_t[lzw_table_size]);
    if (!tables.code || !tables.prefix || !tables.suffix) {
        lzw_release();
        return lzw_out_of_memory;
    }
    return 0;
}

void lzw_release() { tables = Tables{}; }

int lzw_expand(const std::function<int()>& read_byte,
               const std::function<void(uint8_t)>& write_byte) {
    if (!tables.code || !tables.prefix || !tables.suffix) return lzw_no_tables;
    BitReader reader(read_byte);
    std::array<uint8_t, lzw_stack_steps + 1> stack;
    for (;;) {
        // A new dictionary.
        std::fill_n(tables.code.get(), lzw_table_size, int16_t{-1});
        int next_free = lzw_first_free_code;
        int width = 9;
        int code = reader.read(width);
        if (code == lzw_end_code) return lzw_finished;
        if (code < 0 || code > 255) return lzw_stream_broken;
        write_byte(static_cast<uint8_t>(code));
        int previous = code;
        int first = code;
        for (;;) {
            code = reader.read(width);
            if (code < 0) return lzw_stream_broken;
            if (code == lzw_end_code) return lzw_finished;
            if (code == lzw_new_dictionary_code) break;
            if (code == lzw_widen_code) {
                if (width == max_width) return lzw_stream_broken;
                ++width;
                continue;
            }
            int depth = 0;
            int unwind = code;
            if (code >= next_free) {
                // The string is the previous one plus its own first character.
                if (code > next_free) return lzw_stream_broken;
                stack[depth++] = static_cast<uint8_t>(first);
                unwind = previous;
            }
            while (unwind > 255) {
                if (depth >= static_cast<int>(stack.size())) return lzw_stream_broken;
                stack[depth++] = tables.suffix[unwind];
                unwind = tables.prefix[unwind];
            }
            if (depth >= static_cast<int>(stack.size())) return lzw_stream_broken;
            stack[depth++] = static_cast<uint8_t>(unwind);
            first = unwind;
            while (depth > 0) write_byte(stack[--depth]);
            if (next_free <= max_code) {
                tables.prefix[next_free] = static_cast<uint16_t>(previous);
                tables.suffix[next_free] = static_cast<uint8_t>(first);
                ++next_free;
            }
            previous = code;
        }
    }
}

std::vector<uint8_t> lzw_compress(std::span<const uint8_t> input) {
    std::vector<int16_t> codes(lzw_table_size);
    std::vector<uint16_t> prefixes(lzw_table_size);
    std::vector<uint8_t> suffixes(lzw_table_size);
    BitWriter out;
    int next_free = 0;
    int width = 0;
    int limit = 0;
    auto new_dictionary = [&] {
        std::fill(codes.begin(), codes.end(), int16_t{-1});
        next_free = lzw_first_free_code;
        width = 9;
        limit = 511;
    };
    new_dictionary();
    int current = input.empty() ? lzw_end_code : input[0];
    for (size_t i = 1; i < input.size(); ++i) {
        const int c = input[i];
        int index = (c << 6) ^ current;
        const int step = index == 0 ? 1 : lzw_table_size - index;
        while (codes[index] != -1 && !(prefixes[index] == current && suffixes[index] == c)) {
            index -= step;
            if (index < 0) index += lzw_table_size;
        }
        if (codes[index] != -1) {
            current = codes[index];
            continue;
        }
        codes[index] = static_cast<int16_t>(next_free++);
        prefixes[index] = static_cast<uint16_t>(current);
        suffixes[index] = static_cast<uint8_t>(c);
        out.put(current, width);
        current = c;
        if (next_free > max_code - 1) {
            out.put(lzw_new_dictionary_code, width);
            new_dictionary();
        } else if (next_free > limit) {
            out.put(lzw_widen_code, width);
            ++width;
            limit = limit * 2 + 1;
        }
    }
    out.put(current, width);
    out.put(lzw_end_code, width);
    out.put(0, width);
    return out.take();
}

void reset_lzw_state() {
    lzw_release();
    memory_limit = -1;
}
