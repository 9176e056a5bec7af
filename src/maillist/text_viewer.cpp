/*
 * Shows a text input read-only in a window. The input is indexed into line start offsets. Each
 * shown line is then read again from its offset, expanded for the screen and drawn, with an
 * optional number label. view_text sets the window and style and draws the first screenful during
 * indexing. It then scrolls by keys through viewer_scroll until ESC or an unhandled key, and puts
 * the style back on exit. The ByteInput is sought on every redraw, so it must stay usable for the
 * whole run.
 */
#include "maillist/text_viewer.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/input.h"
#include "platform/scope_guard.h"
#include "ui/graphics.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/windows.h"

namespace {

constexpr int viewer_width = 100;  // text cells of a shown line
// "LINE %04d ->" fills exactly these 12 cells for a four-digit number.
constexpr int number_cells = 12;
const char* const end_marker = "[ END OF FILE ]";

void draw_viewer_line(int number, int row, int width, const std::string& text, bool numbered) {
    put_cell_text(WINDOW_SELECT_FILE, 0, row, width, " ");
    const int text_left = numbered ? number_cells : 0;
    if (numbered) {
        char label[24];
        std::snprintf(label, sizeof label, "LINE %04d ->", number);
        set_ui_text_colour(platform::RED);
        put_cell_text(WINDOW_SELECT_FILE, 0, row, number_cells, label);
    }
    set_ui_text_colour(platform::BLACK);
    put_cell_text(WINDOW_SELECT_FILE, text_left, row, width - text_left,
                  expand_viewer_text(text).c_str());
}

// Hides the cursor and mouse while drawing. Rows past the readable lines are blanked. The row at
// index.last gets the end marker only for an index not cut at its limit, since a limited index's
// last line is still text.
void draw_viewer_page(ByteInput& input, const ViewerIndex& index, int first, int rows,
                      bool numbered) {
    cursor_held_hidden = 1;
    hide_mouse();
    bool readable = true;
    for (int row = 0; row < rows; ++row) {
        const int line = first + row;
        // Once one row is unreadable, every later row is blanked too.
        if (readable && line < index.last + (index.limited ? 1 : 0) &&
            line < static_cast<int>(index.starts.size())) {
            draw_viewer_line(line, row, viewer_width, read_viewer_line(input, index.starts[line]),
                             numbered);
            continue;
        }
        readable = false;
        const bool marker = line == index.last && !index.limited;
        put_cell_text(WINDOW_SELECT_FILE, 0, row, viewer_width, marker ? end_marker : " ");
    }
    cursor_held_hidden = 0;
    show_mouse();
}

}  // namespace

ViewerIndex index_viewer_lines(ByteInput& input) {
    return index_viewer_lines(input, [](const ViewerIndex&, int) {});
}

// A failed seek gives an empty line; at most viewer_line_bytes bytes are read, up to and including
// the LF.
std::string read_viewer_line(ByteInput& input, uint64_t start) {
    std::string line;
    if (!input.seek(start)) return line;
    uint8_t buffer[viewer_line_bytes];
    const size_t got = input.read(buffer, sizeof buffer);
    for (size_t i = 0; i < got; ++i) {
        line += static_cast<char>(buffer[i]);
        if (buffer[i] == '\n') break;
    }
    return line;
}

// The line end is dropped, LF or CR LF. Example: "ab", TAB, "c" gives ab, six spaces and c, the
// tab reaching column 8.
std::string expand_viewer_text(std::string_view raw) {
    if (!raw.empty() && raw.back() == '\n') raw.remove_suffix(1);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    std::string shown;
    for (const char ch : raw) {
        if (shown.size() >= viewer_text_cells) break;
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\t') {
            shown += ' ';
            while (shown.size() % 8 != 0) shown += ' ';
        } else if (c == '\f') {
            shown += " [PAGE BREAK]";
        } else {
            shown += c < 32 || c == 127 ? ' ' : ch;
        }
    }
    // A tab or page break can overshoot the limit, so the text is cut back here.
    if (shown.size() > viewer_text_cells) shown.resize(viewer_text_cells);
    return shown;
}

