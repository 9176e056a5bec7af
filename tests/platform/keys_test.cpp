// Key words: window-system keys and script key names give the words of a PC keyboard.
#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <string>
#include <vector>

#include "platform/keymap.h"
#include "ui/keys.h"

using namespace platform;

TEST(KeyWords, WindowKeysGiveBiosKeyWords) {
    struct Row {
        const char* name;
        int32_t sym;
        uint16_t mods;
        uint16_t word;
    };
    const Row rows[] = {
        {"1 a", SDLK_a, KMOD_NONE, 0x1E61},
        {"2 Shift-a", SDLK_a, KMOD_LSHIFT, 0x1E41},
        {"3 Caps Lock a", SDLK_a, KMOD_CAPS, 0x1E41},
        {"4 Caps Lock with Shift", SDLK_a, KMOD_CAPS | KMOD_LSHIFT, 0x1E61},
        {"5 Ctrl-Y", SDLK_y, KMOD_LCTRL, 0x1519},
        {"6 Shift-2 is @", SDLK_2, KMOD_RSHIFT, 0x0340},
        {"7 Shift-/ is ?", SDLK_SLASH, KMOD_LSHIFT, 0x353F},
        {"8 digit 7", SDLK_7, KMOD_NONE, 0x0837},
        {"9 Enter", SDLK_RETURN, KMOD_NONE, 0x1C0D},
        {"10 pad Enter", SDLK_KP_ENTER, KMOD_NONE, 0x1C0D},
        {"11 Esc", SDLK_ESCAPE, KMOD_NONE, 0x011B},
        {"12 Backspace", SDLK_BACKSPACE, KMOD_NONE, 0x0E08},
        {"13 Tab", SDLK_TAB, KMOD_NONE, 0x0F09},
        {"14 Space", SDLK_SPACE, KMOD_NONE, 0x3920},
        {"15 F1", SDLK_F1, KMOD_NONE, KEY_F1},
        {"16 F7", SDLK_F7, KMOD_NONE, KEY_F7},
        {"17 F10", SDLK_F10, KMOD_NONE, 0x4400},
        {"18 Home", SDLK_HOME, KMOD_NONE, KEY_HOME},
        {"19 Up", SDLK_UP, KMOD_NONE, KEY_UP},
        {"20 PgUp", SDLK_PAGEUP, KMOD_NONE, KEY_PGUP},
        {"21 Left", SDLK_LEFT, KMOD_NONE, KEY_LEFT},
        {"22 Right", SDLK_RIGHT, KMOD_NONE, KEY_RIGHT},
        {"23 End", SDLK_END, KMOD_NONE, KEY_END},
        {"24 Down", SDLK_DOWN, KMOD_NONE, KEY_DOWN},
        {"25 PgDn", SDLK_PAGEDOWN, KMOD_NONE, KEY_PGDN},
        {"26 Delete", SDLK_DELETE, KMOD_NONE, KEY_DELETE},
        {"27 Ctrl-Left", SDLK_LEFT, KMOD_RCTRL, KEY_CTRL_LEFT},
        {"28 Ctrl-Right", SDLK_RIGHT, KMOD_LCTRL, KEY_CTRL_RIGHT},
        {"29 pad 8 without Num Lock is Up", SDLK_KP_8, KMOD_NONE, KEY_UP},
        {"30 pad 8 with Num Lock is the digit", SDLK_KP_8, KMOD_NUM, 0x4838},
        {"31 Shift alone gives no word", SDLK_LSHIFT, KMOD_LSHIFT, 0},
        {"32 Alt-F gives the scan code alone", SDLK_f, KMOD_LALT, 0x2100},
        {"33 Insert", SDLK_INSERT, KMOD_NONE, 0x5200},
        {"34 Shift-Insert, a paste or Insert", SDLK_INSERT, KMOD_LSHIFT, shift_insert_word},
        {"35 Ctrl-Insert, the copy", SDLK_INSERT, KMOD_RCTRL, 0x9200},
        {"36 Shift-pad 0 without Num Lock is Shift-Insert", SDLK_KP_0, KMOD_RSHIFT,
         shift_insert_word},
        {"37 Ctrl-Shift-Insert is the copy", SDLK_INSERT, KMOD_LCTRL | KMOD_LSHIFT, 0x9200},
        {"38 Ctrl-V", SDLK_v, KMOD_LCTRL, ctrl_v_word},
    };
    for (const Row& r : rows) EXPECT_EQ(sdl_key_word(r.sym, r.mods), r.word) << r.name;
}

