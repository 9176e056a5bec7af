/*
 * Runs address entry. The destination address and the chosen one of six return addresses are typed
 * a line at a time into the address line window, and each line is shown at once in the return or
 * destination window. On the first line a key hook offers a one-key erase of the whole address.
 * The return address is first picked from six cards drawn over a saved part of the screen, and
 * that part is put back before any line is typed. The two drawn flags decide whether a show draws
 * the whole window or only clears and rewrites it, so they must be reset whenever the screen
 * behind the windows is redrawn.
 */
#include "entry/address_entry.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/scope_guard.h"
#include "platform/text.h"
#include "setup/colours.h"
#include "setup/panel.h"
#include "setup/setup.h"
#include "ui/graphics.h"
#include "ui/help.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/windows.h"

namespace {

constexpr int shown_line_length = 36;  // longer lines are shown cut, stored whole

const char* const erase_address_message =
    " Press [DELETE] key NOW to erase entire address - F1 HELP ";
const char* const erase_line_message = " Press [DELETE] key NOW to erase entire line - F1 HELP ";

bool return_window_drawn = false;
bool dest_window_drawn = false;

// The first call after the flag is cleared draws the frame and sets the flag; later calls only
// clear the inside. Each of the six lines goes on its own row.
void show_address(int w, bool& drawn, const char (&lines)[address_line_count][address_line_size]) {
    set_title_bar_colour(platform::GREEN);
    if (!drawn) {
        draw_window(w);
        drawn = true;
    } else {
        clear_window(w);
    }
    for (int l = 0; l < address_line_count; ++l) {
        // The buffer is zeroed and one byte longer than the cut, so strncpy always leaves it
        // terminated; a 39-character line shows its first 36.
        char shown[shown_line_length + 1] = {};
        std::strncpy(shown, lines[l], shown_line_length);
        set_window_cursor(w, 0, l);
        window_print(w, shown);
    }
}

// A message in white on red, in the setup's colours again right after it is drawn.
void show_erase_message(const char* text) {
    const AlarmColours alarm(AfterAlarm::colours_before);
    show_message(0, 13, 0, text, 1);
}

// The erase hooks see every key word of the first line's editor. Only Delete as the first key
// erases the whole target; F1 leaves the message and the hook in place.
enum class EraseTarget { dest, chosen_return, attention };
// The address the hook erases, set by install_erase_hook before the hook goes live.
EraseTarget erase_target = EraseTarget::dest;
// Our hook as last installed, so removing it never clears a hook put in edit_key_hook by someone
// else since.
EditKeyHook installed_hook = nullptr;

// F1 returns at once so help can be read with the offer still open. Any other key drops the hook
// and its message first, so the offer holds for one key only. Only Delete goes on to erase and
// returns 1.
int erase_hook(uint16_t key) {
    if (key == KEY_F1) return 0;
    edit_key_hook = nullptr;
    installed_hook = nullptr;
    close_message();
    if (key != KEY_DELETE) return 0;
    switch (erase_target) {
        case EraseTarget::dest:
            std::memset(setup.dest_address, 0, sizeof setup.dest_address);
            show_dest_address();
            break;
        case EraseTarget::chosen_return:
            // The chosen return address is erased, so return_address_choice must index one of the
            // six; choose_return_address edits only after the chooser returned a card 0..5.
            std::memset(setup.return_addresses[setup.return_address_choice], 0,
                        sizeof setup.return_addresses[0]);
            show_return_address();
            break;
        case EraseTarget::attention:
            // The attention line has no window of its own here; enter_attention_line refreshes the
            // settings panel after its entry.
            std::memset(setup.attention_line, 0, sizeof setup.attention_line);
            break;
    }
    return 1;
}

void install_erase_hook(EraseTarget target, const char* message) {
    erase_target = target;
    edit_key_hook = erase_hook;
    installed_hook = erase_hook;
    show_erase_message(message);
}

// An entry left without any key reaching the hook (a break, a click) must not leave the hook or
// its message behind.
void remove_erase_hook() {
    // When the hook has already run, it has cleared itself and its message. A hook that is not
    // ours is left alone.
    if (installed_hook != nullptr && edit_key_hook == installed_hook) {
        edit_key_hook = nullptr;
        close_message();
    }
    installed_hook = nullptr;
}

// The erase offer for the life of one entry: the hook and its message are gone when the entry is
// left, however it is left.
class EraseOffer {
public:
    EraseOffer(EraseTarget target, const char* message) { install_erase_hook(target, message); }
    ~EraseOffer() { remove_erase_hook(); }
    EraseOffer(const EraseOffer&) = delete;
    EraseOffer& operator=(const EraseOffer&) = delete;
};

// Line by line entry of a six-line address, stopping at an empty line, Esc or line 6.
void enter_address(char (&lines)[address_line_count][address_line_size], const char* prompt_format,
                   EraseTarget target, void (*show)()) {
    // Each prompt turns the title bar red again because show() sets it green; the colour found on
    // entry returns however the entry ends.
    const ScopeExit title_bar([kept = ui_style.title_bar_colour] { set_title_bar_colour(kept); });
    for (int line = 1; line <= address_line_count; ++line) {
        set_title_bar_colour(platform::RED);
        char prompt[64];
        // The format takes the line number 1..6, e.g. " Please Enter address line # 3 ".
        std::snprintf(prompt, sizeof prompt, prompt_format, line);
        const int result = [&] {
            if (line != 1) return input_window(WINDOW_ADDRESS_LINE, prompt, lines[line - 1], 39, 1);
            const EraseOffer offer(target, erase_address_message);
            return input_window(WINDOW_ADDRESS_LINE, prompt, lines[line - 1], 39, 1);
        }();
        // Every line is shown as typed, including the one that ends the entry.
        show();
        if (result < 1) break;
    }
}

// The return address cards.
constexpr int cards_left = 131, cards_top = 71, cards_right = 509, cards_bottom = 383;

// Card a sits 49 pixels below card a-1: card 0 at y 80, card 5 at y 325 down to 356, all inside
// the saved area that ends at 383. The chosen card has a white tab, a red disc and swapped text
// colours. Its text box shows the first two lines of that return address.
void draw_card(int a) {
    const bool chosen = a == setup.return_address_choice;
    const int x = 140, y = 80 + 49 * a;
    platform::set_fill_style(platform::SOLID_FILL, chosen ? platform::WHITE : platform::LIGHTGRAY);
    platform::bar(x, y, x + 28, y + 31);
    platform::set_colour(platform::BLACK);
    platform::rectangle(x, y, x + 28, y + 31);
    // The disc: a white ring around a red (chosen) or blue centre.
    platform::set_colour(platform::WHITE);
    platform::set_fill_style(platform::SOLID_FILL, platform::WHITE);
    platform::fill_ellipse(x + 14, y + 15, 12, 13);
    platform::set_fill_style(platform::SOLID_FILL, chosen ? platform::RED : platform::BLUE);
    platform::fill_ellipse(x + 14, y + 15, 10, 11);
    const char digit[2] = {static_cast<char>('1' + a), '\0'};
    platform::set_colour(platform::WHITE);
    // Centres the digit on the disc's middle, x + 14 and y + 15.
    platform::out_text_xy(x + 14 - platform::text_width(digit) / 2,
                          y + 15 - ui_style.char_height / 2, digit);

    const int background = chosen ? setup.text_colour : setup.text_background_colour;
    const int foreground = chosen ? setup.text_background_colour : setup.text_colour;
    platform::set_fill_style(platform::SOLID_FILL, background);
    platform::bar(x + 46, y, x + 360, y + 31);
    platform::set_colour(platform::BLACK);
    platform::rectangle(x + 46, y, x + 360, y + 31);
    platform::set_colour(foreground);
    platform::out_text_xy(x + 50, y + 2, setup.return_addresses[a][0]);
    platform::out_text_xy(x + 50, y + 17, setup.return_addresses[a][1]);
}

void draw_cards() {
    hide_mouse();
    for (int a = 0; a < return_address_count; ++a) draw_card(a);
    show_mouse();
}

// Returns the card chosen (0..5), or -1 when the chooser was cancelled.
int run_card_chooser() {
    // A key of 0 stands for a click. The right button cancels, and a left click inside the cards
    // is split into six rows, its row taken as the card. Clicks elsewhere wait for release and the
    // loop waits again, as do keys other than Esc, Enter and 1..6.
    for (;;) {
        const uint16_t key = wait_key_or_click();
        int choice = -2;  // -2: nothing decided yet
        if (key == 0) {
            if (right_button_down()) return -1;
            if (left_button_down() && in_click_region(REGION_RETURN_ADDRESSES)) {
                click_region_cell(6, 1, REGION_RETURN_ADDRESSES);
                choice = region_cell_row;
            }
            if (choice < 0 || choice >= return_address_count) {
                wait_buttons_released();
                continue;
            }
        } else {
            const uint8_t c = key_char(key);
            if (c == KEY_ESC) return -1;
            // Enter keeps the card already chosen so its lines can be edited.
            if (c == KEY_ENTER) return setup.return_address_choice;
            if (c < '1' || c > '6') continue;
            choice = c - '1';
        }
        // The new choice is stored before drawing, so draw_card shows the old card plain and the
        // new one highlighted; the 300 ms pause lets the change be seen before the cards go.
        const int previous = setup.return_address_choice;
        setup.return_address_choice = static_cast<int16_t>(choice);
        hide_mouse();
        draw_card(previous);
        draw_card(choice);
        show_mouse();
        platform::delay(300);
        return choice;
    }
}

}  // namespace

