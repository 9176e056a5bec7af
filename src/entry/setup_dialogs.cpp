#include "entry/setup_dialogs.h"

#include <strings.h>
#include <cstdio>
#include <cstring>

#include "maillist/mail_list.h"
#include "platform/canvas.h"
#include "platform/scope_guard.h"
#include "printer/printer.h"
#include "setup/colours.h"
#include "setup/setup.h"
#include "setup/setups_file.h"
#include "ui/graphics.h"
#include "ui/help.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/windows.h"

namespace {

constexpr int description_length = description_size - 1;

void fill_slot_list() {
    for (int k = 1; k <= setup_slot_count && k <= menu_table[MENU_SETUP_LIST].count(); ++k)
        set_menu_item(MENU_SETUP_LIST, k - 1, setup_slot_item(k, setup_descriptions[k - 1]));
}

// The slot list under a title; the chosen slot 0..19, or -1 after Esc.
int choose_slot(const char* title) {
    set_menu_title(MENU_SETUP_LIST, title);
    const int choice = run_menu(MENU_SETUP_LIST, current_setup_number + 1);
    return choice >= 1 && choice <= setup_slot_count ? choice - 1 : -1;
}

void recall_setup() {
    save_current_setup();  // unsaved changes go back into their own slot first
    const int slot = choose_slot(" RECALL WHICH SETUP ");
    // An unreadable slot leaves the live setup and its slot as they were, so that quitting
    // never writes the old setup over another slot.
    if (slot >= 0 && read_setup_slot(slot)) {
        set_current_setup_number(slot);
        forget_printer_resources();  // the next job downloads the recalled fonts and pictures
    }
}

// False when the dialog ended before the slot list was shown.
bool save_setup() {
    {
        const AlarmColours alarm(AfterAlarm::colours_before);
        show_message(0, 10, 0, " PLEASE ENTER A DESCRIPTION FOR THIS SETUP (23 chars max.) ", 1);
    }
    char description[description_size] = {};
    int length = 0;
    {
        const ScopeExit close([] { close_message(); });
        length = input_window(WINDOW_SETUP_DESCRIPTION, " SETUP DESCRIPTION ", description,
                              description_length, 1);
    }
    if (length < 1) return false;
    const int slot = choose_slot(" SAVE TO SETUP NUMBER ");
    if (slot >= 0) {
        set_current_setup_number(slot);
        set_setup_description(slot, description, static_cast<size_t>(length));
        save_current_setup();
    }
    return true;
}

void reset_setup() {
    reset_setup_to_defaults();
    save_current_setup();
    // What the screen shows is what the next envelope prints, in the factory colours too.
    use_setup_colours();
    forget_printer_resources();
}

}  // namespace

std::string setup_slot_item(int k, const char* description) {
    char text[40];
    std::snprintf(text, sizeof text, " %c - %-23.23s ", 'A' + (k - 1), description);
    return text;
}

bool mail_list_changed(const char* before, const char* after) {
    return strcasecmp(before, after) != 0;
}

bool setups_menu() {
    char list_before[file_name_size + 1] = {};
    std::memcpy(list_before, setup.mail_list_name, file_name_size);
    const ScopeExit tags([&list_before] {
        char list_now[file_name_size + 1] = {};
        std::memcpy(list_now, setup.mail_list_name, file_name_size);
        if (mail_list_changed(list_before, list_now)) clear_tags();
    });

    fill_slot_list();
    int choice = 0;
    {
        save_under(MENU_SETUP_OPTIONS, 1);
        const ScopeExit restore([] { restore_under(MENU_SETUP_OPTIONS, 1); });
        choice = run_menu(MENU_SETUP_OPTIONS, 1);
    }
    switch (choice) {
        case 1: recall_setup(); return true;
        case 2: return save_setup();
        case 3: reset_setup(); return true;
        default: return false;
    }
}

void define_setup_menus() {
    define_menu(MENU_SETUP_OPTIONS, {13,
                                     9,
                                     HELP_SETUPS,
                                     " SETUP LOAD/SAVE OPTION ",
                                     "123",
                                     {" 1 - LOAD a SETUP from the SETUP MENU.       ",
                                      " 2 - SAVE this SETUP into the SETUP MENU.    ",
                                      " 3 - RESET THIS SETUP to the DEFAULT values. "}});
    define_menu(MENU_SETUP_LIST,
                {10,
                 2,
                 HELP_SETUP_LIST,
                 " XXXXXXXXXXXXXXXXXXXXXXXXXXX ",
                 "ABCDEFGHIJKLMNOPQRST",
                 {" A - XXXXXXXXXXXXXXXXXXXXXXX ", " B - XXXXXXXXXXXXXXXXXXXXXXX ",
                  " C - XXXXXXXXXXXXXXXXXXXXXXX ", " D - XXXXXXXXXXXXXXXXXXXXXXX ",
                  " E - XXXXXXXXXXXXXXXXXXXXXXX ", " F - XXXXXXXXXXXXXXXXXXXXXXX ",
                  " G - XXXXXXXXXXXXXXXXXXXXXXX ", " H - XXXXXXXXXXXXXXXXXXXXXXX ",
                  " I - XXXXXXXXXXXXXXXXXXXXXXX ", " J - XXXXXXXXXXXXXXXXXXXXXXX ",
                  " K - XXXXXXXXXXXXXXXXXXXXXXX ", " L - XXXXXXXXXXXXXXXXXXXXXXX ",
                  " M - XXXXXXXXXXXXXXXXXXXXXXX ", " N - XXXXXXXXXXXXXXXXXXXXXXX ",
                  " O - XXXXXXXXXXXXXXXXXXXXXXX ", " P - XXXXXXXXXXXXXXXXXXXXXXX ",
                  " Q - XXXXXXXXXXXXXXXXXXXXXXX ", " R - XXXXXXXXXXXXXXXXXXXXXXX ",
                  " S - XXXXXXXXXXXXXXXXXXXXXXX ", " T - XXXXXXXXXXXXXXXXXXXXXXX "}});
}

void define_setup_window() {
    define_window(WINDOW_SETUP_DESCRIPTION,
                  {33, 13, 57, 15, HELP_SETUP_DESCRIPTION, " SETUP DESCRIPTON "});
}
