/*
 * Browses the active mail list one record at a time, loading each record into the destination
 * address and showing it in its window. Keys and clicks alike are turned by browser_key into a
 * BrowserStep that holds an action and the next record; run_browser acts on the step and loops.
 * browse_mail_list switches between this browser and the list view, each handing the other a
 * record to start at, until one of them is left for the main screen. The search panel's letter
 * colours come from letter_first, and letter_next is cleared whenever a step asks the letter walks
 * to restart.
 */
#include "entry/mail_list_browser.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "entry/address_entry.h"
#include "entry/mail_list_view.h"
#include "maillist/mail_list.h"
#include "platform/backend.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/scope_guard.h"
#include "platform/text.h"
#include "setup/colours.h"
#include "setup/panel.h"
#include "setup/setup.h"
#include "ui/graphics.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/windows.h"

namespace {

constexpr int button_top = 180;
constexpr int button_left = 111;
constexpr int button_width = 70;
constexpr int button_height = 32;
// Six buttons of 70 pixels from x 111, so the row ends at 531; the click region is split into six
// equal columns, one for each button.
constexpr int button_count = 6;

const char* const banner_text = " Tarvinel - Envelope Addressing Software ";
const char* const empty_list_text = " MAIL LIST FILE IS EMPTY - ADD A NAME ";
const char* const prompt_text = " PLEASE SELECT THE ADDRESS YOU WANT  -  F1 HELP ";
const char* const first_name_text = " 1 - SEARCH USING FIRST NAME  ";
const char* const last_name_text = " 2 - SEARCH USING LAST NAME   ";

// The program's name along the top of the screen, white on the title bars' green.
void draw_banner() {
    show_message_in(platform::WHITE, platform::GREEN, 0, 1, 0, banner_text, 0);
    use_setup_colours();
}

struct Button {
    const char* cap;  // first caption line, drawn in a key cap when boxed
    bool boxed;
    const char* line;  // second caption line
    int face;
};
const Button buttons[button_count] = {
    {"DELETE", true, "RECORD", platform::GREEN},
    {"\x1B GOTO", false, "START", platform::DARKGRAY},
    {"\x18 UP", false, "ONE", platform::DARKGRAY},
    {"\x19 DOWN", false, "ONE", platform::DARKGRAY},
    {"\x1A GOTO", false, "END", platform::DARKGRAY},
    {"TAB", true, "TAG RECORD", platform::BLACK},
};

// A 3-pixel yellow frame surrounds the face colour, with bevels lit from the top left. Captions
// use text kind 2, and the UI font kind is set back at the end.
void draw_button(int x, const Button& b) {
    const int y = button_top;
    const int r = x + button_width - 1;
    const int bottom = y + button_height - 1;
    platform::set_fill_style(platform::SOLID_FILL, platform::YELLOW);
    platform::bar(x, y, r, bottom);
    platform::set_fill_style(platform::SOLID_FILL, b.face);
    platform::bar(x + 3, y + 3, r - 3, bottom - 3);
    // Bevels: light above and left, dark below and right, outside and inside the frame.
    platform::set_colour(platform::WHITE);
    platform::line(x, y, r, y);
    platform::line(x, y, x, bottom);
    platform::line(x + 3, bottom - 3, r - 3, bottom - 3);
    platform::line(r - 3, y + 3, r - 3, bottom - 3);
    platform::set_colour(platform::BLACK);
    platform::line(x, bottom, r, bottom);
    platform::line(r, y, r, bottom);
    platform::line(x + 3, y + 3, r - 3, y + 3);
    platform::line(x + 3, y + 3, x + 3, bottom - 3);

    platform::set_text_kind(2);
    platform::set_colour(platform::WHITE);
    const int cap_width = platform::text_width(b.cap);
    const int line_width = platform::text_width(b.line);
    const int cap_x = x + (button_width - cap_width) / 2;
    platform::out_text_xy(cap_x, y + 6, b.cap);
    // Only the boxed buttons (DELETE and TAB) get a key cap drawn around the first caption line.
    if (b.boxed) platform::rectangle(cap_x - 2, y + 5, cap_x + cap_width + 1, y + 15);
    platform::out_text_xy(x + (button_width - line_width) / 2, y + 18, b.line);
    platform::set_text_kind(ui_style.ui_font_kind);
}

void draw_buttons() {
    hide_mouse();
    set_click_region(REGION_BROWSER_BUTTONS,
                     {button_left, button_top, button_left + button_count * button_width,
                      button_top + button_height - 1});
    for (int i = 0; i < button_count; ++i) draw_button(button_left + i * button_width, buttons[i]);
    show_mouse();
}

void draw_record_line(uint16_t current) {
    char text[48];
    // Record 0, an emptied list, is never shown as tagged.
    const bool tagged = current != 0 && is_tagged(current);
    std::snprintf(text, sizeof text,
                  tagged ? " RECORD %5d OF %5d TAGGED " : " RECORD %5d OF %5d        ",
                  int(current), int(record_count));
    show_message_in(platform::WHITE, tagged ? platform::RED : platform::GREEN, 3, 18, 1, text, 0);
    use_setup_colours();
}

void draw_list_name() {
    char text[48];
    // At most file_name_size bytes of the name are printed, so a name that fills its field with no
    // terminating zero stays bounded; the text is placed to end before column 75.
    std::snprintf(text, sizeof text, " MAIL LIST: %.*s ", int(file_name_size),
                  setup.mail_list_name);
    use_setup_colours();
    show_message(75 - static_cast<int>(std::strlen(text)), 4, 1, text, 0);
}

// A click as the browser reads it: a button's action, a key it stands for, or nothing.
BrowserStep click_meaning(uint16_t current, uint16_t& key) {
    key = 0;
    if (in_click_region(REGION_BROWSER_BUTTONS)) {
        // The button row is one row of six cells, and the cell's column picks the key its button
        // stands for; a column outside 0..5 does nothing.
        click_region_cell(1, button_count, REGION_BROWSER_BUTTONS);
        static const uint16_t button_keys[button_count] = {KEY_DELETE, KEY_HOME, KEY_UP,
                                                           KEY_DOWN,   KEY_END,  '\t'};
        const int column = region_cell_col;
        if (column < 0 || column >= button_count) return {BrowserAction::none, current};
        BrowserStep step = browser_key(button_keys[column], current, record_count);
        step.reset_letter_walk = false;  // the GOTO END button keeps the letter walks
        return step;
    }
    // The letter rows have 13 cells each, A..M above and N..Z below. The clicked letter is handed
    // back in key so run_browser knows which letter was meant.
    if (in_click_region(REGION_FIRST_LETTERS)) {
        click_region_cell(1, 13, REGION_FIRST_LETTERS);
        if (region_cell_col >= 0 && region_cell_col < 13) key = uint16_t('A' + region_cell_col);
    } else if (in_click_region(REGION_LAST_LETTERS)) {
        click_region_cell(1, 13, REGION_LAST_LETTERS);
        if (region_cell_col >= 0 && region_cell_col < 13) key = uint16_t('N' + region_cell_col);
    } else if (in_click_region(REGION_BROWSER_MODE)) {
        click_region_cell(2, 1, REGION_BROWSER_MODE);
        // The top row of the mode panel is the first-name search; anything below it is the
        // last-name search.
        key = region_cell_row == 0 ? '1' : '2';
    }
    return key != 0 ? browser_key(key, current, record_count)
                    : BrowserStep{BrowserAction::none, current};
}

BrowserStep click_step(uint16_t current, uint16_t& key) {
    key = 0;
    read_mouse();
    // A right button leaves the browser; without a left button the click means nothing.
    if (right_button_down()) return {BrowserAction::leave, current};
    if (!left_button_down()) return {BrowserAction::none, current};
    const BrowserStep step = click_meaning(current, key);
    // A click acts once: the next wait starts with the button up.
    wait_buttons_released();
    return step;
}

void change_search_key(uint8_t key) {
    setup.mail_list_search_key = key;
    // The list is opened again under the new key before the panel is redrawn, and the panel's
    // letter colours come from letter_first.
    open_mail_list();
    draw_search_panel();
}

// The main screen again, the destination window showing the record chosen.
void redraw_screen() {
    use_setup_colours();
    draw_desktop();
    // draw_desktop has covered the address windows, so they are marked undrawn and the next shows
    // draw them whole.
    mark_address_windows_undrawn();
    show_return_address();
    show_dest_address();
    refresh_settings_panel();
}

void leave_browser() {
    close_mail_list_file();
    while (right_button_down()) platform::idle();
    while (left_button_down()) platform::idle();
    redraw_screen();
}

}  // namespace

