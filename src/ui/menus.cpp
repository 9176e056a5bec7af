#include "ui/menus.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unistd.h>

#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/disk.h"
#include "platform/input.h"
#include "platform/text.h"
#include "ui/graphics.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/mouse.h"

int current_menu = 0;
MenuIdleHook menu_idle_hook = nullptr;

namespace {

struct InitialMenu {
    int left, top, help_topic;
    const char* title;
    const char* hot_keys;
    std::vector<const char*> items;
};

// The program's menus: place, help topic, title, hot keys and items.
const std::vector<InitialMenu>& initial_menus() {
    static const std::vector<InitialMenu> menus = {
        // 0
        {4, 4, 1, " \xFE MAIN MENU \xFE ", "DRPMENFS2CQ",
         {" D - Destination address  ",
          " R - Return address       ",
          " P - Print                ",
          " M - Mailing list options ",
          " E - Envelope Size        ",
          " N - Number of copies     ",
          " F - Font Selection       ",
          " S - Setups - Recall/Save ",
          " 2 - MENU TWO             ",
          " C - change Colors        ",
          " Q - Quit                 "}},
        // 1
        {6, 6, 2, " MENU2 ITEMS ", "SAXBTPOLRC",
         {" S - SET ADDRESS locations   ",
          " A - ATTENTION line settings ",
          " X - set .PCX file options   ",
          " B - set Barcode option      ",
          " T - printer Tray select     ",
          " P - select Printer type     ",
          " O - printer pOrt select     ",
          " L - set Lan option          ",
          " R - Printer Alignment Menu  ",
          " C - Customer Support Lines  "}},
        // 2
        {11, 7, 3, " PLEASE SELECT ", "PVADETMFS",
         {" P - PRINT ENVELOPE NOW with the Addresses shown on the screen   ",
          " V - VIEW this envelope on the screen before printing            ",
          " A - ADD this Address to the MAIL LIST, then PRINT it            ",
          " D - add this Address to the MAIL LIST, but DONT PRINT it        ",
          " E - print the ENTIRE current MAIL LIST File                     ",
          " T - print all TAGGED MAIL LIST file entries                     ",
          " M - print MAIL LIST TO STANDARD MAILING LABELS (30 per page)    ",
          " F - print a FULL SIZE TEST SHEET with your ENVELOPE drawn to it ",
          " S - print a SAMPLE of ALL FONTS available in this directory     "}},
        // 3
        {7, 7, 4, " SELECT ENVELOPE SIZE ", "ABCDEFGHIJKLM",
         {" A - #6 1/2 ( 3.500 x  6.250 )          ",
          " B - #6 3/4 ( 3.625 x  6.500 ) SHORT    ",
          " C - #7     ( 3.750 x  6.750 )          ",
          " D - #7 3/4 ( 3.875 x  7.500 ) MONARC   ",
          " E - #8 5/8 ( 3.625 x  8.625 ) CHECK    ",
          " F - #9     ( 3.875 x  8.875 )          ",
          " G - #10    ( 4.125 x  9.500 ) COM-10   ",
          " H - DL     ( 110mm x  220mm ) DL       ",
          " I - #11    ( 4.500 x 10.375 )          ",
          " J - #12    ( 4.750 x 11.000 )          ",
          " K - #14    ( 5.000 x 11.500 )          ",
          " L - C5     ( 162mm x  229mm ) C5       ",
          " M - CREATE CUSTOM ENVELOPE SIZE        "}},
        // 4
        {7, 8, 5, " SELECT HEIGHT (INCHES) ", "ABCDEF",
         {" A - 3 Inches             ",
          " B - 4 Inches             ",
          " C - 5 Inches             ",
          " D - 6 Inches             ",
          " E - 7 Inches             ",
          " F - 8 Inches             "}},
        // 5
        {7, 8, 5, " SELECT HEIGHT (FRACTION) ", "ABCDEFGHIJ",
         {" A -          .000          ",
          " B - 1/8      .125          ",
          " C - 1/4      .250          ",
          " D - 3/8      .375          ",
          " E - 1/2      .500          ",
          " F - 5/8      .625          ",
          " G - 3/4      .750          ",
          " H - 7/8      .875          "}},
        // 6
        {7, 8, 5, " SELECT WIDTH (INCHES) ", "ABCDEFGHI",
         {" A - 3 Inches            ",
          " B - 4 Inches            ",
          " C - 5 Inches            ",
          " D - 6 Inches            ",
          " E - 7 Inches            ",
          " F - 8 Inches            ",
          " G - 9 Inches            ",
          " H - 10 Inches           ",
          " I - 11 Inches           "}},
        // 7
        {7, 8, 5, " SELECT WIDTH (FRACTION) ", "ABCDEFGHIJ",
         {" A -          .000         ",
          " B - 1/8      .125         ",
          " C - 1/4      .250         ",
          " D - 3/8      .375         ",
          " E - 1/2      .500         ",
          " F - 5/8      .625         ",
          " G - 3/4      .750         ",
          " H - 7/8      .875         "}},
        // 8
        {13, 8, 6, " SELECT PRINTER TRAY TYPE ", "123456",
         {" 1 - AUTOMATIC FEED from TOP TRAY     ",
          " 2 - MANUAL FEED from TOP TRAY        ",
          " 3 - ENVELOPE TRAY - COM-10 SIZE ONLY ",
          " 4 - ENVELOPE TRAY - MONARC SIZE ONLY ",
          " 5 - ENVELOPE TRAY - C5 SIZE ONLY     ",
          " 6 - ENVELOPE TRAY - DL SIZE ONLY     "}},
        // 9
        {13, 8, 7, " SELECT PRINTER PORT ", "123",
         {" 1 - LPT 1 ( NORMAL )   ",
          " 2 = LPT 2              ",
          " 3 = LPT 3              "}},
        // 10
        {2, 2, 8, "spare", "spare",
         {}},
        // 11
        {9, 8, 9, " SELECT MAIL LIST OPERATION ", "12345678",
         {" 1 - ADD the currently showing address to this MAIL LIST     ",
          " 2 - VIEW \xFE GET \xFE TAG \xFE DELETE an Address from the MAIL LIST ",
          " 3 - LOOK at MAIL LIST in raw ASCII TEXT format              ",
          " 4 - CHANGE the currently active MAIL LIST                   ",
          " 5 - CREATE a NEW MAIL LIST name                             ",
          " 6 - FORCE MAIL LIST to add new addresses BY DATE            ",
          " 7 - FORCE MAIL LIST to add new addresses ALPHABETICALLY     ",
          " 8 - IMPORT addresses from a CSV or vCard file               "}},
        // 12
        {15, 8, 10, " SET FONT SPACING ", "12345",
         {" 1 - RETURN Address TOP LINE spacing.            ",
          " 2 - RETURN Address LINES 2 thru 6 spacing.      ",
          " 3 - DESTINATION Address TOP LINE spacing.       ",
          " 4 - DESTINATION Address LINES 2 thru 6 spacing. ",
          " 5 - RESET all to normal spacing.                "}},
        // 13
        {13, 9, 11, " SELECT NEW ENVELOPE FONTS ", "123456789S",
         {" 1 - Select the RETURN ADDRESS \xFE FIRST LINE FONT       ",
          " 2 - Select the RETURN ADDRESS \xFE LINES 2-6  FONT       ",
          " 3 - Select the DESTINATION ADDRESS \xFE FIRST LINE FONT  ",
          " 4 - Select the DESTINATION ADDRESS \xFE LINES 2-6  FONT  ",
          " 5 - Select the ATTENTION LINE FONT                    ",
          " 6 - Set FONTS to the DEFAULT USA downloadable fonts   ",
          " 7 - Set FONTS to the DEFAULT USA internal fonts       ",
          " 8 - Set FONTS to the DEFAULT EUROPEAN internal fonts  ",
          " 9 - Set FONT SPACING                                  ",
          " S - PRINT a SAMPLE OF ALL DOWNLOADABLE (disk) FONTS   "}},
        // 14
        {13, 5, 12, " SELECT BARCODE PRINTING OPTION ", "123456",
         {" 1 - Print BARCODE and FIM codes on each envelope.   ",
          " 2 - Print only the BARCODE - NO FIM code.           ",
          " 3 - Print BARCODE in the LOWER RIGHT.      [NORMAL] ",
          " 4 - Print BARCODE ABOVE the destination address.    ",
          " 5 - Print BARCODE BELOW the destination address.    ",
          " 6 - Don't print BARCODES or FIM codes on envelopes. "}},
        // 15
        {13, 9, 13, " SELECT LAN/NETWORK OPTION ", "12",
         {" 1 - YES - We are sharing the Laser Printer.         ",
          " 2 - NO  - My Laser Printer is only connected to me. "}},
        // 16
        {13, 9, 14, " SETUP LOAD/SAVE OPTION ", "123",
         {" 1 - LOAD a SETUP from the SETUP MENU.       ",
          " 2 - SAVE this SETUP into the SETUP MENU.    ",
          " 3 - RESET THIS SETUP to the DEFAULT values. "}},
        // 17
        {10, 2, 15, " XXXXXXXXXXXXXXXXXXXXXXXXXXX ", "ABCDEFGHIJKLMNOPQRST",
         {" A - XXXXXXXXXXXXXXXXXXXXXXX ",
          " B - XXXXXXXXXXXXXXXXXXXXXXX ",
          " C - XXXXXXXXXXXXXXXXXXXXXXX ",
          " D - XXXXXXXXXXXXXXXXXXXXXXX ",
          " E - XXXXXXXXXXXXXXXXXXXXXXX ",
          " F - XXXXXXXXXXXXXXXXXXXXXXX ",
          " G - XXXXXXXXXXXXXXXXXXXXXXX ",
          " H - XXXXXXXXXXXXXXXXXXXXXXX ",
          " I - XXXXXXXXXXXXXXXXXXXXXXX ",
          " J - XXXXXXXXXXXXXXXXXXXXXXX ",
          " K - XXXXXXXXXXXXXXXXXXXXXXX ",
          " L - XXXXXXXXXXXXXXXXXXXXXXX ",
          " M - XXXXXXXXXXXXXXXXXXXXXXX ",
          " N - XXXXXXXXXXXXXXXXXXXXXXX ",
          " O - XXXXXXXXXXXXXXXXXXXXXXX ",
          " P - XXXXXXXXXXXXXXXXXXXXXXX ",
          " Q - XXXXXXXXXXXXXXXXXXXXXXX ",
          " R - XXXXXXXXXXXXXXXXXXXXXXX ",
          " S - XXXXXXXXXXXXXXXXXXXXXXX ",
          " T - XXXXXXXXXXXXXXXXXXXXXXX "}},
        // 18
        {13, 9, 16, " SET YOUR .PCX FILE and PLACEMENT ", "12345678",
         {" 1 - SELECT FIRST  .PCX PICTURE to print      ",
          " 2 - SELECT SECOND .PCX PICTURE to print      ",
          " 3 - SELECT THIRD  .PCX PICTURE to print      ",
          " 4 - SELECT FOURTH .PCX PICTURE to print      ",
          " 5 - REMOVE FIRST  .PCX PICTURE from envelope ",
          " 6 - REMOVE SECOND .PCX PICTURE from envelope ",
          " 7 - REMOVE THIRD  .PCX PICTURE from envelope ",
          " 8 - REMOVE FOURTH .PCX PICTURE from envelope "}},
        // 19
        {20, 10, 17, " SET LEADING ", "12345",
         {" 1 -  80 Percent of Normal  interline spacing ",
          " 2 -  90 Percent of Normal  interline spacing ",
          " 3 - 100 Percent ( NORMAL ) interline spacing ",
          " 4 - 110 Percent of Normal  interline spacing ",
          " 5 - 120 Percent of Normal  interline spacing "}},
        // 20
        {18, 12, 18, " SETUP NEW FONTS ", "12",
         {" 1 - DOWNLOADABLE FONT from the Hard Disk ",
          " 2 - Use Printer's INTERNAL FONT          "}},
        // 21
        {13, 9, 19, " PRINTER ALIGNMENT MENU ", "12345",
         {" 1 - PRINT a RAW ALIGNMENT SHEET ( FIRST TIME )     ",
          " 2 - PRINT an ADJUSTED SHEET ( TEST YOUR SETTINGS ) ",
          " 3 - ENTER your HORIZONTAL ADJUSTMENT VALUE         ",
          " 4 - ENTER your   VERTICAL ADJUSTMENT VALUE         ",
          " 5 - RESET HORIZONTAL and VERTICAL values to ZERO   "}},
    };
    return menus;
}

MenuDescriptor initial_menu(int m) {
    const InitialMenu& init = initial_menus()[m];
    MenuDescriptor d;
    d.left = init.left;
    d.top = init.top;
    d.help_topic = init.help_topic;
    d.title = init.title;
    d.hot_keys = init.hot_keys;
    d.items.assign(init.items.begin(), init.items.end());
    return d;
}

// One reading of the mouse per poll: both buttons are judged from the same sample, so a
// press is never read by one test and its release by the next.
platform::MouseState sample_mouse() {
    platform::MouseState m = platform::mouse_read();
    if (!has_mouse) m.left = m.right = false;
    return m;
}


void show_memory() {
    char text[40];
    std::snprintf(text, sizeof text, "MEMORY %lu", available_memory());
    timed_message(10, text, 1000);
}

}  // namespace

