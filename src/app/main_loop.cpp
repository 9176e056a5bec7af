#include "app/main_loop.h"

#include <cstring>

#include "entry/address_entry.h"
#include "entry/font_menu.h"
#include "entry/mail_list_menu.h"
#include "entry/options.h"
#include "entry/print_menu.h"
#include "entry/setup_dialogs.h"
#include "platform/backend.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/disk.h"
#include "platform/input.h"
#include "platform/printer_port.h"
#include "platform/scope_guard.h"
#include "platform/text.h"
#include "print/alignment.h"
#include "printer/printer.h"
#include "setup/panel.h"
#include "setup/setup.h"
#include "setup/setups_file.h"
#include "tools/colours.h"
#include "tools/label_stock_menu.h"
#include "tools/layout_editor.h"
#include "tools/picture_menu.h"
#include "tools/printer_type.h"
#include "ui/graphics.h"
#include "ui/help.h"
#include "ui/menus.h"
#include "ui/mouse.h"
#include "ui/windows.h"

namespace {

constexpr int menu_two_picture_item = 3;
constexpr int quit_item = 11;
constexpr int menu_two_item_count = 10;
constexpr int panel_action_count = panel_label_stock_action + 1;

using Action = void (*)();

// The dispatch: one place for every item of the main menu and of menu two, and for every
// settings-panel action code. A dialog is wired in by naming its function in its row; an empty
// row does nothing and returns to the menu.

void open_menu_two() { menu_two(1); }
void open_mail_list_menu_at(int item) {
    if (mail_list_menu(item)) redraw_main_screen();
}
void open_mail_list_menu() { open_mail_list_menu_at(1); }
void open_setups() {
    if (setups_menu()) redraw_main_screen();
}
// The colour dialog with the inverting arrow, then its choice into the live setup. The dialog
// shows each choice on the screen at once and has no cancel, so the setup takes what the
// screen shows on every way out, a break included.
void change_colours() {
    {
        const ScopeExit keep_choice([] {
            set_cursor_shape(CURSOR_ARROW);
            setup.text_colour = ui_style.text_colour;
            setup.text_background_colour = ui_style.window_colour;
            setup.screen_fill_colour = ui_style.desktop_colour;
            setup.screen_fill_pattern = ui_style.desktop_pattern;
        });
        set_cursor_shape(CURSOR_INVERTING);
        choose_colours();
    }
    redraw_main_screen();
}
// The font menu hides the main screen while it runs.
void open_fonts_menu_on(int first_item) {
    fonts_menu(first_item);
    redraw_main_screen();
}
void open_fonts_menu() { open_fonts_menu_on(1); }
const Action main_menu_actions[quit_item + 1] = {
    nullptr,
    enter_dest_address,     // 1 D destination address
    choose_return_address,  // 2 R return address
    print_menu,             // 3 P print menu
    open_mail_list_menu,    // 4 M mail list options
    envelope_size_menu,     // 5 E envelope size
    copies_dialog,          // 6 N number of copies
    open_fonts_menu,        // 7 F font selection
    open_setups,            // 8 S setups
    open_menu_two,          // 9 2 menu two
    change_colours,         // 10 C colours
    quit_program,           // 11 Q quit
};

// Menu two: what each item runs and whether menu two stays open afterwards ("stay") or is
// closed first and the main screen redrawn ("leave").
struct MenuTwoItem {
    Action action;
    bool leave;
};
// The picture menu, and the layout editor after it when a new picture was accepted.
void picture_panel_line(int first_item) {
    picture_menu(first_item);
    if (pictures_newly_chosen == 0) {
        refresh_settings_panel();
        return;
    }
    run_layout_editor();
    redraw_main_screen();
}
void show_title_again() {
    title_screen();
    wait_key_or_click();
}
const MenuTwoItem menu_two_items[menu_two_item_count + 1] = {
    {nullptr, false},
    {run_layout_editor, true},      // 1 S address locations (layout editor)
    {enter_attention_line, false},  // 2 A attention line
    {nullptr, false},               // 3 X pictures (leaves for the layout editor when one is new)
    {barcode_menu, false},          // 4 B bar code options
    {tray_menu, false},             // 5 T tray
    {choose_printer_type, true},    // 6 P printer type
    {port_menu, false},             // 7 O port
    {lan_menu, false},              // 8 L LAN option
    {alignment_menu, false},        // 9 R alignment
    {show_title_again, true},       // 10 C title screen with the support lines
};

// What a click on a settings-panel line runs, by the line's action code; codes past the table
// do nothing.
void open_menu_two_on_printer_type() { menu_two(6); }
void open_menu_two_on_tray() { menu_two(5); }
void open_fonts_menu_on_group_0() { open_fonts_menu_on(1); }
void open_fonts_menu_on_group_1() { open_fonts_menu_on(2); }
void open_fonts_menu_on_group_2() { open_fonts_menu_on(3); }
void open_fonts_menu_on_group_3() { open_fonts_menu_on(4); }
void open_fonts_menu_on_group_4() { open_fonts_menu_on(5); }
void open_mail_list_menu_on_list() { open_mail_list_menu_at(4); }
void open_mail_list_menu_on_order() { open_mail_list_menu_at(6); }
void open_picture_menu_on_1() { picture_panel_line(1); }
void open_picture_menu_on_2() { picture_panel_line(2); }
void open_picture_menu_on_3() { picture_panel_line(3); }
void open_picture_menu_on_4() { picture_panel_line(4); }
void open_label_stock_chooser() {
    label_stock_menu();
    refresh_settings_panel();
}
const Action panel_actions[panel_action_count] = {
    envelope_size_menu,             // 0 envelope size
    open_menu_two_on_printer_type,  // 1 port and printer type
    open_menu_two_on_tray,          // 2 tray and copies
    open_fonts_menu_on_group_0,     // 3 font of group 0
    open_fonts_menu_on_group_1,     // 4 font of group 1
    open_fonts_menu_on_group_2,     // 5 font of group 2
    open_fonts_menu_on_group_3,     // 6 font of group 3
    open_fonts_menu_on_group_4,     // 7 font of group 4
    open_mail_list_menu_on_list,    // 8 mail list file (change the active list)
    open_mail_list_menu_on_order,   // 9 mail list insert order
    enter_attention_line,           // 10 attention line
    spacing_menu,                   // 11 return address interline spacing
    spacing_menu,                   // 12 destination address interline spacing
    barcode_menu,                   // 13 bar codes
    open_picture_menu_on_1,         // 14 picture 1 (then the layout editor when one is new)
    open_picture_menu_on_2,         // 15 picture 2
    open_picture_menu_on_3,         // 16 picture 3
    open_picture_menu_on_4,         // 17 picture 4
    open_setups,                    // 18 setup number
    open_label_stock_chooser,       // 19 label stock
};
Action panel_click_action(int code) {
    return code >= 0 && code < panel_action_count ? panel_actions[code] : nullptr;
}

void discard_waiting_keys() {
    while (platform::key_waiting()) platform::read_key();
}

// The toolkit values the whole run uses after the title screen.
void set_run_style() {
    set_title_colours(platform::WHITE, platform::GREEN);
    set_corner_marks(0, 0);
}

// After a break every dialog on the way has put back what it borrowed. What is left is the
// screen: backgrounds saved from a screen that is now drawn anew are dropped.
void tidy_after_break() {
    forget_window_backgrounds();
    forget_menu_backgrounds();
    while (message_stack_depth() > 0) close_message();
    redraw_main_screen();
}

}  // namespace