BrowserStep browser_key(uint16_t key, uint16_t current, uint16_t count) {
    const uint8_t c = key_char(key);
    // Enter, Esc, the function keys, 1, 2 and letters work even on an empty list; every other key
    // needs at least one record.
    if (c == KEY_ENTER || c == KEY_ESC) return {BrowserAction::leave, current};
    if (key == KEY_F1) return {BrowserAction::help, current};
    if (key == KEY_F2) return {BrowserAction::list_view, current};
    if (key == KEY_F3) return {BrowserAction::find, current};
    if (key == KEY_F4) return {BrowserAction::find_next, current};
    if (key == KEY_F5) return {BrowserAction::find_previous, current};
    if (c == '1') return {BrowserAction::first_name, current};
    if (c == '2') return {BrowserAction::last_name, current};
    if (std::isalpha(c)) return {BrowserAction::letter, current};
    if (count == 0) return {BrowserAction::none, current};
    if (c == '\t') return {BrowserAction::tag, current};
    switch (key) {
        // Up at record 1 and Down at the last record stay where they are.
        case KEY_UP: return {BrowserAction::none, current > 1 ? uint16_t(current - 1) : current};
        case KEY_DOWN:
            return {BrowserAction::none, current < count ? uint16_t(current + 1) : current};
        case KEY_HOME:
        case KEY_LEFT: return {BrowserAction::none, 1};
        case KEY_END:
        // The true asks run_browser to restart the letter walks.
        case KEY_RIGHT: return {BrowserAction::none, count, true};
        case KEY_DELETE: return {BrowserAction::remove, current};
        default: return {BrowserAction::none, current};
    }
}