TEST(KeyWords, BreakIsCtrlWithPauseOrC) {
    EXPECT_TRUE(sdl_is_break(SDLK_PAUSE, KMOD_LCTRL));
    EXPECT_TRUE(sdl_is_break(SDLK_c, KMOD_RCTRL));
    EXPECT_FALSE(sdl_is_break(SDLK_c, KMOD_NONE));
    EXPECT_FALSE(sdl_is_break(SDLK_PAUSE, KMOD_NONE));
}

TEST(KeyWords, ScriptKeyNamesGiveTheSameWords) {
    struct Row {
        const char* name;
        uint16_t word;
    };
    const Row rows[] = {
        {"x", 0x2D78},
        {"X", 0x2D58},
        {"?", 0x353F},
        {"Enter", KEY_ENTER | 0x1C00},
        {"esc", 0x011B},
        {"Tab", 0x0F09},
        {"Backspace", 0x0E08},
        {"Space", 0x3920},
        {"Delete", KEY_DELETE},
        {"Home", KEY_HOME},
        {"End", KEY_END},
        {"PgUp", KEY_PGUP},
        {"PgDn", KEY_PGDN},
        {"Up", KEY_UP},
        {"Down", KEY_DOWN},
        {"Left", KEY_LEFT},
        {"Right", KEY_RIGHT},
        {"F1", KEY_F1},
        {"F10", 0x4400},
        {"Ctrl-Left", KEY_CTRL_LEFT},
        {"Ctrl-Right", KEY_CTRL_RIGHT},
        {"Ctrl-Y", 0x1519},
        {"Ctrl-V", ctrl_v_word},
        {"Insert", 0x5200},
        {"Shift-Insert", shift_insert_word},
        {"ctrl-insert", 0x9200},
        {"F0", 0},
        {"F13", 0},
        {"Ctrl-1", 0},
        {"Enterr", 0},
    };
    for (const Row& r : rows) EXPECT_EQ(named_key_word(r.name), r.word) << r.name;
    // The character byte is what the toolkit compares for character keys.
    EXPECT_EQ(key_char(named_key_word("Enter")), KEY_ENTER);
    EXPECT_EQ(key_char(named_key_word("Esc")), KEY_ESC);
    EXPECT_EQ(key_char(named_key_word("Backspace")), KEY_BACKSPACE);
    EXPECT_EQ(key_char(named_key_word("Space")), KEY_SPACE);
    EXPECT_EQ(key_char(named_key_word("Ctrl-Y")), KEY_CTRL_Y);
}