void mark_address_windows_undrawn() {
    return_window_drawn = false;
    dest_window_drawn = false;
}

void show_return_address() {
    const int a =
        setup.return_address_choice >= 0 && setup.return_address_choice < return_address_count
            ? setup.return_address_choice
            : 0;
    show_address(WINDOW_RETURN_ADDRESS, return_window_drawn, setup.return_addresses[a]);
}

void show_dest_address() {
    show_address(WINDOW_DESTINATION_ADDRESS, dest_window_drawn, setup.dest_address);
}

void enter_dest_address() {
    enter_address(setup.dest_address, " Please Enter address line # %d ", EraseTarget::dest,
                  show_dest_address);
}

void choose_return_address() {
    // The area under the cards is copied out first so it can be put back exactly when the chooser
    // ends.
    const unsigned size = platform::image_size(cards_left, cards_top, cards_right, cards_bottom);
    if (size == 0xFFFF) {
        timed_message(10, " ERROR: NEED 59k MORE RAM! ", 300);
        return;
    }
    std::vector<uint8_t> saved(size);
    hide_mouse();
    platform::get_image(cards_left, cards_top, cards_right, cards_bottom, saved.data());
    show_mouse();

    draw_cards();
    const int choice = [&] {
        // The cards and their prompt cover the screen until a card is chosen, however the
        // chooser is left.
        const ScopeExit put_back([&saved] {
            hide_mouse();
            platform::put_image(cards_left, cards_top, saved.data(), platform::COPY_PUT);
            show_mouse();
        });
        // The white-on-green colours are held only while the message is made, and the earlier
        // colours return straight after.
        const ShownMessage prompt = [] {
            const KeepColours colours(platform::WHITE, platform::GREEN);
            return ShownMessage(0, 21, 0, " SELECT THE RETURN ADDRESS TO USE (1-6) ");
        }();
        set_click_region(REGION_RETURN_ADDRESSES,
                         {cards_left, cards_top, cards_right, cards_bottom});
        const int chosen = run_card_chooser();
        // The button that picked a card is waited up before the screen is put back, so the same
        // click does not reach the next wait.
        wait_buttons_released();
        return chosen;
    }();
    // Esc, the right button and a cancel all return before return_address_choice is touched, so
    // nothing changes.
    if (choice < 0) return;

    // The window shows the newly chosen address before its lines are typed.
    show_return_address();
    enter_address(setup.return_addresses[setup.return_address_choice],
                  " Please Enter return address line # %d ", EraseTarget::chosen_return,
                  show_return_address);
}

