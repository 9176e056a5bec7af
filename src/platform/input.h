// Keyboard, mouse and the break key, as the program sees them whatever backend runs.
#pragma once
#include <cstdint>
#include <string>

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

// The mouse wheel gives the Up key for each step away from the user and the Down key for each
// step towards the user: lists scroll where the arrows move.

// Paste: while a field is being edited, Shift+Insert and Ctrl+V give paste_key_word (the
// clipboard's text) and the middle button selection_paste_key_word (the primary selection's, as
// X programs paste there); no PC key gives either word. Elsewhere Shift+Insert and Ctrl+V give
// their usual words and the middle button nothing.
constexpr uint16_t paste_key_word = 0xFF00;
constexpr uint16_t selection_paste_key_word = 0xFE00;
void set_paste_target(bool editing);
bool paste_target();
// The desktop's clipboard as UTF-8 text ("" when it holds no text), and putting text on it.
// Headless runs have a clipboard of their own that the script fills.
std::string clipboard_text();
void set_clipboard_text(const std::string& utf8);
// The primary selection (the text last selected with the mouse) as UTF-8 text, "" when it holds
// none. Headless runs have one of their own that the script fills.
std::string selection_text();
// Ctrl+Insert, anywhere, runs the copy handler (the program copies the destination address);
// the key itself is not passed on.
using CopyHandler = void (*)();
void set_copy_handler(CopyHandler handler);

}  // namespace platform
