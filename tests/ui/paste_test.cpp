// Pasting into a field: the clipboard's text as code page 437, its first line only, control
// characters left out, cut at the field's end, with a beep for what was cut off; through
// Shift+Insert, Ctrl+V and the middle button while a field is edited, and through nothing
// else.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/headless_screen.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "ui/input.h"
#include "ui/keys.h"

namespace {

TEST(Paste, TextBecomesTheFieldsCharacters) {
    struct Case {
        const char* stands_for;
        const char* initial;
        int caret;
        int maxlen;
        bool replace_pending;
        std::string clipboard;
        const char* text;  // the buffer afterwards
        int pos;           // the caret afterwards
        bool cut;          // something was cut off (a beep)
    };
    const Case cases[] = {
        {"accents in code page 437", "", 0, 20, false, "Müller Straße 5",
         "M\x81ller Stra\xE1"
         "e 5",
         15, false},
        {"at the caret", "AC", 1, 20, false, "B", "ABC", 2, false},
        {"a tab and other controls are left out", "", 0, 20, false,
         "A\tB\x01"
         "C\x7F",
         "ABC", 3, false},
        {"characters the code page lacks are left out", "", 0, 20, false, "A\u20ACB\U0001F600C",
         "ABC", 3, false},
        {"two lines: the second is cut off", "", 0, 20, false, "ONE\nTWO", "ONE", 3, true},
        {"a line break at the end loses nothing", "", 0, 20, false, "ONE\r\n", "ONE", 3, false},
        {"an empty first line, then text", "X", 1, 20, false, "\nTWO", "X", 1, true},
        {"too long: cut at the field's end", "AB", 2, 6, false, "CDEFGH", "ABCDEF", 6, true},
        {"too long in the middle", "AZ", 1, 4, false, "BCDE", "ABCZ", 3, true},
        {"exactly filling the field", "", 0, 3, false, "ABC", "ABC", 3, false},
        {"a full field takes nothing", "ABC", 3, 3, false, "D", "ABC", 3, true},
        {"replacing the offered text", "OLD", 3, 20, true, "NEW", "NEW", 3, false},
        {"an empty clipboard changes nothing", "AB", 2, 20, false, "", "AB", 2, false},
        {"malformed UTF-8 is left out", "", 0, 20, false, "A\xC3(B", "A(B", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stands_for);
        char buffer[32] = {};
        std::strcpy(buffer, c.initial);
        EditField field{buffer, c.maxlen};
        field.pos = c.caret;
        field.replace_pending = c.replace_pending;
        EXPECT_EQ(apply_paste(field, c.clipboard, false), c.cut);
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(field.pos, c.pos);
    }
}

// The whole field editor, driven by a script: the ways to paste, and the beep when text is
// cut off (the beep's 100 ms pass on the virtual clock).
TEST(Paste, ShiftInsertCtrlVAndTheMiddleButtonPasteIntoTheField) {
    struct Case {
        const char* stands_for;
        std::string script;
        const char* text;
        bool beep;
    };
    const Case cases[] = {
        {"Shift+Insert", "clipboard Grüße\nkey Shift-Insert\nkey Enter\n",
         "Gr\x81\xE1"
         "e",
         false},
        {"Ctrl+V", "clipboard X\\tY\nkey Ctrl-V\nkey Enter\n", "XY", false},
        // The middle button pastes the primary selection, the keys the clipboard.
        {"the middle button", "clipboard CLIP\nselection MID\nmclick\nkey Enter\n", "MID", false},
        {"Shift+Insert beside a selection",
         "clipboard CLIP\nselection SEL\nkey Shift-Insert\nkey Enter\n", "CLIP", false},
        {"Ctrl+V beside a selection", "selection SEL\nclipboard CLIP\nkey Ctrl-V\nkey Enter\n",
         "CLIP", false},
        {"the middle button, nothing selected", "clipboard CLIP\nmclick\nkey Enter\n", "", false},
        {"the selection emptied", "selection SEL\nselection\nmclick\nkey Enter\n", "", false},
        {"typing around a paste", "type A\nclipboard B\nkey Shift-Insert\ntype C\nkey Enter\n",
         "ABC", false},
        {"two lines beep", "clipboard ONE\\nTWO\nkey Shift-Insert\nkey Enter\n", "ONE", true},
        {"too long beeps", "clipboard 123456789\nkey Shift-Insert\nkey Enter\n", "1234567", true},
        {"plain Insert pastes nothing", "clipboard NO\nkey Insert\nkey Enter\n", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stands_for);
        open_screen(c.script);
        char buffer[8] = {};
        const uint64_t start = platform::now_ms();
        EXPECT_EQ(input_window(13, nullptr, buffer, 7, 1), static_cast<int>(std::strlen(c.text)));
        EXPECT_STREQ(buffer, c.text);
        const uint64_t spent = platform::now_ms() - start;
        EXPECT_EQ(spent >= 100, c.beep) << spent << " ms";
        EXPECT_FALSE(platform::paste_target()) << "the field is left";
    }
}

// Outside a field the paste keys keep their own words and the middle button gives nothing.
TEST(Paste, OutsideAFieldTheKeysAreThemselves) {
    open_screen("clipboard X\nkey Shift-Insert\nkey Ctrl-V\nmclick\nkey Insert\n");
    EXPECT_EQ(platform::read_key(), 0x5200);  // Shift+Insert is Insert, as on a PC
    EXPECT_EQ(platform::read_key(), 0x2F16);
    EXPECT_EQ(platform::read_key(), 0x5200) << "the middle button gave a key";
    EXPECT_FALSE(platform::key_waiting());
}

}  // namespace
