/*
 * Shows every known label stock in a scrolling list inside WINDOW_LABEL_STOCK and keeps the one
 * the user picks. label_stock_menu points a ChooserState at the library's stocks and puts the
 * cursor on the saved stock. It then loops: it redraws the status rows, waits for a key or click,
 * and moves the cursor by quick search (find_label_stock_typed) or by a movement key
 * (list_key_target). move_to redraws only the two changed rows unless the page scrolled. Enter
 * saves the cursor stock's name; Esc or a right click leaves without saving, and the screen under
 * the window is put back on every way out. label_stock_row, label_stock_details and
 * find_label_stock_typed build text and search without touching the screen.
 */
#include "tools/label_stock_menu.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/backend.h"
#include "platform/scope_guard.h"
#include "platform/text.h"
#include "print/label_library.h"
#include "print/label_run.h"
#include "setup/barcode_settings.h"
#include "setup/label_settings.h"
#include "ui/graphics.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/windows.h"

namespace {

// The window's rows: the search line at 0, the list on rows 1 to 16, then the note, details and
// keys rows at 17, 18 and 19, each 74 cells wide.
constexpr int list_cells = 74;
constexpr int search_row = 0;
constexpr int first_list_row = 1;
constexpr int list_rows = 16;
constexpr int note_row = 17;
constexpr int details_row = 18;
constexpr int keys_row = 19;
constexpr size_t search_limit = 30;

std::string lower(std::string_view s) {
    std::string l(s);
    // Each byte goes through unsigned char, so bytes above 127 never reach tolower as negative
    // values; they pass unchanged.
    for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return l;
}

// Text for the screen's code page: the library's names are UTF-8; a character other than ASCII
// shows '?', a continuation byte astray nothing.
std::string screen_text(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        // The loop advances by the decoded length, so a multi-byte character becomes a single '?'.
        // A lone lead byte also gives '?', while a stray continuation byte gives nothing.
        const platform::Utf8Char c = platform::read_utf8(s.substr(i));
        if (c.code_point < 0x80)
            out += static_cast<char>(c.code_point);
        else if (c.length > 1 || !platform::is_utf8_continuation(static_cast<uint8_t>(s[i])))
            out += '?';
        i += c.length;
    }
    return out;
}

std::string fitted(std::string_view s, size_t width) {
    std::string t = screen_text(s);
    // After screen_text every character is one byte, so resizing pads with spaces or cuts to
    // exactly `width` screen cells.
    t.resize(width, ' ');
    return t;
}

// A stock with no paper counts as not metric and shows its size in inches.
bool metric(const LabelStock& s) { return s.paper && s.paper->id[0] == 'A'; }

struct ChooserState {
    // Not owned: it points at the library's vector, which must outlive the chooser.
    const std::vector<LabelStock>* stocks;
    int cursor = 0;
    int top = 0;
    std::string typed;
    std::string note;  // why the library holds only the built-in sheet, or what it left out
};

void draw_row(const ChooserState& st, int index) {
    const int row = index - st.top;
    // Indexes off the current page draw nothing, so callers may pass any old cursor index.
    if (row < 0 || row >= list_rows) return;
    const bool highlighted = index == st.cursor;
    if (highlighted) std::swap(ui_style.text_colour, ui_style.window_colour);
    // Indexes past the last stock draw a blank row, which clears leftovers on a short list.
    const std::string text =
        index < static_cast<int>(st.stocks->size())
            ? label_stock_row((*st.stocks)[static_cast<size_t>(index)], list_cells)
            : std::string(list_cells, ' ');
    put_cell_text(WINDOW_LABEL_STOCK, 0, first_list_row + row, list_cells, text.c_str());
    if (highlighted) std::swap(ui_style.text_colour, ui_style.window_colour);
}

void draw_page(const ChooserState& st) {
    for (int i = 0; i < list_rows; ++i) draw_row(st, st.top + i);
}

void draw_status(const ChooserState& st) {
    const std::string search = " TYPE TO FIND A PART: " + st.typed;
    put_cell_text(WINDOW_LABEL_STOCK, 0, search_row, list_cells, search.c_str());
    // Reads the cursor's stock, so the list must hold at least one stock.
    const LabelStock& s = (*st.stocks)[static_cast<size_t>(st.cursor)];
    put_cell_text(WINDOW_LABEL_STOCK, 0, details_row, list_cells, label_stock_details(s).c_str());
    const std::string keys = std::string(" ENTER CHOOSES  ESC LEAVES  F2 BAR CODE ON LABELS: ") +
                             (label_barcode_on() ? "YES" : "NO ");
    put_cell_text(WINDOW_LABEL_STOCK, 0, keys_row, list_cells, keys.c_str());
    // Bar codes that would go missing are said before the stock is chosen; otherwise the row
    // holds the library's note, if any.
    const bool no_imb_room =
        label_barcode_on() && barcode_kind() == BarcodeKind::imb && !imb_fits_label_stock(s);
    const std::string note = no_imb_room        ? " NO ROOM FOR THE IMB ON THIS STOCK "
                             : !st.note.empty() ? " " + st.note
                                                : std::string();
    put_cell_text(WINDOW_LABEL_STOCK, 0, note_row, list_cells, note.c_str());
}

// Moves the cursor to `index`, scrolling the page when it leaves it.
void move_to(ChooserState& st, int index) {
    const int count = static_cast<int>(st.stocks->size());
    // Example of scrolling: with top 0, moving to 20 gives top 20 - 16 + 1 = 5, which puts the
    // cursor on the page's last row.
    index = std::clamp(index, 0, count - 1);
    const int old_top = st.top;
    const int old_cursor = st.cursor;
    st.cursor = index;
    if (st.cursor < st.top) st.top = st.cursor;
    if (st.cursor >= st.top + list_rows) st.top = st.cursor - list_rows + 1;
    if (st.top != old_top) {
        draw_page(st);
    } else {
        // The page did not move, so only the old cursor row (now unhighlighted) and the new one
        // change.
        draw_row(st, old_cursor);
        draw_row(st, st.cursor);
    }
}

}  // namespace

