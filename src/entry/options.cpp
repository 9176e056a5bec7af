/*
 * Lets the user change the live setup's envelope, tray, copies, port, sharing, bar-code and
 * spacing options through small menus and entry windows. Each menu runs through run_saved_menu,
 * which puts back the screen under it, and an answer counts only when is_item finds it within the
 * menu's items. The rules with no screen or printer (custom_side_dots, parse_copies, apply_tray,
 * apply_barcode_item) decide what an answer does to the setup, and the dialogs around them call
 * forget_printer_resources where those rules say so. Most dialogs finish with
 * refresh_settings_panel. define_option_menus and define_option_windows must fill the menu and
 * window tables before any dialog runs.
 */
#include "entry/options.h"

#include <cstring>

#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/scope_guard.h"
#include "printer/printer.h"
#include "setup/barcode_settings.h"
#include "setup/panel.h"
#include "tools/printer_ports.h"
#include "ui/graphics.h"
#include "ui/help.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/windows.h"

namespace {

// The screen row where refusals and notices are shown.
constexpr int message_row = 10;
// Trays 1 and 2 feed from the top tray and keep the chosen size; trays 3 to 6 are envelope trays,
// indexed into tray_sizes by tray minus 3.
constexpr int first_envelope_tray = 3;
// Menu 9's item after the three ports: the dialog of where each port prints.
constexpr int ports_dialog_item = 4;

// The envelope size each envelope tray holds, by tray 3..6: COM-10, Monarch, C5, DL.
constexpr int tray_sizes[4] = {6, 3, 11, 7};

// A menu of the table with the screen under it saved and put back on every way out.
int run_saved_menu(int m, int current) {
    save_under(m, 1);
    const ScopeExit restore([m] { restore_under(m, 1); });
    // The result is passed on unchecked; callers test it with is_item, because anything outside
    // 1..count, such as the answer to Esc, is not an item.
    return run_menu(m, current);
}

// True only for a real item number of menu m, from 1 to its item count.
bool is_item(int choice, int m) { return choice >= 1 && choice <= menu_table[m].count(); }

// Sets the size index and both of its dimensions in one step, so the three always come from the
// same row of envelope_sizes.
void set_table_size(Setup& s, int size) {
    s.envelope_size = static_cast<int16_t>(size);
    s.envelope_height = envelope_sizes[size].height;
    s.envelope_width = envelope_sizes[size].width;
}

// One side of the custom size: whole inches, then eighths, the panel showing each answer.
// False when a question was left with Esc.
bool ask_custom_side(int inches_menu, int eighths_menu, int16_t& inches, int16_t& eighths,
                     int& dots) {
    int choice = run_saved_menu(inches_menu, 1);
    // On Esc here, or later at the eighths, the inches may already be written into the setup;
    // envelope_size_menu puts the whole setup back.
    if (!is_item(choice, inches_menu)) return false;
    // Item A is 3 inches, so the item number plus 2 gives the inches; item F (6) gives 8 inches.
    inches = static_cast<int16_t>(choice + 2);
    // The whole inches go into the setup field at once, so the panel shows them before the eighths
    // are asked.
    dots = custom_side_dots(inches, 0);
    refresh_settings_panel();

    choice = run_saved_menu(eighths_menu, 1);
    if (!is_item(choice, eighths_menu)) return false;
    // Item A (.000) gives 0 eighths and item H (7/8) gives 7, the range custom_side_dots accepts.
    eighths = static_cast<int16_t>(choice - 1);
    // For example, 4 inches and 0 eighths give 1200 dots, since each inch is 300 dots.
    dots = custom_side_dots(inches, eighths);
    refresh_settings_panel();
    return true;
}

// The four custom-size questions; false when one of them was left with Esc.
bool ask_custom_size() {
    int height = 0;
    int width = 0;
    // Height comes first; because || stops at the first false, Esc in the height means the width
    // is never asked.
    if (!ask_custom_side(MENU_HEIGHT_INCHES, MENU_HEIGHT_EIGHTHS, setup.custom_height_inches,
                         setup.custom_height_eighths, height) ||
        !ask_custom_side(MENU_WIDTH_INCHES, MENU_WIDTH_EIGHTHS, setup.custom_width_inches,
                         setup.custom_width_eighths, width))
        return false;
    // The sizes in dots reach the setup only after all four questions have been answered.
    setup.envelope_height = static_cast<int16_t>(height);
    setup.envelope_width = static_cast<int16_t>(width);
    return true;
}

// The interline spacing fields in the order of the spacing menu's items 1 to 4.
int16_t* spacing_field(int item) {
    // Any item other than 1 to 3 gives the destination next-lines field; spacing_menu passes only
    // 1 to 4.
    switch (item) {
        case 1: return &setup.return_top_spacing;
        case 2: return &setup.return_next_spacing;
        case 3: return &setup.dest_top_spacing;
        default: return &setup.dest_next_spacing;
    }
}
// Indexed by item minus 1, in the same order that spacing_field uses.
const char* const spacing_captions[4] = {
    "RETURN ADDRESS TOP LINE SPACING", "RETURN ADDRESS NEXT LINES SPACING",
    "DESTINATION ADDRESS TOP LINE SPACING", "DESTINATION ADDRESS NEXT LINES SPACING"};

// This item opens the bar-code type dialog and is never passed to apply_barcode_item.
constexpr int barcode_type_item = 7;

// A refusal: the reason in a message box until a key (clicks are read and let go by).
void show_refusal(const std::string& reason) {
    const std::string text = " ERROR: " + reason + " ";
    show_message(0, message_row, 0, text.c_str(), 1);
    const ScopeExit close([] { close_message(); });
    // Only a key ends the wait; mouse_read takes each click so it cannot close the message.
    while (!platform::key_waiting()) {
        platform::mouse_read();
        platform::idle();
    }
    // The key is read so it does not reach the dialog that comes next.
    platform::read_key();
}

// One field of the tracking code in its window, offered with its value to keep or type over,
// asked again until it passes its check. False after Esc.
bool ask_imb_field(const char* title, std::string& value, int digits,
                   std::string (*problem)(const std::string&)) {
    for (;;) {
        // The zeroed buffer supplies the terminator, which copy does not write; the callers ask
        // for at most 9 digits, well inside the 16 bytes.
        char field[16] = {};
        // A stored value longer than the field is cut to its first digits characters.
        value.copy(field, static_cast<size_t>(digits));
        int length = 0;
        {
            // For this window only, the first character typed replaces the offered value;
            // KeepValue puts typing_replaces back at the end of the block.
            const KeepValue replacing(typing_replaces, 1);
            length = input_window(WINDOW_IMB_FIELD, title, field, digits, 1);
        }
        // A negative length means the window was left; value is not touched.
        if (length < 0) return false;
        // An empty reason means the field passes its check.
        const std::string reason = problem(field);
        if (reason.empty()) {
            value = field;
            return true;
        }
        // After a refusal the loop fills the field again from value, which still holds the last
        // accepted text, so the rejected entry is thrown away.
        show_refusal(reason);
    }
}

std::string serial_beside_six_digits(const std::string& v) { return imb_serial_problem(v, 6); }
std::string serial_beside_nine_digits(const std::string& v) { return imb_serial_problem(v, 9); }

// The four fields, each checked as the encoder checks it; false after Esc, with t as it was.
bool ask_imb_tracking(ImbTracking& t) {
    // The questions work on a copy, so leaving any of them leaves t as it was.
    ImbTracking asked = t;
    if (!ask_imb_field(" BARCODE ID (2 DIGITS, THE SECOND 0 TO 4) ", asked.barcode_id, 2,
                       [](const std::string& v) { return imb_barcode_id_problem(v); }) ||
        !ask_imb_field(" SERVICE TYPE ID (3 DIGITS) ", asked.service_type, 3,
                       [](const std::string& v) { return imb_service_type_problem(v); }) ||
        !ask_imb_field(" MAILER ID (6 OR 9 DIGITS) ", asked.mailer_id, 9,
                       [](const std::string& v) { return imb_mailer_id_problem(v); }))
        return false;
    // The serial fills the places the mailer ID leaves; the counter keeps its value.
    const size_t places = imb_serial_digits(asked.mailer_id.size());
    // At most 18 digits keeps stoull from throwing or overflowing, since 18 nines is below 2^64
    // (about 1.8e19); any other text starts the counter at 0.
    const bool numeric = !asked.serial.empty() && asked.serial.size() <= 18 &&
                         asked.serial.find_first_not_of("0123456789") == std::string::npos;
    // The serial is rewritten to the number of places that the mailer ID length leaves.
    asked.serial = imb_serial_text(numeric ? std::stoull(asked.serial) : 0, places);
    const bool six = places == 6;
    // The checker is chosen with the count the other way round: six places use the check with 9,
    // and nine places use the check with 6.
    if (!ask_imb_field(six ? " NEXT SERIAL NUMBER (6 DIGITS) " : " NEXT SERIAL NUMBER (9 DIGITS) ",
                       asked.serial, static_cast<int>(places),
                       six ? serial_beside_nine_digits : serial_beside_six_digits))
        return false;
    // t is changed only after all four fields have passed.
    t = asked;
    return true;
}

}  // namespace

