#include "app/main_loop.h"

#include <cstring>

#include "entry/address_entry.h"
#include "entry/mail_list_menu.h"
#include "platform/backend.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/printer_port.h"
#include "platform/text.h"
#include "print/printer.h"
#include "setup/panel.h"
#include "setup/setup.h"
#include "setup/setups_file.h"
#include "ui/graphics.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/mouse.h"
#include "ui/windows.h"

namespace {

constexpr int main_menu = 0;
constexpr int menu_two_number = 1;
constexpr int quit_item = 11;
constexpr int colours_item = 10;

using Action = void (*)();

// What each main-menu item runs. Items whose dialogs the program does not have yet are empty
// and return to the menu.
void open_menu_two() { menu_two(1); }
void open_mail_list_menu_at(int item) {
    if (mail_list_menu(item)) redraw_main_screen();
}
void open_mail_list_menu() { open_mail_list_menu_at(1); }
const Action main_menu_actions[quit_item + 1] = {
    nullptr,
    enter_dest_address,     // 1 D destination address
    choose_return_address,  // 2 R return address
    nullptr,                // 3 P print menu
    open_mail_list_menu,    // 4 M mail list options
    nullptr,                // 5 E envelope size
    nullptr,                // 6 N number of copies
    nullptr,                // 7 F font selection
    nullptr,                // 8 S setups
    open_menu_two,          // 9 2 menu two
    nullptr,                // 10 C colours (the colour dialog)
    quit_program,           // 11 Q quit
};

// Menu two: what each item runs and whether menu two stays open afterwards ("stay") or is
// closed first and the main screen redrawn ("leave").
struct MenuTwoItem {
    Action action;
    bool leave;
};
void show_title_again() {
    title_screen();
    wait_key_or_click();
}
const MenuTwoItem menu_two_items[11] = {
    {nullptr, false},
    {nullptr, true},                // 1 S address locations (layout editor)
    {enter_attention_line, false},  // 2 A attention line
    {nullptr, false},               // 3 X pictures
    {nullptr, false},               // 4 B bar code options
    {nullptr, false},               // 5 T tray
    {nullptr, true},                // 6 P printer type
    {nullptr, false},               // 7 O port
    {nullptr, false},               // 8 L LAN option
    {nullptr, false},               // 9 R alignment
    {show_title_again, true},       // 10 C title screen with the support lines
};

// What a click on a settings-panel line runs, by the line's action code.
void open_menu_two_on_printer_type() { menu_two(6); }
void open_menu_two_on_tray() { menu_two(5); }
void open_mail_list_menu_on_list() { open_mail_list_menu_at(4); }
void open_mail_list_menu_on_order() { open_mail_list_menu_at(6); }
Action panel_click_action(int code) {
    switch (code) {
    case 1: return open_menu_two_on_printer_type;
    case 2: return open_menu_two_on_tray;
    case 8: return open_mail_list_menu_on_list;
    case 9: return open_mail_list_menu_on_order;
    case 10: return enter_attention_line;
    default: return nullptr;  // the other dialogs are not in the program yet
    }
}

void discard_waiting_keys() {
    while (platform::key_waiting()) platform::read_key();
}

// The toolkit values the whole run uses after the title screen.
void set_run_style() {
    ui_style.title_text_colour = platform::WHITE;
    ui_style.title_bar_colour = platform::GREEN;
    ui_style.corner_mark_down = 0;
    ui_style.corner_mark_across = 0;
    panel_colours = {platform::BLACK, platform::LIGHTRED, platform::LIGHTGRAY, platform::BLACK};
}

// After a break the dialogs that were open are gone: their saved backgrounds are dropped (the
// main screen is drawn anew instead), and every hook and temporary style is put back.
void tidy_after_break() {
    for (auto& w : window_table) w.saved = {};
    for (auto& m : menu_table) m.saved = {};
    while (message_stack_depth() > 0) close_message();
    edit_key_hook = nullptr;
    escape_is_text = 0;
    menu_idle_hook = nullptr;
    cursor_held_hidden = 0;
    set_ui_font(4);
    apply_setup_colours();
    set_run_style();
    set_cursor_shape(CURSOR_ARROW);
    redraw_main_screen();
}

}  // namespace

