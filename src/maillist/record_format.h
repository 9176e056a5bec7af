// The mail list text format, apart from files and screen: separator characters, reading lines
// and records, record spans, key letters, the sorted-insert position, the bytes of a new record
// and the tag list arithmetic.
//
// A list is a DOS text file. Its first byte is its record separator; a line that begins with it
// is a separator line; a record is up to six consecutive other lines. Lines end at LF; CR, LF
// or NUL cuts a line where it stands, and a record line keeps at most 39 characters (the rest of
// a longer hand-edited line is not read, and rewrites copy that line as it stands). A Ctrl-Z
// (the DOS end-of-file mark) followed by nothing but line ends ends the text: it and what
// follows are no part of the list, and rewrites leave them out.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int record_line_count = 6;
constexpr int record_line_size = 40;  // 39 characters and the terminator
constexpr int record_line_max = 39;
constexpr int max_record_count = 65534;
// Tags live only while the program runs, so any record of the largest list may be tagged.
constexpr int max_tagged_records = max_record_count;

using RecordLines = char[record_line_count][record_line_size];

// The 30 characters that may begin a list (the space is one of them).
extern const char separator_characters[];
bool is_separator_character(int byte);

// Bytes of a list, read in order from a position; files and memory both provide them.
class ByteInput {
public:
    virtual ~ByteInput() = default;
    virtual size_t read(uint8_t* buffer, size_t n) = 0;  // 0 at the end
    virtual bool seek(uint64_t position) = 0;
    virtual uint64_t size() = 0;
};

constexpr uint8_t end_of_file_mark = 0x1A;  // Ctrl-Z
// Where the text of the input ends: at its closing Ctrl-Z when it has one (followed by nothing
// but CR, LF and further Ctrl-Z), else at its size. The input's position is left anywhere.
uint64_t text_end(ByteInput& input);

class MemoryInput : public ByteInput {
public:
    explicit MemoryInput(std::string_view bytes) : bytes_(bytes) {}
    size_t read(uint8_t* buffer, size_t n) override;
    bool seek(uint64_t position) override;
    uint64_t size() override { return bytes_.size(); }

private:
    std::string_view bytes_;
    size_t position_ = 0;
};

// One line as the reader sees it.
struct ListLine {
    std::string text;     // cut at the first CR, LF or NUL and at 39 characters
    uint64_t start = 0;   // byte offset of the line
    uint64_t end = 0;     // byte offset just after its line end
    uint32_t number = 0;  // 1 for the first line of the input
};

// Splits a ByteInput into lines through a buffer, up to the end of its text.
class LineReader {
public:
    // Starts at the input's beginning.
    explicit LineReader(ByteInput& input);
    // Where the text ends (text_end), taken when the reader was made.
    uint64_t end() const { return end_; }
    // Back to the first line. The input is sought to 0.
    void rewind();
    // The first byte of the input (the list's separator); -1 when the input is empty. Rewinds.
    int first_byte();
    // The next line, valid until the next call; null at the end of the input. keep_text false
    // passes over it quicker: its text then holds no more than its first character.
    const ListLine* next_line(bool keep_text = true);

private:
    bool fill();
    ByteInput& input_;
    uint64_t end_;
    std::vector<uint8_t> buffer_;
    ListLine line_;
    size_t have_ = 0;
    size_t at_ = 0;
    uint64_t offset_ = 0;  // byte offset of buffer_[0]
    uint32_t line_number_ = 0;
};

inline bool is_separator_line(const ListLine& line, char separator) {
    return !line.text.empty() && line.text[0] == separator;
}

// Lines and bytes of a record with the run of separator lines before it: what a deletion
// removes. Line numbers count from 1 over the whole input.
struct RecordSpan {
    uint32_t first_line = 0;
    uint32_t last_line = 0;
    uint64_t first_byte = 0;
    uint64_t end_byte = 0;  // just after the line end of last_line
};

// One record as the list holds it.
struct ListRecord {
    uint32_t number = 0;  // from 1, counted from where the reader started
    int line_count = 0;   // 1 to 6
    RecordLines lines;    // slots after line_count are empty
    // From the first of the separator lines before it (its own first line when there are none)
    // to its last line.
    RecordSpan span;
    uint32_t own_first_line = 0;  // its own first line, after the separators
    uint64_t own_first_byte = 0;
    // It follows a six-line record with no separator line between them (lists edited by hand).
    bool joined = false;
};

