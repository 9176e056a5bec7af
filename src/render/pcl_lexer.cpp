#include "render/pcl_lexer.h"

namespace render::pcl {

std::size_t read_command(std::span<const uint8_t> bytes, std::size_t at, Command& c) {
    std::size_t i = at + 1;
    if (i >= bytes.size()) {
        c.well_formed = false;
        c.incomplete = true;
        return i;
    }
    const uint8_t p = bytes[i];
    if (p >= 48 && p <= 126) {  // two-character command
        c.parameterized = static_cast<char>(p);
        return i + 1;
    }
    if (p < 33 || p > 47) {  // not a command: the ESC alone is dropped
        c.well_formed = false;
        return i;
    }
    c.parameterized = static_cast<char>(p);
    ++i;
    if (i < bytes.size() && bytes[i] >= 96 && bytes[i] <= 126)
        c.group = static_cast<char>(bytes[i++]);
    for (;;) {
        Value v;
        const std::size_t value_start = i;
        if (i < bytes.size() && (bytes[i] == '+' || bytes[i] == '-')) {
            v.signed_value = true;
            ++i;
        }
        double whole = 0, fraction = 0, scale = 1;
        bool in_fraction = false;
        while (i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == '.')) {
            if (bytes[i] == '.') {
                in_fraction = true;
            } else if (in_fraction) {
                if (scale < 1e9) {
                    scale *= 10;
                    fraction += (bytes[i] - '0') / scale;
                }
            } else if (whole < 1e12) {
                whole = whole * 10 + (bytes[i] - '0');
            }
            ++i;
        }
        v.number = whole + fraction;
        if (v.signed_value && bytes[value_start] == '-') v.number = -v.number;
        if (i >= bytes.size()) {
            c.well_formed = false;  // the stream ends inside the command
            c.incomplete = true;
            return i;
        }
        const uint8_t letter = bytes[i];
        if (letter < 64 || letter > 126) {
            // Not a parameter letter: the command ends before this byte.
            c.well_formed = false;
            return i;
        }
        ++i;
        Param param{v, static_cast<char>(letter >= 96 ? letter : letter + 32), {}};
        if (param.letter == 'w') {
            // Binary data: as many bytes as counted, or what is left of the stream.
            const double count = std::max(0.0, v.number);
            const std::size_t n =
                static_cast<std::size_t>(std::min(count, static_cast<double>(bytes.size() - i)));
            if (n < count) c.incomplete = true;
            param.data = bytes.subspan(i, n);
            i += n;
        }
        if (c.params.size() < 256) c.params.push_back(param);
        if (letter < 96) return i;  // upper case ends the command
    }
}

}  // namespace render::pcl
