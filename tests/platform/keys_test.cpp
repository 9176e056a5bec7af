// Key words: window-system keys and script key names give the words of a PC keyboard.
#include <gtest/gtest.h>

#include <SDL_keycode.h>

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
        {                                "1 a",         SDLK_a,               KMOD_NONE,         0x1E61},
        {                          "2 Shift-a",         SDLK_a,             KMOD_LSHIFT,         0x1E41},
        {                      "3 Caps Lock a",         SDLK_a,               KMOD_CAPS,         0x1E41},
        {             "4 Caps Lock with Shift",         SDLK_a, KMOD_CAPS | KMOD_LSHIFT,         0x1E61},
        {                           "5 Ctrl-Y",         SDLK_y,              KMOD_LCTRL,         0x1519},
        {                     "6 Shift-2 is @",         SDLK_2,             KMOD_RSHIFT,         0x0340},
        {                     "7 Shift-/ is ?",     SDLK_SLASH,             KMOD_LSHIFT,         0x353F},
        {                          "8 digit 7",         SDLK_7,               KMOD_NONE,         0x0837},
        {                            "9 Enter",    SDLK_RETURN,               KMOD_NONE,         0x1C0D},
        {                       "10 pad Enter",  SDLK_KP_ENTER,               KMOD_NONE,         0x1C0D},
        {                             "11 Esc",    SDLK_ESCAPE,               KMOD_NONE,         0x011B},
        {                       "12 Backspace", SDLK_BACKSPACE,               KMOD_NONE,         0x0E08},
        {                             "13 Tab",       SDLK_TAB,               KMOD_NONE,         0x0F09},
        {                           "14 Space",     SDLK_SPACE,               KMOD_NONE,         0x3920},
        {                              "15 F1",        SDLK_F1,               KMOD_NONE,         KEY_F1},
        {                              "16 F7",        SDLK_F7,               KMOD_NONE,         KEY_F7},
        {                             "17 F10",       SDLK_F10,               KMOD_NONE,         0x4400},
        {                            "18 Home",      SDLK_HOME,               KMOD_NONE,       KEY_HOME},
        {                              "19 Up",        SDLK_UP,               KMOD_NONE,         KEY_UP},
        {                            "20 PgUp",    SDLK_PAGEUP,               KMOD_NONE,       KEY_PGUP},
        {                            "21 Left",      SDLK_LEFT,               KMOD_NONE,       KEY_LEFT},
        {                           "22 Right",     SDLK_RIGHT,               KMOD_NONE,      KEY_RIGHT},
        {                             "23 End",       SDLK_END,               KMOD_NONE,        KEY_END},
        {                            "24 Down",      SDLK_DOWN,               KMOD_NONE,       KEY_DOWN},
        {                            "25 PgDn",  SDLK_PAGEDOWN,               KMOD_NONE,       KEY_PGDN},
        {                          "26 Delete",    SDLK_DELETE,               KMOD_NONE,     KEY_DELETE},
        {                       "27 Ctrl-Left",      SDLK_LEFT,              KMOD_RCTRL,  KEY_CTRL_LEFT},
        {                      "28 Ctrl-Right",     SDLK_RIGHT,              KMOD_LCTRL, KEY_CTRL_RIGHT},
        {    "29 pad 8 without Num Lock is Up",      SDLK_KP_8,               KMOD_NONE,         KEY_UP},
        {"30 pad 8 with Num Lock is the digit",      SDLK_KP_8,                KMOD_NUM,         0x4838},
        {       "31 Shift alone gives no word",    SDLK_LSHIFT,             KMOD_LSHIFT,              0},
        { "32 Alt-F gives the scan code alone",         SDLK_f,               KMOD_LALT,         0x2100},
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
        {         "x",             0x2D78},
        {         "X",             0x2D58},
        {         "?",             0x353F},
        {     "Enter", KEY_ENTER | 0x1C00},
        {       "esc",             0x011B},
        {       "Tab",             0x0F09},
        { "Backspace",             0x0E08},
        {     "Space",             0x3920},
        {    "Delete",         KEY_DELETE},
        {      "Home",           KEY_HOME},
        {       "End",            KEY_END},
        {      "PgUp",           KEY_PGUP},
        {      "PgDn",           KEY_PGDN},
        {        "Up",             KEY_UP},
        {      "Down",           KEY_DOWN},
        {      "Left",           KEY_LEFT},
        {     "Right",          KEY_RIGHT},
        {        "F1",             KEY_F1},
        {       "F10",             0x4400},
        { "Ctrl-Left",      KEY_CTRL_LEFT},
        {"Ctrl-Right",     KEY_CTRL_RIGHT},
        {    "Ctrl-Y",             0x1519},
        {        "F0",                  0},
        {       "F13",                  0},
        {    "Ctrl-1",                  0},
        {    "Enterr",                  0},
    };
    for (const Row& r : rows) EXPECT_EQ(named_key_word(r.name), r.word) << r.name;
    // The character byte is what the toolkit compares for character keys.
    EXPECT_EQ(key_char(named_key_word("Enter")), KEY_ENTER);
    EXPECT_EQ(key_char(named_key_word("Esc")), KEY_ESC);
    EXPECT_EQ(key_char(named_key_word("Backspace")), KEY_BACKSPACE);
    EXPECT_EQ(key_char(named_key_word("Space")), KEY_SPACE);
    EXPECT_EQ(key_char(named_key_word("Ctrl-Y")), KEY_CTRL_Y);
}
