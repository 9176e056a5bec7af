// The toolkit's mouse: click regions, the hide/show discipline, and answers without a mouse.
#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "ui/graphics.h"
#include "ui/mouse.h"

namespace {

// A headless screen whose mouse follows the script.
void open_headless(const std::string& script) {
    stop_graphics();
    platform::BackendOptions options;
    options.headless = true;
    options.script_text = script;
    start_graphics(options);
}

}  // namespace

TEST(ClickRegions, CellUnderThePointer) {
    struct Row {
        const char* name;
        ClickRegion region;
        int rows, cols, x, y;
        int want_row, want_col;
    };
    const Row rows[] = {
        {"1 panel of 6 lines of 14 px, 3 px below its top",
         {10, 100, 300, 183},
         6, 1,
         50,              103,
         0, 0                                                                                                  },
        {             "2 the same panel, middle of line 3",
         {10, 100, 300, 183},
         6, 1,
         50, 100 + 2 * 14 + 7,
         2, 0                                                                                                  },
        {"3 a boundary lies one pixel before the multiple",
         {10, 100, 300, 183},
         6, 1,
         50,     100 + 14 - 1,
         1, 0                                                                                                  },
        {        "4 a 3 x 4 grid, second row, last column", {0, 0, 399, 299}, 3, 4, 390,              150, 1, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        click_regions[15] = r.region;
        pointer_x = static_cast<int16_t>(r.x);
        pointer_y = static_cast<int16_t>(r.y);
        click_region_cell(r.rows, r.cols, 15);
        EXPECT_EQ(region_cell_row, r.want_row);
        EXPECT_EQ(region_cell_col, r.want_col);
    }
    click_regions[15] = {};
}

TEST(ClickRegions, EdgesAreOutside) {
    open_headless(
        "move 50 50\n"    // 1 inside
        "move 10 50\n"    // 2 on the left edge
        "move 100 50\n"   // 3 on the right edge
        "move 50 20\n"    // 4 on the top edge
        "move 50 80\n"    // 5 on the bottom edge
        "move 11 21\n");  // 6 one pixel in from the corner
    click_regions[3] = {10, 20, 100, 80};
    const int want[] = {1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(in_click_region(3), want[i]) << "row " << i + 1;
        if (i < 5) platform::idle();  // the next scripted move arrives in the next step
    }
    click_regions[3] = {};
    EXPECT_EQ(in_click_region(3), 0) << "a region of zeros holds nothing";
}

TEST(Mouse, HidesDoNotNestAndHeldHiddenWins) {
    open_headless("");
    ASSERT_EQ(has_mouse, 1);
    show_mouse();
    hide_mouse();
    hide_mouse();
    show_mouse();
    EXPECT_EQ(cursor_hidden, 0);
    EXPECT_TRUE(platform::mouse_visible());
    hide_mouse();
    cursor_held_hidden = 1;
    show_mouse();
    EXPECT_EQ(cursor_hidden, 1);
    EXPECT_FALSE(platform::mouse_visible());
    cursor_held_hidden = 0;
    set_cursor_shape(CURSOR_HAND);
    EXPECT_TRUE(platform::mouse_visible()) << "a shape change ends with the cursor shown";
}

TEST(Mouse, WithoutAMouseEveryQueryAnswersNo) {
    open_headless("press\nmove 300 200\n");
    has_mouse = 0;
    pointer_x = 5;
    pointer_y = 6;
    click_regions[2] = {0, 0, 639, 479};
    EXPECT_EQ(left_button_down(), 0);
    EXPECT_EQ(right_button_down(), 0);
    EXPECT_EQ(read_mouse(), 0);
    EXPECT_EQ(in_click_region(2), 0);
    cursor_hidden = 0;
    hide_mouse();
    EXPECT_EQ(cursor_hidden, 0) << "hide does nothing";
    move_mouse(100, 100);
    EXPECT_EQ(pointer_x, 5);
    EXPECT_EQ(pointer_y, 6);
    click_regions[2] = {};
    has_mouse = 1;
    // The scripted events were not consumed by the no-mouse answers.
    EXPECT_EQ(left_button_down(), 1);
}

TEST(Mouse, WaitKeyOrClickAnswersTheFirstOfEither) {
    open_headless("key F1\nclick 5 5\nkey x\n");
    EXPECT_EQ(wait_key_or_click(), 0x3B00);
    EXPECT_EQ(wait_key_or_click(), 0) << "the click's button, found down";
    EXPECT_EQ(left_button_down(), 1) << "still down within the same poll";
    platform::idle();
    EXPECT_EQ(left_button_down(), 0) << "then released";
    EXPECT_EQ(wait_key_or_click(), 0x2D78);
}
