// Text fields and the plain wait: word jumps over punctuation and runs of blanks, F1 inside a
// field, the field drawn anew after an insert, and a click of either button ending a wait.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/headless_screen.h"
#include "common/home_dir.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/numbered_help.h"

namespace {

// Ctrl-Left and Ctrl-Right stop only where a letter or digit follows a blank (or at the ends).
TEST(WordJumps, StopOnlyWhereALetterOrDigitFollowsABlank) {
    struct Case {
        int row;
        const char* stands_for;
        const char* text;
        int from;
        uint16_t key;
        int times;
        int to;
    };
    const Case cases[] = {
        {1, "Ctrl-Left passes a dash after a blank", "A -B", 4, KEY_CTRL_LEFT, 1, 0},
        {2, "Ctrl-Right passes a dash after a blank", "A -B", 0, KEY_CTRL_RIGHT, 1, 4},
        {3, "Ctrl-Left passes a quote to the word before", "ONE 'TWO", 8, KEY_CTRL_LEFT, 1, 0},
        {4, "Ctrl-Right stops at a digit after a comma and blank", "AB, 12", 0, KEY_CTRL_RIGHT, 1,
         4},
        {5, "Ctrl-Left stops at a digit after a comma and blank", "AB, 12", 6, KEY_CTRL_LEFT, 1, 4},
        {6, "Ctrl-Right over several blanks lands on the word", "AB   CD", 0, KEY_CTRL_RIGHT, 1, 5},
        {7, "Ctrl-Left from inside a run of blanks goes to the word before", "AB   CD", 4,
         KEY_CTRL_LEFT, 1, 0},
        {8, "Ctrl-Left twice over several blanks", "AB   CD EF", 10, KEY_CTRL_LEFT, 2, 5},
        {9, "Ctrl-Right over blanks then punctuation", "X  ..  Y", 0, KEY_CTRL_RIGHT, 1, 7},
        {10, "Ctrl-Left over blanks then punctuation", "X  ..  Y", 7, KEY_CTRL_LEFT, 1, 0},
        {11, "blanks at the end: Ctrl-Right goes to the end", "AB   ", 0, KEY_CTRL_RIGHT, 1, 5},
        {12, "a lone word: Ctrl-Left to the start", "#42", 3, KEY_CTRL_LEFT, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + ": " + c.stands_for);
        char buffer[32] = {};
        std::strcpy(buffer, c.text);
        EditField field{buffer, 31};
        field.pos = c.from;
        for (int i = 0; i < c.times; ++i) apply_edit_key(field, c.key, false);
        EXPECT_EQ(field.pos, c.to);
        EXPECT_STREQ(buffer, c.text);
    }
}

TEST(FieldHelp, F1InAFieldOpensTheWindowsPageAndTheEditGoesOn) {
    HomeDir home;
    write_numbered_help(home.path(), 40);
    const fs::path shot = fs::path(home.path()) / "help.png";
    // The viewer drops a key waiting as it closes: the field's next key comes later.
    open_screen("type C\nkey F1\nwait 100\nshot " + shot.string() +
                "\nkey Esc\nwait 100\ntype D\nkey Enter\n");
    char buffer[8] = "AB";
    EXPECT_EQ(input_window(4, nullptr, buffer, 7, 1), 4);
    EXPECT_STREQ(buffer, "ABCD");
    EXPECT_EQ(shown_help_page(read_shot(shot)), window_table[4].help_topic);
}

// A field where a character was put in the middle looks as the same text typed straight.
TEST(FieldDrawing, AnInsertDrawsTheFieldAnew) {
    HomeDir home;
    const fs::path inserted = fs::path(home.path()) / "inserted.png";
    const fs::path straight = fs::path(home.path()) / "straight.png";
    const struct {
        const char* keys;
        fs::path shot;
    } runs[] = {{"type ABDE\nkey Left\nkey Left\ntype C\n", inserted},
                {"type ABCDE\nkey Left\nkey Left\n", straight}};
    for (const auto& run : runs) {
        open_screen(std::string(run.keys) + "wait 100\nshot " + run.shot.string() +
                    "\nkey Enter\n");
        char buffer[12] = {};
        EXPECT_EQ(input_window(13, nullptr, buffer, 11, 1), 5);
        EXPECT_STREQ(buffer, "ABCDE");
    }
    const Shot a = read_shot(inserted), b = read_shot(straight);
    ASSERT_EQ(a.width, 640);
    EXPECT_TRUE(a.rgb == b.rgb);
}

TEST(WaitKeyOrClick, AKeyGivesItsWordAndEitherButtonGives0) {
    struct Case {
        int row;
        const char* stands_for;
        const char* script;
        uint16_t result;
    };
    const Case cases[] = {
        {1, "a key", "key a\n", 0x1E61},
        {2, "the left button", "wait 10\nclick 5 5\nkey a\n", 0},
        {3, "the right button", "wait 10\nrclick\nkey a\n", 0},
        {4, "the right button held down", "wait 10\npress right\nkey a\n", 0},
        {5, "a move is no click", "move 5 5\nwait 10\nkey b\n", 0x3062},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + ": " + c.stands_for);
        open_screen(c.script);
        EXPECT_EQ(wait_key_or_click(), c.result);
    }
}

}  // namespace