int custom_side_dots(int inches, int eighths) {
    // An eighths value outside 0..7 adds nothing, so the side is then whole inches.
    const int fraction = eighths >= 0 && eighths < 8 ? eighths_dots[eighths] : 0;
    return 300 * inches + fraction;
}

int parse_copies(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    // The sign is consumed either way, but only '-' makes the result negative.
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long value = 0;
    // The field holds two characters; the cap keeps any longer text defined as well.
    for (; *p >= '0' && *p <= '9'; ++p)
        if (value < 1000000) value = value * 10 + (*p - '0');
    return static_cast<int>(negative ? -value : value);
}

bool apply_tray(Setup& s, int tray) {
    // A tray number outside 1..6 changes nothing.
    if (tray < 1 || tray > 6) return false;
    s.tray = static_cast<int16_t>(tray);
    if (tray < first_envelope_tray) return false;
    // Tray 4 gives tray_sizes[1] = 3, the size menu's item D (Monarch); tray 3 gives 6, item G
    // (COM-10).
    set_table_size(s, tray_sizes[tray - first_envelope_tray]);
    return true;
}

bool apply_barcode_item(Setup& s, int item) {
    // The result is true only when bar codes go from off (position 0) to on.
    switch (item) {
        case 1:
            // Item 1 turns FIM codes on, and if bar codes were off it also places them at position
            // 1, the lower right that item 3 sets.
            s.fim_codes = 1;
            if (s.barcode_position != 0) return false;
            s.barcode_position = 1;
            return true;
        // Item 2 turns FIM codes off and leaves the bar-code position as it is.
        case 2: s.fim_codes = 0; return false;
        case 3:
        case 4:
        case 5: {
            const bool was_off = s.barcode_position == 0;
            // Items 3, 4 and 5 set positions 1, 2 and 3.
            s.barcode_position = static_cast<int16_t>(item - 2);
            return was_off;
        }
        case 6:
            s.barcode_position = 0;
            s.fim_codes = 0;
            return false;
        // Item 7 and any other value leave s unchanged.
        default: return false;
    }
}

