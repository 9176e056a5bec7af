// The help viewer (pages of the help file "TVL.HLP") and the display-information box.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// Pages of the help file, by number: the help topics of the menus and windows, and the pages
// that dialogs open themselves.
enum HelpPage {
    HELP_NONE = 0,  // a window without a topic leaves the current one
    HELP_MAIN_MENU = 1,
    HELP_MENU_TWO = 2,
    HELP_PRINT_MENU = 3,
    HELP_ENVELOPE_SIZE = 4,
    HELP_CUSTOM_SIZE = 5,
    HELP_PRINTER_TRAY = 6,
    HELP_PRINTER_PORT = 7,
    HELP_PRINTER_TYPES = 8,  // F1 in the printer type dialog; also the spare menu's topic
    HELP_MAIL_LIST_MENU = 9,
    HELP_FONT_SPACING = 10,
    HELP_ENVELOPE_FONTS = 11,
    HELP_BARCODE = 12,
    HELP_PRINTER_SHARING = 13,
    HELP_SETUPS = 14,
    HELP_SETUP_LIST = 15,
    HELP_PICTURES = 16,
    HELP_LEADING = 17,
    HELP_NEW_FONTS = 18,  // the font source menu and the font's escape codes
    HELP_PRINTER_ALIGNMENT = 19,
    HELP_ADDRESS_LINE = 20,
    HELP_NUMBER_ENTRY = 21,
    HELP_TEXT_ENTRY = 22,
    HELP_MAIL_LIST_NAME = 23,
    HELP_SPACING = 24,
    HELP_SETUP_DESCRIPTION = 25,
    HELP_FONT_NAMES = 26,
    HELP_MAIL_LIST_MISSING = 30,  // a mail list that cannot be opened
    HELP_NOT_A_MAIL_LIST = 31,    // a file whose first byte is not a separator
    // F1 in the mail list browser; also what a print run shows when the list has no records,
    // since the browser's page says how records are added.
    HELP_MAIL_LIST_BROWSER = 32,
    HELP_INTELLIGENT_MAIL = 33,  // the bar-code choice and the IMb's tracking code
    HELP_LABEL_STOCK = 34,       // the label stock chooser
    HELP_PRINTER_PORTS = 35,     // where each printer port prints
    HELP_MAIL_LIST_VIEW = 36,    // the list view: moving, tags, sorting
    HELP_MAIL_LIST_FIND = 37,    // finding text in a mail list
};

// Shows help page `page` of the help file (help_file_path()) in the help window until a key other
// than the arrows and page keys, or the right button; a key still waiting afterwards is discarded.
void show_help(int page);
// Shows the display, mode, colours and character size until a key or a mouse button.
void show_display_info();

// The help viewer's text and background colours.
extern int help_text_colour;
extern int help_background_colour;
// Run state back to start-up: black text on white.
void reset_help_state();

// The lines of page `page` of a help file's bytes: at most 40 lines, each without its line end.
// A page past the last separator line is empty.
constexpr int help_page_max_lines = 40;
std::vector<std::string> help_page_lines(std::string_view file, int page);

// The viewer's scrolling on its own: the first visible line after a key word, for a page of
// line_count lines (14 visible rows at most). Returns -1 for a key that closes the page.
int help_scroll(int first, int line_count, unsigned key);
// Puts the help viewer's window in the window table as the program starts (show_warning
// and the display information borrow it).
void define_help_window();
