/*
 * Runs a modal file chooser in WINDOW_SELECT_FILE. select_file borrows the window, colours and
 * click region, draws the frame, and hands over to run_listing, which loops over keys and clicks
 * until a file is chosen or the chooser is left. Each directory visited becomes the process's
 * current directory; build_file_list reads it into a Listing through listing_entries. A
 * ListingPosition tracks the page's first entry and the highlighted cell. move_in_listing,
 * find_entry_from_cursor and start_position change that position without drawing, and run_listing
 * redraws the page when the top moves. A directory that cannot be read sets Listing::unreadable,
 * which changes what Enter and the status line do until another directory is read.
 */
#include "tools/file_selector.h"

#include <algorithm>
#include <cctype>

#include "platform/backend.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/scope_guard.h"
#include "platform/text.h"
#include "setup/colours.h"
#include "ui/graphics.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/windows.h"

// When nonzero, listings hold files only: no home, parent or directory entries, and only bare
// names within bare_name_limit.
int files_only_listing = 0;

namespace {

// Cells fill a page row by row, so entry top + row * listing_columns + column sits at (row,
// column).
constexpr int page_entries = listing_rows * listing_columns;
constexpr int page_step = 24;  // PgUp, PgDn and End move by six rows, not by a page
// The status and directory lines are 52 cells wide, on window rows 13 and 14.
constexpr int line_cells = 52;
constexpr int status_row = 13;
constexpr int directory_row = 14;
constexpr int directory_cells = 49;
// Once the typed prefix reaches 255 characters, further letters are not added, and the search
// repeats with the same prefix.
constexpr size_t typed_prefix_limit = 255;
constexpr char cut_mark = '\xAF';  // a name continues past its cell

const char* const home_entry = "~/";
const char* const parent_entry = "../";

// Names are shown in the program's code page; an accented small letter folds to its capital
// where the code page has one.
char fold(char c) {
    // ASCII folds with toupper. Other bytes go through Unicode, where U+00E0 to U+00FE, except
    // U+00F7, are small letters lying 0x20 above their capitals. A zero from unicode_to_cp437 is
    // taken as no capital in the code page, and the byte stays as it is.
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x80) return static_cast<char>(std::toupper(byte));
    const uint32_t u = platform::cp437_to_unicode(byte);
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7) {
        if (const uint8_t capital = platform::unicode_to_cp437(u - 0x20)) {
            return static_cast<char>(capital);
        }
    }
    return c;
}

// A typed character that can continue a name: a letter (accented and Greek ones of the code
// page too), a digit or a period.
bool typable(uint8_t c) {
    // Above ASCII, the accepted ranges are U+00C0 to U+024F without U+00D7 and U+00F7, plus the
    // Greek block U+0370 to U+03FF.
    if (c < 0x80) return std::isalnum(c) || c == '.';
    const uint32_t u = platform::cp437_to_unicode(c);
    return (u >= 0xC0 && u <= 0x24F && u != 0xD7 && u != 0xF7) || (u >= 0x370 && u <= 0x3FF);
}

// Compares byte by byte after folding, so both sides must already be in the code page.
bool starts_with_ignoring_case(std::string_view name, std::string_view prefix) {
    if (prefix.size() > name.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (fold(name[i]) != fold(prefix[i])) return false;
    }
    return true;
}

// The selector's own state for one call.
struct Listing {
    // status_text and enter_entry index entries with at.cursor, so the cursor must stay within
    // entries whenever there are any.
    std::vector<FileEntry> entries;
    std::string directory;  // of the listing, ending with '/'
    ListingPosition at;
    bool unreadable = false;  // the last directory asked for could not be read
};

// The inner block ends the AlarmColours object as soon as the message closes, before the listing
// is marked unreadable.
void disk_error_handler(Listing& listing) {
    {
        const AlarmColours alarm(AfterAlarm::colours_before);
        show_message(0, 10, 0, " CANNOT READ FLOPPY ", 1);
        platform::delay(2000);
        close_message();
    }
    listing.unreadable = true;
}

