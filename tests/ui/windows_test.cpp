#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/headless_screen.h"
#include "platform/text.h"
#include "ui/windows.h"

namespace {

std::vector<std::string> messages;
void keep_message(const char* text) { messages.emplace_back(text); }

class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        open_screen("");
        messages.clear();
        set_message_listener(keep_message);
    }
    void TearDown() override { set_message_listener(nullptr); }
};

const PixelRect whole_screen = {0, 0, 639, 479};

TEST_F(WindowsTest, Window9PixelRectangleWithTheVgaFont) {
    window_geometry(9);
    EXPECT_EQ(last_outer_rect.left, 61);
    EXPECT_EQ(last_outer_rect.top, 155);
    EXPECT_EQ(last_outer_rect.right, 498);
    EXPECT_EQ(last_outer_rect.bottom, 206);
}

TEST_F(WindowsTest, RestoreUnderPutsBackEveryPixel) {
    const std::vector<uint8_t> before = screen_copy();
    save_under(9, 0);
    draw_window(9);
    window_print(9, "SOMETHING");
    EXPECT_FALSE(same_area(before, screen_copy(), last_outer_rect));
    restore_under(9, 0);
    EXPECT_TRUE(same_area(before, screen_copy(), whole_screen));
    EXPECT_FALSE(window_table[9].saved.top_half);
}

TEST_F(WindowsTest, SavingTwiceKeepsTheFirstImageAndRestoringTwiceRestoresOnce) {
    const std::vector<uint8_t> before = screen_copy();
    save_under(4, 0);
    draw_window(4);
    save_under(4, 0);  // ignored: the background of the first save stays
    restore_under(4, 0);
    EXPECT_TRUE(same_area(before, screen_copy(), whole_screen));
    draw_window(4);
    const std::vector<uint8_t> drawn = screen_copy();
    restore_under(4, 0);  // nothing saved any more
    EXPECT_TRUE(same_area(drawn, screen_copy(), whole_screen));
}

TEST_F(WindowsTest, MenusSaveUnderTheirOwnBox) {
    const std::vector<uint8_t> before = screen_copy();
    save_under(2, 1);
    menu_geometry(2);
    draw_box(last_client_rect.left, last_client_rect.top, last_client_rect.right,
             last_client_rect.bottom, menu_table[2].title);
    restore_under(2, 1);
    EXPECT_TRUE(same_area(before, screen_copy(), whole_screen));
}

TEST_F(WindowsTest, SeventeenMessagesKeepSixteenBackgrounds) {
    const std::vector<uint8_t> before = screen_copy();
    std::vector<PixelRect> boxes;
    for (int i = 0; i < 17; ++i) {
        show_message(1 + i * 2, 1 + i, 1, "MESSAGE", 1);
        boxes.push_back(last_message_box);
    }
    EXPECT_EQ(message_stack_depth(), 16);
    const std::vector<uint8_t> all_shown = screen_copy();
    close_message();  // the 16th goes; the 17th was not saved and stays
    EXPECT_EQ(message_stack_depth(), 15);
    const std::vector<uint8_t> after_one = screen_copy();
    EXPECT_FALSE(same_area(all_shown, after_one, boxes[15]));
    while (message_stack_depth() > 0) close_message();
    const std::vector<uint8_t> after_all = screen_copy();
    // Every saved box is gone; only the unsaved 17th is left where no saved box covered it.
    EXPECT_FALSE(same_area(before, after_all, boxes[16]));
    EXPECT_TRUE(same_area(before, after_all, {0, 0, 639, boxes[16].top - 1}));
}

TEST_F(WindowsTest, CloseMessageOnAnEmptyStackChangesNothing) {
    const std::vector<uint8_t> before = screen_copy();
    close_message();
    EXPECT_EQ(message_stack_depth(), 0);
    EXPECT_TRUE(same_area(before, screen_copy(), whole_screen));
}

TEST_F(WindowsTest, MessageBoxIsCentredAndReported) {
    show_message(0, 10, 0, " HELLO ", 1);
    const int width = platform::text_width(" HELLO ") + ui_style.char_width;
    const int e = ui_style.margin + ui_style.frame_width;
    EXPECT_EQ(last_message_box.left, (640 - width) / 2 - e);
    EXPECT_EQ(last_message_box.top, 10 * ui_style.line_height - e);
    EXPECT_EQ(last_message_box.right - last_message_box.left, width + 2 * e);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], " HELLO ");
    close_message();
}

