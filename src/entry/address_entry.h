// Typing the addresses: the destination address, the six stored return addresses (chosen from
// six cards) and the attention line; and the two address windows of the main screen.
#pragma once
#include <string>

void enter_dest_address();
void choose_return_address();
void enter_attention_line();

// Window 5 (the chosen return address) and window 6 (the destination address). The first show
// after mark_address_windows_undrawn() draws the whole window, later ones only its contents.
void show_return_address();
void show_dest_address();
void mark_address_windows_undrawn();
// Run state back to start-up: both windows undrawn, no erase hook of ours installed.
void reset_address_entry_state();

// The destination address as the desktop's text: its lines in UTF-8, one a line, up to the
// last line that holds anything ("" for an empty address).
std::string dest_address_text();
// Puts the destination address shown in its window on the clipboard (Ctrl+Insert); an empty
// address leaves the clipboard as it was.
void copy_dest_address();
// Puts the address line window and the return and destination address windows in the window
// table as the program starts.
void define_address_windows();