// An unreadable directory leaves only the way home in the listing.
void list_unreadable(Listing& listing) {
    // The position is reset too, because the old cursor may lie past the one entry left.
    listing.entries.clear();
    if (!files_only_listing && !platform::home_directory().empty()) {
        listing.entries.push_back({home_entry, EntryKind::home});
    }
    listing.at = {};
}

void build_file_list(Listing& listing, const std::string& name_pattern) {
    // The listing describes the process's current directory, which callers change before calling
    // this.
    listing.directory = platform::current_directory();
    listing.at = {};
    if (!platform::directory_readable(listing.directory)) {
        disk_error_handler(listing);
        list_unreadable(listing);
        return;
    }
    const std::string home = platform::home_directory();
    // Home is offered only when it is known and is not this directory; the parent is hidden at the
    // root.
    listing.entries = listing_entries(
        platform::find_files(listing.directory, "*"), name_pattern, files_only_listing != 0,
        !home.empty() && home != listing.directory, listing.directory == "/");
}

void draw_entry(const Listing& listing, int index, int row, int column, bool highlighted) {
    // Indexes past the end draw an empty cell, which clears whatever an earlier page left there.
    const std::string text = index < static_cast<int>(listing.entries.size())
                                 ? entry_cell_text(listing.entries[index].name)
                                 : std::string();
    // The highlight is drawn by swapping text and window colours in ui_style for this one call and
    // swapping them back afterwards.
    if (highlighted) std::swap(ui_style.text_colour, ui_style.window_colour);
    put_cell_text(WINDOW_SELECT_FILE, column * listing_cell_width, row, listing_cell_width,
                  text.c_str());
    if (highlighted) std::swap(ui_style.text_colour, ui_style.window_colour);
}

void draw_file_page(const Listing& listing) {
    // Redraws every cell of the page from at.top, empty ones past the end included, with the
    // cursor held hidden throughout.
    cursor_held_hidden = 1;
    hide_mouse();
    for (int row = 0; row < listing_rows; ++row) {
        for (int column = 0; column < listing_columns; ++column) {
            draw_entry(listing, listing.at.top + row * listing_columns + column, row, column,
                       false);
        }
    }
    cursor_held_hidden = 0;
    show_mouse();
}

std::string status_text(const Listing& listing) {
    // An empty listing gives a blank status line.
    if (listing.entries.empty()) return std::string();
    const FileEntry& entry = listing.entries[listing.at.cursor];
    std::string text;
    switch (entry.kind) {
        case EntryKind::home: text = " SHOW FILES IN YOUR HOME DIRECTORY"; break;
        case EntryKind::directory:
            // Directory names end in '/', so the parent is recognised by comparing with
            // parent_entry.
            text = entry.name == parent_entry
                       ? " SHOW FILES IN THE PARENT DIRECTORY"
                       : " SHOW FILES IN SUB-DIRECTORY " + platform::cp437_from_utf8(entry.name);
            break;
        case EntryKind::file:
            text = " SELECT THIS FILE: ---> " + platform::cp437_from_utf8(entry.name) + " ";
            break;
    }
    // A text longer than 51 cells becomes its first 50 characters plus cut_mark, 51 in all.
    if (text.size() > line_cells - 1) text = text.substr(0, line_cells - 2) + cut_mark;
    return text;
}

void show_selector_status(const Listing& listing) {
    // The status is white on green and the directory red on the window colour. Both of the
    // caller's colours are back as they were at the end: the background at the second
    // set_ui_colours, the text at the last line.
    const int16_t text = ui_style.text_colour;
    const int16_t background = ui_style.window_colour;
    set_ui_colours(platform::WHITE, platform::GREEN);
    put_cell_text(WINDOW_SELECT_FILE, 0, status_row, line_cells, status_text(listing).c_str());
    set_ui_colours(platform::RED, background);
    // An unreadable directory shows the floppy warning in place of its path.
    const std::string where =
        listing.unreadable
            ? std::string(" == CAN'T READ THE FLOPPY == ")
            : text_tail(platform::cp437_from_utf8(listing.directory), directory_cells);
    put_cell_text(WINDOW_SELECT_FILE, 0, directory_row, line_cells, where.c_str());
    set_ui_text_colour(text);
}

