// The printer-type dialog on the headless screen: digit keys, clicks, and what does nothing.
#include "tools/printer_type.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/headless_screen.h"
#include "common/home_dir.h"
#include "setup/setup.h"
#include "ui/mouse.h"

namespace {

std::string click_in_box(int i, int dx = 50, int dy = 80) {
    return "click " + std::to_string(printer_type_box_x(i) + dx) + " " +
           std::to_string(printer_type_box_y(i) + dy) + "\n";
}

TEST(PrinterType, KeysAndClicks) {
    HomeDir home;
    std::filesystem::copy_file(std::string(TARVINEL_BUILD_HOME) + "/TVL.HLP",
                               home.path() + "TVL.HLP");
    struct Row {
        std::string script;
        int type;
    } rows[] = {
        {"key 1\n", 0},
        {"key 2\n", 1},
        {"key 3\n", 2},
        {"key 4\n", 3},
        {"key 5\n", 4},
        {"key 6\n", 5},
        {"key 7\nkey 0\nkey a\nkey Esc\n", 5},
        {click_in_box(0), 0},
        {click_in_box(1), 1},
        {click_in_box(2), 2},
        {click_in_box(3), 3},
        {click_in_box(4), 4},
        {click_in_box(5, 99, 1), 5},
        // between the boxes, and on a box's edge, nothing is chosen
        {"click 250 100\nkey Esc\n", 5},
        {click_in_box(1, 0, 50) + "key Esc\n", 5},
        // a key with the pointer resting on a box does not choose it
        {"move 180 100\nkey Right\nkey Enter\nkey Esc\n", 5},
        {"move 180 100\nrclick\n", 5},
        // help and back to the same dialog
        {"key F1\nwait 100\nkey Esc\nwait 100\nkey 2\n", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.script);
        open_screen(r.script);
        setup.printer_type = 5;
        setup.text_colour = 14;
        setup.text_background_colour = 0;
        choose_printer_type();
        EXPECT_EQ(setup.printer_type, r.type);
        EXPECT_EQ(ui_style.text_colour, 14);
        EXPECT_EQ(ui_style.window_colour, 0);
        EXPECT_EQ(left_button_down(), 0);
    }
}

TEST(PrinterType, TheChosenBoxIsWhiteWithARedFrame) {
    open_screen("key 4\n");
    setup.printer_type = 0;
    choose_printer_type();
    ASSERT_EQ(setup.printer_type, 3);
    for (int i = 0; i < 6; ++i) {
        const int x = printer_type_box_x(i);
        const int y = printer_type_box_y(i);
        const bool chosen = i == 3;
        EXPECT_EQ(platform::get_pixel(x + 3, y + 95),
                  chosen ? platform::WHITE : platform::LIGHTGRAY)
            << i;
        for (int out = 0; out <= 2; ++out)
            EXPECT_EQ(platform::get_pixel(x - out, y + 40),
                      chosen ? platform::RED : platform::BLACK)
                << i;
        // The badge's inner ring: red for the chosen box, else blue.
        EXPECT_EQ(platform::get_pixel(x + 50 - 15, y + 67), chosen ? platform::RED : platform::BLUE)
            << i;
    }
}

TEST(PrinterType, PicturesAreTurnedHalfATurn) {
    const auto& a = envelope_picture(false);
    const auto& b = envelope_picture(true);
    ASSERT_EQ(a.size(), 4u + 36 * 4 * 4);
    EXPECT_EQ(a[0], 31);
    EXPECT_EQ(a[2], 35);
    open_screen("");
    platform::put_image(0, 0, a.data(), platform::COPY_PUT);
    platform::put_image(100, 100, b.data(), platform::COPY_PUT);
    int stamp_pixels = 0;
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 32; ++x) {
            EXPECT_EQ(platform::get_pixel(x, y), platform::get_pixel(100 + 31 - x, 100 + 35 - y));
            stamp_pixels += platform::get_pixel(x, y) == platform::RED;
        }
    EXPECT_GT(stamp_pixels, 10);
    EXPECT_EQ(platform::get_pixel(2, 2), platform::RED);       // A: stamp at the top left,
    EXPECT_EQ(platform::get_pixel(5, 5), platform::LIGHTRED);  // light red in its centre
    EXPECT_EQ(platform::get_pixel(0, 20), platform::BLACK);    // the edge
    EXPECT_EQ(platform::get_pixel(15, 5), platform::WHITE);
}

}  // namespace
