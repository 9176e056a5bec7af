// PCX picture files for tests, built byte by byte.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pictures/pcx.h"

// A one-plane PCX file: header, then every line's bytes (as PCX holds them: 1 = white), each
// byte written alone, as a run of one when its top bits would make it a run count.
inline std::string pcx_file(int width, int bytes_per_line,
                            const std::vector<std::vector<uint8_t>>& lines, int planes = 1,
                            int manufacturer = 10, int declared_lines = -1) {
    const int height = declared_lines >= 0 ? declared_lines : static_cast<int>(lines.size());
    std::string f(pcx_header_size, '\0');
    f[0] = static_cast<char>(manufacturer);
    f[1] = 5;
    f[2] = 1;
    f[3] = 1;
    f[8] = static_cast<char>((width - 1) & 0xFF);
    f[9] = static_cast<char>((width - 1) >> 8);
    f[10] = static_cast<char>((height - 1) & 0xFF);
    f[11] = static_cast<char>((height - 1) >> 8);
    f[65] = static_cast<char>(planes);
    f[66] = static_cast<char>(bytes_per_line & 0xFF);
    f[67] = static_cast<char>(bytes_per_line >> 8);
    for (const auto& line : lines) {
        for (uint8_t b : line) {
            if ((b & 0xC0) == 0xC0) f += '\xC1';
            f += static_cast<char>(b);
        }
    }
    return f;
}