// What the user did in one step of the listing.
enum class Step { none, choose, cancel };

// Waits for one key or click. A key returns Step::none with key set, and a right click cancels. A
// left click on a filled cell moves the cursor there, highlights it and returns choose. Every
// other click returns none with key 0, which run_listing skips.
Step next_input(Listing& listing, uint16_t& key) {
    platform::set_wait_context("file selector");
    key = wait_key_or_click();
    if (key != 0) return Step::none;
    read_mouse();
    const bool right = right_button_down() != 0;
    const bool inside = !right && left_button_down() && in_click_region(REGION_FILE_LIST);
    // A click acts once: the next wait starts with the buttons up.
    wait_buttons_released();
    if (right) return Step::cancel;
    if (!inside) return Step::none;
    click_region_cell(listing_rows, listing_columns, REGION_FILE_LIST);
    const int row = region_cell_row;
    const int column = region_cell_col;
    // Cells outside the grid, and blank cells past the last entry, do nothing.
    if (row < 0 || row >= listing_rows || column < 0 || column >= listing_columns) {
        return Step::none;
    }
    const int index = listing.at.top + row * listing_columns + column;
    if (index >= static_cast<int>(listing.entries.size())) return Step::none;
    listing.at.cursor = index;
    listing.at.row = row;
    listing.at.column = column;
    draw_entry(listing, index, row, column, true);
    return Step::choose;
}

// Walks into the entry under the cursor. Returns the chosen file's name when it is one.
std::optional<std::string> enter_entry(Listing& listing, const std::string& starting_directory,
                                       const std::string& name_pattern) {
    // While the listing is unreadable, Enter or a click leads back to the starting directory,
    // whatever entry the cursor shows.
    if (listing.unreadable) {
        // The way out of an unreadable directory is the one the listing started in.
        listing.unreadable = false;
        if (!platform::change_directory(starting_directory)) {
            disk_error_handler(listing);
            list_unreadable(listing);
            return std::nullopt;
        }
        build_file_list(listing, name_pattern);
        return std::nullopt;
    }
    const FileEntry& entry = listing.entries[listing.at.cursor];
    std::string target;
    switch (entry.kind) {
        // A file ends the walk with its bare name; select_file adds the directory when asked.
        case EntryKind::file: return entry.name;
        case EntryKind::home: target = platform::home_directory(); break;
        // The entry's name ends in '/', so the parent entry gives the listing's directory plus
        // "../".
        case EntryKind::directory: target = listing.directory + entry.name; break;
    }
    // A directory that cannot be entered lists only the way home and marks the listing unreadable.
    if (!platform::change_directory(target)) {
        disk_error_handler(listing);
        list_unreadable(listing);
        return std::nullopt;
    }
    build_file_list(listing, name_pattern);
    return std::nullopt;
}

