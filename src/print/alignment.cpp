#include "print/alignment.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "platform/scope_guard.h"
#include "printer/printer.h"
#include "setup/setup.h"
#include "ui/help.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/windows.h"

namespace {

const char refusal[] = " ERROR: ENTER A NUMBER FROM -120 TO 120 - NOTHING CHANGED ";
constexpr int refusal_row = 10;
constexpr int refusal_ms = 3000;

const char* const raw_sheet_lines[] = {
    "    ====== FOLLOW THESE INSTRUCTIONS TO ALIGN YOUR PRINTER ====== ",
    "1 - USE AN 8.5 by 11 inch piece of paper, NOT an envelope.",
    "2 - Carefully Fold this page EXACTLY in HALF in each direction.",
    "3 - If BOTH FOLDS are ON or NEAR the ZERO LINES, STOP. You're OK.",
    "4 - If not, notice the NEGATIVE OR POSITIVE numbers where your",
    "    creases are nearest to, in both the VERTICAL and HORIZONTAL.",
    "5 - Using the TVL ALIGNMENT MENU, enter those numbers indicated.",
    "    ** This will compensate for tray misalignment in your printer.",
    "    ** It is NORMAL for about a 20 dot variance in the HZ alignment.",
};
const char* const adjusted_sheet_lines[] = {
    "  ===== ALIGNMENT VERIFICATION SHEET ===== ",
    " (USE 8.5 x 11 INCH PAPER, NOT AN ENVELOPE)",
    " FOLD THIS PAPER IN HALF TO VERIFY THAT YOU HAVE SET YOUR",
    " HORIZONTAL AND VERTICAL ALIGNMENT VALUES PROPERLY.",
};

// The middle of a landscape letter sheet (3300 x 2550 dots).
constexpr int centre_x = 1650;
constexpr int centre_y = 1275;

void print_label(int x, int y, const char* format, int n) {
    char text[16];
    std::snprintf(text, sizeof text, format, n);
    printer_text_at(x, y, text);
}

// The four scales around the centre, shifted by h across and v down.
void print_scales(int h, int v) {
    for (int i = 0; i <= 6; ++i) {  // vertical-offset marks above the centre line
        const int n = 20 * i;
        const int x = 300 + 150 * i + h;
        const int y = centre_y - n + v;
        printer_horizontal_rule(x, y, centre_x + h - x, 1);
        print_label(x - 110, y + 5, "VT-%03d", n);
    }
    for (int n = 0; n <= max_adjustment; n += 20) {  // horizontal-offset marks right of centre
        const int x = centre_x + n + h;
        const int top = 300 + 4 * n + v;
        printer_vertical_rule(x, top, centre_y + v - top, 1);
        printer_text_at(x - 5, top - 35, "HZ");
        print_label(x - 5, top - 5, "+%03d", n);
    }
    for (int n = 0; n <= max_adjustment; n += 20) {  // horizontal-offset marks left of centre
        const int x = centre_x - n + h;
        const int top = centre_y + v;
        const int bottom = 2250 - 4 * n + v;
        printer_vertical_rule(x, top, bottom - top, 1);
        printer_text_at(x - 33, bottom + 22, "HZ");
        print_label(x - 65, bottom + 50, "-%03d", n);
    }
    for (int i = 0; i <= 6; ++i) {  // vertical-offset marks below the centre line
        const int n = 20 * i;
        const int x = centre_x + h;
        const int right = 3000 - 150 * i + h;
        const int y = centre_y + n + v;
        printer_horizontal_rule(x, y, right - x, 1);
        print_label(right + 5, y + 15, "VT+%03d", n);
    }
}

}  // namespace

void format_adjustment(int value, char (&field)[8]) {
    std::snprintf(field, sizeof field, "%03d", value);
}

std::optional<int> parse_adjustment(const char* field) {
    const char* p = field;
    while (*p == ' ') ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (!std::isdigit(static_cast<unsigned char>(*p))) return std::nullopt;
    long n = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
        if (n <= max_adjustment) n = n * 10 + (*p - '0');
    while (*p == ' ') ++p;
    if (*p != '\0') return std::nullopt;  // the whole text must be the number
    if (negative) n = -n;
    if (n < -max_adjustment || n > max_adjustment) return std::nullopt;
    return static_cast<int>(n);
}

