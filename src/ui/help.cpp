#include "ui/help.h"

#include <algorithm>
#include <cstdint>

#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/disk.h"
#include "platform/input.h"
#include "platform/program_dir.h"
#include "platform/scope_guard.h"
#include "platform/text.h"
#include "ui/graphics.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/windows.h"

int help_text_colour = 0;
int help_background_colour = 15;

namespace {

constexpr int visible_rows = 14;
constexpr int page_step = 10;
// Characters of a line kept; the window shows 77 of them.
constexpr size_t longest_line = 79;

// Reads the file line by line as a DOS text file: "\r\n" is one line end.
class HelpFileLines {
public:
    explicit HelpFileLines(std::string_view file) : file_(file) {}
    // The next line with its line end; false at the end of the file.
    bool next(std::string& line) {
        if (at_ >= file_.size()) return false;
        size_t end = file_.find('\n', at_);
        end = end == std::string_view::npos ? file_.size() : end + 1;
        line.assign(file_.substr(at_, end - at_));
        at_ = end;
        if (line.size() >= 2 && line[line.size() - 2] == '\r' && line.back() == '\n') {
            line.erase(line.size() - 2, 1);
        }
        return true;
    }

private:
    std::string_view file_;
    size_t at_ = 0;
};

}  // namespace

std::vector<std::string> help_page_lines(std::string_view file, int page) {
    std::vector<std::string> lines;
    if (file.empty() || page < 0) return lines;
    const char separator = file[0];
    HelpFileLines reader(file);
    std::string line;
    // Page n follows the (n + 1)-th separator line; a file that ends first has no such page.
    for (int separators = 0; separators <= page;) {
        if (!reader.next(line)) return lines;
        if (line[0] == separator) ++separators;
    }
    while (static_cast<int>(lines.size()) < help_page_max_lines && reader.next(line)) {
        if (line[0] == separator) break;
        // Only a real line end is dropped: the last line of a file may lack one.
        if (line.back() == '\n') line.pop_back();
        if (line.size() > longest_line) line.resize(longest_line);
        lines.push_back(line);
    }
    return lines;
}

int help_scroll(int first, int line_count, unsigned key) {
    switch (key) {
        case KEY_DOWN: ++first; break;  // Down
        case KEY_UP: --first; break;    // Up
        case KEY_PGDN:                  // PgDn
            if (line_count <= visible_rows) return first;
            first += page_step;
            break;
        case KEY_PGUP:  // PgUp
            if (line_count <= visible_rows) return first;
            first -= page_step;
            break;
        default: return -1;
    }
    if (first + visible_rows > line_count) first = line_count - visible_rows;
    if (first < 0) first = 0;
    if (line_count < visible_rows) first = 0;
    return first;
}

namespace {

// A key word, or Esc for the right button (after its release); the left button does nothing.
uint16_t wait_key_or_right_button() {
    for (;;) {
        if (platform::key_waiting()) {
            const uint16_t key = platform::read_key();
            if (key != 0) return key;
        }
        platform::MouseState m = platform::mouse_read();
        if (has_mouse && m.right) {
            while (m.right) {
                platform::idle();
                m = platform::mouse_read();
            }
            return KEY_ESC;
        }
        platform::idle();
    }
}

}  // namespace

void show_help(int page) {
    const std::string path = help_file_path();
    if (path.empty()) return;
    std::vector<uint8_t> bytes;
    if (!platform::read_file(path, bytes)) {
        show_warning(" CANNOT FIND HELP FILE ");
        return;
    }
    const std::vector<std::string> lines = help_page_lines(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), page);
    const int line_count = static_cast<int>(lines.size());
    const int rows = std::min(line_count, visible_rows);

    // Window 0 is the help window: its place is set for each page. The colours and the screen
    // under the window are borrowed for the page and put back however it is left.
    WindowDescriptor& window = window_table[WINDOW_HELP];
    window.top = ((max_y - (rows + 1) * ui_style.line_height) / 2) / ui_style.line_height;
    window.left = ((max_x - 78 * ui_style.char_width) / 2) / ui_style.char_width;
    window.right = window.left + 77;
    window.bottom = window.top + rows + 1;

    const KeptUiStyle kept_style;
    UiStyle style = ui_style;
    style.text_colour = static_cast<int16_t>(help_text_colour);
    style.window_colour = static_cast<int16_t>(help_background_colour);
    style.title_text_colour = platform::RED;
    style.title_bar_colour = platform::WHITE;
    style.title_bar_pattern = platform::SOLID_FILL;
    set_ui_style(style);

    {
        const KeepScreenUnder kept_screen(WINDOW_HELP, 0);
        draw_window(WINDOW_HELP);
        if (line_count > visible_rows) {
            draw_frame_tag(WINDOW_HELP, " PAGE UP / DOWN ", 1);
            draw_frame_tag(WINDOW_HELP, " ARROW UP / DOWN ", 0);
        }
        int first = 0;
        for (;;) {
            for (int row = 0; row < rows; ++row) {
                put_cell_text(WINDOW_HELP, 0, row, 77, lines[first + row].c_str());
            }
            const int next = help_scroll(first, line_count, wait_key_or_right_button());
            if (next < 0) break;
            first = next;
        }
    }
    if (platform::key_waiting()) platform::read_key();
}

void show_display_info() {
    const KeepWindowPlace kept_place(WINDOW_HELP);
    WindowDescriptor& window = window_table[WINDOW_HELP];
    window.left = 19;
    window.top = 5;
    window.right = 61;
    window.bottom = 13;
    window.title = " ABOUT YOUR DISPLAY ";

    const KeepScreenUnder kept_screen(WINDOW_HELP, 0);
    draw_window(WINDOW_HELP);
    platform::set_colour(ui_style.text_colour);
    window_printf(WINDOW_HELP, "Graphics device    : %-10s (%d)\n", graphics_driver_name(),
                  graphics_driver);
    window_printf(WINDOW_HELP, "Graphics mode      : %-10s (%d)\n", "640x480x16", graphics_mode);
    window_printf(WINDOW_HELP, "Screen resolution  : ( 0, 0, %d, %d )\n", max_x, max_y);
    window_printf(WINDOW_HELP, "Colors available   : %d\n", platform::get_max_colour() + 1);
    window_printf(WINDOW_HELP, "Current text color : %d\n", ui_style.text_colour);
    window_printf(WINDOW_HELP, "Current fill color : %d\n", ui_style.window_colour);
    window_printf(WINDOW_HELP, "Character size     : width %d  height %d",
                  platform::text_width("E"), platform::text_height("E"));
    // A click that closes the box must not reach the menu underneath as well.
    if (wait_key_or_click() == 0) {
        platform::MouseState m = platform::mouse_read();
        while (has_mouse && (m.left || m.right)) {
            platform::idle();
            m = platform::mouse_read();
        }
    }
}

void reset_help_state() {
    help_text_colour = 0;
    help_background_colour = 15;
}

void define_help_window() { define_window(WINDOW_HELP, {5, 3, 75, 20, HELP_NONE, "   HELP   "}); }