// Key presses, releases and text input of the window system, as they arrive together, give the
// key words a PC with the user's layout gave.
TEST(KeyWords, TextInputAndKeysMakeTheWords) {
    struct Event {
        char kind;  // 'd' key down, 'u' key up, 't' text, 'e' the end of a batch of events
        int32_t sym = 0;
        uint16_t mods = KMOD_NONE;
        const char* text = "";
    };
    struct Row {
        int row;
        const char* stands_for;
        std::vector<Event> events;
        std::vector<uint16_t> words;
    };
    // clang-format off
    const Row rows[] = {
        {1, "a letter",
         {{'d', SDLK_a}, {'t', 0, 0, "a"}, {'e'}}, {0x1E61}},
        {2, "Shift and a letter",
         {{'d', SDLK_a, KMOD_LSHIFT}, {'t', 0, 0, "A"}, {'e'}}, {0x1E41}},
        {3, "the layout's letter wins over the US key",
         {{'d', SDLK_y}, {'t', 0, 0, "z"}, {'e'}}, {0x2C7A}},
        {4, "an accented key",
         {{'d', SDLK_2}, {'t', 0, 0, "\xC3\xA9"}, {'e'}}, {0x0082}},
        {5, "a dead key, then e",
         {{'d', 0}, {'e'}, {'d', SDLK_e}, {'t', 0, 0, "\xC3\xA9"}, {'e'}}, {0x0082}},
        {6, "AltGr types @ on a German layout",
         {{'d', SDLK_q, KMOD_RALT}, {'t', 0, 0, "@"}, {'e'}}, {0x0340}},
        {7, "right Alt typing the key's own letter is Alt",
         {{'d', SDLK_f, KMOD_RALT}, {'t', 0, 0, "f"}, {'e'}}, {0x2100}},
        {8, "right Alt without text is Alt",
         {{'d', SDLK_f, KMOD_RALT}, {'e'}}, {0x2100}},
        {9, "AltGr typing a character the page lacks",
         {{'d', SDLK_e, KMOD_RALT}, {'t', 0, 0, "\xE2\x82\xAC"}, {'e'}}, {}},
        {10, "left Alt: the letter sent as text is not typed",
         {{'d', SDLK_f, KMOD_LALT}, {'t', 0, 0, "f"}, {'e'}}, {0x2100}},
        {11, "Ctrl-Y",
         {{'d', SDLK_y, KMOD_LCTRL}, {'e'}}, {0x1519}},
        {12, "Alt with pad 1 3 0 types code 130",
         {{'d', SDLK_KP_1, KMOD_LALT | KMOD_NUM}, {'t', 0, 0, "1"},
          {'d', SDLK_KP_3, KMOD_LALT | KMOD_NUM}, {'d', SDLK_KP_0, KMOD_LALT},
          {'u', SDLK_LALT}, {'e'}}, {0x0082}},
        {13, "Alt with pad 3 2 1 types 321 modulo 256",
         {{'d', SDLK_KP_3, KMOD_RALT}, {'d', SDLK_KP_2, KMOD_RALT}, {'d', SDLK_KP_1, KMOD_RALT},
          {'e'}, {'u', SDLK_RALT}, {'e'}}, {0x0041}},
        {14, "Alt released without pad digits types nothing",
         {{'d', SDLK_LALT, KMOD_LALT}, {'u', SDLK_LALT}, {'e'}}, {}},
        {15, "a pad digit keeps the pad's scan code",
         {{'d', SDLK_KP_5, KMOD_NUM}, {'t', 0, 0, "5"}, {'e'}}, {0x4C35}},
        {16, "Enter",
         {{'d', SDLK_RETURN}, {'e'}}, {0x1C0D}},
        {17, "text without a key (an input method)",
         {{'t', 0, 0, "\xC3\xB1"}, {'e'}}, {0x00A4}},
        {18, "a press whose text never comes",
         {{'d', SDLK_a}, {'e'}}, {0x1E61}},
        {19, "two keys in one batch",
         {{'d', SDLK_a}, {'t', 0, 0, "a"}, {'d', SDLK_b}, {'t', 0, 0, "b"}, {'e'}}, {0x1E61, 0x3062}},
        {20, "a malformed byte is no character",
         {{'t', 0, 0, "\xC3"}, {'e'}}, {}},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE("row " + std::to_string(r.row) + ": " + r.stands_for);
        KeyTranslator keys;
        for (const Event& e : r.events) {
            if (e.kind == 'd') keys.key_down(e.sym, e.mods);
            if (e.kind == 'u') keys.key_up(e.sym);
            if (e.kind == 't') keys.text(e.text);
            if (e.kind == 'e') keys.end_of_events();
        }
        EXPECT_EQ(keys.take_words(), r.words);
    }
}
