#include "maillist/record_format.h"

#include <algorithm>
#include <cstring>

#include "platform/text.h"

const char separator_characters[] = "~`!@#$%^&*()_-+={}[]|:;' <>,./";

bool is_separator_character(int byte) {
    return byte > 0 && byte < 256 && std::strchr(separator_characters, byte) != nullptr;
}

size_t MemoryInput::read(uint8_t* buffer, size_t n) {
    size_t take = std::min(n, bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, take);
    position_ += take;
    return take;
}

bool MemoryInput::seek(uint64_t position) {
    if (position > bytes_.size()) return false;
    position_ = static_cast<size_t>(position);
    return true;
}

uint64_t text_end(ByteInput& input) {
    const uint64_t size = input.size();
    // Walk back over the tail of line ends and marks; the text ends at the earliest mark in it.
    uint64_t end = size;
    uint64_t at = size;
    uint8_t chunk[4096];
    while (at > 0) {
        const uint64_t from = at > sizeof chunk ? at - sizeof chunk : 0;
        const size_t want = static_cast<size_t>(at - from);
        if (!input.seek(from) || input.read(chunk, want) != want) return size;
        for (size_t i = want; i-- > 0;) {
            const uint8_t byte = chunk[i];
            if (byte == end_of_file_mark)
                end = from + i;
            else if (byte != '\r' && byte != '\n')
                return end;
        }
        at = from;
    }
    return end;
}

LineReader::LineReader(ByteInput& input)
    : input_(input), end_(text_end(input)), buffer_(64 * 1024) {
    input_.seek(0);
}

void LineReader::rewind() {
    input_.seek(0);
    have_ = at_ = 0;
    offset_ = 0;
    line_number_ = 0;
}

int LineReader::first_byte() {
    rewind();
    if (!fill()) return -1;
    return buffer_[0];
}

bool LineReader::fill() {
    offset_ += have_;
    at_ = 0;
    const uint64_t left = end_ > offset_ ? end_ - offset_ : 0;
    const auto want = static_cast<size_t>(std::min<uint64_t>(left, buffer_.size()));
    have_ = want == 0 ? 0 : input_.read(buffer_.data(), want);
    return have_ > 0;
}

const ListLine* LineReader::next_line() {
    if (at_ == have_ && !fill()) return nullptr;
    ListLine& line = line_;
    line.text.clear();
    line.start = offset_ + at_;
    bool cut = false;
    for (;;) {
        const uint8_t* from = buffer_.data() + at_;
        const uint8_t* end = buffer_.data() + have_;
        auto* lf = static_cast<const uint8_t*>(std::memchr(from, '\n', end - from));
        const uint8_t* stop = lf ? lf : end;
        for (const uint8_t* p = from; !cut && p < stop; ++p) {
            if (*p == '\r' || *p == 0 || line.text.size() == record_line_max) cut = true;
            else line.text.push_back(static_cast<char>(*p));
        }
        if (lf) {
            at_ = static_cast<size_t>(lf - buffer_.data()) + 1;
            break;
        }
        at_ = have_;
        if (!fill()) break;  // the last line of the input has no line end
    }
    line.end = offset_ + at_;
    line.number = ++line_number_;
    return &line;
}

