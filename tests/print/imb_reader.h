// A reader of Intelligent Mail barcodes for the tests, written from the postal service's
// encoding steps run backwards: bars to characters, characters to codewords and the frame check
// sequence, codewords to the binary value, the binary value to the tracking and routing codes.
// It checks the frame check sequence itself, so a bar string it reads is a valid code.
#pragma once
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>

namespace imb_reader {

// For each bar from the left: the character and bit its descender stands for, then the
// character and bit of its ascender (characters A..J as 0..9, bits 0..12).
inline constexpr std::array<std::array<int, 4>, 65> bar_bits = {{
    {7, 2, 4, 3},  {1, 10, 0, 0},  {9, 12, 2, 8}, {5, 5, 6, 11}, {8, 9, 3, 1},  {0, 1, 5, 12},
    {2, 5, 1, 8},  {4, 4, 9, 11},  {6, 3, 8, 10}, {3, 9, 7, 6},  {5, 11, 1, 4}, {8, 5, 2, 12},
    {9, 10, 0, 2}, {7, 1, 6, 7},   {3, 6, 4, 9},  {0, 3, 8, 6},  {6, 4, 2, 7},  {1, 1, 9, 9},
    {7, 10, 5, 2}, {4, 0, 3, 8},   {6, 2, 0, 4},  {8, 11, 1, 0}, {9, 8, 3, 12}, {2, 6, 7, 7},
    {5, 1, 4, 10}, {1, 12, 6, 9},  {7, 3, 8, 0},  {5, 8, 9, 7},  {4, 6, 2, 10}, {3, 4, 0, 5},
    {8, 4, 5, 7},  {7, 11, 1, 9},  {6, 0, 9, 6},  {0, 6, 4, 8},  {2, 1, 3, 2},  {5, 9, 8, 12},
    {4, 11, 6, 1}, {9, 5, 7, 4},   {3, 3, 1, 2},  {0, 7, 2, 0},  {1, 3, 4, 1},  {6, 10, 3, 5},
    {8, 7, 9, 4},  {2, 11, 5, 6},  {0, 8, 7, 12}, {4, 2, 8, 1},  {5, 10, 3, 0}, {9, 3, 0, 9},
    {6, 5, 2, 4},  {7, 8, 1, 7},   {5, 0, 4, 5},  {2, 3, 0, 10}, {6, 12, 9, 2}, {3, 11, 1, 6},
    {8, 8, 7, 9},  {5, 4, 0, 11},  {1, 5, 2, 2},  {9, 1, 4, 12}, {8, 3, 6, 6},  {7, 0, 3, 7},
    {4, 7, 7, 5},  {0, 12, 1, 11}, {2, 9, 9, 0},  {6, 8, 5, 3},  {3, 10, 8, 2},
}};

using u128 = unsigned __int128;

// The table of 13-bit characters with n bits set, in the postal service's order.
template <int N, int Size>
std::array<int, Size> n_of_13_table() {
    std::array<int, Size> table{};
    int lower = 0;
    int upper = Size - 1;
    for (int count = 0; count < 8192; ++count) {
        if (std::popcount(static_cast<unsigned>(count)) != N) continue;
        int reverse = 0;
        for (int b = 0; b < 13; ++b)
            if (count & (1 << b)) reverse |= 1 << (12 - b);
        if (reverse < count) continue;
        if (reverse == count) {
            table[upper--] = count;
        } else {
            table[lower++] = count;
            table[lower++] = reverse;
        }
    }
    return table;
}

// The 11-bit frame check sequence of the 102-bit binary value (13 bytes, most significant
// first, the top two bits of the first byte unused).
inline int frame_check(u128 binary) {
    uint8_t bytes[13];
    for (int i = 12; i >= 0; --i) {
        bytes[i] = static_cast<uint8_t>(binary & 0xFF);
        binary >>= 8;
    }
    constexpr int generator = 0x0F35;
    int fcs = 0x07FF;
    auto feed = [&](int data, int bits) {
        for (int b = 0; b < bits; ++b) {
            fcs = ((fcs ^ data) & 0x400) ? ((fcs << 1) ^ generator) : (fcs << 1);
            fcs &= 0x7FF;
            data <<= 1;
        }
    };
    feed(bytes[0] << 5, 6);
    for (int i = 1; i < 13; ++i) feed(bytes[i] << 3, 8);
    return fcs;
}

struct Fields {
    std::string tracking;  // 20 digits
    std::string routing;   // none, 5, 9 or 11 digits
};

// The fields of a 65-letter bar string (F A D T); nothing when it is no valid code.
inline std::optional<Fields> read(const std::string& bars) {
    if (bars.size() != 65) return std::nullopt;
    std::array<int, 10> chars{};
    for (int i = 0; i < 65; ++i) {
        const char b = bars[static_cast<size_t>(i)];
        if (b != 'F' && b != 'A' && b != 'D' && b != 'T') return std::nullopt;
        if (b == 'F' || b == 'D') chars[static_cast<size_t>(bar_bits[i][0])] |= 1 << bar_bits[i][1];
        if (b == 'F' || b == 'A') chars[static_cast<size_t>(bar_bits[i][2])] |= 1 << bar_bits[i][3];
    }
    static const auto five = n_of_13_table<5, 1287>();
    static const auto two = n_of_13_table<2, 78>();
    std::array<int, 10> codewords{};
    int fcs = 0;
    for (int i = 0; i < 10; ++i) {
        int c = chars[static_cast<size_t>(i)];
        const int bits = std::popcount(static_cast<unsigned>(c));
        if (bits == 8 || bits == 11) {  // written inverted: that bit of the check is set
            c = ~c & 0x1FFF;
            fcs |= 1 << i;
        }
        int codeword = -1;
        for (int k = 0; k < 1287 && codeword < 0; ++k)
            if (five[static_cast<size_t>(k)] == c) codeword = k;
        for (int k = 0; k < 78 && codeword < 0; ++k)
            if (two[static_cast<size_t>(k)] == c) codeword = 1287 + k;
        if (codeword < 0) return std::nullopt;
        codewords[static_cast<size_t>(i)] = codeword;
    }
    if (codewords[9] % 2 != 0) return std::nullopt;  // the orientation codeword is even
    codewords[9] /= 2;
    if (codewords[0] >= 659) {
        codewords[0] -= 659;
        fcs |= 1 << 10;
    }
    if (codewords[9] >= 636) return std::nullopt;
    u128 binary = static_cast<u128>(codewords[0]);
    for (int i = 1; i < 9; ++i)
        binary = binary * 1365 + static_cast<u128>(codewords[static_cast<size_t>(i)]);
    binary = binary * 636 + static_cast<u128>(codewords[9]);
    if (frame_check(binary) != fcs) return std::nullopt;

    // Step 1 backwards: 18 digits, the barcode ID's second digit (base 5) and first, then
    // the routing value.
    Fields f;
    std::string tail(18, '0');
    for (int i = 17; i >= 0; --i) {
        tail[static_cast<size_t>(i)] = static_cast<char>('0' + static_cast<int>(binary % 10));
        binary /= 10;
    }
    const char id1 = static_cast<char>('0' + static_cast<int>(binary % 5));
    binary /= 5;
    const char id0 = static_cast<char>('0' + static_cast<int>(binary % 10));
    binary /= 10;
    f.tracking = std::string{id0, id1} + tail;
    const uint64_t r = static_cast<uint64_t>(binary);
    auto padded = [](uint64_t v, size_t n) {
        std::string s = std::to_string(v);
        return std::string(n - std::min(n, s.size()), '0') + s;
    };
    if (r == 0)
        f.routing = "";
    else if (r <= 100000)
        f.routing = padded(r - 1, 5);
    else if (r <= 1000100000)
        f.routing = padded(r - 100001, 9);
    else
        f.routing = padded(r - 1000100001, 11);
    return f;
}

}  // namespace imb_reader
