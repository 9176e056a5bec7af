// Vertical pop-up menus: the 22 numbered menus of the program and the loop that runs them.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/windows.h"

struct MenuDescriptor {
    int left = 0;  // text cell of the first character of item 1
    int top = 0;
    int right = 0;  // computed on first use and kept; 0 until then
    int bottom = 0;
    int help_topic = 0;
    SavedBackground saved;
    std::string title;
    std::string hot_keys;            // one character per item, in item order
    std::vector<std::string> items;  // all of one length: the box is as wide as item 1

    int count() const { return static_cast<int>(items.size()); }
};

// The program's menus, by number.
enum MenuNumber {
    MENU_MAIN = 0,
    MENU_TWO = 1,
    MENU_PRINT = 2,
    MENU_ENVELOPE_SIZE = 3,
    MENU_HEIGHT_INCHES = 4,   // custom envelope size: whole inches of the height
    MENU_HEIGHT_EIGHTHS = 5,  // and its eighths
    MENU_WIDTH_INCHES = 6,
    MENU_WIDTH_EIGHTHS = 7,
    MENU_PRINTER_TRAY = 8,
    MENU_PRINTER_PORT = 9,
    MENU_SPARE = 10,  // no items: never opens
    MENU_MAIL_LIST = 11,
    MENU_FONT_SPACING = 12,
    MENU_ENVELOPE_FONTS = 13,
    MENU_BARCODE = 14,
    MENU_LAN = 15,
    MENU_SETUP_OPTIONS = 16,  // load, save or reset a setup
    MENU_SETUP_LIST = 17,     // the 20 setups, titled with their descriptions at run time
    MENU_PICTURES = 18,
    MENU_LEADING = 19,
    MENU_FONT_SOURCE = 20,  // downloadable or internal font for one font group
    MENU_ALIGNMENT = 21,
    MENU_BARCODE_TYPE = 22,  // POSTNET or the Intelligent Mail barcode
};
constexpr int menu_count = 23;
extern std::array<MenuDescriptor, menu_count> menu_table;
bool valid_menu(int m);

// A menu as the program starts: the text cell of item 1's first character, its help page, its
// title, one hot key per item and the items, all as wide as item 1.
struct MenuDefinition {
    int left;
    int top;
    int help_topic;
    const char* title;
    const char* hot_keys;
    std::vector<const char*> items;
};
// Puts menu m in the table as the definition says, its box not yet computed and nothing saved.
// Each dialog module defines the menus it runs.
void define_menu(int m, const MenuDefinition& definition);
// Run state back to start-up: every menu emptied (the program's menus are defined again by
// define_program_menus), no menu started, no idle hook.
void reset_menu_state();
// What the dialogs change of their menus at run time.
void set_menu_title(int m, const std::string& title);
void set_menu_item(int m, int index, const std::string& text);  // index from 0
// Moves menu m so that item 1 is on row `top`, the box keeping its height.
void set_menu_top(int m, int top);
// Drops every menu's saved background (the screen it was saved from is gone).
void forget_menu_backgrounds();

// Results of run_menu besides the item numbers.
constexpr int menu_escape = 27;
constexpr int menu_f4 = 62;  // F4..F7 give 62..65, in the main menu only

// The number of the menu started last by run_menu.
extern int current_menu;
// Polled while a menu waits; a non-zero result is what the wait returns (27 backs out).
using MenuIdleHook = int (*)();
extern MenuIdleHook menu_idle_hook;

// Computes menu m's box (fixing right and bottom on first use) into last_client_rect and
// last_outer_rect.
void menu_geometry(int m);
// Runs menu m with item `current` highlighted first. The caller saves the screen under the
// menu before and restores it after. Returns the chosen item (1..count), 27 for Esc or the
// right button, or 62..65 for F4..F7 in menu 0.
int run_menu(int m, int current);
// The next event of a menu: the idle hook's non-zero result, -1 left button, -2 right button,
// or a key word.
int wait_input();
// Draws one item normally (colour equal to the text colour) or highlighted (any other value).
void draw_menu_item(int col, int row, const std::string& text, int colour);
// Bytes of memory this process can still have, for the F2 figure.
unsigned long available_memory();
