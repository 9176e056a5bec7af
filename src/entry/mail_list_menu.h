// The mail list menu: add the shown address to the active list, browse it, look at it as text,
// choose another list, create a new one, set the order new addresses are added in, and import
// addresses from a CSV or vCard file.
#pragma once
#include <string>
#include <string_view>

// Menu 11 with first_item highlighted (1 from the main menu; 4 or 6 from the settings panel).
// Returns 1 when the caller must draw the main screen again (after the text view or an import's
// report).
int mail_list_menu(int first_item);

// The file name of a new list typed as name: up to 8 letters, digits or the other characters
// DOS allowed in names, upper-cased, with ".ML" added; empty when the text is not such a name.
std::string new_list_file_name(std::string_view name);
// Puts the mail list menu in the menu table as the program starts.
void define_mail_list_menu();
// Puts the window that asks for a new mail list's name in the window table as the program
// starts.
void define_mail_list_window();
