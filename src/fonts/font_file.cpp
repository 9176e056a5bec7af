#include "fonts/font_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

FontMetrics font_metrics_from_head(const uint8_t* bytes, size_t size) {
    // Bytes the file does not have read as 0, as in a cleared buffer.
    auto at = [&](size_t i) -> int { return i < size ? bytes[i] : 0; };
    FontMetrics m;
    if (at(5) == 'W') {  // ESC ")s" and two digits: the descriptor starts at byte 6
        m.ascent = at(13);
        m.leading = at(17);
    } else if (at(6) == 'W') {  // three digits: the descriptor starts at byte 7
        m.ascent = at(14);
        m.leading = at(18);
    }
    return m;
}

namespace {

// ESC, the two bytes of a command's group, a decimal number of 1 to 5 digits and the final
// letter, at bytes[at]; the number, or -1 when the bytes there are not that command.
long command_at(const uint8_t* bytes, size_t size, size_t& at, char group, char kind, char last) {
    size_t i = at;
    if (size - i < 3 || bytes[i] != 0x1B || bytes[i + 1] != group || bytes[i + 2] != kind)
        return -1;
    i += 3;
    long n = 0;
    size_t digits = 0;
    while (i < size && digits < 5 && bytes[i] >= '0' && bytes[i] <= '9') {
        n = n * 10 + (bytes[i] - '0');
        ++i;
        ++digits;
    }
    if (digits == 0 || i >= size || bytes[i] != last) return -1;
    at = i + 1;
    return n;
}

}  // namespace

size_t font_header_length(const uint8_t* bytes, size_t size) {
    size_t at = 0;
    const long count = command_at(bytes, size, at, ')', 's', 'W');
    if (count < static_cast<long>(font_descriptor_min) || static_cast<size_t>(count) > size - at)
        return 0;
    return at + static_cast<size_t>(count);
}

size_t font_records_length(const uint8_t* bytes, size_t size) {
    size_t whole = font_header_length(bytes, size);
    if (whole == 0) return 0;
    size_t at = whole;
    bool code_waiting = false;  // a character code read, its data not yet
    while (at < size) {
        if (bytes[at] == 0 && !code_waiting) {
            whole = ++at;
            continue;
        }
        if (command_at(bytes, size, at, '*', 'c', 'E') >= 0) {
            code_waiting = true;
            continue;
        }
        const long count = command_at(bytes, size, at, '(', 's', 'W');
        if (count < 0 || static_cast<size_t>(count) > size - at) break;
        at += static_cast<size_t>(count);
        whole = at;
        code_waiting = false;
    }
    return whole;
}

namespace {

// One block of a character's data, count bytes. rows_left: bytes of uncompressed rows that the
// character's earlier blocks still owe (0 when none); a block that is not the continuation they
// need, or not a whole character of its own, is false.
bool character_data_checks(const uint8_t* data, size_t count, size_t& rows_left) {
    if (count < 2 || data[0] != 4) return false;
    if (data[1] != 0) {  // a continuation: more rows of the character before
        if (rows_left == 0 || count - 2 > rows_left) return false;
        rows_left -= count - 2;
        return true;
    }
    if (rows_left != 0 || count < 16) return false;
    const size_t descriptor = data[2];
    const int kind = data[3];
    if (descriptor < 14 || count < 2 + descriptor || (kind != 1 && kind != 2)) return false;
    if (kind == 2) return true;  // compressed rows: their length is not known beforehand
    const size_t width = size_t(data[10]) << 8 | data[11];
    const size_t height = size_t(data[12]) << 8 | data[13];
    const size_t rows = height * ((width + 7) / 8);
    const size_t held = count - 2 - descriptor;
    if (held > rows) return false;
    rows_left = rows - held;
    return true;
}

}  // namespace

bool font_records_check(const uint8_t* bytes, size_t size) {
    const size_t header = font_header_length(bytes, size);
    if (header == 0) return false;
    size_t at = 0;
    const long count = command_at(bytes, size, at, ')', 's', 'W');
    const size_t own_size = size_t(bytes[at]) << 8 | bytes[at + 1];
    if (own_size < font_descriptor_min || own_size > size_t(count)) return false;
    at = header;
    bool code_waiting = false;  // a character code read, its data not yet
    size_t rows_left = 0;       // bytes the last character's rows still owe
    while (at < size) {
        if (bytes[at] == 0 && !code_waiting) {
            ++at;
            continue;
        }
        if (command_at(bytes, size, at, '*', 'c', 'E') >= 0) {
            if (rows_left != 0 || code_waiting) return false;
            code_waiting = true;
            continue;
        }
        const size_t start = at;
        const long data = command_at(bytes, size, at, '(', 's', 'W');
        if (data < 0) {
            at = start;
            break;
        }
        // Data follows its character code, or continues the character before.
        if ((!code_waiting && rows_left == 0) || size_t(data) > size - at) return false;
        if (!character_data_checks(bytes + at, size_t(data), rows_left)) return false;
        at += size_t(data);
        code_waiting = false;
    }
    if (code_waiting || rows_left != 0) return false;
    for (; at < size; ++at)
        if (bytes[at] != 0 && bytes[at] != 0x1A && bytes[at] != '\r' && bytes[at] != '\n')
            return false;
    return true;
}