TEST_F(WindowsTest, WarningsOfTheBoxAndTheSave) {
    struct Case {
        int row;
        const char* stands_for;
        void (*act)();
        const char* warning;
    };
    const Case cases[] = {
        {1, "a titled box above the screen's top", [] { draw_box(100, 10, 200, 40, "TITLE"); },
         "WARNING: TOP OF BOX OFFSCREEN"},
        {2, "a window reaching past the screen's bottom (window 16 as it starts)",
         [] { save_under(16, 0); }, " WARNING: Portion of window is OFF-SCREEN"},
        {3, "the whole screen cannot be saved",
         [] {
             window_table[12] = {};
             window_table[12].left = 1;
             window_table[12].top = 2;
             window_table[12].right = 90;
             window_table[12].bottom = 26;
             save_under(12, 0);
         },
         " ERROR: WINDOW IS TOO LARGE TO SAVE "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + ": " + c.stands_for);
        messages.clear();
        c.act();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages[0], c.warning);
    }
    EXPECT_FALSE(window_table[12].saved.top_half);
    EXPECT_TRUE(window_table[16].saved.top_half);  // saved all the same
    restore_under(16, 0);
}

TEST_F(WindowsTest, PrintLineScrollsOnlyWhenTheNextLineNeedsRoom) {
    // Window 7 has 7 client rows: seven lines fit, the eighth moves the others up.
    draw_window(7);
    window_geometry(7);
    const PixelRect c = last_client_rect;
    const int lh = ui_style.line_height;
    const char* lines[] = {"ONE\n",  "TWO\n", "THREE\n", "FOUR\n",
                           "FIVE\n", "SIX\n", "SEVEN\n", "EIGHT\n"};
    for (int i = 0; i < 7; ++i) window_print_line(7, lines[i]);
    const std::vector<uint8_t> seven = screen_copy();
    const PixelRect row0 = {c.left, c.top, c.right, c.top + lh - 1};
    window_print_line(7, lines[7]);
    const std::vector<uint8_t> eight = screen_copy();
    EXPECT_FALSE(same_area(seven, eight, row0));
    // Row 1 of before is row 0 of after.
    for (int y = 0; y < lh; ++y) {
        for (int x = c.left; x <= c.right; ++x) {
            ASSERT_EQ(eight[(c.top + y) * 640 + x], seven[(c.top + lh + y) * 640 + x])
                << x << "," << y;
        }
    }
    EXPECT_EQ(window_table[7].cursor_row, 7);
}

TEST_F(WindowsTest, TextPastTheClientAreaIsDropped) {
    draw_window(9);
    const int columns = window_table[9].right - window_table[9].left;
    const std::string long_text(static_cast<size_t>(columns + 5), 'W');
    window_print(9, long_text.c_str());
    EXPECT_EQ(window_table[9].cursor_column, columns);
}

TEST_F(WindowsTest, PrintfCutsAtTheBuffer) {
    struct Case {
        int row;
        const char* stands_for;
        int length;
        int printed;
    };
    const Case cases[] = {
        {1, "139 characters fit", 139, 139},
        {2, "longer results are cut to 139", 200, 139},
        {3, "short text", 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + ": " + c.stands_for);
        draw_window(0);
        const std::string text(static_cast<size_t>(c.length), 'x');
        EXPECT_EQ(window_printf(0, "%s", text.c_str()), c.printed);
    }
}

TEST_F(WindowsTest, WarningBorrowsWindow0AndPutsItsPlaceBack) {
    window_table[0].left = 3;
    show_warning(" SOMETHING WENT WRONG ");
    EXPECT_EQ(window_table[0].left, 3);
    EXPECT_EQ(window_table[0].title, "   HELP   ");
    ASSERT_EQ(messages.size(), 1u);
    // The warning stands in the box at cells 10..70 of row 10.
    const uint8_t* fb = platform::framebuffer();
    const int y = 10 * ui_style.line_height;
    EXPECT_EQ(fb[(y + ui_style.line_height / 2) * 640 + 69 * ui_style.char_width],
              ui_style.window_colour);
}

TEST_F(WindowsTest, DrawWindowMakesItsHelpTopicCurrent) {
    current_help_topic = 5;
    draw_window(13);
    EXPECT_EQ(current_help_topic, 23);
    draw_window(0);  // the help window changes nothing
    EXPECT_EQ(current_help_topic, 23);
}

TEST_F(WindowsTest, FrameTagSitsInTheTitleBarLine) {
    draw_window(0);
    draw_frame_tag(0, " TAG ", 1);
    window_geometry(0);
    const PixelRect o = last_outer_rect;
    const int fw = ui_style.frame_width;
    const int width = platform::text_width(" TAG ") + ui_style.char_width;
    const uint8_t* fb = platform::framebuffer();
    const int y = o.top + fw - 1;
    EXPECT_EQ(fb[(y + 2) * 640 + o.right - fw - width + 3],
              platform::WHITE);  // inside, left of the text
}

}  // namespace
