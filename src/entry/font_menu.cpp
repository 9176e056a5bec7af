/*
 * Runs the envelope font menu and its source sub-menu. Items 1 to 5 each pick one of five font
 * groups and keep the loop going. They open the source menu beside the item, which leads to a soft
 * font picked from disk or an internal font typed as escape codes. Items 6 to 10 and Esc restore
 * the screen and end the menu. The item and source chosen last are highlighted on the next round.
 */
#include "entry/font_menu.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "entry/options.h"
#include "fonts/font_file.h"
#include "fonts/font_select.h"
#include "platform/backend.h"
#include "platform/scope_guard.h"
#include "print/font_samples.h"
#include "printer/printer.h"
#include "setup/setup.h"
#include "ui/graphics.h"
#include "ui/help.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/windows.h"

namespace {

constexpr int codes_field_length = 58;

enum FontsMenuItem {
    // Items 1 to 5 are the font groups, item g + 1 for group g, so the closing items start at 6.
    soft_fonts_item = 6,
    usa_internal_item,
    european_internal_item,
    spacing_item,
    samples_item
};
enum SourceItem { from_disk = 1, internal_font = 2 };

bool names_a_size(const char* codes) {
    return std::strchr(codes, 'v') != nullptr || std::strchr(codes, 'V') != nullptr;
}

// Menu 20 opens three rows below the chosen item of menu 13.
void place_source_menu(int item) {
    // Example: item 4 puts the source menu's top six rows below the font menu's top.
    set_menu_top(MENU_FONT_SOURCE, menu_table[MENU_ENVELOPE_FONTS].top + item + 2);
}

// Items 6 to 10: each ends the font menu.
void run_closing_item(int item) {
    switch (item) {
        case soft_fonts_item: set_default_soft_fonts(); break;
        case usa_internal_item: set_default_internal_fonts(true); break;
        case european_internal_item: set_default_internal_fonts(false); break;
        case spacing_item: spacing_menu(); break;
        case samples_item:
            // The sample sheet is printed only when printer_ready_check passes.
            if (printer_ready_check()) print_font_samples();
            break;
        default: break;
    }
}

}  // namespace

void escape_codes_entry(int g) {
    if (g < 0 || g >= font_group_count) return;
    current_help_topic = HELP_NEW_FONTS;
    char prompt[64];
    std::snprintf(prompt, sizeof prompt, "ENTER ESC CODES FOR YOUR %s FONT", font_group_labels[g]);
    char* codes = setup.internal_font_codes[g];
    // The last byte is forced to zero so the field is terminated before it is edited.
    codes[font_codes_size - 1] = '\0';
    // Until the text is judged, any way out (Ctrl-Break too) puts the old text back.
    char kept[font_codes_size];
    std::memcpy(kept, codes, font_codes_size);
    // This is dismissed only when the new text is accepted. Otherwise the old text is copied back
    // as the function returns, after the error message.
    ScopeExit put_back([&] { std::memcpy(codes, kept, font_codes_size); });

    int n = -1;
    {
        // The window's place, its help topic, the hint and the Esc setting are all given back when
        // this block ends, before the text is judged.
        const KeepWindowPlace keep_place(WINDOW_ADDRESS_LINE);
        // F1 in the field explains escape codes, not the window's usual topic.
        const KeepValue keep_topic(window_table[WINDOW_ADDRESS_LINE].help_topic, HELP_NEW_FONTS);
        const ShownMessage hint(0, 24, 0, "PRESS -ENTER- WHEN FINISHED");
        const KeepValue esc_types_text(escape_is_text, 1);
        n = input_window(WINDOW_ADDRESS_LINE, prompt, codes, codes_field_length, 1);
    }
    FontMetrics metrics;
    // The point size is read from the text as typed, for the message below.
    const int size = internal_font_metrics(codes, metrics);
    // n, the result of input_window, must be 10 or more, and the text still in the field must hold
    // a v or V.
    if (n >= 10 && names_a_size(codes)) {
        put_back.dismiss();
        // The group switches to its internal font only on acceptance; a rejected text leaves
        // font_is_soft as it was.
        setup.font_is_soft[g] = 0;
        char text[64];
        std::snprintf(text, sizeof text, " YOUR %d POINT FONT INTERNAL FONT WILL BE USED ", size);
        timed_message(10, text, 2000);
    } else {
        timed_message(10, "ERROR: THAT COULDN'T BE RIGHT - NOTHING CHANGED", 3000);
    }
}

void fonts_menu(int first_item) {
    draw_desktop();
    int current = first_item;
    int source = from_disk;
    for (;;) {
        platform::set_wait_context("font menu");
        // The area under the menu is saved at the start of each round and restored before any
        // closing item or source choice acts, so each round starts from the same screen.
        save_under(MENU_ENVELOPE_FONTS, 1);
        const int item = run_menu(MENU_ENVELOPE_FONTS, current);
        if (item == menu_escape || item >= soft_fonts_item) {
            restore_under(MENU_ENVELOPE_FONTS, 1);
            run_closing_item(item);
            return;
        }
        // An item below 1 that is not Esc just shows the menu again.
        if (item < 1) continue;
        const int g = item - 1;
        place_source_menu(item);
        save_under(MENU_FONT_SOURCE, 1);
        platform::set_wait_context("font source menu");
        const int chosen = run_menu(MENU_FONT_SOURCE, source);
        restore_under(MENU_FONT_SOURCE, 1);
        // Both menus are taken off the screen before the code entry or the soft font picker runs.
        restore_under(MENU_ENVELOPE_FONTS, 1);
        // Esc in the source menu ends the whole font menu, not only the sub-menu.
        if (chosen == menu_escape) return;
        if (chosen == internal_font) {
            escape_codes_entry(g);
        } else if (chosen == from_disk) {
            // A group is marked soft only when a font was actually picked, and the printer's
            // stored resources are forgotten first.
            if (pick_soft_font(g) != nullptr) {
                forget_printer_resources();
                setup.font_is_soft[g] = 1;
            }
        }
        current = item;
        source = chosen;
    }
}

void define_font_menus() {
    // The hot keys "123456789S" map in order to items 1 to 10, with S giving the sample sheet.
    define_menu(MENU_ENVELOPE_FONTS, {13,
                                      9,
                                      HELP_ENVELOPE_FONTS,
                                      " SELECT NEW ENVELOPE FONTS ",
                                      "123456789S",
                                      {" 1 - Select the RETURN ADDRESS \xFE FIRST LINE FONT       ",
                                       " 2 - Select the RETURN ADDRESS \xFE LINES 2-6  FONT       ",
                                       " 3 - Select the DESTINATION ADDRESS \xFE FIRST LINE FONT  ",
                                       " 4 - Select the DESTINATION ADDRESS \xFE LINES 2-6  FONT  ",
                                       " 5 - Select the ATTENTION LINE FONT                    ",
                                       " 6 - Set FONTS to the DEFAULT USA downloadable fonts   ",
                                       " 7 - Set FONTS to the DEFAULT USA internal fonts       ",
                                       " 8 - Set FONTS to the DEFAULT EUROPEAN internal fonts  ",
                                       " 9 - Set FONT SPACING                                  ",
                                       " S - PRINT a SAMPLE OF ALL DOWNLOADABLE (disk) FONTS   "}});
    define_menu(MENU_FONT_SOURCE, {18,
                                   12,
                                   HELP_NEW_FONTS,
                                   " SETUP NEW FONTS ",
                                   "12",
                                   {" 1 - DOWNLOADABLE FONT from the Hard Disk ",
                                    " 2 - Use Printer's INTERNAL FONT          "}});
}