std::array<MenuDescriptor, menu_count> menu_table = [] {
    std::array<MenuDescriptor, menu_count> table;
    for (int m = 0; m < menu_count; ++m) table[m] = initial_menu(m);
    return table;
}();

bool valid_menu(int m) { return m >= 0 && m < menu_count; }

void reset_menu_table() {
    for (int m = 0; m < menu_count; ++m) menu_table[m] = initial_menu(m);
}

void menu_geometry(int m) {
    if (!valid_menu(m)) return;
    MenuDescriptor& d = menu_table[m];
    if (d.right <= d.left || d.bottom <= d.top) {
        d.right = d.left + (d.items.empty() ? 0 : static_cast<int>(d.items[0].size()));
        d.bottom = d.top + d.count() - 1;
    }
    const int lh = ui_style.line_height;
    set_box_geometry(d.left * ui_style.char_width, d.top * lh, d.right * ui_style.char_width - 1,
                     d.bottom * lh + lh - 1);
}

void draw_menu_item(int col, int row, const std::string& text, int colour) {
    const bool normal = colour == ui_style.text_colour;
    const int x = col * ui_style.char_width;
    const int y = row * ui_style.line_height;
    hide_mouse();
    platform::set_fill_style(platform::SOLID_FILL, normal ? ui_style.window_colour : ui_style.text_colour);
    platform::bar(x, y, x + static_cast<int>(text.size()) * ui_style.char_width - 1,
                  y + ui_style.line_height - 1);
    platform::set_colour(normal ? ui_style.text_colour : ui_style.window_colour);
    platform::out_text_xy(x, y + ui_style.text_y_offset, text);
    show_mouse();
}

