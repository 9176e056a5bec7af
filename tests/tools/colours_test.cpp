// The colour dialog: its key and click rules as tables, and the dialog on the headless screen.
#include "tools/colours.h"

#include <gtest/gtest.h>

#include <string>

#include "common/headless_screen.h"
#include "ui/keys.h"

namespace {

TEST(ColourKeys, ArrowsInEachColumn) {
    struct Row {
        const char* what;
        ColourChoice from;
        uint16_t key;
        ColourChoice to;
        ColourRedraw redraw;
    } rows[] = {
        {"text 14 on 15, Right: no text 15, on to the patterns",
         {14, 15, 1, 1, 1},
         KEY_RIGHT,
         {14, 15, 1, 1, 3},
         redraw_headings},
        {"text 13 on 14, Right: 14 is skipped",
         {13, 14, 1, 1, 1},
         KEY_RIGHT,
         {15, 14, 1, 1, 1},
         redraw_pair},
        {"text 15, Right: patterns",
         {15, 0, 1, 1, 1},
         KEY_RIGHT,
         {15, 0, 1, 1, 3},
         redraw_headings},
        {"text 5 on 4, Left", {5, 4, 1, 1, 1}, KEY_LEFT, {3, 4, 1, 1, 1}, redraw_pair},
        {"text 5 on 3, Left", {5, 3, 1, 1, 1}, KEY_LEFT, {4, 3, 1, 1, 1}, redraw_pair},
        {"text 0, Left: desktop colours",
         {0, 5, 1, 1, 1},
         KEY_LEFT,
         {0, 5, 1, 1, 2},
         redraw_headings},
        {"text 1 on 0, Left: desktop colours",
         {1, 0, 1, 1, 1},
         KEY_LEFT,
         {1, 0, 1, 1, 2},
         redraw_headings},
        {"background 3 text 2, Up: text follows",
         {2, 3, 1, 1, 1},
         KEY_UP,
         {3, 2, 1, 1, 1},
         redraw_pair},
        {"background 3 text 9, Up", {9, 3, 1, 1, 1}, KEY_UP, {9, 2, 1, 1, 1}, redraw_pair},
        {"background 0, Up: nothing", {9, 0, 1, 1, 1}, KEY_UP, {9, 0, 1, 1, 1}, redraw_none},
        {"background 14 text 15, Down: text follows",
         {15, 14, 1, 1, 1},
         KEY_DOWN,
         {14, 15, 1, 1, 1},
         redraw_pair},
        {"background 15, Down: nothing", {2, 15, 1, 1, 1}, KEY_DOWN, {2, 15, 1, 1, 1}, redraw_none},
        {"desktop 15, Down: 0", {14, 0, 15, 1, 2}, KEY_DOWN, {14, 0, 0, 1, 2}, redraw_all},
        {"desktop 0, Up: 15", {14, 0, 0, 1, 2}, KEY_UP, {14, 0, 15, 1, 2}, redraw_all},
        {"desktop column, Left: patterns",
         {14, 0, 3, 1, 2},
         KEY_LEFT,
         {14, 0, 3, 1, 3},
         redraw_headings},
        {"desktop column, Right: text",
         {14, 0, 3, 1, 2},
         KEY_RIGHT,
         {14, 0, 3, 1, 1},
         redraw_headings},
        {"pattern 11, Down: 1", {14, 0, 1, 11, 3}, KEY_DOWN, {14, 0, 1, 1, 3}, redraw_all},
        {"pattern 1, Up: 11", {14, 0, 1, 1, 3}, KEY_UP, {14, 0, 1, 11, 3}, redraw_all},
        {"pattern column, Left: text",
         {14, 0, 1, 4, 3},
         KEY_LEFT,
         {14, 0, 1, 4, 1},
         redraw_headings},
        {"pattern column, Right: desktop",
         {14, 0, 1, 4, 3},
         KEY_RIGHT,
         {14, 0, 1, 4, 2},
         redraw_headings},
        {"another key", {14, 0, 1, 4, 1}, KEY_HOME, {14, 0, 1, 4, 1}, redraw_none},
    };
    for (const Row& r : rows) {
        ColourChoice c = r.from;
        EXPECT_EQ(colour_key(c, r.key), r.redraw) << r.what;
        EXPECT_EQ(c.text, r.to.text) << r.what;
        EXPECT_EQ(c.background, r.to.background) << r.what;
        EXPECT_EQ(c.desktop, r.to.desktop) << r.what;
        EXPECT_EQ(c.pattern, r.to.pattern) << r.what;
        EXPECT_EQ(c.focus, r.to.focus) << r.what;
    }
}

TEST(ColourClicks, CellsGiveColours) {
    struct Row {
        int region, row, col;
        ColourChoice to;
    } rows[] = {
        {1, 5, 5, {6, 5, 1, 1, 1}},  // the diagonal is skipped
        {1, 5, 4, {4, 5, 1, 1, 1}},
        {1, 0, 0, {1, 0, 1, 1, 1}},
        {1, 15, 14, {14, 15, 1, 1, 1}},
        {1, 16, 3, {3, 15, 1, 1, 1}},  // the last pixel row counts as row 15
        {2, 7, 0, {14, 0, 7, 1, 2}},
        {2, 16, 0, {14, 0, 15, 1, 2}},
        {3, 0, 0, {14, 0, 1, 1, 3}},
        {3, 10, 0, {14, 0, 1, 11, 3}},
    };
    for (const Row& r : rows) {
        ColourChoice c = {14, 0, 1, 1, 2};
        colour_click(c, r.region, r.row, r.col);
        const std::string where =
            std::to_string(r.region) + ":" + std::to_string(r.row) + "," + std::to_string(r.col);
        EXPECT_EQ(c.text, r.to.text) << where;
        EXPECT_EQ(c.background, r.to.background) << where;
        EXPECT_EQ(c.desktop, r.to.desktop) << where;
        EXPECT_EQ(c.pattern, r.to.pattern) << where;
        EXPECT_EQ(c.focus, r.to.focus) << where;
    }
}

// The dialog drops one key typed ahead before it was drawn: the scripts start with one.
void start_colours(const std::string& script) {
    open_screen("key x\n" + script);
    ui_style.text_colour = 14;
    ui_style.window_colour = 0;
    ui_style.desktop_colour = 1;
    ui_style.desktop_pattern = 11;
    choose_colours();
}

TEST(ColourDialog, KeysClicksAndTheWaysOut) {
    struct Row {
        const char* script;
        int text, background, desktop, pattern;
    } rows[] = {
        {"key Enter\n", 14, 0, 1, 11},
        {"key Esc\n", 14, 0, 1, 11},
        {"rclick\n", 14, 0, 1, 11},
        {"key Down\nkey Left\nkey Enter\n", 13, 1, 1, 11},
        {"key Right\nkey Right\nkey Up\nkey Right\nkey Up\nkey Esc\n", 15, 0, 0, 10},
        // cell (5, 5) of the text palette, desktop row 7, pattern row 3
        {"click 364 170\nclick 180 202\nclick 80 148\nkey Enter\n", 6, 5, 7, 4},
        // a click outside every column changes nothing
        {"click 600 30\nkey Enter\n", 14, 0, 1, 11},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.script);
        start_colours(r.script);
        EXPECT_EQ(ui_style.text_colour, r.text);
        EXPECT_EQ(ui_style.window_colour, r.background);
        EXPECT_EQ(ui_style.desktop_colour, r.desktop);
        EXPECT_EQ(ui_style.desktop_pattern, r.pattern);
    }
}

TEST(ColourDialog, TheCurrentPairIsMarkedOnTheScreen) {
    start_colours("click 364 170\nkey Enter\n");
    // Pair (5, 6) is current: its cell's inner frame is black; the old pair (0, 14) is white again.
    const int x = palette_cell_x(5, 6);
    EXPECT_EQ(x, 356);
    EXPECT_EQ(platform::get_pixel(x + 1, 60 + 5 * 20 + 1), platform::BLACK);
    EXPECT_EQ(platform::get_pixel(x, 60 + 5 * 20), platform::DARKGRAY);
    const int old_x = palette_cell_x(0, 14);
    EXPECT_EQ(platform::get_pixel(old_x + 1, 61), platform::WHITE);
    EXPECT_EQ(platform::get_pixel(old_x + 3, 70), 0);  // filled in its background, black
}

}  // namespace
