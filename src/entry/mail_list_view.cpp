/*
 * Shows the active list as a scrolling table, one row per record with tag mark, number, first
 * line, town and ZIP, in a borrowed spare window, and returns the record the user opens with
 * Enter. View holds the index read whole from the file, the cursor, the top row and the record
 * numbers matching list_find_text; each key handler changes these and then redraws only what
 * changed. list_find_text lasts between views until reset_list_view_state, and find_in_active_list
 * uses it too. Sorting rewrites the file, renumbers the tags, rereads the index and recomputes the
 * matches. Record numbers and tags count from 1, while View's entry indexes count from 0.
 */
#include "entry/mail_list_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "entry/mail_list_browser.h"
#include "maillist/list_search.h"
#include "maillist/list_sort.h"
#include "maillist/mail_list.h"
#include "maillist/text_viewer.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/disk.h"
#include "platform/scope_guard.h"
#include "setup/colours.h"
#include "setup/setup.h"
#include "ui/graphics.h"
#include "ui/help.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/windows.h"

// Empty means nothing has been looked for yet, which N, P and T refuse.
std::string list_find_text;

void reset_list_view_state() { list_find_text.clear(); }

namespace {

// mail_list_view overwrites this entry's place and title and restores them through KeepWindowPlace
// when it returns.
constexpr int view_window = WINDOW_SPARE;  // borrowed, its place and title kept
constexpr int view_left = 1, view_top = 7, view_right = 79, view_bottom = 26;
constexpr int row_cells = 78;
// Rows inside the window: heading at 0, list rows 1 to 14, status at 15, key lines at 16 and 17.
constexpr int heading_row = 0;
constexpr int first_list_row = 1;
constexpr int list_rows = 14;
constexpr int status_row = 15;
constexpr int keys_row = 16;
constexpr size_t first_line_cells = 31;
constexpr size_t town_cells = 26;
// The find field's length, not counting its terminating zero.
constexpr int find_limit = 30;

const char* const view_title = " MAIL LIST VIEW - F1 HELP ";
const char* const keys_text =
    " SPACE TAG  ENTER OPEN  F FIND  N NEXT  P PREVIOUS  S SORT  ESC LEAVE";
const char* const tag_keys_text =
    " T TAG FOUND  A TAG ALL  U UNTAG ALL  Z ENVELOPES PER 3-DIGIT ZIP AREA";
const char* const find_title = " FIND IN EVERY LINE (CASE AND ACCENTS IGNORED) ";
const char* const not_found_text = " NO RECORD HOLDS: %s ";
const char* const sort_question = " SORT THE LIST BY  [Z]IP CODE  [S]URNAME  [N]AME  -  ESC: NO ";
const char* const sorted_text = " THE LIST IS SORTED BY %s ";
const char* const not_sorted_text = " THE LIST WAS NOT SORTED: IT IS UNCHANGED ";
const char* const tagged_found_text = " %u FOUND RECORDS TAGGED ";
const char* const nothing_found_yet_text = " FIND SOMETHING FIRST: PRESS F ";

// The active list read whole; false when it cannot be read or is not a list.
bool read_active_list(ListIndex& index) {
    std::vector<uint8_t> raw;
    const std::string path = mail_list_path();
    // An empty path or a failed read gives false; read_list_index decides whether the bytes are a
    // list.
    if (path.empty() || !platform::read_file(path, raw)) return false;
    return read_list_index(std::string(reinterpret_cast<const char*>(raw.data()), raw.size()),
                           index);
}

// Cut or padded with spaces to exactly width: "ZIP" at width 5 gives "ZIP  ".
std::string fitted(std::string_view s, size_t width) {
    std::string t(s.substr(0, std::min(s.size(), width)));
    t.resize(width, ' ');
    return t;
}

// The town's line of a record without its ZIP code: the line that holds the ZIP, else its last.
std::string_view town_text(const ListRecordText& r) {
    // With no ZIP line, the last line is taken whole; otherwise the line is cut at the last
    // occurrence of the five-digit ZIP and loses trailing spaces and commas, so "SPRINGFIELD, IL
    // 62704" gives "SPRINGFIELD, IL".
    if (r.line_count == 0) return {};
    std::string_view town = r.line(r.zip.line >= 0 ? r.zip.line : r.line_count - 1);
    if (r.zip.line >= 0) {
        const size_t at = town.rfind(r.zip.five);
        if (at != std::string_view::npos) town = town.substr(0, at);
        while (!town.empty() && (town.back() == ' ' || town.back() == ',')) town.remove_suffix(1);
    }
    return town;
}

std::string zip_text(const ListRecordText& r) {
    // "62704" alone, or "62704-1234" when a plus-4 part exists.
    return r.zip.plus4.empty() ? r.zip.five : r.zip.five + "-" + r.zip.plus4;
}

// cursor and top are entry indexes from 0; matches holds record numbers from 1, as next_match
// returns them.
struct View {
    ListIndex index;
    int cursor = 0;  // entry index
    int top = 0;
    std::vector<uint16_t> matches;  // of list_find_text
    int count() const { return static_cast<int>(index.entries.size()); }
};

void draw_row(const View& v, int i) {
    // Entries outside the shown page draw nothing; a page row past the last entry draws blank.
    const int row = i - v.top;
    if (row < 0 || row >= list_rows) return;
    std::string text(row_cells, ' ');
    if (i < v.count()) {
        const ListRecordText r = v.index.record_text(static_cast<size_t>(i));
        char number[16];
        std::snprintf(number, sizeof number, "%6d", i + 1);
        text = std::string(is_tagged(static_cast<uint16_t>(i + 1)) ? "\xFE" : " ") + number + " " +
               fitted(r.line(0), first_line_cells) + " " + fitted(town_text(r), town_cells) + " " +
               zip_text(r);
        // Cuts a ZIP text that runs past the row's end.
        text.resize(row_cells, ' ');
    }
    const bool highlighted = i == v.cursor;
    // The highlighted row swaps text and window colours around the draw and swaps them back, so
    // the style is left as it was.
    if (highlighted) std::swap(ui_style.text_colour, ui_style.window_colour);
    put_cell_text(view_window, 0, first_list_row + row, row_cells, text.c_str());
    if (highlighted) std::swap(ui_style.text_colour, ui_style.window_colour);
}

void draw_page(const View& v) {
    for (int i = 0; i < list_rows; ++i) draw_row(v, v.top + i);
}

void draw_status(const View& v) {
    char text[120];
    if (list_find_text.empty()) {
        std::snprintf(text, sizeof text, " RECORD %d OF %d", v.cursor + 1, v.count());
    } else {
        // snprintf cuts the status at 119 characters if the find text makes it longer.
        std::snprintf(text, sizeof text, " RECORD %d OF %d   FIND: %s  (%zu FOUND)", v.cursor + 1,
                      v.count(), list_find_text.c_str(), v.matches.size());
    }
    put_cell_text(view_window, 0, status_row, row_cells, text);
}

// The whole screen: heading lines as the browser has them, the window, the rows.
void draw_view(const View& v) {
    use_setup_colours();
    draw_desktop();
    draw_list_heading();
    use_setup_colours();
    hide_mouse();
    draw_window(view_window);
    const std::string heading = " RECORD " + fitted("FIRST LINE", first_line_cells) + " " +
                                fitted("TOWN", town_cells) + " ZIP CODE";
    put_cell_text(view_window, 0, heading_row, row_cells, heading.c_str());
    put_cell_text(view_window, 0, keys_row, row_cells, keys_text);
    put_cell_text(view_window, 0, keys_row + 1, row_cells, tag_keys_text);
    draw_page(v);
    show_mouse();
    // The rows' pixels, for clicks: one row a list line.
    window_geometry(view_window);
    set_click_region(
        REGION_FILE_LIST,
        {int16_t(last_client_rect.left - 1),
         int16_t(last_client_rect.top + first_list_row * ui_style.line_height - 1),
         int16_t(last_client_rect.right + 1),
         int16_t(last_client_rect.top + (first_list_row + list_rows) * ui_style.line_height)});
}

// Out-of-range targets go to the first or last record; the page scrolls just enough, so with top 0
// a move to entry 20 sets top to 20 - 14 + 1 = 7. The whole page is redrawn only when top changed,
// otherwise just the old and new cursor rows.
void move_to(View& v, int index) {
    if (v.count() == 0) return;
    index = std::clamp(index, 0, v.count() - 1);
    const int old_top = v.top, old_cursor = v.cursor;
    v.cursor = index;
    if (v.cursor < v.top) v.top = v.cursor;
    if (v.cursor >= v.top + list_rows) v.top = v.cursor - list_rows + 1;
    hide_mouse();
    if (v.top != old_top) {
        draw_page(v);
    } else {
        draw_row(v, old_cursor);
        draw_row(v, v.cursor);
    }
    show_mouse();
}

void say(const char* text, int ms) {
    use_setup_colours();
    timed_message(10, text, ms);
}

void say_not_found() {
    char text[80];
    std::snprintf(text, sizeof text, not_found_text, list_find_text.c_str());
    const AlarmColours alarm(AfterAlarm::setup_colours);
    timed_message(10, text, 2000);
}

// Goes to the next or previous match; a new find starts at the cursor's own record.
void go_to_match(View& v, bool forward, bool from_here) {
    // With from_here the record before the cursor is passed, so the cursor's own record can be the
    // first found; r is 0 when nothing matches and the cursor stays.
    const auto current = static_cast<uint16_t>(v.cursor + 1);
    const uint16_t r = next_match(v.matches, from_here ? uint16_t(current - 1) : current, forward);
    if (r == 0) {
        say_not_found();
        return;
    }
    move_to(v, r - 1);
}

void find_again(View& v, bool forward) {
    if (list_find_text.empty()) {
        say(nothing_found_yet_text, 2000);
        return;
    }
    go_to_match(v, forward, false);
}

void tag_found(View& v) {
    if (list_find_text.empty()) {
        say(nothing_found_yet_text, 2000);
        return;
    }
    // The message reports the count tag_records returns; the page is redrawn to show the new
    // marks.
    const int added = tag_records(v.matches);
    show_tag_count();
    char text[48];
    std::snprintf(text, sizeof text, tagged_found_text, unsigned(added));
    say(text, 1500);
    draw_page(v);
}

std::optional<SortOrder> ask_sort_order() {
    uint16_t answer = 0;
    {
        const AlarmColours alarm(AfterAlarm::setup_colours);
        const ShownMessage question(0, 10, 0, sort_question);
        answer = wait_key_or_click();
        // The buttons are released before the question closes, so the answering click does not
        // reach the view's loop; Esc or any other key means no sort.
        wait_buttons_released();
    }
    switch (std::toupper(key_char(answer))) {
        case 'Z': return SortOrder::zip;
        case 'S': return SortOrder::surname;
        case 'N': return SortOrder::name;
        default: return std::nullopt;
    }
}

void sort_view(View& v) {
    const std::optional<SortOrder> order = ask_sort_order();
    if (!order) return;
    const SortResult sorted = sort_list_file(mail_list_path(), *order);
    if (!sorted.ok) {
        const AlarmColours alarm(AfterAlarm::setup_colours);
        timed_message(10, not_sorted_text, 3000);
        return;
    }
    // Tags are renumbered before the cursor moves; new_numbers maps an old position from 0 to the
    // new record number, so a cursor on entry 4 with new_numbers[4] = 2 moves to entry 1.
    renumber_tags(sorted.new_numbers);
    const int old = v.cursor;
    ListIndex index;
    // If the sorted file cannot be read again, the old index stays.
    if (read_active_list(index)) v.index = std::move(index);
    if (old < static_cast<int>(sorted.new_numbers.size()))
        v.cursor = sorted.new_numbers[size_t(old)] - 1;
    // The clamp keeps the cursor at 0 for an empty list, and the page is centred on it.
    v.cursor = std::clamp(v.cursor, 0, std::max(0, v.count() - 1));
    v.top = std::max(0, v.cursor - list_rows / 2);
    if (!list_find_text.empty()) v.matches = find_records(v.index, list_find_text);
    draw_page(v);
    show_tag_count();
    char text[48];
    std::snprintf(text, sizeof text, sorted_text,
                  *order == SortOrder::zip       ? "ZIP CODE"
                  : *order == SortOrder::surname ? "SURNAME"
                                                 : "NAME");
    say(text, 1500);
}

// The envelopes a run would print per 3-digit ZIP area: the tagged records, else all.
void show_zip_areas(View& v) {
    // With no tags the list is empty, and zip_areas counts every record.
    const std::vector<uint16_t> tags(tagged_records, tagged_records + tagged_count);
    const std::vector<ZipArea> areas = zip_areas(v.index, tags);
    std::string text = tags.empty() ? "ALL RECORDS\n" : "TAGGED RECORDS\n";
    uint32_t total = 0;
    for (const ZipArea& a : areas) {
        char line[48];
        // The area left-aligned in 5 cells and its count right-aligned in 6, matching the TOTAL
        // line.
        std::snprintf(line, sizeof line, "%-5s %6u\n", a.area.c_str(), unsigned(a.envelopes));
        text += line;
        total += a.envelopes;
    }
    char line[48];
    std::snprintf(line, sizeof line, "TOTAL %6u\n", unsigned(total));
    text += line;
    MemoryInput input(text);
    view_text(input, " ENVELOPES PER 3-DIGIT ZIP AREA ", false);
    // Repaints the whole view once the text viewer closes.
    draw_view(v);
}

}  // namespace