void envelope_size_menu() {
    // With an envelope tray the size comes from apply_tray, so the size menu is refused and both
    // notes are shown for the pause.
    if (setup.tray >= first_envelope_tray) {
        show_message(0, message_row, 0, "  YOU HAVE AN ENVELOPE TRAY SELECTED  ", 1);
        show_message(0, 12, 0, " CHANGE YOUR SIZE AT: MENU 2 OPTION T ", 1);
        const ScopeExit close_both([] {
            close_message();
            close_message();
        });
        platform::delay(6000);
        return;
    }
    // The menu opens on the current size, because item numbers are size indexes plus 1.
    const int choice = run_saved_menu(MENU_ENVELOPE_SIZE, setup.envelope_size + 1);
    if (!is_item(choice, MENU_ENVELOPE_SIZE)) return;

    // A size changes whole or not at all: Esc in one of the custom-size questions, or a break
    // in any of them, puts the setup back as it was.
    const Setup before = setup;
    ScopeExit put_back([&before] { setup = before; });
    set_table_size(setup, choice - 1);
    // A size from the table is whole at once; the custom size (item M) is whole only if all four
    // questions are answered.
    const bool whole = choice - 1 != custom_envelope_size || ask_custom_size();
    // Both outcomes are handled below, so the guard is no longer needed.
    put_back.dismiss();
    if (whole) {
        // New default positions are set only after a complete change of size.
        set_default_positions();
    } else {
        setup = before;
    }
    refresh_settings_panel();
}

void tray_menu() {
    // Tray numbers match item numbers, so the menu opens on the current tray.
    const int choice = run_saved_menu(MENU_PRINTER_TRAY, setup.tray);
    if (!is_item(choice, MENU_PRINTER_TRAY)) return;
    if (apply_tray(setup, choice)) {
        // The note appears only for the envelope trays 3 to 6, the cases where apply_tray returns
        // true.
        timed_message(message_row, " FIXED ENVELOPE SIZE IS NOW SET ", 3000);
    }
    refresh_settings_panel();
}

