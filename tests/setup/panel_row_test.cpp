#include <gtest/gtest.h>

#include "common/headless_screen.h"
#include "platform/canvas.h"
#include "setup/panel.h"

namespace {

TEST(PanelRow, FieldsAndRectangle) {
    open_screen("");
    draw_panel_row(2, 3, 10, "LABEL");
    const int x = 16, y = 42;
    EXPECT_EQ(last_panel_row_rect.left, x);
    EXPECT_EQ(last_panel_row_rect.top, y);
    EXPECT_EQ(last_panel_row_rect.right, x + 10 * 8 + 43);
    EXPECT_EQ(last_panel_row_rect.bottom, y + 13);
    const uint8_t* fb = platform::framebuffer();
    EXPECT_EQ(fb[(y + 6) * 640 + x + 5], panel_colours[0]);
    EXPECT_EQ(fb[(y + 6) * 640 + x + 15], panel_colours[1]);
    EXPECT_EQ(fb[(y + 6) * 640 + x + 25], panel_colours[2]);
    EXPECT_EQ(fb[(y + 13) * 640 + x + 30], platform::BLACK);
}

}  // namespace