void title_screen() {
    const int saved_kind = ui_style.ui_font_kind;
    hide_mouse();
    platform::clear_device();

    platform::set_colour(platform::YELLOW);
    platform::rectangle(100, 42, 539, 400);
    platform::set_colour(platform::RED);
    platform::rectangle(101, 43, 538, 399);
    platform::rectangle(102, 44, 537, 398);
    platform::set_colour(platform::YELLOW);
    platform::rectangle(103, 45, 536, 397);
    platform::set_fill_style(platform::SOLID_FILL, platform::WHITE);
    platform::bar(104, 46, 535, 396);

    platform::set_text_kind(platform::title_font_kind);
    const char* const name = "Tarvinel";
    const int w = platform::text_width(name);
    const int h = platform::text_height(name) - 5;
    const int x = (539 - w - 100) / 2 + 100;
    platform::set_fill_style(platform::SOLID_FILL, platform::DARKGRAY);
    platform::bar(x, 57, x + w + 10, h + 62);
    platform::set_colour(platform::BLACK);
    platform::out_text_xy(x + 4, 51, name);
    platform::set_colour(platform::YELLOW);
    platform::out_text_xy(x + 5, 52, name);
    const int e = h + 62;

    set_ui_font(4);
    platform::set_colour(platform::BLACK);
    platform::out_text_xy(227, e + 5, "Envelope Addressing Software");
    platform::set_colour(platform::RED);
    platform::out_text_xy(239, e + 55, "====== VERSION 2.01 ======");
    static const char* const maker_lines[] = {
        "Tarvinel - envelopes and labels",
        "for PCL laser printers.",
        "",
        "Setup, printers and support:",
        "see README.md beside the program.",
    };
    platform::set_colour(platform::BLACK);
    int y = e + 85;
    for (const char* line : maker_lines) {
        platform::out_text_xy(150, y, line);
        y += ui_style.line_height;
    }
    platform::set_colour(platform::BLUE);
    platform::out_text_xy(166, e + 251, "PRESS the F1 KEY During Program for HELP");
    platform::set_colour(platform::RED);
    platform::out_text_xy(182, e + 269, "PRESS a Key or Mouse Button to BEGIN");

    show_mouse();
    set_ui_font(saved_kind);
    if (platform::key_waiting()) platform::read_key();
}

void redraw_main_screen() {
    draw_desktop();
    refresh_settings_panel();
    mark_address_windows_undrawn();
    show_dest_address();
    show_return_address();
}

void menu_two(int first_item) {
    save_under(menu_two_number, 1);
    int current = first_item;
    for (;;) {
        platform::set_wait_context("menu two");
        const int choice = run_menu(menu_two_number, current);
        if (choice == menu_escape) break;
        if (choice < 1 || choice > 10) continue;
        current = choice;
        const MenuTwoItem& item = menu_two_items[choice];
        if (item.action == nullptr) continue;
        if (item.leave) {
            restore_under(menu_two_number, 1);
            item.action();
            redraw_main_screen();
            return;
        }
        item.action();
    }
    restore_under(menu_two_number, 1);
}

int main_screen_click() {
    read_mouse();
    if (!left_button_down() || !in_click_region(15)) return 0;
    if (current_menu != main_menu) {
        beep_refused();
        return 0;
    }
    click_region_cell(panel_line_count, 1, 15);
    const int line = region_cell_row;
    while (left_button_down()) platform::idle();

    const ClickRegion menu_region = click_regions[0];
    menu_idle_hook = nullptr;
    const int code = line >= 0 && line < panel_line_count ? panel_line_action[line] : -1;
    if (Action action = panel_click_action(code)) action();
    click_regions[0] = menu_region;
    menu_idle_hook = main_screen_click;
    wait_buttons_released();
    discard_waiting_keys();
    return menu_escape;
}

void run_main_loop() {
    int current = 1;
    for (;;) {
        try {
            for (;;) {
                platform::set_wait_context("main menu");
                menu_idle_hook = main_screen_click;
                const int choice = run_menu(main_menu, current);
                menu_idle_hook = nullptr;
                if (choice >= 1 && choice <= quit_item) {
                    current = choice;
                    if (choice == colours_item) continue;  // no colour dialog yet
                    if (Action action = main_menu_actions[choice]) action();
                } else if (choice == menu_f4) {
                    // F4 reopens the menu on the item it showed.
                } else {
                    current = 1;  // Esc, a panel click, F5..F7
                }
            }
        } catch (const platform::BreakRequested&) {
            tidy_after_break();
            current = 1;
        }
    }
}

void quit_program() {
    if (printer_command_count != 0 && setup.printer_shared == 0) {
        const int port = setup.printer_port >= 0 && setup.printer_port <= 2 ? setup.printer_port : 0;
        if (platform::printer_status(port) & platform::printer_not_busy) {
            platform::printer_send(port, 27);
            platform::delay(300);
            platform::printer_send(port, 'E');
        }
    }
    save_current_setup();
    stop_graphics();
    platform::exit_program(0);
}

// Called once by the entry after the title screen has been acknowledged.
void enter_main_screen() {
    set_run_style();
    redraw_main_screen();
}