void copies_dialog() {
    // Two digits and a terminator; the window below accepts 2 characters.
    char field[3] = "01";
    int length = 0;
    {
        // The title bar is red only while the number is typed; the guard turns it green again on
        // every way out.
        set_title_bar_colour(platform::RED);
        const ScopeExit green([] { set_title_bar_colour(platform::GREEN); });
        // "01" fills the field: it is kept with Enter or typed over, the first character typed
        // replacing it.
        const KeepValue typing_over(typing_replaces, 1);
        length = input_window(WINDOW_NUMBER_ENTRY, " ENTER NUMBER OF COPIES (DIGITS ONLY) ", field,
                              2, 1);
    }
    // After Esc the number of copies is unchanged and the panel is not redrawn.
    if (length < 0) return;
    const int value = parse_copies(field);
    // "00" parses to 0 and is refused, while "99" is accepted.
    if (value < min_copies || value > max_copies) {
        show_message(0, message_row, 0, " ERROR: VALID RANGE IS 1 <--thru--> 99 ", 1);
        const ScopeExit close([] { close_message(); });
        // Only a key ends the message; clicks are read and let go by.
        while (!platform::key_waiting()) {
            platform::mouse_read();
            platform::idle();
        }
        platform::read_key();
    } else {
        copies = value;
    }
    refresh_settings_panel();
}

void port_menu() {
    // Item numbers are port numbers plus 1.
    const int choice = run_saved_menu(MENU_PRINTER_PORT, setup.printer_port + 1);
    // Item 4 opens the ports dialog on the current port and changes no port here.
    if (choice == ports_dialog_item) {
        printer_ports_dialog(setup.printer_port);
    } else if (is_item(choice, MENU_PRINTER_PORT) && choice - 1 != setup.printer_port) {
        setup.printer_port = static_cast<int16_t>(choice - 1);
    }
    refresh_settings_panel();
}

void lan_menu() {
    const int choice = run_saved_menu(MENU_LAN, 1);
    if (is_item(choice, MENU_LAN)) {
        // Item 1 means the printer is shared and item 2 means it is not.
        const int16_t shared = choice == 1 ? 1 : 0;
        // forget_printer_resources is called only when the sharing actually changes.
        if (shared != setup.printer_shared) forget_printer_resources();
        setup.printer_shared = shared;
    }
    refresh_settings_panel();
}

void barcode_menu() {
    save_under(MENU_BARCODE, 1);
    const ScopeExit restore([] { restore_under(MENU_BARCODE, 1); });
    // The menu stays open until Esc, so several items can be applied one after another.
    for (;;) {
        const int choice = run_menu(MENU_BARCODE, 1);
        if (choice == menu_escape) break;
        if (choice == barcode_type_item) {
            barcode_type_dialog();
            continue;
        }
        // forget_printer_resources is called only when apply_barcode_item reports that bar codes
        // were switched on.
        if (apply_barcode_item(setup, choice)) forget_printer_resources();
    }
    restore_under(MENU_BARCODE, 1);
    refresh_settings_panel();
}

void barcode_type_dialog() {
    const BarcodeKind kind = barcode_kind();
    // The menu opens on the bar code in use: item 2 for the IMb and item 1 otherwise.
    const int choice = run_saved_menu(MENU_BARCODE_TYPE, kind == BarcodeKind::imb ? 2 : 1);
    if (choice == 1) {
        // Choosing POSTNET saves the stored tracking code unchanged along with the choice.
        save_barcode_choice(BarcodeKind::postnet, imb_tracking());
    } else if (choice == 2) {
        ImbTracking t = imb_tracking();
        // The IMb is saved only when every tracking field has passed its check.
        if (ask_imb_tracking(t)) save_barcode_choice(BarcodeKind::imb, t);
    }
    refresh_settings_panel();
}