namespace {

// Plain letters for U+00C0..U+017F, for characters code page 437 lacks.
const char latin1_plain[] = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo?ouuuuyty";
const char latin_a_plain[] =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLl"
    "NnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";


void clear_lines(RecordLines& lines) { std::memset(lines, 0, sizeof(RecordLines)); }

void store_line(RecordLines& lines, int slot, const std::string& text) {
    std::memcpy(lines[slot], text.data(), text.size());
    lines[slot][text.size()] = 0;
}

// What find_record learns beyond the span: where record n's own lines begin and how many.
struct RecordPlace {
    uint32_t own_first_line = 0;
    uint64_t own_first_byte = 0;
    int line_count = 0;
};

int find_record_at(LineReader& reader, char separator, uint32_t n, RecordLines& lines,
                   RecordSpan& span, RecordPlace& place) {
    reader.rewind();
    clear_lines(lines);
    span = RecordSpan{};
    uint32_t record = 0;
    int kept = 0;
    bool after_separator = false;
    while (const ListLine* line = reader.next_line()) {
        if (is_separator_line(*line, separator)) {
            if (!after_separator && record + 1 == n) {
                span.first_line = line->number;
                span.first_byte = line->start;
            }
            after_separator = true;
            if (kept > 0) {
                if (record == n) return 1;
                kept = 0;
            }
            continue;
        }
        if (kept == 0) {
            ++record;
            if (record == n) {
                place.own_first_line = line->number;
                place.own_first_byte = line->start;
                // No separator line before it (it follows a six-line record): the span is
                // the record's own lines.
                if (!after_separator) {
                    span.first_line = line->number;
                    span.first_byte = line->start;
                }
            }
        }
        if (record == n) {
            store_line(lines, kept, line->text);
            span.last_line = line->number;
            span.end_byte = line->end;
            place.line_count = kept + 1;
        }
        ++kept;
        after_separator = false;
        if (kept == record_line_count) {
            if (record == n) return 1;
            kept = 0;
        }
    }
    if (kept > 0 && record == n) return 1;
    clear_lines(lines);
    span = RecordSpan{};
    return 0;
}

char upper(uint8_t c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (upper(text[i]) != upper(prefix[i])) return false;
    return true;
}

}  // namespace

int read_record(LineReader& reader, char separator, RecordLines& lines) {
    clear_lines(lines);
    int kept = 0;
    while (const ListLine* line = reader.next_line()) {
        if (is_separator_line(*line, separator)) {
            if (kept > 0) return 1;
            continue;  // runs of separator lines never form a record
        }
        store_line(lines, kept++, line->text);
        if (kept == record_line_count) return 1;
    }
    return kept > 0 ? 1 : 0;
}

int find_record(LineReader& reader, char separator, uint32_t n, RecordLines& lines,
                RecordSpan& span) {
    RecordPlace place;
    return find_record_at(reader, separator, n, lines, span, place);
}

bool deletion_range(LineReader& reader, char separator, uint32_t n, RecordSpan& span) {
    RecordLines lines;
    RecordPlace place;
    if (!find_record_at(reader, separator, n, lines, span, place)) return false;
    if (place.line_count == record_line_count) {
        const ListLine* next = reader.next_line();
        if (next && !is_separator_line(*next, separator)) {
            span.first_line = place.own_first_line;
            span.first_byte = place.own_first_byte;
        }
    }
    return true;
}

std::string_view line_text(const char* line) {
    return std::string_view(line, strnlen(line, record_line_max));
}

size_t key_letter_position(const char* first_line, int search_key) {
    std::string_view line = line_text(first_line);
    if (search_key == 0) {
        static const char* const titles[] = {"Dr. ",  "Mr. ",    "Mrs. ",   "Ms. ",
                                             "M.D. ", "D.D.S. ", "D.V.M. ", "Inc. "};
        for (const char* title : titles)
            if (starts_with_ignoring_case(line, title)) return line.find(' ') + 1;
        return 0;
    }
    for (size_t i = line.size(); i-- > 1;) {
        uint8_t after = i + 1 < line.size() ? static_cast<uint8_t>(line[i + 1]) : 0;
        if (line[i] == ' ' && after > 32) return i + 1;
    }
    return 0;
}

char key_letter(const char* first_line, int search_key) {
    std::string_view line = line_text(first_line);
    size_t at = key_letter_position(first_line, search_key);
    if (at >= line.size()) return 0;
    auto byte = static_cast<uint8_t>(line[at]);
    // An accented initial is found under its letter: Émile with E.
    if (byte >= 0x80) byte = static_cast<uint8_t>(plain_letter(platform::cp437_to_unicode(byte)));
    char c = upper(byte);
    return c >= 'A' && c <= 'Z' ? c : 0;
}

