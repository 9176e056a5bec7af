// How long each timed message and warning stays before the program goes on, on the virtual
// clock: from the moment it is drawn (the message listener sees it) to the moment it is taken
// away again or the program moves past it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/headless_screen.h"
#include "platform/clock.h"
#include "ui/menus.h"
#include "ui/windows.h"

namespace {

struct Shown {
    std::string text;
    uint64_t at_ms;
};
std::vector<Shown> shown;
void keep_shown(const char* text) { shown.push_back({text, platform::now_ms()}); }

// The main loop's idle hook stands in here for "the menu waits again": its first call after
// the message gives the moment the message was gone.
uint64_t menu_back_ms = 0;
int note_menu_back() {
    if (!shown.empty() && menu_back_ms == 0) menu_back_ms = platform::now_ms();
    return 0;
}

void too_large_window() {
    window_table[12] = {};
    window_table[12].left = 1;
    window_table[12].top = 2;
    window_table[12].right = 90;
    window_table[12].bottom = 26;
    save_under(12, 0);
}

TEST(Timings, EachTimedMessageAndWarningStaysItsTime) {
    struct Case {
        int row;
        const char* stands_for;
        const char* script;
        void (*act)();
        const char* text_starts;
        uint64_t held_ms;
        bool puts_back;  // a timed message restores what it covered; a warning stays drawn
    };
    const Case cases[] = {
        {1, "a timed message of 2 seconds", "", [] { timed_message(10, " SOME ERROR ", 2000); },
         " SOME ERROR ", 2000, true},
        {2, "F2 in a menu shows the memory for 1 second", "key F2\nkey Esc\n",
         [] {
             menu_idle_hook = note_menu_back;
             save_under(1, 1);
             run_menu(1, 1);
             restore_under(1, 1);
             menu_idle_hook = nullptr;
         },
         "MEMORY ", 1000, true},
        {3, "a window partly off the screen: 1 second", "", [] { save_under(16, 0); },
         " WARNING: Portion of window is OFF-SCREEN", 1000, false},
        {4, "a window too large to save: 3 seconds", "", too_large_window,
         " ERROR: WINDOW IS TOO LARGE TO SAVE ", 3000, false},
        {5, "a titled box above the screen's top: 3 seconds", "",
         [] { draw_box(100, 10, 200, 40, "TITLE"); }, "WARNING: TOP OF BOX OFFSCREEN", 3000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + ": " + c.stands_for);
        open_screen(c.script);
        shown.clear();
        menu_back_ms = 0;
        set_message_listener(keep_shown);
        const std::vector<uint8_t> before = screen_copy();
        c.act();
        const uint64_t gone_ms = menu_back_ms != 0 ? menu_back_ms : platform::now_ms();
        set_message_listener(nullptr);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text.rfind(c.text_starts, 0), 0u) << shown[0].text;
        EXPECT_EQ(gone_ms - shown[0].at_ms, c.held_ms);
        EXPECT_EQ(message_stack_depth(), 0);
        if (c.puts_back) {
            EXPECT_TRUE(same_area(before, screen_copy(), {0, 0, 639, 479}));
        }
        restore_under(16, 0);
    }
}

}  // namespace