bool ask_find_text() {
    char field[find_limit + 1] = {};
    // The field starts with the last find text; it was zeroed with room for 31 bytes, so 30 copied
    // characters still end in a zero.
    std::strncpy(field, list_find_text.c_str(), find_limit);
    int n = 0;
    {
        const KeepWindowPlace keep(WINDOW_TEXT_ENTRY);
        const KeepValue help(window_table[WINDOW_TEXT_ENTRY].help_topic, int{HELP_MAIL_LIST_FIND});
        // The text entry window's place and its help topic are restored when this block ends.
        n = input_window(WINDOW_TEXT_ENTRY, find_title, field, find_limit, 1);
    }
    use_setup_colours();
    // A cancelled or empty entry keeps the previous find text and returns false.
    if (n <= 0) return false;
    list_find_text = field;
    return true;
}

// Rereads the list on each call; without a find text or with an unreadable list it returns 0
// silently, otherwise 0 only after the not-found message.
uint16_t find_in_active_list(uint16_t current, bool forward, bool from_here) {
    ListIndex index;
    if (list_find_text.empty() || !read_active_list(index)) return 0;
    const std::vector<uint16_t> matches = find_records(index, list_find_text);
    const uint16_t r = next_match(matches, from_here ? uint16_t(current - 1) : current, forward);
    if (r == 0) say_not_found();
    return r;
}

