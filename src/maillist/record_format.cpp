/*
 * Reads mail lists through a ByteInput and builds the bytes that change them. text_end finds where
 * the text stops before a closing Ctrl-Z run. LineReader cuts that text into numbered lines with
 * byte offsets, refilling one buffer, and RecordReader groups those lines into records and spans.
 * find_record, deletion_range and sorted_insert_offset rewind the LineReader and count records
 * from 1. append_bytes and insert_bytes build a new record's bytes, key_letter and sorts_after
 * derive keys from a first line, and the tag functions keep record numbers in step with edits.
 */
#include "maillist/record_format.h"

#include <algorithm>
#include <cstring>

#include "platform/text.h"

const char separator_characters[] = "~`!@#$%^&*()_-+={}[]|:;' <>,./";

bool is_separator_character(int byte) {
    // Byte 0 is excluded here because strchr also matches the string's terminating NUL.
    return byte > 0 && byte < 256 && std::strchr(separator_characters, byte) != nullptr;
}

// seek refuses positions past the size, so the subtraction cannot wrap; at the end take is 0.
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

// Reads backward in 4 kB chunks. Example: A, B, Ctrl-Z, CR, LF (5 bytes): LF and CR pass, the
// Ctrl-Z at 2 sets end to 2, then B returns 2. A Ctrl-Z followed by other text is no end.
uint64_t text_end(ByteInput& input) {
    const uint64_t size = input.size();
    // Walk back over the tail of line ends and marks; the text ends at the earliest mark in it.
    uint64_t end = size;
    uint64_t at = size;
    uint8_t chunk[4096];
    while (at > 0) {
        const uint64_t from = at > sizeof chunk ? at - sizeof chunk : 0;
        const size_t want = static_cast<size_t>(at - from);
        // A failed seek or short read counts the whole input as text.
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

// The buffer holds up to 64 kB of the text at a time: a shorter text costs only its own size
// (merges, checks and searches make a reader for each pass over a list).
LineReader::LineReader(ByteInput& input)
    : input_(input),
      end_(text_end(input)),
      buffer_(static_cast<size_t>(std::clamp<uint64_t>(end_, 1, 64 * 1024))) {
    // text_end leaves the position anywhere, hence the seek; the buffer has at least one byte, so
    // buffer_[0] exists even for an empty text.
    input_.seek(0);
}

void LineReader::rewind() {
    input_.seek(0);
    // have_ is zeroed with offset_ because fill adds have_ to offset_; the next fill then reads
    // from byte 0.
    have_ = at_ = 0;
    offset_ = 0;
    line_number_ = 0;
}

int LineReader::first_byte() {
    rewind();
    if (!fill()) return -1;
    return buffer_[0];
}

// Moves the window past the bytes used and reads on, never past end_. On failure offset_ sits at
// the text end and have_ and at_ are 0.
bool LineReader::fill() {
    offset_ += have_;
    at_ = 0;
    const uint64_t left = end_ > offset_ ? end_ - offset_ : 0;
    const auto want = static_cast<size_t>(std::min<uint64_t>(left, buffer_.size()));
    have_ = want == 0 ? 0 : input_.read(buffer_.data(), want);
    return have_ > 0;
}

const ListLine* LineReader::next_line(bool keep_text) {
    if (at_ == have_ && !fill()) return nullptr;
    ListLine& line = line_;
    line.text.clear();
    line.start = offset_ + at_;
    if (!keep_text) {
        // The first character only, as the full text would begin.
        const uint8_t first = buffer_[at_];
        if (first != '\n' && first != '\r' && first != 0) line.text += static_cast<char>(first);
    }
    // Once the text stops short of the LF, cut stays true and later chunks of the same line add
    // nothing.
    bool cut = !keep_text;
    for (;;) {
        const uint8_t* from = buffer_.data() + at_;
        const uint8_t* end = buffer_.data() + have_;
        auto* lf = static_cast<const uint8_t*>(std::memchr(from, '\n', end - from));
        const uint8_t* stop = lf ? lf : end;
        if (!cut) {
            // The text runs up to a CR or NUL, and to 39 characters; anything after is cut.
            const size_t room = record_line_max - line.text.size();
            // Example: 30 characters kept and 20 more before the LF: room is 9, only 9 are
            // appended and cut becomes true.
            const uint8_t* limit = stop - from > std::ptrdiff_t(room) ? from + room : stop;
            const uint8_t* p = from;
            while (p < limit && *p != '\r' && *p != 0) ++p;
            line.text.append(reinterpret_cast<const char*>(from), size_t(p - from));
            cut = p < stop;
        }
        if (lf) {
            at_ = static_cast<size_t>(lf - buffer_.data()) + 1;
            break;
        }
        at_ = have_;
        if (!fill()) break;  // the last line of the input has no line end
    }
    // After a failed fill offset_ is the text end and at_ is 0, so a last line without LF ends at
    // end_.
    line.end = offset_ + at_;
    line.number = ++line_number_;
    return &line;
}

const ListRecord* RecordReader::next(bool keep_lines) {
    ListRecord& record = record_;
    // Slots are zeroed only after a call that wrote text, so every copied line of at most 39
    // characters finds its terminator in place.
    if (lines_kept_) std::memset(record.lines, 0, sizeof(RecordLines));
    lines_kept_ = keep_lines;
    record.line_count = 0;
    record.span = RecordSpan{};
    // The separator line that ended the previous record opens this span; later separators of the
    // run leave its start alone.
    bool separated = pending_;
    if (pending_) {
        record.span.first_line = pending_line_;
        record.span.first_byte = pending_byte_;
        pending_ = false;
    }
    const ListLine* line = lines_.next_line(keep_lines);
    for (; line && is_separator_line(*line, separator_); line = lines_.next_line(keep_lines)) {
        if (separated) continue;
        separated = true;
        record.span.first_line = line->number;
        record.span.first_byte = line->start;
    }
    if (!line) return nullptr;
    record.number = ++number_;
    // Records end at a separator, the text end or a sixth line, so only the last case leaves a
    // later record unseparated.
    record.joined = !separated && record.number > 1;
    record.own_first_line = line->number;
    record.own_first_byte = line->start;
    if (!separated) {
        record.span.first_line = line->number;
        record.span.first_byte = line->start;
    }
    for (;;) {
        if (keep_lines)
            std::memcpy(record.lines[record.line_count], line->text.data(), line->text.size());
        ++record.line_count;
        record.span.last_line = line->number;
        record.span.end_byte = line->end;
        // The seventh line is left unread, so the next call begins with it and marks that record
        // joined.
        if (record.line_count == record_line_count) break;
        line = lines_.next_line(keep_lines);
        if (!line) break;
        if (is_separator_line(*line, separator_)) {
            pending_ = true;
            pending_line_ = line->number;
            pending_byte_ = line->start;
            break;
        }
    }
    return &record;
}

namespace {

void clear_lines(RecordLines& lines) { std::memset(lines, 0, sizeof(RecordLines)); }

// From the reader's start: record n, or null when there are fewer.
const ListRecord* find_in(RecordReader& records, uint32_t n) {
    // Only record n is read with its text: for n = 3 the calls pass false, false, true. n = 0
    // matches nothing and reads to the end.
    while (const ListRecord* record = records.next(records.count() + 1 == n))
        if (record->number == n) return record;
    return nullptr;
}

char upper(uint8_t c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (upper(text[i]) != upper(prefix[i])) return false;
    return true;
}

}  // namespace

// A new RecordReader each call carries no pending separator, so only lines are returned; the
// LineReader keeps the position between calls.
int read_record(LineReader& reader, char separator, RecordLines& lines) {
    RecordReader records(reader, separator);
    const ListRecord* record = records.next();
    if (!record) {
        clear_lines(lines);
        return 0;
    }
    std::memcpy(lines, record->lines, sizeof(RecordLines));
    return 1;
}

int find_record(LineReader& reader, char separator, uint32_t n, RecordLines& lines,
                RecordSpan& span) {
    reader.rewind();
    RecordReader records(reader, separator);
    const ListRecord* record = find_in(records, n);
    if (!record) {
        clear_lines(lines);
        span = RecordSpan{};
        return 0;
    }
    std::memcpy(lines, record->lines, sizeof(RecordLines));
    span = record->span;
    return 1;
}

bool deletion_range(LineReader& reader, char separator, uint32_t n, RecordSpan& span) {
    reader.rewind();
    RecordReader records(reader, separator);
    const ListRecord* record = find_in(records, n);
    if (!record) {
        span = RecordSpan{};
        return false;
    }
    span = record->span;
    const uint32_t own_line = record->own_first_line;
    const uint64_t own_byte = record->own_first_byte;
    // A record joined to this one keeps the separators before this one as its own.
    const ListRecord* following = records.next(false);
    if (following && following->joined) {
        span.first_line = own_line;
        span.first_byte = own_byte;
    }
    return true;
}

std::string_view line_text(const char* line) {
    return std::string_view(line, strnlen(line, record_line_max));
}

std::string_view list_line_text(std::string_view line) {
    size_t n = std::min(line.size(), size_t{record_line_max});
    if (const void* cr = std::memchr(line.data(), '\r', n))
        n = size_t(static_cast<const char*>(cr) - line.data());
    if (const void* nul = std::memchr(line.data(), 0, n))
        n = size_t(static_cast<const char*>(nul) - line.data());
    return line.substr(0, n);
}

// Key 0 passes over a leading title with its space, in any case: "Dr. Ann Lee" gives 4. Other keys
// give the last word, after a space followed by a byte above 32: "Ann Lee " gives 4, a single word
// 0.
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
    if (byte >= 0x80)
        byte = static_cast<uint8_t>(platform::plain_letter(platform::cp437_to_unicode(byte)));
    char c = upper(byte);
    return c >= 'A' && c <= 'Z' ? c : 0;
}

// Example: file "SMITH" and new "SMITH": at index 5 the file's LF (10) meets 0, so the file line
// sorts after. New "SMITH JOHN" meets a space (32) there, so the file line sorts before.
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
    RecordReader records(reader, separator);
    // Only first lines after separator lines count: a record joined to a six-line record is
    // passed over.
    while (const ListRecord* candidate = records.next()) {
        // Inserting before a joined record would put the new lines directly after a six-line
        // record, with no separator line between.
        if (candidate->joined || !sorts_after(line_text(candidate->lines[0]), new_first_line))
            continue;
        if (record) *record = candidate->number;
        // Example with separator ~: in "~ ~ BROWN", inserting ADAMS at BROWN's own first byte
        // gives "~ ~ ADAMS ~ ~ BROWN"; the old separators now precede the new record.
        return static_cast<int64_t>(candidate->own_first_byte);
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
    // A list ending in X gets CR LF first so the separator starts a line; an empty list gets none,
    // and the separator becomes its first byte.
    if (last_byte >= 0 && last_byte != '\n') out += "\r\n";
    for (int i = 0; i < 2; ++i) {
        out += separator;
        out += "\r\n";
    }
    // No line end follows the last line, so the next append supplies it.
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
    // The -1 that find_tag gives for an untagged record leaves the list unchanged.
    if (index < 0 || index >= used) return;
    std::copy(records + index + 1, records + used, records + index);
    records[used - 1] = 0;
    count = static_cast<uint16_t>(used - 1);
}

// Example: tags 2, 5, 7 with record 5 deleted become 2, 6.
void renumber_tags_after_delete(uint16_t* records, uint16_t& count, uint16_t n) {
    remove_tag_at(records, count, find_tag(records, count, n));
    for (int i = 0; i < count; ++i)
        if (records[i] > n) --records[i];
}

// Example: tags 2, 5, 7 with a record inserted as 5 become 2, 6, 8; a tag at UINT16_MAX stays
// rather than wrapping to 0.
void renumber_tags_after_insert(uint16_t* records, uint16_t count, uint16_t n) {
    const int used = std::min<int>(count, max_tagged_records);
    for (int i = 0; i < used; ++i)
        if (records[i] >= n && records[i] < UINT16_MAX) ++records[i];
}
