// The print menu (main menu "P"): the one place from which the user prints. It only chooses;
// the jobs are the envelope job, the mail-list runs and label sheets, and the font sample
// sheet.
#pragma once

void print_menu();
// Puts the print menu in the menu table as the program starts.
void define_print_menu();