uint16_t find_next_with_letter(uint16_t first, uint16_t last, char letter) {
    // A first of 0, or a first past last, finds nothing.
    if (first == 0 || first > last) return 0;
    // r is 32 bits so that a last of 65535 still ends the loop.
    for (uint32_t r = first; r <= last; ++r) {
        // Only the first record is loaded by number and the rest are read in turn. Each read fills
        // setup.dest_address, so on return it holds the last record read. Any failed read ends the
        // search with 0.
        const int read = r == first ? load_record(uint16_t(r)) : read_next_record();
        if (!read) return 0;
        if (key_letter(setup.dest_address[0], setup.mail_list_search_key) == letter) {
            return uint16_t(r);
        }
    }
    return 0;
}

void draw_search_panel() {
    // The active search key shows white and the other black, both on red.
    const int first_colour = setup.mail_list_search_key == 0 ? platform::WHITE : platform::BLACK;
    const int last_colour = setup.mail_list_search_key == 0 ? platform::BLACK : platform::WHITE;
    show_message_in(first_colour, platform::RED, 3, 20, 1, first_name_text, 0);
    // The mode region spans from the first caption's top left to the second caption's bottom
    // right.
    const PixelRect first_box = last_message_box;
    show_message_in(last_colour, platform::RED, 3, 22, 1, last_name_text, 0);
    set_click_region(REGION_BROWSER_MODE,
                     {int16_t(first_box.left), int16_t(first_box.top),
                      int16_t(last_message_box.right), int16_t(last_message_box.bottom)});
    cursor_held_hidden = 1;
    hide_mouse();
    PixelRect corner[4];
    // Letters sit 5 columns apart from column 15, A..M on row 13 and N..Z on row 15; Q (i 16) is
    // at column 30, row 15. A letter whose letter_first entry is set shows green, otherwise red.
    for (int i = 0; i < 26; ++i) {
        const char text[2] = {char('A' + i), 0};
        const int col = 15 + (i % 13) * 5;
        const int row = i < 13 ? 13 : 15;
        show_message_in(platform::WHITE, letter_first[i] != 0 ? platform::GREEN : platform::RED,
                        col, row, 1, text, 0);
        // The boxes of A, M, N and Z are kept as the corners of the two letter regions.
        if (i == 0) corner[0] = last_message_box;
        if (i == 12) corner[1] = last_message_box;
        if (i == 13) corner[2] = last_message_box;
        if (i == 25) corner[3] = last_message_box;
    }
    set_click_region(REGION_FIRST_LETTERS, {int16_t(corner[0].left), int16_t(corner[0].top),
                                            int16_t(corner[1].right), int16_t(corner[1].bottom)});
    set_click_region(REGION_LAST_LETTERS, {int16_t(corner[2].left), int16_t(corner[2].top),
                                           int16_t(corner[3].right), int16_t(corner[3].bottom)});
    cursor_held_hidden = 0;
    show_mouse();
    use_setup_colours();
}