std::vector<std::string> title_support_lines(const std::string& documentation_dir) {
    if (documentation_dir.empty()) return {"see README.md beside the program."};
    // The box holds 48 cells from where the lines start; a longer folder shows its end.
    constexpr size_t folder_cells = 46;
    return {"see README.md in", text_tail(documentation_dir, folder_cells)};
}

void title_screen() {
    const ScopeExit put_back_font([kind = ui_style.ui_font_kind] { set_ui_font(kind); });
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
    std::vector<std::string> maker_lines = {"Tarvinel - envelopes and labels",
                                            "for PCL laser printers.", "",
                                            "Setup, printers and support:"};
    for (std::string& line : title_support_lines(platform::documentation_directory()))
        maker_lines.push_back(std::move(line));
    platform::set_colour(platform::BLACK);
    int y = e + 85;
    for (const std::string& line : maker_lines) {
        platform::out_text_xy(150, y, line.c_str());
        y += ui_style.line_height;
    }
    platform::set_colour(platform::BLUE);
    platform::out_text_xy(166, e + 251, "PRESS the F1 KEY During Program for HELP");
    platform::set_colour(platform::RED);
    platform::out_text_xy(182, e + 269, "PRESS a Key or Mouse Button to BEGIN");

    show_mouse();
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
    const KeepScreenUnder kept_screen(MENU_TWO, 1);
    int current = first_item;
    for (;;) {
        platform::set_wait_context("menu two");
        const int choice = run_menu(MENU_TWO, current);
        if (choice == menu_escape) break;
        if (choice < 1 || choice > menu_two_item_count) continue;
        current = choice;
        if (choice == menu_two_picture_item) {
            // Menu two is closed before the layout editor opens.
            picture_menu(1);
            if (pictures_newly_chosen == 0) {
                refresh_settings_panel();
                continue;
            }
            restore_under(MENU_TWO, 1);
            run_layout_editor();
            redraw_main_screen();
            return;
        }
        const MenuTwoItem& item = menu_two_items[choice];
        if (item.action == nullptr) continue;
        if (item.leave) {
            restore_under(MENU_TWO, 1);
            item.action();
            redraw_main_screen();
            return;
        }
        item.action();
    }
}

