/*
 * Tests the field editor in two ways. apply_edit_key is driven key by key on an EditField, and
 * input_window runs on the headless screen with scripted keys and clicks. The tables give the
 * starting text, the keys, and the buffer, caret, done and cancelled state or return value
 * expected afterwards. input_window also reads two globals: edit_key_hook, which sees keys before
 * the editor, and escape_is_text, which turns Esc into a typed character. Each case sets both and
 * clears them afterwards, so no case or later test inherits them. erase_hook clears edit_key_hook
 * on its first call, so it acts on one key only.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/headless_screen.h"
#include "ui/input.h"
#include "ui/keys.h"

namespace {

struct EditCase {
    int row;
    const char* stands_for;
    const char* initial;
    // The largest number of characters the field takes; a full field ignores typed characters.
    int maxlen;
    std::vector<uint16_t> keys;
    bool esc_is_text;
    const char* text;  // the buffer afterwards
    int pos;           // the caret afterwards
    bool done;
    bool cancelled;
};

// Going through uint8_t keeps bytes above 127 as 0x00XX, where a signed char would widen to
// 0xFFXX.
uint16_t ch(char c) { return static_cast<uint8_t>(c); }

TEST(EditField, KeysChangeTextAndCaret) {
    // Row 18 shows what is ignored: Tab and other control bytes, 255, extended keys with a zero
    // low byte such as 0x4400, and 0. Byte 127 deletes at the caret, as row 21 shows. In row 11,
    // Esc typed as text still sets cancelled. Row 12 expects a following Enter to leave done set
    // and cancelled clear.
    const EditCase cases[] = {
        {1, "a full field refuses more", "ABC", 3, {ch('D')}, false, "ABC", 3, false, false},
        {2,
         "Backspace then D in a full field",
         "ABC",
         3,
         {KEY_BACKSPACE, ch('D')},
         false,
         "ABD",
         3,
         false,
         false},
        {3,
         "Home then X inserts at the start",
         "ABC",
         10,
         {KEY_HOME, ch('X')},
         false,
         "XABC",
         1,
         false,
         false},
        {4,
         "Ctrl-Left once: start of the third word",
         "ONE TWO SIX",
         20,
         {KEY_CTRL_LEFT},
         false,
         "ONE TWO SIX",
         8,
         false,
         false},
        {5,
         "Ctrl-Left twice: start of the second word",
         "ONE TWO SIX",
         20,
         {KEY_CTRL_LEFT, KEY_CTRL_LEFT},
         false,
         "ONE TWO SIX",
         4,
         false,
         false},
        {6,
         "Ctrl-Left three times: the start",
         "ONE TWO SIX",
         20,
         {KEY_CTRL_LEFT, KEY_CTRL_LEFT, KEY_CTRL_LEFT},
         false,
         "ONE TWO SIX",
         0,
         false,
         false},
        {7,
         "Ctrl-Right from the start",
         "ONE TWO SIX",
         20,
         {KEY_HOME, KEY_CTRL_RIGHT},
         false,
         "ONE TWO SIX",
         4,
         false,
         false},
        {8,
         "Ctrl-Right past the last word",
         "ONE TWO SIX",
         20,
         {KEY_HOME, KEY_CTRL_RIGHT, KEY_CTRL_RIGHT, KEY_CTRL_RIGHT},
         false,
         "ONE TWO SIX",
         11,
         false,
         false},
        {9,
         "Ctrl-Y empties the field, Enter accepts",
         "ABC",
         10,
         {KEY_CTRL_Y, KEY_ENTER},
         false,
         "",
         0,
         true,
         false},
        {10, "Esc cancels", "ABC", 10, {KEY_ESC}, false, "ABC", 3, true, true},
        {11, "Esc as text is typed", "AB", 10, {KEY_ESC}, true, "AB\x1B", 3, false, true},
        {12,
         "Esc as text, then Enter accepts",
         "AB",
         10,
         {KEY_ESC, KEY_ENTER},
         true,
         "AB\x1B",
         3,
         true,
         false},
        {13,
         "Delete removes the character at the caret",
         "ABC",
         10,
         {KEY_HOME, KEY_DELETE},
         false,
         "BC",
         0,
         false,
         false},
        {14,
         "Delete at the end does nothing",
         "ABC",
         10,
         {KEY_DELETE},
         false,
         "ABC",
         3,
         false,
         false},
        {15,
         "Backspace at the start does nothing",
         "ABC",
         10,
         {KEY_HOME, KEY_BACKSPACE},
         false,
         "ABC",
         0,
         false,
         false},
        {16,
         "Left stops at 0, Right at the end",
         "AB",
         10,
         {KEY_LEFT, KEY_LEFT, KEY_LEFT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT},
         false,
         "AB",
         2,
         false,
         false},
        {17, "insert in the middle", "AC", 10, {KEY_LEFT, ch('B')}, false, "ABC", 2, false, false},
        {18,
         "control characters, byte 255 and other extended keys are ignored",
         "A",
         10,
         {ch('\t'), 255, 0x4400, 0},
         false,
         "A",
         1,
         false,
         false},
        {19, "bytes above 127 are typed", "", 10, {0x00E9}, false, "\xE9", 1, false, false},
        {20, "End after Home", "ABC", 10, {KEY_HOME, KEY_END}, false, "ABC", 3, false, false},
        {21,
         "typed DEL byte deletes like the Delete key",
         "AB",
         10,
         {KEY_HOME, 127},
         false,
         "B",
         0,
         false,
         false},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + ": " + c.stands_for);
        // Zero-filled so the text stays terminated after deletes; 32 bytes cover every initial
        // text and maxlen in the table.
        char buffer[32] = {};
        std::strcpy(buffer, c.initial);
        EditField field{buffer, c.maxlen};
        // The caret starts after the last character, so keys like Ctrl-Left and Backspace act from
        // the end.
        field.pos = static_cast<int>(std::strlen(buffer));
        for (uint16_t key : c.keys) apply_edit_key(field, key, c.esc_is_text);
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(field.pos, c.pos);
        EXPECT_EQ(field.done, c.done);
        EXPECT_EQ(field.cancelled, c.cancelled);
    }
}

TEST(EditField, F1AsksForHelp) {
    char buffer[8] = "AB";
    EditField field{buffer, 7};
    // F1 is handed back to the caller as EditAction::show_help rather than edited.
    EXPECT_EQ(apply_edit_key(field, KEY_F1, false), EditAction::show_help);
    EXPECT_STREQ(buffer, "AB");
}

// A field that offers a value to keep or to type over: a character typed first replaces the
// whole text; any other first key but F1 edits the text as shown, and so do the keys after it.
TEST(EditField, TypingFirstReplacesTheShownText) {
    // Each row starts from "000" with the caret at 3, maxlen 4 and replace_pending set. A typed
    // character first clears the text, so '2' then '0' gives "20". Any other key first except F1
    // drops the pending flag: Left then '5' inserts at 2 and gives "0050". After F1 the flag
    // stays, so '7' still replaces.
    const struct {
        const char* what;
        std::vector<uint16_t> keys;
        bool esc_is_text;
        const char* text;
        int pos;
    } rows[] = {
        {"typed over", {ch('2'), ch('0')}, false, "20", 2},
        {"a sign typed over", {ch('-'), ch('4'), ch('0')}, false, "-40", 3},
        {"a blank typed over", {ch(' ')}, false, " ", 1},
        {"F1 first: still typed over", {KEY_F1, ch('7')}, false, "7", 1},
        {"Esc as text typed over", {KEY_ESC, ch('(')}, true, "\x1B(", 2},
        {"Enter keeps the text", {KEY_ENTER}, false, "000", 3},
        {"End first edits the text", {KEY_END, ch('5')}, false, "0005", 4},
        {"Left first edits the text", {KEY_LEFT, ch('5')}, false, "0050", 3},
        {"Backspace first edits the text", {KEY_BACKSPACE, ch('5')}, false, "005", 3},
        {"Delete first edits the text", {KEY_HOME, KEY_DELETE, ch('1')}, false, "100", 1},
        {"Ctrl-Y first empties, then typing", {KEY_CTRL_Y, ch('9')}, false, "9", 1},
        {"an ignored key first edits the text", {0x4400, ch('1')}, false, "0001", 4},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        char buffer[8] = "000";
        EditField field{buffer, 4};
        field.pos = 3;
        field.replace_pending = true;
        for (uint16_t key : r.keys) apply_edit_key(field, key, r.esc_is_text);
        EXPECT_STREQ(buffer, r.text);
        EXPECT_EQ(field.pos, r.pos);
    }
    // Off, as in every other field: typing adds to the text shown.
    char buffer[8] = "000";
    EditField field{buffer, 4};
    field.pos = 3;
    apply_edit_key(field, ch('2'), false);
    EXPECT_STREQ(buffer, "0002");
}

// How many times the hook was called in the current case.
int hook_keys = 0;
// The buffer that the hook empties on Delete.
char* hook_target = nullptr;
// Like the address entry's erase hook: a Delete first of all empties the field.
int erase_hook(uint16_t key) {
    // The hook unhooks itself on its first call, so it sees one key per edit at most.
    ++hook_keys;
    edit_key_hook = nullptr;
    if (key != KEY_DELETE) return 0;
    // 8 bytes is the size of the LineCase buffer. A return of 1 means the key is used up; row 8
    // expects the caret at the start afterwards. A return of 0 lets the editor handle the key.
    std::memset(hook_target, 0, 8);
    return 1;
}

struct LineCase {
    int row;
    const char* stands_for;
    const char* initial;
    std::string script;
    bool esc_is_text;
    bool with_hook;
    const char* text;
    // input_window's return value: the text's length on accept, -1 on cancel.
    int result;
};

TEST(EditLine, EventsEndTheEdit) {
    // The buffer holds at most 7 characters, so row 11's "ABCDEFG" is already full. A left click
    // accepts and a right click cancels; row 6 shows that with Esc as text, a right click both
    // types Esc and cancels.
    const LineCase cases[] = {
        {1, "typing then Enter", "", "type ABC\nkey Enter\n", false, false, "ABC", 3},
        {2, "a left click anywhere accepts", "AB", "type C\nclick 5 5\n", false, false, "ABC", 3},
        {3, "a right click cancels", "AB", "type C\nrclick\n", false, false, "ABC", -1},
        {4, "Esc cancels", "AB", "key Esc\n", false, false, "AB", -1},
        {5, "Esc as text needs Enter", "AB", "key Esc\ntype C\nkey Enter\n", true, false,
         "AB\x1B"
         "C",
         4},
        {6, "a right click with Esc as text types Esc and cancels", "AB", "rclick\n", true, false,
         "AB\x1B", -1},
        {7, "Ctrl-Y then Enter gives 0", "ABC", "key Ctrl-Y\nkey Enter\n", false, false, "", 0},
        {8, "the hook consumes Delete: empty field, caret at the start", "ABC",
         "key Delete\ntype X\nkey Enter\n", false, true, "X", 1},
        {9, "a key the hook passes on is edited as usual", "ABC", "key Backspace\nkey Enter\n",
         false, true, "AB", 2},
        {10, "the hook acts on the first key only", "ABC", "key Left\nkey Delete\nkey Enter\n",
         false, true, "AB", 2},
        {11, "a full field refuses typing", "ABCDEFG", "type XY\nkey Enter\n", false, false,
         "ABCDEFG", 7},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + ": " + c.stands_for);
        open_screen(c.script);
        char buffer[8] = {};
        std::strcpy(buffer, c.initial);
        hook_target = buffer;
        hook_keys = 0;
        edit_key_hook = c.with_hook ? erase_hook : nullptr;
        // Both globals are set before input_window reads them and are cleared at the end of each
        // case.
        escape_is_text = c.esc_is_text ? 1 : 0;
        // Taken before the window opens, so the whole-screen comparison below shows it was closed
        // and its background restored.
        const std::vector<uint8_t> before = screen_copy();
        // Window 13 with maxlen 7. With last argument 1 the window closes before returning;
        // StaysOpenWhenNotClosed shows that 0 leaves it open.
        EXPECT_EQ(input_window(13, nullptr, buffer, 7, 1), c.result);
        EXPECT_STREQ(buffer, c.text);
        if (c.with_hook) {
            // Exactly one hook call even in row 10, where Delete comes after Left: by then the
            // hook has removed itself.
            EXPECT_EQ(hook_keys, 1);
        }
        edit_key_hook = nullptr;
        escape_is_text = 0;
        EXPECT_TRUE(same_area(before, screen_copy(), {0, 0, 639, 479}))
            << "the window was not closed";
        EXPECT_FALSE(platform::key_waiting());
    }
}

// The title is 56 characters, so need is 57. On the 80-cell screen that gives left (80 - 57) / 2 =
// 11 and a width of 57.
TEST(InputWindow, WidensAndRecentresForALongTitle) {
    open_screen("key Enter\n");
    char buffer[60] = {};
    const char* title = " A TITLE FAR LONGER THAN THE FORTY CELLS OF THIS WINDOW ";
    const int need = static_cast<int>(std::strlen(title)) + 1;
    EXPECT_EQ(input_window(8, title, buffer, 20, 1), 0);
    EXPECT_EQ(window_table[8].title, title);
    EXPECT_EQ(window_table[8].left, (80 - need) / 2);
    EXPECT_EQ(window_table[8].right - window_table[8].left, need);
    // Opening the window also makes its help topic the current one.
    EXPECT_EQ(current_help_topic, window_table[8].help_topic);
}

TEST(InputWindow, StaysOpenWhenNotClosed) {
    open_screen("key Enter\n");
    char buffer[8] = "AB";
    // Returns 2, the length of "AB". With 0 as last argument the window stays open and its saved
    // background is kept until restore_under(4, 0) puts it back.
    EXPECT_EQ(input_window(4, nullptr, buffer, 7, 0), 2);
    EXPECT_TRUE(window_table[4].saved.top_half);
    restore_under(4, 0);
    EXPECT_FALSE(window_table[4].saved.top_half);
}

}  // namespace