char plain_letter(uint32_t c) {
    if (c >= 0xC0 && c <= 0xFF) return latin1_plain[c - 0xC0];
    if (c >= 0x100 && c <= 0x17F) return latin_a_plain[c - 0x100];
    switch (c) {
        case 0x2018:
        case 0x2019:
        case 0x201A: return '\'';
        case 0x201C:
        case 0x201D:
        case 0x201E: return '"';
        case 0x2010:
        case 0x2011:
        case 0x2013:
        case 0x2014: return '-';
        case 0x09:
        case 0x2002:
        case 0x2003:
        case 0x2009: return ' ';
        default: return '?';
    }
}


bool sorts_after(std::string_view file_first_line, std::string_view new_first_line) {
    // The file line carries its line end, the new line ends with its terminator.
    for (size_t i = 0;; ++i) {
        uint8_t a = i < file_first_line.size()    ? static_cast<uint8_t>(upper(file_first_line[i]))
                    : i == file_first_line.size() ? '\n'
                                                  : 0;
        uint8_t b = i < new_first_line.size() ? static_cast<uint8_t>(upper(new_first_line[i])) : 0;
        if (a != b) return a > b;
        if (a == 0) return false;
    }
}

int64_t sorted_insert_offset(LineReader& reader, char separator, std::string_view new_first_line,
                             uint32_t* record) {
    reader.rewind();
    bool first_of_record = true;
    uint32_t number = 0;
    int kept = 0;  // lines of the current record, counted as read_record does
    while (const ListLine* line = reader.next_line()) {
        if (is_separator_line(*line, separator)) {
            first_of_record = true;
            kept = 0;
            continue;
        }
        if (kept == 0) ++number;
        if (++kept == record_line_count) kept = 0;
        if (first_of_record && sorts_after(line->text, new_first_line)) {
            if (record) *record = number;
            return static_cast<int64_t>(line->start);
        }
        first_of_record = false;
    }
    return -1;
}

int filled_lines(const RecordLines& address, std::string_view out[record_line_count]) {
    int n = 0;
    for (const auto& line : address)
        if (line[0] != 0) out[n++] = line_text(line);
    return n;
}

std::string append_bytes(const RecordLines& address, char separator, int last_byte) {
    std::string_view lines[record_line_count];
    int n = filled_lines(address, lines);
    std::string out;
    if (n == 0) return out;
    if (last_byte >= 0 && last_byte != '\n') out += "\r\n";
    for (int i = 0; i < 2; ++i) {
        out += separator;
        out += "\r\n";
    }
    for (int i = 0; i < n; ++i) {
        if (i > 0) out += "\r\n";
        out += lines[i];
    }
    return out;
}

std::string insert_bytes(const RecordLines& address, char separator) {
    std::string_view lines[record_line_count];
    int n = filled_lines(address, lines);
    std::string out;
    if (n == 0) return out;
    for (int i = 0; i < n; ++i) {
        out += lines[i];
        out += "\r\n";
    }
    for (int i = 0; i < 2; ++i) {
        out += separator;
        out += "\r\n";
    }
    return out;
}

int find_tag(const uint16_t* records, int count, uint16_t n) {
    count = std::min(count, max_tagged_records);
    for (int i = 0; i < count; ++i)
        if (records[i] == n) return i;
    return -1;
}

void remove_tag_at(uint16_t* records, uint16_t& count, int index) {
    int used = std::min<int>(count, max_tagged_records);
    if (index < 0 || index >= used) return;
    std::copy(records + index + 1, records + used, records + index);
    records[used - 1] = 0;
    count = static_cast<uint16_t>(used - 1);
}

void renumber_tags_after_delete(uint16_t* records, uint16_t& count, uint16_t n) {
    remove_tag_at(records, count, find_tag(records, count, n));
    for (int i = 0; i < count; ++i)
        if (records[i] > n) --records[i];
}

void renumber_tags_after_insert(uint16_t* records, uint16_t count, uint16_t n) {
    const int used = std::min<int>(count, max_tagged_records);
    for (int i = 0; i < used; ++i)
        if (records[i] >= n && records[i] < UINT16_MAX) ++records[i];
}