// The one place that says where records begin and end: runs of separator lines stand between
// records and never form one; a record ends at a separator line, at the end of the text or
// after its sixth line, and a seventh line begins the next record. Reads from where the line
// reader is; a record ended by a separator line leaves the reader just after that line, one of
// six lines just after its sixth line.
class RecordReader {
public:
    RecordReader(LineReader& lines, char separator) : lines_(lines), separator_(separator) {}
    // The next record, valid until the next call; null at the end of the text. keep_lines
    // false passes over its lines quicker: its lines are then left empty.
    const ListRecord* next(bool keep_lines = true);
    // How many records it has given so far.
    uint32_t count() const { return number_; }

private:
    LineReader& lines_;
    char separator_;
    ListRecord record_{};
    bool lines_kept_ = false;  // record_.lines holds text
    // The separator line that ended the last record: the first of the run before the next.
    bool pending_ = false;
    uint32_t pending_line_ = 0;
    uint64_t pending_byte_ = 0;
    uint32_t number_ = 0;
};

// Reads the next record into lines (slots it does not fill are empty). Runs of separator lines
// are skipped. 1 = a record was read, 0 = end of the input.
int read_record(LineReader& reader, char separator, RecordLines& lines);

// From the start of the input: reads record n (1-based) into lines and sets its span; 1 = found,
// 0 = fewer than n records (lines then empty). A record with no separator line before it (one
// after a six-line record) has a span of its own lines only.
int find_record(LineReader& reader, char separator, uint32_t n, RecordLines& lines,
                RecordSpan& span);
// The bytes a deletion of record n removes: its span, except that when record n is a six-line
// record followed directly by a record line, the separators before it stay, so the following
// lines remain a record of their own and never join the record before. False when there is
// no record n.
bool deletion_range(LineReader& reader, char separator, uint32_t n, RecordSpan& span);

// Key letters for the quick search. search_key 0 = first name, 1 = last name.
// The line is read up to its terminator, and never past record_line_size bytes.
size_t key_letter_position(const char* first_line, int search_key);
// 'A'..'Z', or 0 when the key is not a letter; an accented letter counts as its plain letter.
char key_letter(const char* first_line, int search_key);
// The text of an address line: up to its terminator, at most 39 characters.
std::string_view line_text(const char* line);
// The text of a line of a list as the reader gives it, from the line's bytes (without its LF):
// up to the first CR or NUL, at most 39 characters.
std::string_view list_line_text(std::string_view line);

// True when a list's record first line sorts after the new first line: compared ignoring case
// with the file line's line end (LF) counted, so an equal line sorts after.
bool sorts_after(std::string_view file_first_line, std::string_view new_first_line);
// Byte offset of the first line of the first record that sorts after new_first_line; -1 when
// every record sorts before it. record, when given, receives that record's number: the number
// the new record takes.
int64_t sorted_insert_offset(LineReader& reader, char separator, std::string_view new_first_line,
                             uint32_t* record = nullptr);

// The filled lines of an address in order; empty lines between filled ones are left out, so
// no text is lost and a stored record never begins with an empty line.
int filled_lines(const RecordLines& address, std::string_view out[record_line_count]);
// The bytes append_record adds after a list ending in last_byte (-1 for an empty list): a line
// end when the list does not end with one, two separator lines, the lines with CR LF between.
std::string append_bytes(const RecordLines& address, char separator, int last_byte);
// The bytes inserted before an existing record's first line: the lines, each with CR LF, and
// two separator lines.
std::string insert_bytes(const RecordLines& address, char separator);

// Tag list arithmetic on the first count entries of records.
int find_tag(const uint16_t* records, int count, uint16_t n);  // index or -1
void remove_tag_at(uint16_t* records, uint16_t& count, int index);
// Record n deleted: its tag goes, tags of later records move down one number.
void renumber_tags_after_delete(uint16_t* records, uint16_t& count, uint16_t n);
// A record inserted as number n: tags of records n and later move up one number.
void renumber_tags_after_insert(uint16_t* records, uint16_t count, uint16_t n);