// Returns the record opened with Enter, or 0 for Esc, a right click, or an empty or unreadable
// list; start is a record number from 1, clamped, so 0 opens at the first.
uint16_t mail_list_view(uint16_t start) {
    View v;
    if (!read_active_list(v.index) || v.count() == 0) return 0;
    if (!list_find_text.empty()) v.matches = find_records(v.index, list_find_text);
    v.cursor = std::clamp(int(start) - 1, 0, v.count() - 1);
    v.top = std::max(0, v.cursor - list_rows / 2);

    const KeepWindowPlace keep(view_window);
    window_table[view_window].left = view_left;
    window_table[view_window].top = view_top;
    window_table[view_window].right = view_right;
    window_table[view_window].bottom = view_bottom;
    window_table[view_window].title = view_title;
    // Declared after keep, so the click region is cleared and the colours reset before the window
    // entry is restored, on every return.
    const ScopeExit give_back([] {
        clear_click_region(REGION_FILE_LIST);
        use_setup_colours();
    });
    draw_view(v);
    for (;;) {
        hide_mouse();
        draw_status(v);
        show_mouse();
        platform::set_wait_context("mail list view");
        const uint16_t key = wait_key_or_click();
        // A key word of 0 means a mouse event, read here.
        if (key == 0) {
            read_mouse();
            if (right_button_down()) {
                wait_buttons_released();
                return 0;
            }
            if (left_button_down() && in_click_region(REGION_FILE_LIST)) {
                click_region_cell(list_rows, 1, REGION_FILE_LIST);
                const int i = v.top + region_cell_row;
                // The row is checked against both the page and the list length, so a click below
                // the last record does nothing.
                if (region_cell_row >= 0 && region_cell_row < list_rows && i < v.count()) {
                    // A click on the row under the cursor tags it, as Space does.
                    if (i == v.cursor) {
                        toggle_tag(static_cast<uint16_t>(i + 1));
                        draw_row(v, i);
                    } else {
                        move_to(v, i);
                    }
                }
            }
            wait_buttons_released();
            continue;
        }
        const uint8_t c = key_char(key);
        const int upper = std::toupper(c);
        if (c == KEY_ENTER) return static_cast<uint16_t>(v.cursor + 1);
        if (c == KEY_ESC) return 0;
        if (key == KEY_F1) {
            show_help(HELP_MAIL_LIST_VIEW);
        } else if (c == KEY_SPACE) {
            toggle_tag(static_cast<uint16_t>(v.cursor + 1));
            hide_mouse();
            draw_row(v, v.cursor);
            show_mouse();
        } else if (upper == 'F') {
            if (ask_find_text()) {
                v.matches = find_records(v.index, list_find_text);
                go_to_match(v, true, true);
            }
        } else if (upper == 'N' || upper == 'P') {
            find_again(v, upper == 'N');
        } else if (upper == 'T') {
            tag_found(v);
        } else if (upper == 'A' || upper == 'U') {
            if (upper == 'U') {
                clear_tags();
            } else {
                // A tags every record, 1 up to the count.
                std::vector<uint16_t> all(static_cast<size_t>(v.count()));
                for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint16_t>(i + 1);
                tag_records(all);
            }
            show_tag_count();
            hide_mouse();
            draw_page(v);
            show_mouse();
        } else if (upper == 'S') {
            sort_view(v);
        } else if (upper == 'Z') {
            show_zip_areas(v);
        } else if (const std::optional<int> to =
                       list_key_target(key, v.cursor, list_rows, v.count())) {
            move_to(v, *to);
        }
    }
}