int internal_font_metrics(const char* codes, FontMetrics& metrics) {
    metrics.ascent = 30;
    metrics.leading = 42;
    std::string text = codes ? codes : "";
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto in_number = [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '.';
    };
    if (text.find('V') == std::string::npos) return 0;
    // The printer takes the last height it is given: the last V that follows a number.
    size_t v = 0;
    for (size_t at = text.size(); at-- > 1;) {
        if (text[at] == 'V' && in_number(text[at - 1])) {
            v = at;
            break;
        }
    }
    size_t start = v;
    while (start > 0 && in_number(text[start - 1])) --start;
    size_t length = v - start;
    if (length == 0 || length > 5) return 10;
    unsigned size = 0;
    for (size_t i = start; i < v && text[i] != '.'; ++i) size = size * 10 + (text[i] - '0');
    if (size > 99 || size < 7) size = 10;
    metrics.leading = static_cast<int>(size * 416u / 100u);
    metrics.ascent = static_cast<int>(size * 291u / 100u);
    return static_cast<int>(size);
}

FontPreview::FontPreview() {
    std::fill(std::begin(glyph_at), std::end(glyph_at), -1);
    std::fill(std::begin(raster_size), std::end(raster_size), 0);
}

bool FontPreview::has_glyph(int code) const {
    return code >= 0 && code < preview_table_size && glyph_at[code] >= 0;
}

GlyphView FontPreview::glyph(int code) const {
    GlyphView g;
    if (!has_glyph(code)) return g;
    const uint8_t* r = store.data() + glyph_at[code];
    g.advance = r[0];
    g.left_offset = r[1];
    g.top_offset = r[2];
    g.height = r[3];
    g.width = r[4];
    g.raster = r + 5;
    g.raster_size = raster_size[code];
    return g;
}

namespace {

// The file as a byte stream; reading past its end gives -1, like getc at end of file.
class ByteStream {
public:
    ByteStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    int get() { return pos_ < size_ ? data_[pos_++] : -1; }
    // Reads until `first` immediately followed by `second` has been read; false at the end.
    bool search(int first, int second) {
        int c = get();
        while (c >= 0) {
            if (c == first) {
                c = get();
                if (c == second) return true;
            } else {
                c = get();
            }
        }
        return false;
    }
    // A decimal number of at most 4 digits; its terminating character is consumed too.
    int number() {
        int n = 0;
        for (int digits = 0; digits < 4; ++digits) {
            int c = get();
            if (c < '0' || c > '9') return n;
            n = n * 10 + (c - '0');
        }
        get();
        return n;
    }
    // Copies up to count bytes; the rest of out stays zero.
    void read(uint8_t* out, size_t count) {
        size_t n = std::min(count, size_ - pos_);
        std::memcpy(out, data_ + pos_, n);
        std::memset(out + n, 0, count - n);
        pos_ += n;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace

bool parse_font_preview(const uint8_t* data, size_t size, FontPreview& preview,
                        std::vector<PreviewNote>& notes) {
    preview = FontPreview();
    preview.store.assign(size, 0);
    ByteStream in(data, size);
    uint8_t work[preview_work_buffer] = {};

    int count = in.search(')', 's') ? in.number() : 0;
    if (count == 0) return false;
    if (count > preview_max_descriptor) {
        notes.push_back({PreviewNoteKind::corrupted, 0, count});
        return false;
    }
    in.read(work, static_cast<size_t>(count));
    preview.point_size = ((work[18] << 8) | work[19]) / 16;
    preview.pitch = work[17] / 4;
    preview.proportional = work[13];
    preview.orientation = work[12];
    preview.baseline = work[7];
    preview.cell_height = work[11];

    for (;;) {
        int code = in.search('*', 'c') ? in.number() : 0;
        if (code == 0) break;
        if (code > 254) notes.push_back({PreviewNoteKind::bad_code, code, 0});
        count = in.search('(', 's') ? in.number() : 0;
        if (count == 0) break;
        if (count >= preview_work_buffer) {
            // Its bytes are left for the next search to pass over.
            notes.push_back({PreviewNoteKind::too_big, code, count});
            continue;
        }
        std::memset(work, 0, sizeof work);
        in.read(work, static_cast<size_t>(count));
        // The table has 256 entries: a code beyond it has nowhere to go.
        if (code >= preview_table_size) continue;
        size_t raster = count > 16 ? static_cast<size_t>(count - 16) : 0;
        if (preview.store_used + 5 + raster > preview.store.size()) break;
        uint8_t* r = preview.store.data() + preview.store_used;
        r[0] = static_cast<uint8_t>(work[15] / 4);
        r[1] = work[7];
        r[2] = work[9];
        r[3] = work[13];
        r[4] = work[11];
        std::memcpy(r + 5, work + 16, raster);
        preview.glyph_at[code] = static_cast<int32_t>(preview.store_used);
        preview.raster_size[code] = static_cast<uint16_t>(raster);
        preview.store_used += 5 + raster;
    }
    return true;
}