std::optional<int> ask_adjustment(int value, const char* name) {
    char field[8];
    format_adjustment(value, field);
    int n = -1;
    {
        // The number window belongs to the copies dialog too: its title comes back afterwards.
        const KeepValue keep_title(window_table[WINDOW_NUMBER_ENTRY].title);
        // The value is shown to be kept with Enter or typed over: the first character typed
        // replaces it.
        const KeepValue typing_over(typing_replaces, 1);
        n = input_window(WINDOW_NUMBER_ENTRY, name, field, 4, 1);
    }
    // Esc (-1) cancels, as everywhere else; an emptied field changes nothing either.
    if (n <= 0) return std::nullopt;
    const std::optional<int> number = parse_adjustment(field);
    if (!number) timed_message(refusal_row, refusal, refusal_ms);
    return number;
}

void print_alignment_sheet(bool adjusted) {
    if (!printer_ready_check()) return;
    const int h = adjusted ? setup.horizontal_adjust : 0;
    const int v = adjusted ? setup.vertical_adjust : 0;
    printer_set_job_title("Tarvinel alignment sheet");
    // A page size left by an envelope job would clip the sheet.
    printer_reset();
    printer_send_command("&l1o8d0e01h1X");         // landscape, main tray, one copy
    printer_send_command("&a0l0M");                // margins 0
    printer_send_command("(10U");                  // PC-8
    printer_send_command("(s0p16.67h8.5v0s0b0T");  // Line Printer 8.5 point
    int i = 0;
    if (adjusted) {
        for (const char* line : adjusted_sheet_lines) printer_text_at(410, 700 + 40 * i++, line);
    } else {
        for (const char* line : raw_sheet_lines) printer_text_at(410, 700 + 40 * i++, line);
    }
    print_scales(h, v);
    printer_send_byte(form_feed);
    printer_end_job();
}

void alignment_menu() {
    save_under(MENU_ALIGNMENT, 1);
    int current = 1;
    for (bool done = false; !done;) {
        const int choice = run_menu(MENU_ALIGNMENT, current);
        switch (choice) {
            case 1:
                print_alignment_sheet(false);
                current = 3;
                break;
            case 2:
                print_alignment_sheet(true);
                current = 3;
                break;
            case 3:
                if (auto n = ask_adjustment(setup.horizontal_adjust, "HORIZONTAL")) {
                    setup.horizontal_adjust = static_cast<int16_t>(*n);
                    current = 4;
                } else {
                    current = 3;
                }
                break;
            case 4:
                if (auto n = ask_adjustment(setup.vertical_adjust, "VERTICAL")) {
                    setup.vertical_adjust = static_cast<int16_t>(*n);
                    current = 2;  // the adjusted sheet is proposed next
                } else {
                    current = 4;
                }
                break;
            case 5:
                setup.horizontal_adjust = 0;
                setup.vertical_adjust = 0;
                done = true;
                break;
            case menu_escape: done = true; break;
            default: break;
        }
    }
    restore_under(MENU_ALIGNMENT, 1);
}

void define_alignment_menu() {
    define_menu(MENU_ALIGNMENT, {13,
                                 9,
                                 HELP_PRINTER_ALIGNMENT,
                                 " PRINTER ALIGNMENT MENU ",
                                 "12345",
                                 {" 1 - PRINT a RAW ALIGNMENT SHEET ( FIRST TIME )     ",
                                  " 2 - PRINT an ADJUSTED SHEET ( TEST YOUR SETTINGS ) ",
                                  " 3 - ENTER your HORIZONTAL ADJUSTMENT VALUE         ",
                                  " 4 - ENTER your   VERTICAL ADJUSTMENT VALUE         ",
                                  " 5 - RESET HORIZONTAL and VERTICAL values to ZERO   "}});
}
