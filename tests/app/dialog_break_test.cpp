// A break (or Esc on a printer that stays busy) abandons a dialog: every dialog puts back what it
// borrowed on its own way out, so nothing is left for the main loop to mend.
#include <gtest/gtest.h>

#include <string>

#include "app/main_loop.h"
#include "common/headless_screen.h"
#include "entry/address_entry.h"
#include "setup/setup.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/windows.h"

namespace {

// What a dialog may borrow from the toolkit, as it stands.
struct Borrowable {
    EditKeyHook hook;
    MenuIdleHook idle_hook;
    int messages;
    UiStyle style;
    bool window_saved[window_count];
};

Borrowable now() {
    Borrowable b{edit_key_hook, menu_idle_hook, message_stack_depth(), ui_style, {}};
    for (int w = 0; w < window_count; ++w)
        b.window_saved[w] = window_table[w].saved.top_half != nullptr;
    return b;
}

void expect_same(const Borrowable& a, const Borrowable& b) {
    EXPECT_EQ(a.hook, b.hook);
    EXPECT_EQ(a.idle_hook, b.idle_hook);
    EXPECT_EQ(a.messages, b.messages);
    EXPECT_EQ(a.style.text_colour, b.style.text_colour);
    EXPECT_EQ(a.style.window_colour, b.style.window_colour);
    EXPECT_EQ(a.style.title_bar_colour, b.style.title_bar_colour);
    EXPECT_EQ(a.style.title_text_colour, b.style.title_text_colour);
    EXPECT_EQ(a.style.ui_font_kind, b.style.ui_font_kind);
    for (int w = 0; w < window_count; ++w) EXPECT_EQ(a.window_saved[w], b.window_saved[w]) << w;
}

TEST(DialogBreak, EveryDialogPutsBackWhatItBorrowed) {
    struct Case {
        int row;
        const char* stands_for;
        const char* script;
        void (*dialog)();
        bool screen_as_before;  // nothing but the dialog's own boxes was drawn
    };
    // clang-format off
    const Case cases[] = {
        {1, "the destination's first line, erase offer shown", "break\n", enter_dest_address, false},
        {2, "the destination's second line", "key End\nkey Enter\nbreak\n", enter_dest_address,
         false},
        {3, "the attention line", "type X\nbreak\n", enter_attention_line, true},
        {4, "the return address cards", "wait 100\nbreak\n", choose_return_address, true},
        {5, "the first return address line", "key 2\nbreak\n", choose_return_address, false},
        {6, "menu two", "wait 100\nbreak\n", [] { menu_two(1); }, true},
        {7, "the attention line from menu two", "key a\nbreak\n", [] { menu_two(1); }, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + ": " + c.stands_for);
        reset_setup_to_defaults();
        open_screen(c.script);
        ui_style.title_bar_colour = platform::GREEN;
        const Borrowable before = now();
        const std::vector<uint8_t> screen = screen_copy();
        EXPECT_THROW(c.dialog(), platform::BreakRequested);
        expect_same(now(), before);
        if (c.screen_as_before) {
            EXPECT_EQ(screen_copy(), screen);
        }
    }
}

}  // namespace