// This menu does not redraw the settings panel.
void spacing_menu() {
    save_under(MENU_FONT_SPACING, 1);
    const ScopeExit restore([] { restore_under(MENU_FONT_SPACING, 1); });
    for (;;) {
        const int choice = run_menu(MENU_FONT_SPACING, 1);
        if (choice == menu_escape) break;
        // Every job measures its lines afresh, so a new spacing needs nothing sent again.
        if (choice >= 1 && choice <= 4) {
            int16_t* field = spacing_field(choice);
            *field = static_cast<int16_t>(choose_leading(*field, spacing_captions[choice - 1]));
        } else if (choice == 5) {
            // Item 5 sets all four fields back to 100 percent, and the loop then closes the menu.
            for (int item = 1; item <= 4; ++item) *spacing_field(item) = 100;
        }
        if (choice == 5) break;
    }
}

int choose_leading(int value, const char* caption) {
    // The one leading menu is retitled on each call, so its title names the field being set.
    set_menu_title(MENU_LEADING, caption);
    // Percent to item: 80 gives item 1, 100 gives item 3 and 120 gives item 5.
    const int choice = run_saved_menu(MENU_LEADING, value / 10 - 7);
    // Item to percent is the reverse, so item 4 gives 110.
    return is_item(choice, MENU_LEADING) ? (choice + 7) * 10 : value;
}

