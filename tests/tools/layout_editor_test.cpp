#include "tools/layout_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/headless_screen.h"
#include "common/home_dir.h"
#include "platform/input.h"
#include "setup/placement.h"
#include "setup/setup.h"
#include "ui/mouse.h"

namespace {

TEST(LayoutEditor, PreviewGeometryFollowsTheEnvelopeSize) {
    struct Row {
        const char* what;
        int width, height;  // dots
        int scale, preview_width, preview_height, left;
    };
    const Row rows[] = {
        {"#10", 2850, 1237, 48, 593, 257, 23},
        {"C5", 2704, 1913, 64, 422, 298, 109},
        {"large custom", 5400, 3600, 111, 486, 324, 77},
        {"tiny", 600, 300, 10, 600, 300, 20},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const PreviewGeometry g = preview_geometry(r.width, r.height);
        EXPECT_EQ(g.scale, r.scale);
        EXPECT_EQ(g.width, r.preview_width);
        EXPECT_EQ(g.height, r.preview_height);
        EXPECT_EQ(g.left, r.left);
        EXPECT_EQ(g.top, 60);
    }
}

TEST(LayoutEditor, ItemBoxesInPreviewPixels) {
    const PreviewGeometry g = preview_geometry(2850, 1237);  // s 48, 593 x 257
    struct Row {
        const char* what;
        ItemBox dots;
        int label_width;
        ItemBox expected;
    };
    const Row rows[] = {
        {"scaled, label fits", {300, 150, 480, 1440}, 50, {62, 31, 100, 300}},
        {"small box grows to its label", {480, 480, 48, 96}, 40, {100, 100, 14, 50}},
        {"no size (missing font): smallest box", {100, 100, 0, 0}, 40, {20, 20, 14, 50}},
        {"pushed up at the bottom", {0, 1200, 480, 480}, 20, {0, 156, 100, 100}},
        {"cut at the right edge", {2700, 0, 480, 960}, 20, {562, 0, 100, 30}},
        {"kept from a larger envelope: drawn at the edges",
         {5000, 3000, 96, 96},
         40,
         {578, 236, 20, 14}},
        {"negative position starts at the corner", {-200, -100, 96, 960}, 40, {0, 0, 20, 200}},
        {"taller and wider than the envelope", {0, 0, 20000, 40000}, 40, {0, 0, 254, 590}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const ItemBox b = screen_box(r.dots, g, r.label_width);
        EXPECT_EQ(b.x, r.expected.x);
        EXPECT_EQ(b.y, r.expected.y);
        EXPECT_EQ(b.h, r.expected.h);
        EXPECT_EQ(b.w, r.expected.w);
        // Every box stays inside the preview, so it can be taken and moved.
        EXPECT_GE(b.x, 0);
        EXPECT_GE(b.y, 0);
        EXPECT_LE(b.x + b.w, g.width - 1);
        EXPECT_LE(b.y + b.h, g.height - 1);
    }
}

TEST(LayoutEditor, MovesKeepTheBoxStrictlyInside) {
    const PreviewGeometry g = preview_geometry(2850, 1237);  // 593 x 257
    struct Row {
        const char* what;
        ItemBox box;
        int dx, dy;
        bool accepted;
    };
    const Row rows[] = {
        {"free move", {100, 100, 20, 50}, 5, -5, true},
        {"left edge is strict", {10, 100, 20, 50}, -8, 0, true},
        {"left edge reached", {10, 100, 20, 50}, -9, 0, false},
        {"top edge reached", {100, 10, 20, 50}, 0, -9, false},
        {"right edge is strict", {100, 100, 20, 50}, 441, 0, true},
        {"right edge reached", {100, 100, 20, 50}, 442, 0, false},
        {"bottom edge reached", {100, 100, 20, 50}, 0, 136, false},
        {"box cut at the right edge moves left", {562, 0, 100, 30}, -1, 5, true},
        {"box cut at the right edge cannot move right", {562, 10, 100, 30}, 1, 5, false},
        {"box cut at the right edge does not move straight down", {562, 10, 100, 30}, 0, 5, false},
        {"one axis refused refuses both", {100, 100, 20, 50}, 5, 500, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(move_accepted(r.box, r.dx, r.dy, g), r.accepted);
    }
}

TEST(LayoutEditor, PositionsBackInDots) {
    struct Row {
        int dots, moved, scale, expected;
    };
    const Row rows[] = {
        {300, 0, 48, 300},      // untouched: its exact position, not a rounded one
        {301, 10, 48, 349},     // 10 pixels of 4.8 dots
        {301, 1, 48, 305},      // 4.8 truncates to 4
        {301, -1, 48, 297},     // -4.8 truncates toward zero to -4
        {100, 700, 111, 7870},  // the product needs more than 16 bits
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.dots << " moved " << r.moved);
        EXPECT_EQ(dots_after_move(r.dots, r.moved, r.scale), r.expected);
    }
}

// Without a mouse the editor shows the envelope and says a mouse is needed; keys other than Esc
// are passed over and every position stays exactly as it was.
// A free place keeps 1/4 inch from the edges and 1/8 inch from every item with a size: the
// leftmost such place, and of those the topmost.
TEST(LayoutEditor, FreePlaceForANewBox) {
    struct Row {
        const char* what;
        int w, h;
        std::vector<ItemBox> taken;  // x, y, h, w
        bool found;
        int x, y;
    };
    const Row rows[] = {
        {"1 an empty envelope: the top left corner", 300, 300, {}, true, 75, 75},
        {"2 items without a size take nothing",
         300,
         300,
         {{0, 0, 0, 0}, {100, 70, 0, 900}},
         true,
         75,
         75},
        {"3 below the return address, 1/8 inch clear",
         300,
         300,
         {{100, 70, 260, 780}},
         true,
         75,
         375},
        {"4 no room below it: beside it", 300, 300, {{100, 70, 1000, 780}}, true, 925, 75},
        {"5 touching by less than the gap is refused",
         100,
         100,
         {{75, 75, 100, 100}},
         true,
         75,
         225},
        {"6 wider than the envelope allows", 2750, 100, {}, false, 0, 0},
        {"7 no place left", 300, 300, {{0, 0, 1237, 2850}}, false, 0, 0},
    };
    for (const Row& r : rows) {
        int x = -1, y = -1;
        EXPECT_EQ(free_place(r.w, r.h, r.taken, 2850, 1237, x, y), r.found) << r.what;
        if (!r.found) continue;
        EXPECT_EQ(x, r.x) << r.what;
        EXPECT_EQ(y, r.y) << r.what;
        EXPECT_FALSE(overlaps({x, y, r.h, r.w}, r.taken, 37)) << r.what;
    }
}

TEST(LayoutEditorRun, WithoutAMouseOnlyEscEndsItAndNothingMoves) {
    HomeDir home;
    reset_setup_to_defaults();
    std::strcpy(setup.attention_line, "ATTN: ACCOUNTS");
    setup.return_x = 5000;  // kept from a larger envelope: drawn at the edge, kept in dots
    const ::Setup before = setup;
    record_messages();
    open_screen("mouse none\nkey Enter\nkey Right\nkey x\nkey Esc\n");
    ASSERT_EQ(has_mouse, 0);
    run_layout_editor();
    set_message_listener(nullptr);
    EXPECT_FALSE(platform::key_waiting()) << "every key was read, Esc last";
    const auto& shown = shown_messages();
    EXPECT_NE(std::find(shown.begin(), shown.end(), " A MOUSE IS REQUIRED TO MOVE THESE ITEMS "),
              shown.end());
    EXPECT_EQ(std::find(shown.begin(), shown.end(), " USE THE MOUSE TO MOVE THESE ITEMS "),
              shown.end());
    EXPECT_EQ(setup.return_x, before.return_x);
    EXPECT_EQ(setup.return_y, before.return_y);
    EXPECT_EQ(setup.dest_x, before.dest_x);
    EXPECT_EQ(setup.dest_y, before.dest_y);
    EXPECT_EQ(setup.attention_x, before.attention_x);
    EXPECT_EQ(setup.attention_y, before.attention_y);
    for (int k = 0; k < picture_count; ++k) {
        EXPECT_EQ(setup.picture_x[k], before.picture_x[k]) << k;
        EXPECT_EQ(setup.picture_y[k], before.picture_y[k]) << k;
    }
    // The preview was drawn: the envelope's white face with its black edge at the top left.
    const Placement at = place_envelope(setup);
    const PreviewGeometry g =
        preview_geometry(at.current_envelope_width, at.current_envelope_height);
    EXPECT_EQ(platform::get_pixel(g.left, g.top), platform::BLACK);
    EXPECT_EQ(platform::get_pixel(g.left + 2, g.top + g.height - 2), platform::WHITE);
}

// With the mouse, on the factory #10 envelope (48 / 10 dots a pixel) and without font files
// (the smallest address boxes), the return address box lies under (100, 80). A move that would
// take it off the envelope puts the pointer back and moves nothing; an accepted one is stored
// in dots whether Esc or the right button ends the editor.
TEST(LayoutEditorRun, DragsAreStoredAndRefusedMovesPutThePointerBack) {
    struct Case {
        const char* what;
        const char* script;
        int dx, dy;                // dots the return address moved
        int pointer_x, pointer_y;  // where the pointer is at the end
    } cases[] = {
        {"refused: off the bottom edge", "move 100 80\npress\nmove 100 470\nrelease\nkey Esc\n", 0,
         0, 100, 80},
        {"accepted, then Esc", "move 100 80\npress\nmove 110 85\nrelease\nkey Esc\n", 48, 24, 110,
         85},
        {"accepted, then the right button", "move 100 80\npress\nmove 90 90\nrelease\nrclick\n",
         -48, 48, 90, 90},
        {"refused, then accepted",
         "move 100 80\npress\nmove 100 470\nmove 105 80\nrelease\nkey Esc\n", 24, 0, 105, 80},
    };
    for (const Case& c : cases) {
        HomeDir home;
        reset_setup_to_defaults();
        const ::Setup before = setup;
        open_screen(c.script);
        ASSERT_EQ(has_mouse, 1);
        run_layout_editor();
        EXPECT_EQ(setup.return_x, before.return_x + c.dx) << c.what;
        EXPECT_EQ(setup.return_y, before.return_y + c.dy) << c.what;
        EXPECT_EQ(setup.dest_x, before.dest_x) << c.what;
        EXPECT_EQ(setup.dest_y, before.dest_y) << c.what;
        const platform::MouseState m = platform::mouse_read();
        EXPECT_EQ(m.x, c.pointer_x) << c.what;
        EXPECT_EQ(m.y, c.pointer_y) << c.what;
    }
}

}  // namespace
