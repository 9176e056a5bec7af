// The print menu (main menu "P"): the one place from which the user prints. It only chooses;
// the jobs are the envelope job, the mail-list runs and label sheets, and the font sample
// sheet.
#pragma once
#include <string>

struct LabelStock;

void print_menu();
// Puts the print menu in the menu table as the program starts.
void define_print_menu();

// Item M of the menu, width characters: the built-in sheet's own text, else the chosen stock's
// name and labels per page; stock is null when the library has no stock of that name.
std::string label_item_text(const LabelStock* stock, const std::string& name, size_t width);