std::string label_stock_row(const LabelStock& s, size_t width) {
    char size[32];
    if (metric(s))
        std::snprintf(size, sizeof size, "%5.1fx%5.1fmm", s.width * 25.4 / 300,
                      s.height * 25.4 / 300);
    else
        std::snprintf(size, sizeof size, "%5.2fx%5.2fin", s.width / 300, s.height / 300);
    char count[8];
    std::snprintf(count, sizeof count, "%4d", s.count());
    // Brand 12, part 14, description fills what is left before size (13) and count (4).
    const size_t tail = 13 + 4 + 2;
    // The fixed fields take 47 cells: 1+11 brand, 1+14 part, then a space, 13 size, a space and 4
    // count, with one space before the description. With list_cells 74 the description gets 27
    // cells. At 47 or fewer the description is empty and the final resize cuts the row.
    const size_t description = width > 12 + 14 + 2 + tail ? width - (12 + 14 + 2 + tail) : 0;
    std::string row = " " + fitted(s.built_in ? "(built in)" : s.brand, 11) + " " +
                      fitted(s.built_in ? "30 per page" : s.part, 14) + " " +
                      fitted(s.description, description) + " " + size + " " + count;
    row.resize(width, ' ');
    return row;
}

std::string label_stock_details(const LabelStock& s) {
    char text[100];
    // The buffer holds 100 bytes, so snprintf cuts a long paper name. A stock without paper shows
    // an empty name.
    std::snprintf(text, sizeof text, " LABEL %.3f x %.3f in (%.1f x %.1f mm), %d PER SHEET, %s",
                  s.width / 300, s.height / 300, s.width * 25.4 / 300, s.height * 25.4 / 300,
                  s.count(), s.paper ? s.paper->name : "");
    return text;
}

int find_label_stock_typed(const std::vector<LabelStock>& stocks, std::string_view text) {
    if (text.empty()) return -1;
    const std::string t = lower(text);
    // Each pass scans the whole list before the next starts, so a weaker kind of match never beats
    // a stronger one. For example, typing "51" finds a part beginning "51" before any earlier
    // stock whose description merely holds "51".
    for (int pass = 0; pass < 4; ++pass) {
        for (size_t i = 0; i < stocks.size(); ++i) {
            const LabelStock& s = stocks[i];
            const std::string part = lower(s.part);
            const bool found = pass == 0   ? part == t
                               : pass == 1 ? part.starts_with(t)
                               : pass == 2
                                   ? lower(s.brand + " " + s.part).find(t) != std::string::npos
                                   : lower(s.description).find(t) != std::string::npos;
            if (found) return static_cast<int>(i);
        }
    }
    return -1;
}

void label_stock_menu() {
    const LabelLibrary& library = label_library();
    ChooserState st;
    st.stocks = &library.stocks;
    // With no library note, the reason stocks were refused is shown instead.
    st.note = !library.note.empty() ? library.note : library.refused;
    if (const LabelStock* now = find_label_stock(library, label_stock_name()))
        st.cursor = static_cast<int>(now - library.stocks.data());
    // Centres the saved stock: cursor 20 gives top 12. Rows past the end are drawn blank.
    st.top = std::max(0, st.cursor - list_rows / 2);

    save_under(WINDOW_LABEL_STOCK, 0);
    // Runs on every return below, so the screen under the window is always restored.
    const ScopeExit restore([] { restore_under(WINDOW_LABEL_STOCK, 0); });
    draw_window(WINDOW_LABEL_STOCK);
    draw_page(st);
    for (;;) {
        draw_status(st);
        platform::set_wait_context("label stock chooser");
        const uint16_t key = wait_key_or_click();
        // A zero key means a mouse click. Waiting for the release keeps the click from being seen
        // again. Only the right button leaves.
        if (key == 0) {
            const bool right = right_button_down() != 0;
            wait_buttons_released();
            if (right) return;
            continue;
        }
        const uint8_t c = key_char(key);
        if (c == KEY_ENTER) {
            // Only Enter writes the setting; Esc and a right click keep the previous stock.
            save_label_stock(library.stocks[static_cast<size_t>(st.cursor)].name());
            return;
        }
        if (c == KEY_ESC) return;
        if (key == KEY_F1) {
            show_help(HELP_LABEL_STOCK);
        } else if (key == KEY_F2) {
            // Takes effect at once; the keys row and the IMB note are redrawn at the top of the
            // loop.
            save_label_barcode(!label_barcode_on());
        } else if (c == KEY_BACKSPACE) {
            // The cursor stays where it is; the shorter text is searched only when the next letter
            // is typed.
            if (!st.typed.empty()) st.typed.pop_back();
        } else if (c >= ' ' && c < 127) {
            if (st.typed.size() < search_limit) st.typed += static_cast<char>(c);
            // The whole typed text is searched again from the start of the list each time, not
            // from the cursor.
            const int found = find_label_stock_typed(library.stocks, st.typed);
            if (found >= 0)
                move_to(st, found);
            else
                st.typed.pop_back();  // nothing has it: the letter is not taken
        } else if (const std::optional<int> to = list_key_target(
                       key, st.cursor, list_rows, static_cast<int>(library.stocks.size()))) {
            move_to(st, *to);
        }
    }
}

void define_label_stock_window() {
    define_window(WINDOW_LABEL_STOCK, {2, 4, 78, 25, HELP_LABEL_STOCK, " SELECT THE LABEL STOCK "});
}
