// The picture menu: choosing a PCX file for each of the four picture slots through the file
// selector, checking it, and removing pictures.
//
// State owned here: pictures_newly_chosen, the number of pictures accepted during the latest
// visit of the menu (the caller opens the layout editor when it is not 0).
#pragma once
#include <cstdint>

extern int16_t pictures_newly_chosen;
void reset_picture_menu_state();  // run state back to start-up: no picture newly chosen

// first_item 1..4 is the item highlighted first.
void picture_menu(int first_item);
// File selection and checks for slot k (0 to 3); any outcome but acceptance empties the slot.
void choose_picture(int k);
// Empties slot k; its position is set to 0, its macro stays in the printer.
void remove_picture(int k);
// Puts the picture menu in the menu table as the program starts.
void define_picture_menu();
