// The spine of the program: the title screen, the main screen, the main menu and menu two with
// their dispatch, the settings-panel click map, Ctrl-Break recovery and quit.
#pragma once
#include <string>
#include <vector>

// Draws the title screen and returns at once (the caller waits).
void title_screen();
// The title screen's last lines, where to read about setup, printers and support: the folder
// of README.md for an installed program (documentation_dir), else README.md beside the program.
std::vector<std::string> title_support_lines(const std::string& documentation_dir);
// Desktop, settings panel and both address windows, drawn anew.
void redraw_main_screen();
// Menu two, starting with first_item highlighted.
void menu_two(int first_item);
// The main menu's idle hook: a click on a settings-panel line runs that line's dialog.
int main_screen_click();
// After the title screen: the run's toolkit values and the main screen.
void enter_main_screen();
// Runs the main menu until quit; a Ctrl-Break from any dialog comes back here on item 1.
[[noreturn]] void run_main_loop();
// Resets the printer when the run sent it commands, saves the live setup and ends with 0.
[[noreturn]] void quit_program();
// Puts the main menu, menu two and the spare menu in the menu table as the program starts.
void define_main_menus();
// Puts the windows that no dialog opens (the welcome, the top line, the current settings and
// the spare window) in the window table as the program starts, so their numbers keep a place.
void define_main_windows();