namespace {

// How the browser was left: to the list view at a record, or for good (the main screen drawn).
struct BrowserExit {
    bool list_view = false;
    uint16_t record = 0;
};

// Opens the list; when it holds no record, says so and draws the main screen. False then.
// Opens the list; a list without records is said so and the main screen redrawn. Reading the
// list empties the destination address: keep_address puts it back however this ends, and
// before the redraw, so that the screen shows it as it was.
bool list_has_records(bool keep_address = false) {
    RecordLines kept;
    std::memcpy(kept, setup.dest_address, sizeof kept);
    const auto put_back = [&] {
        if (keep_address) std::memcpy(setup.dest_address, kept, sizeof kept);
    };
    const ScopeExit put_back_on_leaving(put_back);
    if (open_mail_list() != 0) return true;
    close_mail_list_file();
    use_setup_colours();
    show_message(0, 10, 0, empty_list_text, 0);
    platform::delay(4000);
    put_back();
    redraw_screen();
    return false;
}

BrowserExit run_browser(uint16_t start) {
    // The list file, the search-panel hook, the click regions and the colours are given back
    // however the browser ends.
    set_search_panel_drawer(draw_search_panel);
    const ScopeExit give_back([] {
        close_mail_list_file();
        set_search_panel_drawer(nullptr);
        for (int k : {REGION_BROWSER_BUTTONS, REGION_FIRST_LETTERS, REGION_LAST_LETTERS,
                      REGION_BROWSER_MODE}) {
            clear_click_region(k);
        }
        use_setup_colours();
    });
    // An empty list has already redrawn the main screen, so the plain exit is returned.
    if (!list_has_records()) return {};
    draw_desktop();
    draw_banner();
    draw_search_panel();
    draw_list_name();
    show_tag_count();
    {
        const AlarmColours alarm(AfterAlarm::setup_colours);
        show_message(0, 7, 0, prompt_text, 0);
    }
    draw_buttons();
    mark_address_windows_undrawn();

    // A start outside 1..record_count opens at record 1.
    uint16_t current = start >= 1 && start <= record_count ? start : 1;
    for (;;) {
        // current is 0 only after the last record has been deleted.
        if (current != 0) {
            load_record(current);
        } else {
            std::memset(setup.dest_address, 0, sizeof setup.dest_address);  // the list is empty
        }
        use_setup_colours();
        show_dest_address();
        draw_record_line(current);

        platform::set_wait_context("mail list browser");
        uint16_t key = wait_key_or_click();
        const BrowserStep step =
            key != 0 ? browser_key(key, current, record_count) : click_step(current, key);
        current = step.record;
        if (step.reset_letter_walk) std::memset(letter_next, 0, sizeof letter_next);
        switch (step.action) {
            case BrowserAction::none: break;
            case BrowserAction::help: show_help(HELP_MAIL_LIST_BROWSER); break;
            // Leaving redraws the main screen; the list view exit skips the redraw and hands back
            // the record shown.
            case BrowserAction::leave: leave_browser(); return {};
            case BrowserAction::list_view: return {true, current};
            case BrowserAction::find:
            case BrowserAction::find_next:
            case BrowserAction::find_previous: {
                // F3 always asks for text, while F4 and F5 ask only when none has been given yet;
                // a cancelled question leaves the record as it was.
                if (step.action == BrowserAction::find || list_find_text.empty()) {
                    if (!ask_find_text()) break;
                }
                const uint16_t r =
                    find_in_active_list(current, step.action != BrowserAction::find_previous,
                                        step.action == BrowserAction::find);
                // No match keeps the current record.
                if (r != 0) current = r;
                break;
            }
            case BrowserAction::remove:
                delete_record(current);
                // Example: deleting record 10 of 10 moves to record 9; deleting the only record
                // leaves 0.
                if (current > record_count) current = record_count;
                break;
            case BrowserAction::tag: toggle_tag(current); break;
            case BrowserAction::first_name: change_search_key(0); break;
            case BrowserAction::last_name: change_search_key(1); break;
            case BrowserAction::letter: {
                // Any letter, lower case included, becomes 0..25; when no record is found, a short
                // tone sounds and the record stays.
                const int i = std::toupper(key_char(key)) - 'A';
                const uint16_t r =
                    quick_search(i, record_count, letter_first, letter_next, find_next_with_letter);
                if (r == 0) {
                    platform::tone(300, 90);
                } else {
                    current = r;
                }
                break;
            }
        }
    }
}

}  // namespace

void draw_list_heading() {
    draw_banner();
    draw_list_name();
    show_tag_count();
}

void browse_mail_list(uint16_t start, bool list_view_first) {
    if (list_view_first) {
        // The view leaves the destination address as it was, on the screen too.
        if (!list_has_records(true)) return;
        // The list only needed opening for the check, and it is closed again before the view.
        close_mail_list_file();
    }
    // After the first round, every browser exit to the list view comes back here with view on,
    // starting the view at the record the browser was showing.
    for (bool view = list_view_first;; view = true) {
        if (view) {
            const uint16_t chosen = mail_list_view(start);
            // A view left without a choice ends browsing at the main screen.
            if (chosen == 0) {
                redraw_screen();
                return;
            }
            start = chosen;
        }
        const BrowserExit exit = run_browser(start);
        // A browser left for good has already redrawn the screen.
        if (!exit.list_view) return;
        start = exit.record;
    }
}
