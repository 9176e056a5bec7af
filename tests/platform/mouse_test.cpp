// The toolkit's mouse: click regions, the hide/show discipline, and answers without a mouse.
#include <gtest/gtest.h>

#include <string>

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
         6,
         1,
         50,
         103,
         0,
         0},
        {"2 the same panel, middle of line 3",
         {10, 100, 300, 183},
         6,
         1,
         50,
         100 + 2 * 14 + 7,
         2,
         0},
        {"3 a boundary lies one pixel before the multiple",
         {10, 100, 300, 183},
         6,
         1,
         50,
         100 + 14 - 1,
         1,
         0},
        {"4 a 3 x 4 grid, second row, last column", {0, 0, 399, 299}, 3, 4, 390, 150, 1, 3},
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

// A region of 100 x 100 pixels from (100, 50), in 5 rows of 20 and 4 columns of 25: pixels at,
// around and past its edges always give a cell of the grid.
TEST(ClickRegions, TheCellIsAlwaysInsideTheGrid) {
    struct Row {
        int row;
        const char* stands_for;
        int x, y;
        int want_row, want_col;
    };
    const Row rows[] = {
        {1, "the top-left pixel", 100, 50, 0, 0},
        {2, "one pixel above and left of it", 99, 49, 0, 0},
        {3, "far above and left", 0, 0, 0, 0},
        {4, "the last pixel of the first cell", 123, 68, 0, 0},
        {5, "the first pixel counted to the second cell", 124, 69, 1, 1},
        {6, "one pixel in from the bottom-right corner", 198, 148, 4, 3},
        {7, "the bottom-right pixel (would be row 5, column 4)", 199, 149, 4, 3},
        {8, "one pixel past the bottom-right corner", 200, 150, 4, 3},
        {9, "far right and below", 639, 479, 4, 3},
        {10, "on the right edge, in the middle row", 199, 99, 2, 3},
        {11, "on the bottom edge, in the second column", 130, 149, 4, 1},
    };
    click_regions[15] = {100, 50, 199, 149};
    for (const Row& r : rows) {
        SCOPED_TRACE("row " + std::to_string(r.row) + ": " + r.stands_for);
        pointer_x = static_cast<int16_t>(r.x);
        pointer_y = static_cast<int16_t>(r.y);
        click_region_cell(5, 4, 15);
        EXPECT_EQ(region_cell_row, r.want_row);
        EXPECT_EQ(region_cell_col, r.want_col);
    }

    // A grid that does not divide its region evenly: the spare pixels on the far side belong
    // to the last cell.
    click_regions[15] = {0, 0, 102, 102};  // 103 pixels, 4 cells of 25
    pointer_x = 102;
    pointer_y = 102;
    click_region_cell(4, 4, 15);
    EXPECT_EQ(region_cell_row, 3);
    EXPECT_EQ(region_cell_col, 3);

    // A grid of more cells than the region has pixels: cells of one pixel, still within it.
    click_regions[15] = {10, 10, 12, 12};
    for (int at : {5, 10, 12, 40}) {
        pointer_x = pointer_y = static_cast<int16_t>(at);
        click_region_cell(6, 6, 15);
        EXPECT_GE(region_cell_row, 0) << at;
        EXPECT_LT(region_cell_row, 6) << at;
        EXPECT_GE(region_cell_col, 0) << at;
        EXPECT_LT(region_cell_col, 6) << at;
    }

    // No grid at all: no cell.
    for (int grid_rows : {0, -3}) {
        click_region_cell(grid_rows, 1, 15);
        EXPECT_EQ(region_cell_row, -1);
        EXPECT_EQ(region_cell_col, -1);
    }
    click_region_cell(1, 1, click_region_count);
    EXPECT_EQ(region_cell_row, -1);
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