std::optional<std::string> run_listing(Listing& listing, const std::string& pattern) {
    std::string name_pattern = pattern;
    std::string starting_directory = platform::current_directory();
    const auto slash = pattern.rfind('/');
    if (slash != std::string::npos) {
        name_pattern = pattern.substr(slash + 1);
        starting_directory = pattern.substr(0, slash + 1);
    }
    if (platform::change_directory(starting_directory)) {
        starting_directory = platform::current_directory();  // whole, however it was given
        build_file_list(listing, name_pattern);
    } else {
        disk_error_handler(listing);
        // The directory shown is wherever the process still is.
        listing.directory = platform::current_directory();
        list_unreadable(listing);
    }
    // The cursor starts on the first real entry, past home and parent.
    listing.at = start_position(listing.entries);
    draw_file_page(listing);

    // Holds the letters typed so far, matched against names from the cursor on; a miss or any
    // other key empties it.
    std::string typed_prefix;
    for (;;) {
        const int count = static_cast<int>(listing.entries.size());
        if (count > 0)
            draw_entry(listing, listing.at.cursor, listing.at.row, listing.at.column, true);
        show_selector_status(listing);

        uint16_t key = 0;
        const Step step = next_input(listing, key);
        if (step == Step::cancel) return std::nullopt;
        // A click that chose nothing leaves nothing to undo or redraw.
        if (step == Step::none && key == 0) continue;
        if (step == Step::none && count > 0) {
            // The highlight is taken off before the key moves the cursor; the loop's top puts it
            // on the new entry.
            draw_entry(listing, listing.at.cursor, listing.at.row, listing.at.column, false);
        }
        const int top_before = listing.at.top;
        const uint8_t c = key_char(key);
        if (step == Step::choose || c == KEY_ENTER) {
            // An empty, readable listing has nothing to enter, so Enter ends the selector with no
            // choice.
            if (count == 0 && !listing.unreadable) return std::nullopt;
            if (auto chosen = enter_entry(listing, starting_directory, name_pattern)) {
                return chosen;
            }
            // A new directory starts a new search and a new page.
            typed_prefix.clear();
            draw_file_page(listing);
            continue;
        }
        if (c == KEY_ESC) return std::nullopt;
        if (typable(c)) {
            if (typed_prefix.size() < typed_prefix_limit) typed_prefix += static_cast<char>(c);
            // On a miss, the prefix is cleared and find_entry_from_cursor has already reset the
            // position to the start.
            if (!find_entry_from_cursor(listing.at, listing.entries, typed_prefix)) {
                typed_prefix.clear();
            } else {
                const FileEntry& entry = listing.entries[listing.at.cursor];
                // When the prefix spells a file's whole shown name, that file is chosen without
                // Enter.
                if (entry.kind == EntryKind::file &&
                    platform::cp437_from_utf8(entry.name).size() == typed_prefix.size()) {
                    return entry.name;
                }
            }
            if (listing.at.top != top_before) draw_file_page(listing);
            continue;
        }
        // Any other plain character ends the typed search; extended keys, with character 0, go on
        // to move the cursor.
        if (c != 0) {
            typed_prefix.clear();
            continue;
        }
        // move_in_listing returns true when the page scrolled and false when only the cursor moved
        // within it.
        if (move_in_listing(listing.at, key, count)) draw_file_page(listing);
    }
}

}  // namespace

namespace {

// A name pattern may be several, separated by ';'.
bool matches_any(std::string_view patterns, std::string_view name) {
    // Splits at each ';' and tries the pieces in order, so "*.txt;*.doc" accepts a name either
    // pattern matches. The last piece runs to the end because substr(0, npos) takes the rest.
    for (;;) {
        const size_t end = patterns.find(';');
        if (platform::name_matches(patterns.substr(0, end), name)) return true;
        if (end == std::string_view::npos) return false;
        patterns.remove_prefix(end + 1);
    }
}

}  // namespace

