// The text file viewer: any file (or text) shown read-only with numbered lines in window 1, in
// the small font, scrolled with the keys. The file is read once to note where each line begins; a
// page is read afresh at each redraw, so the text itself is never held in memory.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "maillist/record_format.h"
#include "platform/file_io.h"

// A file's bytes, for the line index and the lines of a page.
class FileBytes : public ByteInput {
public:
    explicit FileBytes(std::unique_ptr<platform::InputFile> file) : file_(std::move(file)) {}
    size_t read(uint8_t* buffer, size_t n) override { return file_->read(buffer, n); }
    bool seek(uint64_t position) override { return file_->seek(position); }
    uint64_t size() override { return file_->size(); }

private:
    std::unique_ptr<platform::InputFile> file_;
};

// Shows path until a key other than the movement keys. Window 1 stays on the screen; the
// caller redraws. A null path returns at once.
void view_text_file(const char* path);
// Shows any text the same way, under title, with or without the line numbers.
void view_text(ByteInput& input, const std::string& title, bool numbered);

// The viewer's parts on their own.
constexpr int viewer_line_limit = 9999;    // lines that can be noted (four-digit numbers)
constexpr size_t viewer_line_bytes = 344;  // a longer line is shown as several
constexpr size_t viewer_text_cells = 88;

// Where each shown line begins: starts[k] for line k (from 1; starts[0] unused). The last
// entry, T, is one past the last line ("[ END OF FILE ]") unless the file has a 9999th line,
// when T is 9999 and line 9999 is shown like the others. A file of 9998 lines ends on the
// marker as a shorter one does.
struct ViewerIndex {
    std::vector<uint64_t> starts;
    int last = 1;
    bool limited = false;  // a 9999th line exists: it and any later lines are not noted
};
// on_line(index, n) is called as line n is noted (n = 1..T), with the index so far (its last
// entry n); it may read the input elsewhere (to draw the lines noted), the noting goes on where
// it was.
template <class OnLine>
ViewerIndex index_viewer_lines(ByteInput& input, OnLine on_line);
ViewerIndex index_viewer_lines(ByteInput& input);

// The raw bytes of the line starting at start: at most viewer_line_bytes, up to and with its LF.
std::string read_viewer_line(ByteInput& input, uint64_t start);
// A line's text as shown: the line end and the CR before it dropped, a tab as spaces to the next
// multiple of 8, a form feed as a blank followed by "[PAGE BREAK]", other control characters as
// blanks; at most 88 cells.
std::string expand_viewer_text(std::string_view raw);
// The first line shown after a key, for rows visible rows and last line T; -1 when the key
// closes the viewer.
int viewer_scroll(int first, uint16_t key, int rows, int last);

template <class OnLine>
ViewerIndex index_viewer_lines(ByteInput& input, OnLine on_line) {
    ViewerIndex index;
    index.starts.assign(2, 0);
    input.seek(0);
    std::vector<uint8_t> buffer(64 * 1024);
    uint64_t position = 0;
    uint64_t read_to = 0;  // where the next read of the input starts
    size_t line_length = 0;
    int n = 1;
    on_line(index, 1);
    input.seek(0);
    for (;;) {
        const size_t got = input.read(buffer.data(), buffer.size());
        if (got == 0) break;
        read_to += got;
        for (size_t i = 0; i < got; ++i) {
            ++position;
            ++line_length;
            if (buffer[i] != '\n' && line_length < viewer_line_bytes) continue;
            line_length = 0;
            if (n == viewer_line_limit) {  // line 9999 is whole; the rest cannot be shown
                index.last = n;
                index.limited = true;
                return index;
            }
            index.last = ++n;
            index.starts.push_back(position);
            on_line(index, n);
            input.seek(read_to);
        }
    }
    // A last line without its LF is a line too; the entry after it is the end marker.
    if (line_length > 0) {
        if (n == viewer_line_limit) {
            index.limited = true;
        } else {
            index.last = ++n;
            index.starts.push_back(position);
            on_line(index, n);
        }
    }
    index.last = n;
    return index;
}