void define_option_menus() {
    // The item order is the size index plus 1, which set_table_size reads into envelope_sizes; M,
    // the last item, is the custom size.
    define_menu(
        MENU_ENVELOPE_SIZE,
        {7,
         7,
         HELP_ENVELOPE_SIZE,
         " SELECT ENVELOPE SIZE ",
         "ABCDEFGHIJKLM",
         {" A - #6 1/2 ( 3.500 x  6.250 )          ", " B - #6 3/4 ( 3.625 x  6.500 ) SHORT    ",
          " C - #7     ( 3.750 x  6.750 )          ", " D - #7 3/4 ( 3.875 x  7.500 ) MONARC   ",
          " E - #8 5/8 ( 3.625 x  8.625 ) CHECK    ", " F - #9     ( 3.875 x  8.875 )          ",
          " G - #10    ( 4.125 x  9.500 ) COM-10   ", " H - DL     ( 110mm x  220mm ) DL       ",
          " I - #11    ( 4.500 x 10.375 )          ", " J - #12    ( 4.750 x 11.000 )          ",
          " K - #14    ( 5.000 x 11.500 )          ", " L - C5     ( 162mm x  229mm ) C5       ",
          " M - CREATE CUSTOM ENVELOPE SIZE        "}});
    // Items A to F give 3 to 8 inches through choice plus 2 in ask_custom_side.
    define_menu(MENU_HEIGHT_INCHES, {7,
                                     8,
                                     HELP_CUSTOM_SIZE,
                                     " SELECT HEIGHT (INCHES) ",
                                     "ABCDEF",
                                     {" A - 3 Inches             ", " B - 4 Inches             ",
                                      " C - 5 Inches             ", " D - 6 Inches             ",
                                      " E - 7 Inches             ", " F - 8 Inches             "}});
    define_menu(MENU_HEIGHT_EIGHTHS,
                {7,
                 8,
                 HELP_CUSTOM_SIZE,
                 " SELECT HEIGHT (FRACTION) ",
                 "ABCDEFGHIJ",
                 {" A -          .000          ", " B - 1/8      .125          ",
                  " C - 1/4      .250          ", " D - 3/8      .375          ",
                  " E - 1/2      .500          ", " F - 5/8      .625          ",
                  " G - 3/4      .750          ", " H - 7/8      .875          "}});
    define_menu(
        MENU_WIDTH_INCHES,
        {7,
         8,
         HELP_CUSTOM_SIZE,
         " SELECT WIDTH (INCHES) ",
         "ABCDEFGHI",
         {" A - 3 Inches            ", " B - 4 Inches            ", " C - 5 Inches            ",
          " D - 6 Inches            ", " E - 7 Inches            ", " F - 8 Inches            ",
          " G - 9 Inches            ", " H - 10 Inches           ", " I - 11 Inches           "}});
    define_menu(MENU_WIDTH_EIGHTHS,
                {7,
                 8,
                 HELP_CUSTOM_SIZE,
                 " SELECT WIDTH (FRACTION) ",
                 "ABCDEFGHIJ",
                 {" A -          .000         ", " B - 1/8      .125         ",
                  " C - 1/4      .250         ", " D - 3/8      .375         ",
                  " E - 1/2      .500         ", " F - 5/8      .625         ",
                  " G - 3/4      .750         ", " H - 7/8      .875         "}});
    // The item numbers are the values stored in setup.tray.
    define_menu(
        MENU_PRINTER_TRAY,
        {13,
         8,
         HELP_PRINTER_TRAY,
         " SELECT PRINTER TRAY TYPE ",
         "123456",
         {" 1 - AUTOMATIC FEED from TOP TRAY     ", " 2 - MANUAL FEED from TOP TRAY        ",
          " 3 - ENVELOPE TRAY - COM-10 SIZE ONLY ", " 4 - ENVELOPE TRAY - MONARC SIZE ONLY ",
          " 5 - ENVELOPE TRAY - C5 SIZE ONLY     ", " 6 - ENVELOPE TRAY - DL SIZE ONLY     "}});
    // Items 1 to 3 give ports 0 to 2, and item 4 opens the ports dialog.
    define_menu(MENU_PRINTER_PORT, {13,
                                    8,
                                    HELP_PRINTER_PORT,
                                    " SELECT PRINTER PORT ",
                                    "1234",
                                    {" 1 - LPT 1 ( NORMAL )   ", " 2 = LPT 2              ",
                                     " 3 = LPT 3              ", " 4 - WHERE EACH PRINTS  "}});
    // Items 1 to 4 follow the order of spacing_field, and item 5 resets all four.
    define_menu(MENU_FONT_SPACING, {15,
                                    8,
                                    HELP_FONT_SPACING,
                                    " SET FONT SPACING ",
                                    "12345",
                                    {" 1 - RETURN Address TOP LINE spacing.            ",
                                     " 2 - RETURN Address LINES 2 thru 6 spacing.      ",
                                     " 3 - DESTINATION Address TOP LINE spacing.       ",
                                     " 4 - DESTINATION Address LINES 2 thru 6 spacing. ",
                                     " 5 - RESET all to normal spacing.                "}});
    // Items 1 to 6 are handled by apply_barcode_item; item 7 opens barcode_type_dialog.
    define_menu(MENU_BARCODE, {13,
                               5,
                               HELP_BARCODE,
                               " SELECT BARCODE PRINTING OPTION ",
                               "1234567",
                               {" 1 - Print BARCODE and FIM codes on each envelope.   ",
                                " 2 - Print only the BARCODE - NO FIM code.           ",
                                " 3 - Print BARCODE in the LOWER RIGHT.      [NORMAL] ",
                                " 4 - Print BARCODE ABOVE the destination address.    ",
                                " 5 - Print BARCODE BELOW the destination address.    ",
                                " 6 - Don't print BARCODES or FIM codes on envelopes. ",
                                " 7 - Choose POSTNET or INTELLIGENT MAIL BARCODE...   "}});
    define_menu(MENU_BARCODE_TYPE, {15,
                                    7,
                                    HELP_INTELLIGENT_MAIL,
                                    " SELECT THE BAR CODE ",
                                    "PI",
                                    {" P - POSTNET: the ZIP code only.                    ",
                                     " I - INTELLIGENT MAIL BARCODE (IMb): ZIP + tracking "}});
    define_menu(MENU_LAN, {13,
                           9,
                           HELP_PRINTER_SHARING,
                           " SELECT LAN/NETWORK OPTION ",
                           "12",
                           {" 1 - YES - We are sharing the Laser Printer.         ",
                            " 2 - NO  - My Laser Printer is only connected to me. "}});
    // Items 1 to 5 stand for 80 to 120 percent in steps of 10, as choose_leading converts them.
    define_menu(MENU_LEADING, {20,
                               10,
                               HELP_LEADING,
                               " SET LEADING ",
                               "12345",
                               {" 1 -  80 Percent of Normal  interline spacing ",
                                " 2 -  90 Percent of Normal  interline spacing ",
                                " 3 - 100 Percent ( NORMAL ) interline spacing ",
                                " 4 - 110 Percent of Normal  interline spacing ",
                                " 5 - 120 Percent of Normal  interline spacing "}});
}

void define_option_windows() {
    // copies_dialog and ask_imb_field both open windows defined here, each passing its own title.
    define_window(WINDOW_NUMBER_ENTRY,
                  {20, 10, 60, 12, HELP_NUMBER_ENTRY, " ENTER NUMBER OF COPIES (DIGITS ONLY) "});
    define_window(WINDOW_SPACING, {15, 6, 65, 18, HELP_SPACING, " SELECT YOUR NEW SPACING "});
    define_window(WINDOW_IMB_FIELD, {20, 10, 60, 12, HELP_INTELLIGENT_MAIL, " MAILER ID "});
}
