// The small dialogs that set the envelope and printer options of the live setup: envelope size
// (with a custom size), paper tray, copies, printer port, printer sharing, bar codes and the
// interline spacing of the address lines.
#pragma once
#include <cstdint>

#include "setup/setup.h"

// The dialogs; each acts on the live setup.
void envelope_size_menu();
void tray_menu();
void copies_dialog();
void port_menu();
void lan_menu();
void barcode_menu();
// Item 7 of the bar-code menu: POSTNET or the Intelligent Mail barcode, and for the IMb its
// tracking code, each field checked as the encoder checks it. Esc in any question leaves the
// settings as they were; a choice is saved in the settings file at once.
void barcode_type_dialog();
// Also item 9 of the font menu.
void spacing_menu();
// The leading menu titled `caption`, starting on `value` (80..120 percent); the new percentage,
// or value itself after Esc.
int choose_leading(int value, const char* caption);

// The rules on their own, without screen or printer.
// Dots of a custom side: whole inches and eighths (0..7) of an inch.
int custom_side_dots(int inches, int eighths);
// The copies field read as a decimal number: leading blanks, an optional sign, then digits up
// to the first other character; 0 when there are no digits. Defined for any text.
int parse_copies(const char* text);
constexpr int min_copies = 1;
constexpr int max_copies = 99;
// Tray item 1..6 into s; the envelope trays fix the size. True when the size was fixed.
bool apply_tray(Setup& s, int tray);
// Bar-code menu item 1..6 into s (item 7 is the bar-code type dialog, no change to s). True when
// the printer must be sent the bar-code font again.
bool apply_barcode_item(Setup& s, int item);
// Puts the menus of the envelope, printer and spacing options in the menu table as the program
// starts.
void define_option_menus();
// Puts the number entry window (the number of copies; other dialogs borrow it), the spacing
// window and the mailer ID window in the window table as the program starts.
void define_option_windows();