void enter_attention_line() {
    const KeepValue title_bar(ui_style.title_bar_colour, platform::RED);
    {
        // The offer is scoped to this one input, so hook and message are gone before the panel is
        // redrawn.
        const EraseOffer offer(EraseTarget::attention, erase_line_message);
        input_window(WINDOW_ADDRESS_LINE, " Enter ATTENTION LINE ", setup.attention_line, 39, 1);
    }
    refresh_settings_panel();
}

std::string dest_address_text() {
    std::string text;
    // Example: lines "A", "", "C" and three empty ones give last 3 and the text "A\n\nC". Empty
    // lines inside are kept and trailing ones dropped.
    int last = 0;  // lines up to here are taken
    for (int l = 0; l < address_line_count; ++l)
        if (setup.dest_address[l][0] != '\0') last = l + 1;
    for (int l = 0; l < last; ++l) {
        const char* line = setup.dest_address[l];
        if (l > 0) text += '\n';
        // strnlen stops at the line's size in case a full line has no terminating zero.
        text += platform::cp437_to_utf8(std::string_view(line, strnlen(line, address_line_size)));
    }
    return text;
}

void copy_dest_address() {
    const std::string text = dest_address_text();
    if (!text.empty()) platform::set_clipboard_text(text);
}

void reset_address_entry_state() {
    mark_address_windows_undrawn();
    erase_target = EraseTarget::dest;
    // Only our record of the hook is dropped; edit_key_hook itself is not touched.
    installed_hook = nullptr;
}

void define_address_windows() {
    define_window(WINDOW_ADDRESS_LINE,
                  {20, 10, 60, 12, HELP_ADDRESS_LINE, " ENTER RETURN ADDRESS: LINE # n "});
    // The return and destination windows sit side by side on rows 19 to 26.
    define_window(WINDOW_RETURN_ADDRESS, {4, 19, 43, 26, HELP_NONE, " RETURN ADDRESS "});
    define_window(WINDOW_DESTINATION_ADDRESS, {48, 19, 88, 26, HELP_NONE, " DESTINATION ADDRESS "});
}
