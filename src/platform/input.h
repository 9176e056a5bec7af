// Keyboard, mouse and the break key, as the program sees them whatever backend runs.
#pragma once
#include <cstdint>

namespace platform {

// Thrown out of any input or wait call when the user presses Ctrl-Break (or Ctrl-C). Only the
// main loop catches it; everything on the way is released by its owner's destructor.
struct BreakRequested {};
// While breaks are ignored (the program's start-up, before its main screen is drawn), Ctrl-Break
// and Ctrl-C do nothing at all. They are heeded from the start unless the program says so.
void ignore_breaks(bool ignored);

// Key words as the PC BIOS gave them: scan code x 256 + character (F1 = 0x3B00, Enter = 13).
bool key_waiting();
uint16_t read_key();  // blocks until a key arrives

// Mouse. Without a mouse every query answers no buttons and no movement.
bool mouse_present();
struct MouseState {
    int x;
    int y;
    bool left;
    bool right;
};
MouseState mouse_read();
void mouse_set_position(int x, int y);
void mouse_set_visible(bool visible);
bool mouse_visible();
// A 16 x 16 pointer: 16 screen-mask (AND) words then 16 cursor-mask (XOR) words, bit 15
// leftmost, hot spot at the top-left pixel. Drawn over the presented picture only.
void mouse_set_cursor(const uint16_t masks[32]);

}  // namespace platform