// Returns the new first line, or -1 for a key that ends the viewer. Example: rows 45, last 100:
// PGDN from 1 gives 45, from 45 gives 56, whose bottom row is 100, and a further PGDN stays.
int viewer_scroll(int first, uint16_t key, int rows, int last) {
    const int step = rows - 1;  // one line of overlap
    switch (key) {
        case KEY_HOME: return 1;
        case KEY_UP: return first >= 2 ? first - 1 : first;
        case KEY_PGUP: return first >= 2 ? std::max(1, first - step) : first;
        case KEY_DOWN: return first + rows - 1 < last ? first + 1 : first;
        case KEY_PGDN:
            if (first + rows - 1 == last) return first;
            return std::max(1, std::min(first + step, last - step));
        // Puts last on the bottom row, or starts at 1 when the file is shorter than a screen.
        case KEY_END: return std::max(1, last - step);
        default: return -1;
    }
}

void view_text_file(const char* path) {
    if (path == nullptr) return;
    auto file = platform::InputFile::open(path);
    if (!file) {
        const std::string text = " ERROR: CAN'T OPEN FILE: " + text_tail(path, 48) + " ";
        show_message(0, 10, 0, text.c_str(), 0);
        platform::delay(3000);
        return;
    }
    FileBytes input(std::move(file));
    view_text(input, " FILE: " + text_tail(path, 80) + " ", true);
}

void view_text(ByteInput& input, const std::string& title, bool numbered) {
    // The toolkit's style (but for the corner marks) and the help viewer's colours are put
    // back however the viewer ends; window 1's picture stays, the caller redraws.
    const ScopeExit put_back_style(
        [kept = ui_style, help_text = help_text_colour, help_background = help_background_colour] {
            // Corner marks are read before set_ui_style(kept) and set again after it, so restoring
            // the kept style does not undo them.
            const int16_t across = ui_style.corner_mark_across;
            const int16_t down = ui_style.corner_mark_down;
            if (ui_style.ui_font_kind != kept.ui_font_kind) set_ui_font(kept.ui_font_kind);
            set_ui_style(kept);
            set_corner_marks(down, across);
            help_text_colour = help_text;
            help_background_colour = help_background;
        });
    set_ui_font(2);
    UiStyle style = ui_style;
    style.line_height = 10;
    style.title_bar_height = 10;
    style.frame_width = 8;
    style.margin = 1;
    set_ui_style(style);
    WindowDescriptor& window = window_table[WINDOW_SELECT_FILE];
    window.left = 3;
    window.top = 2;
    window.right = 104;
    window.bottom = 48;
    window.title = title;
    // 48 - 2 - 1 gives 45 text rows.
    const int rows = window.bottom - window.top - 1;
    style = ui_style;
    style.text_colour = platform::BLACK;
    style.window_colour = platform::WHITE;
    style.title_text_colour = platform::WHITE;
    style.title_bar_colour = platform::RED;
    // Offset -1 holds while the window and frame tags are drawn; the text lines use -2.
    style.text_y_offset = -1;
    set_ui_style(style);
    draw_window(WINDOW_SELECT_FILE);
    hide_mouse();
    draw_frame_tag(WINDOW_SELECT_FILE, "UP/DN ARROWS", 0);
    draw_frame_tag(WINDOW_SELECT_FILE, "PG UP/PG DN", 1);
    show_mouse();
    style = ui_style;
    style.text_y_offset = -2;
    set_ui_style(style);

    bool waiting = false;
    // The callback gets the index so far and the count of lines; a file whose count never reaches
    // rows + 1 shows no wait message.
    const ViewerIndex index = index_viewer_lines(input, [&](const ViewerIndex& noted, int n) {
        if (n == rows + 1) {
            // The first screenful is whole: it is shown while the rest is read.
            draw_viewer_page(input, noted, 1, rows, numbered);
            show_message(0, 10, 0, " WAIT - READING FILE ", 1);
            waiting = true;
        }
        if (n == viewer_line_limit) {
            show_message(0, 10, 0, " I CAN ONLY SHOW THE FIRST 9999 LINES ", 1);
            platform::delay(3000);
            close_message();
        }
    });
    if (waiting) close_message();

    int first = 1;
    draw_viewer_page(input, index, first, rows, numbered);
    platform::set_wait_context("text viewer");
    for (;;) {
        const uint16_t key = platform::read_key();
        if (key_char(key) == KEY_ESC) break;
        // A key viewer_scroll does not handle gives -1 and ends the viewer.
        const int next = viewer_scroll(first, key, rows, index.last);
        if (next < 0) break;
        // The page is redrawn only when the first line changes, and always for End.
        if (next != first || key == KEY_END) draw_viewer_page(input, index, next, rows, numbered);
        first = next;
    }
}
