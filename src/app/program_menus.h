// Every menu and window of the program as it starts, each defined by the module of the dialog
// that runs it.
#pragma once

// Puts every menu in the menu table as the program starts. Start-up and every test fixture
// call it.
void define_program_menus();
// Empties the window table and puts every window back in it, with its place, title and help
// page, as the program starts. Start-up and every test fixture call it.
void define_program_windows();
