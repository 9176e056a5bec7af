// Text in cell fields: help lines fill and clear the viewer's 77-cell field, and window 1 (the
// file list) starts its text half a cell in.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/headless_screen.h"
#include "common/home_dir.h"
#include "ui/help.h"
#include "ui/numbered_help.h"

namespace {

// The rightmost help-text pixel on client row `row` of the help window, as a cell number; -1
// when the row holds no text.
int last_text_cell(const Shot& shot, int row) {
    const WindowDescriptor& w = window_table[WINDOW_HELP];
    const int x0 = w.left * ui_style.char_width;
    const int y0 = (w.top + row) * ui_style.line_height;
    int rightmost = -1;
    for (int y = y0; y < y0 + ui_style.line_height; ++y) {
        // Up to the frame: the client area and its margin.
        for (int x = x0; x < w.right * ui_style.char_width + ui_style.margin; ++x) {
            if (shot.at(x, y) == vga_black && x > rightmost) rightmost = x;
        }
    }
    return rightmost < 0 ? -1 : (rightmost - x0) / ui_style.char_width;
}

TEST(HelpLines, FillAndClearTheWholeField) {
    HomeDir home;
    {
        // Sixteen lines, so that Down scrolls: a line of 77 characters, then short ones.
        std::ofstream out(fs::path(home.path()) / "TVL.HLP", std::ios::binary);
        out << "*\r\n" << std::string(77, '#') << "\r\n";
        for (int i = 1; i < 16; ++i) out << "#\r\n";
        out << "*\r\n";
    }
    const fs::path top = fs::path(home.path()) / "top.png";
    const fs::path down = fs::path(home.path()) / "down.png";
    open_screen("wait 100\nshot " + top.string() + "\nkey Down\nwait 100\nshot " + down.string() +
                "\nkey Esc\n");
    show_help(0);
    EXPECT_EQ(last_text_cell(read_shot(top), 0), 76) << "the long line reaches the last cell";
    EXPECT_EQ(last_text_cell(read_shot(down), 0), 0) << "the short line's field is cleared";
}

TEST(CellText, Window1StartsHalfACellIn) {
    open_screen("");
    // Windows 1 and 2 put at the same cells; only window 1 moves its text.
    for (int w : {1, 2}) {
        window_table[w].left = 10;
        window_table[w].top = 5;
        window_table[w].right = 30;
        window_table[w].bottom = 8;
    }
    put_cell_text(2, 0, 0, 10, "IIII");
    const std::vector<uint8_t> plain = screen_copy();
    put_cell_text(1, 0, 0, 10, "IIII");
    const std::vector<uint8_t> indented = screen_copy();
    const int shift = ui_style.char_width / 2;
    const int x0 = 10 * ui_style.char_width, y0 = 5 * ui_style.line_height;
    int text_pixels = 0;
    for (int y = y0; y < y0 + ui_style.line_height; ++y) {
        for (int x = x0; x < x0 + 10 * ui_style.char_width - shift; ++x) {
            const size_t at = static_cast<size_t>(y) * platform::screen_width + x;
            EXPECT_EQ(indented[at + shift], plain[at]) << x << ", " << y;
            text_pixels += plain[at] == ui_style.text_colour;
        }
    }
    EXPECT_GT(text_pixels, 10);
}

}  // namespace
