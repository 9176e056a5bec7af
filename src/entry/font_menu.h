// The font menu: for each of the five font groups a soft font from the disk or a printer
// internal font given by its PCL text, the three default font sets, the spacing menu and the
// font sample sheet.
#pragma once

// Menu 13 with item first_item (1..10) highlighted first. The main screen is hidden behind the
// desktop while it runs; the caller draws it again afterwards.
void fonts_menu(int first_item);
// The PCL text of group g's internal font typed in place (Esc types the ESC byte). Accepted
// when it has at least 10 characters and a "v" or "V" (a point size): the group then uses its
// internal font. Otherwise the old text is put back.
void escape_codes_entry(int g);
// Puts the font menu and the font source menu in the menu table as the program starts.
void define_font_menus();
