// Typing the addresses: the destination address, the six stored return addresses (chosen from
// six cards) and the attention line; and the two address windows of the main screen.
#pragma once

void enter_dest_address();
void choose_return_address();
void enter_attention_line();

// Window 5 (the chosen return address) and window 6 (the destination address). The first show
// after mark_address_windows_undrawn() draws the whole window, later ones only its contents.
void show_return_address();
void show_dest_address();
void mark_address_windows_undrawn();