int main_screen_click() {
    read_mouse();
    if (!left_button_down() || !in_click_region(REGION_SETTINGS_PANEL)) return 0;
    if (current_menu != MENU_MAIN) {
        beep_refused();
        return 0;
    }
    click_region_cell(panel_line_count, 1, REGION_SETTINGS_PANEL);
    const int line = region_cell_row;
    while (left_button_down()) platform::idle();

    const int code = line >= 0 && line < panel_line_count ? panel_line_action[line] : -1;
    if (Action action = panel_click_action(code)) {
        // The dialog runs menus of its own: the main menu's item area and hook come back after.
        const KeptClickRegion kept_items(REGION_MENU_ITEMS);
        const KeepValue no_hook(menu_idle_hook, nullptr);
        action();
    }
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
                const int choice = [&] {
                    const KeepValue hook(menu_idle_hook, main_screen_click);
                    return run_menu(MENU_MAIN, current);
                }();
                if (choice >= 1 && choice <= quit_item) {
                    current = choice;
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
        const int port =
            setup.printer_port >= 0 && setup.printer_port <= 2 ? setup.printer_port : 0;
        if (platform::printer_status(port) & platform::printer_not_busy) {
            platform::printer_send(port, 27);
            platform::delay(300);
            platform::printer_send(port, 'E');
        }
    }
    save_setup_for_next_start();
    stop_graphics();
    platform::exit_program(0);
}

// Called once by the entry after the title screen has been acknowledged.
void enter_main_screen() {
    set_run_style();
    redraw_main_screen();
}

void define_main_menus() {
    define_menu(
        MENU_MAIN,
        {4,
         4,
         HELP_MAIN_MENU,
         " \xFE MAIN MENU \xFE ",
         "DRPMENFS2CQ",
         {" D - Destination address  ", " R - Return address       ", " P - Print                ",
          " M - Mailing list options ", " E - Envelope Size        ", " N - Number of copies     ",
          " F - Font Selection       ", " S - Setups - Recall/Save ", " 2 - MENU TWO             ",
          " C - change Colors        ", " Q - Quit                 "}});
    define_menu(MENU_TWO, {6,
                           6,
                           HELP_MENU_TWO,
                           " MENU2 ITEMS ",
                           "SAXBTPOLRC",
                           {" S - SET ADDRESS locations   ", " A - ATTENTION line settings ",
                            " X - set .PCX file options   ", " B - set Barcode option      ",
                            " T - printer Tray select     ", " P - select Printer type     ",
                            " O - printer pOrt select     ", " L - set Lan option          ",
                            " R - Printer Alignment Menu  ", " C - Customer Support Lines  "}});
    define_menu(MENU_SPARE, {2, 2, HELP_PRINTER_TYPES, "spare", "spare", {}});
}

void define_main_windows() {
    define_window(WINDOW_WELCOME, {15, 4, 65, 21, HELP_NONE, " WELCOME "});
    define_window(WINDOW_TOP_LINE, {10, 1, 70, 3, HELP_NONE, " "});
    define_window(WINDOW_CURRENT_SETTINGS, {49, 4, 78, 12, HELP_NONE, " CURRENT SETTINGS "});
    define_window(WINDOW_SPARE, {20, 5, 70, 24, HELP_NONE, " "});
}