// Builds the listing in a fixed order: home, parent, directories sorted by name with '/' added,
// then matching files sorted by name. Names starting with '.' never appear. '..' becomes the
// parent entry only when the directory reports it and is not the root. Sorting compares bytes, so
// capitals come before small letters.
std::vector<FileEntry> listing_entries(const std::vector<platform::DirEntry>& everything,
                                       std::string_view name_pattern, bool files_only,
                                       bool show_home, bool at_root) {
    std::vector<FileEntry> entries;
    if (!files_only) {
        if (show_home) entries.push_back({home_entry, EntryKind::home});
        const bool has_parent =
            !at_root && std::any_of(everything.begin(), everything.end(),
                                    [](const auto& e) { return e.is_directory && e.name == ".."; });
        if (has_parent) entries.push_back({parent_entry, EntryKind::directory});
        std::vector<FileEntry> directories;
        for (const platform::DirEntry& e : everything) {
            if (!e.is_directory || e.name.empty() || e.name[0] == '.') continue;
            directories.push_back({e.name + "/", EntryKind::directory});
        }
        std::sort(directories.begin(), directories.end(),
                  [](const FileEntry& a, const FileEntry& b) { return a.name < b.name; });
        entries.insert(entries.end(), directories.begin(), directories.end());
    }
    std::vector<FileEntry> files;
    for (const platform::DirEntry& e : everything) {
        if (e.is_directory || e.name.empty() || e.name[0] == '.') continue;
        if (!matches_any(name_pattern, e.name)) continue;
        // A name the caller keeps as a bare name must fit its field whole and hold no path.
        if (files_only && (e.name.size() > bare_name_limit || !platform::is_bare_name(e.name))) {
            continue;
        }
        files.push_back({e.name, EntryKind::file});
    }
    std::sort(files.begin(), files.end(),
              [](const FileEntry& a, const FileEntry& b) { return a.name < b.name; });
    entries.insert(entries.end(), files.begin(), files.end());
    return entries;
}

std::string entry_cell_text(const std::string& name) {
    // A cell shows one character less than its width. Longer names keep cells - 1 characters plus
    // cut_mark, so no name takes more than cells.
    constexpr size_t cells = listing_cell_width - 1;
    const std::string shown = platform::cp437_from_utf8(name);
    if (shown.size() <= cells) return shown;
    return shown.substr(0, cells - 1) + cut_mark;
}

ListingPosition start_position(const std::vector<FileEntry>& entries) {
    ListingPosition at;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Home and parent are passed over; when nothing else exists, the cursor keeps its default.
        if (entries[i].kind == EntryKind::home || entries[i].name == parent_entry) continue;
        at.cursor = static_cast<int>(i);
        break;
    }
    // The first page shows the start unless it lies further on.
    while (at.cursor - at.top >= page_entries) at.top += listing_columns;
    // Row and column follow from the cursor's offset into the page, row by row.
    at.row = (at.cursor - at.top) / listing_columns;
    at.column = (at.cursor - at.top) % listing_columns;
    return at;
}

// Moves the position for one extended key. true means the page must be redrawn (top changed, or
// Home); false means only the highlight moves.
bool move_in_listing(ListingPosition& at, uint16_t key, int count) {
    switch (key) {
        case KEY_HOME: at = {}; return true;
        case KEY_UP:
            if (at.row > 0) {
                at.cursor -= listing_columns;
                --at.row;
                return false;
            }
            if (at.top == 0) return false;
            at.top -= listing_columns;
            at.cursor -= listing_columns;
            return true;
        case KEY_DOWN:
            if (at.row < listing_rows - 1) {
                // Down moves only when an entry exists one row below, that is when cursor +
                // listing_columns < count.
                if (count - at.cursor < listing_columns + 1) return false;
                at.cursor += listing_columns;
                ++at.row;
                return false;
            }
            // Scrolls only when entries lie past the page; if the cell below is empty, the cursor
            // moves left to the last entry. With 4 columns, 5 rows, count 30, top 8 and cursor 27
            // in column 3, top becomes 12, and cursor 31 is pulled back to 29 with column 1.
            if (count - at.top < page_entries + 1) return false;
            at.top += listing_columns;
            at.cursor += listing_columns;
            if (at.cursor >= count) {
                at.column -= at.cursor - (count - 1);
                at.cursor = count - 1;
            }
            return true;
        case KEY_LEFT:
            if (at.column > 0) {
                --at.column;
                --at.cursor;
            }
            return false;
        case KEY_RIGHT:
            // Right stops at the row's end and at the last entry.
            if (at.column < listing_columns - 1 && at.cursor < count - 1) {
                ++at.column;
                ++at.cursor;
            }
            return false;
        case KEY_PGUP:
            // PgUp and PgDn move the top by page_step and put the cursor on the page's first cell.
            at.top = std::max(0, at.top - page_step);
            at.cursor = at.top;
            at.row = at.column = 0;
            return true;
        case KEY_PGDN:
            // PgDn needs more than page_step entries from the top, so the page after the move is
            // never empty.
            if (count - at.top <= page_step) return false;
            at.top += page_step;
            at.cursor = at.top;
            at.row = at.column = 0;
            return true;
        // End advances the top in page_step jumps from where it is, until page_step or fewer
        // entries remain.
        case KEY_END:
            while (count - at.top > page_step) at.top += page_step;
            at.cursor = at.top;
            at.row = at.column = 0;
            return true;
        default: return false;
    }
}

