// The setups dialog: recall one of the 20 setups of the setups file, save the live setup into
// a slot under a description, or reset it to the factory setup.
#pragma once
#include <string>

// The whole dialog (main menu item "S" and the settings panel's setup line). True when the
// caller must draw the main screen anew (after a recall, a save or a reset).
bool setups_menu();

// Slot list item k (1..20) for a description: " K - ", the description filled with spaces to
// 23 characters, and a space.
std::string setup_slot_item(int k, const char* description);
// True when two mail list names differ, letter case ignored (the tags then no longer apply).
bool mail_list_changed(const char* before, const char* after);
// Puts the setup load/save menu and the list of setups in the menu table as the program starts.
void define_setup_menus();
// Puts the window that asks for a setup's description in the window table as the program
// starts.
void define_setup_window();
