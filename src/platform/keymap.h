// Key words of a US PC keyboard, as the BIOS gave them: scan code x 256 + character.
#pragma once
#include <cstdint>
#include <string_view>

namespace platform {

// The key word of the key that types character c (Shift applied: 'A' gives 0x1E41); bytes
// outside printable ASCII come with scan code 0, as typed on the numeric pad with Alt.
uint16_t char_key_word(uint8_t c);

// The key word for a window-system key press: sym is an SDL key code, mods its SDL key
// modifiers. 0 for keys that give no word (Shift alone and the like).
uint16_t sdl_key_word(int32_t sym, uint16_t mods);
// True for Ctrl-Break (Ctrl with Pause/Break) and Ctrl-C.
bool sdl_is_break(int32_t sym, uint16_t mods);

// The key word named in a headless script ("Enter", "F1", "Ctrl-Left", "x", ...), 0 if unknown.
uint16_t named_key_word(std::string_view name);

}  // namespace platform
