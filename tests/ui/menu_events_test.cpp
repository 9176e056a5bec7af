// Menus: F1 opens each menu's own help page, and a click counts on the item row under it, with
// the box's edges outside.
#include <gtest/gtest.h>

#include <string>

#include "common/headless_screen.h"
#include "common/home_dir.h"
#include "ui/menus.h"
#include "ui/numbered_help.h"

namespace {

TEST(MenuHelp, F1OpensTheMenusOwnPage) {
    HomeDir home;
    write_numbered_help(home.path(), 40);
    const fs::path shot = fs::path(home.path()) / "help.png";
    for (int m = 0; m < menu_count; ++m) {
        if (menu_table[m].count() == 0) continue;  // the spare menu never opens
        SCOPED_TRACE("menu " + std::to_string(m));
        // The viewer drops a key waiting as it closes: Esc for the menu comes later.
        open_screen("key F1\nwait 100\nshot " + shot.string() + "\nkey Enter\nwait 100\nkey Esc\n");
        EXPECT_EQ(run_menu(m, 1), menu_escape);
        EXPECT_EQ(shown_help_page(read_shot(shot)), menu_table[m].help_topic);
        fs::remove(shot);
    }
}

TEST(MenuClicks, APixelCountsOnTheItemRowUnderIt) {
    open_screen("");
    menu_geometry(0);
    const PixelRect c = last_client_rect;
    const int lh = ui_style.line_height;
    const int mid_x = (c.left + c.right) / 2;
    struct Case {
        int row;
        const char* stands_for;
        int x;
        int y;
        int item;  // 0: the click counts for nothing and the menu goes on
    };
    const Case cases[] = {
        {1, "first pixel row inside item 1", c.left + 1, c.top + 1, 1},
        {2, "last pixel row of item 1", mid_x, c.top + lh - 1, 1},
        {3, "first pixel row of item 2", mid_x, c.top + lh, 2},
        {4, "middle of item 5", mid_x, c.top + 4 * lh + lh / 2, 5},
        {5, "last pixel row of item 10", mid_x, c.top + 10 * lh - 1, 10},
        {6, "first pixel row of item 11", c.right - 1, c.top + 10 * lh, 11},
        {7, "last row inside the box: item 11", mid_x, c.bottom - 1, 11},
        {8, "left edge", c.left, c.top + lh / 2, 0},
        {9, "right edge", c.right, c.top + lh / 2, 0},
        {10, "top edge", mid_x, c.top, 0},
        {11, "bottom edge", mid_x, c.bottom, 0},
        {12, "title bar", mid_x, c.top - lh / 2, 0},
        {13, "left of the box", c.left - 3, c.top + lh / 2, 0},
        {14, "below the box", mid_x, c.bottom + 3, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("row " + std::to_string(k.row) + ": " + k.stands_for);
        // The menu opens on item 3; Esc ends a menu that took nothing from the click.
        open_screen("wait 100\nclick " + std::to_string(k.x) + " " + std::to_string(k.y) +
                    "\nwait 100\nkey Esc\n");
        save_under(0, 1);
        EXPECT_EQ(run_menu(0, 3), k.item == 0 ? menu_escape : k.item);
        restore_under(0, 1);
    }
}

}  // namespace