bool find_entry_from_cursor(ListingPosition& at, const std::vector<FileEntry>& entries,
                            std::string_view prefix) {
    // Walks forward from the cursor, keeping row and column in step and scrolling one row whenever
    // the cursor leaves the page's last row; names are compared in the code page.
    const int count = static_cast<int>(entries.size());
    while (at.cursor < count) {
        if (starts_with_ignoring_case(platform::cp437_from_utf8(entries[at.cursor].name), prefix))
            return true;
        ++at.cursor;
        if (++at.column == listing_columns) {
            at.column = 0;
            if (++at.row == listing_rows) {
                at.row = listing_rows - 1;
                at.top += listing_columns;
            }
        }
    }
    // No match from the cursor onward resets the whole position to the start.
    at = {};
    return false;
}

std::optional<std::string> select_file(const char* title, const std::string& pattern,
                                       bool want_full_path) {
    // Everything the selector borrows is put back however it ends, Ctrl-Break included.
    WindowDescriptor& window = window_table[WINDOW_SELECT_FILE];
    // The window's cells are held at 14,5 to 66,21 while the selector runs.
    const KeepValue keep_text(ui_style.text_colour);
    const KeepValue keep_background(ui_style.window_colour);
    const KeepValue keep_left(window.left, 14);
    const KeepValue keep_top(window.top, 5);
    const KeepValue keep_right(window.right, 66);
    const KeepValue keep_bottom(window.bottom, 21);
    const KeepValue keep_title(window.title);
    const KeptClickRegion keep_region(REGION_FILE_LIST);
    // The walk changes the process's current directory; this puts back the one in force when
    // select_file was called.
    const ScopeExit back_home(
        [directory = platform::current_directory()] { platform::change_directory(directory); });
    if (title != nullptr) window.title = title;

    // The screen under the window is saved before drawing. put_back_screen is declared after
    // back_home, so on leaving the screen comes back before the directory and the kept values.
    save_under(WINDOW_SELECT_FILE, 0);
    const ScopeExit put_back_screen([] { restore_under(WINDOW_SELECT_FILE, 0); });
    draw_window(WINDOW_SELECT_FILE);
    const int left = window.left * ui_style.char_width;
    const int top = window.top * ui_style.line_height;
    // The list's click region starts one pixel above and left of the window's cell origin and
    // spans line_cells columns by listing_rows lines.
    set_click_region(REGION_FILE_LIST,
                     {static_cast<int16_t>(left - 1), static_cast<int16_t>(top - 1),
                      static_cast<int16_t>(left + line_cells * ui_style.char_width),
                      static_cast<int16_t>(top + listing_rows * ui_style.line_height)});

    Listing listing;
    std::optional<std::string> chosen = run_listing(listing, pattern);
    // listing.directory ends with '/', so the bare name joins it directly.
    if (chosen && want_full_path) return listing.directory + *chosen;
    return chosen;
}

// Turns files-only listings off again.
void reset_file_selector_state() { files_only_listing = 0; }

void define_file_selector_window() {
    // These are zero cells; select_file gives the window its place on each call.
    define_window(WINDOW_SELECT_FILE, {0, 0, 0, 0, HELP_NONE, " SELECT FILE "});
}