int wait_input() {
    for (;;) {
        if (menu_idle_hook) {
            const int event = menu_idle_hook();
            if (event != 0) return event;
        }
        const platform::MouseState m = sample_mouse();
        if (m.left) return -1;
        if (m.right) return -2;
        if (platform::key_waiting()) {
            const uint16_t key = platform::read_key();
            if (key != 0) return key;
        }
        platform::idle();
    }
}

int run_menu(int m, int current) {
    if (!valid_menu(m)) return menu_escape;
    MenuDescriptor& d = menu_table[m];
    const int count = d.count();
    if (count == 0) return menu_escape;  // an empty menu offers nothing to choose
    current_menu = m;
    menu_geometry(m);
    const PixelRect client = last_client_rect;
    click_regions[REGION_MENU_ITEMS] = {static_cast<int16_t>(client.left), static_cast<int16_t>(client.top),
                        static_cast<int16_t>(client.right), static_cast<int16_t>(client.bottom)};

    hide_mouse();
    draw_box(client.left, client.top, client.right, client.bottom, d.title);
    for (int i = 1; i <= count; ++i) draw_menu_item(d.left, d.top + i - 1, d.items[i - 1], ui_style.text_colour);
    wait_buttons_released();
    show_mouse();
    current_help_topic = d.help_topic;

    const int highlight = ui_style.text_colour + 1;  // any colour but the text colour
    // The highlight always stays on an item, whatever the caller asked for.
    int n = current < 1 ? 1 : current > count ? count : current;
    int result = 0;
    while (result == 0) {
        draw_menu_item(d.left, d.top + n - 1, d.items[n - 1], highlight);
        int event = wait_input();
        if (event == -2) {
            result = menu_escape;
            break;
        }
        if (event == -1) {
            // The position where the button came up is the one the click counts at.
            platform::MouseState m = sample_mouse();
            while (m.left) {
                platform::idle();
                m = sample_mouse();
            }
            pointer_x = static_cast<int16_t>(m.x);
            pointer_y = static_cast<int16_t>(m.y);
            const ClickRegion& items = click_regions[REGION_MENU_ITEMS];
            if (!(items.left < m.x && m.x < items.right && items.top < m.y && m.y < items.bottom)) continue;
            const int row = (m.y - client.top) / ui_style.line_height;
            if (row < 0 || row >= count || row >= static_cast<int>(d.hot_keys.size())) continue;
            event = static_cast<unsigned char>(d.hot_keys[row]);
        }
        draw_menu_item(d.left, d.top + n - 1, d.items[n - 1], ui_style.text_colour);
        const int character = event & 0xFF;
        if (character != 0) {
            const size_t at = d.hot_keys.find(static_cast<char>(std::toupper(character)));
            if (at != std::string::npos && static_cast<int>(at) < count) {
                draw_menu_item(d.left, d.top + static_cast<int>(at), d.items[at], highlight);
                result = static_cast<int>(at) + 1;
            } else if (character == 13 || character == ' ') {
                draw_menu_item(d.left, d.top + n - 1, d.items[n - 1], highlight);
                result = n;
            } else if (character == 27) {
                result = menu_escape;
            }
            continue;
        }
        const int scan = (event >> 8) & 0xFF;
        switch (event) {
        case KEY_UP: --n; break;
        case KEY_DOWN: ++n; break;
        case KEY_PGUP:
        case KEY_PGDN: n = 1; break;
        case KEY_F1: show_help(current_help_topic); break;
        case KEY_F2: show_memory(); break;
        case KEY_F3: show_display_info(); break;
        case KEY_F4:
        case KEY_F5:
        case KEY_F6:
        case KEY_F7:
            if (m == MENU_MAIN) result = scan;
            break;
        default: break;
        }
        if (n > count) n = count;
        if (n < 1) n = 1;
    }
    wait_buttons_released();
    return result;
}

unsigned long available_memory() {
    // The kernel's own estimate of what can still be given to programs; the free-page count
    // when that file cannot be read.
    std::vector<uint8_t> bytes;
    if (platform::read_file("/proc/meminfo", bytes)) {
        const std::string text(bytes.begin(), bytes.end());
        const size_t at = text.find("MemAvailable:");
        if (at != std::string::npos) {
            unsigned long kilobytes = 0;
            if (std::sscanf(text.c_str() + at, "MemAvailable: %lu", &kilobytes) == 1) {
                return kilobytes * 1024UL;
            }
        }
    }
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    return pages > 0 && page_size > 0 ? static_cast<unsigned long>(pages) * page_size : 0;
}
