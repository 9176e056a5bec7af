// Key words the toolkit acts on: scan code x 256 + character, as the PC BIOS gave them. For
// character keys only the low byte counts; for the others the whole word.
#pragma once
#include <cstdint>
#include <optional>

constexpr uint16_t KEY_BACKSPACE = 8;
constexpr uint16_t KEY_ENTER = 13;
constexpr uint16_t KEY_ESC = 27;
constexpr uint16_t KEY_SPACE = 32;
constexpr uint16_t KEY_CTRL_Y = 25;
constexpr uint16_t KEY_F1 = 0x3B00;
constexpr uint16_t KEY_F2 = 0x3C00;
constexpr uint16_t KEY_F3 = 0x3D00;
constexpr uint16_t KEY_F4 = 0x3E00;
constexpr uint16_t KEY_F5 = 0x3F00;
constexpr uint16_t KEY_F6 = 0x4000;
constexpr uint16_t KEY_F7 = 0x4100;
constexpr uint16_t KEY_HOME = 0x4700;
constexpr uint16_t KEY_UP = 0x4800;
constexpr uint16_t KEY_PGUP = 0x4900;
constexpr uint16_t KEY_LEFT = 0x4B00;
constexpr uint16_t KEY_RIGHT = 0x4D00;
constexpr uint16_t KEY_END = 0x4F00;
constexpr uint16_t KEY_DOWN = 0x5000;
constexpr uint16_t KEY_PGDN = 0x5100;
constexpr uint16_t KEY_DELETE = 0x5300;
constexpr uint16_t KEY_CTRL_LEFT = 0x7300;
constexpr uint16_t KEY_CTRL_RIGHT = 0x7400;

// The character of a key word (0 for keys without one).
constexpr uint8_t key_char(uint16_t word) { return static_cast<uint8_t>(word & 0xFF); }

// Where a list's moving keys take its cursor: Up and Down a row, PgUp and PgDn a page, Home and
// End its ends (the list's callers keep the cursor inside it); nothing for any other key.
constexpr std::optional<int> list_key_target(uint16_t key, int cursor, int page_rows, int count) {
    switch (key) {
        case KEY_UP: return cursor - 1;
        case KEY_DOWN: return cursor + 1;
        case KEY_PGUP: return cursor - page_rows;
        case KEY_PGDN: return cursor + page_rows;
        case KEY_HOME: return 0;
        case KEY_END: return count - 1;
        default: return std::nullopt;
    }
}
