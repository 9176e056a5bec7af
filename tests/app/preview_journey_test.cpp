// The envelope viewed from the print menu as a user would: it appears, closes on Esc, Enter
// or a click with the screen as it was, and the printer never gets a byte.
#include <gtest/gtest.h>

#include <string>

#include "common/program_run.h"

namespace {

constexpr uint32_t vga_lightgray = 0xAAAAAA, vga_darkgray = 0x555555;

// A part of the screen that the factory envelope's picture covers whole: it shows only paper,
// ink and the two greys.
constexpr int left = 60, top = 110, right = 580, bottom = 320;

int pixels_of(const Shot& shot, uint32_t colour) {
    return shot.count(colour, left, top, right, bottom);
}

TEST(PreviewJourney, TheEnvelopeShowsAndClosesWithoutPrinting) {
    ProgramDir dir;
    for (const char* font : {"TVLTB12.SFL", "TVLTB10.SFL", "TVLHB12.SFL", "TVLHB10.SFL"})
        dir.copy_in(fs::path(TARVINEL_BUILD_HOME) / font);
    const std::string script =
        // The main menu keeps P highlighted once the print menu was open.
        "wait 100\nkey x\nkey p\nwait 100\nkey Esc\nwait 100\nshot before.png\n"
        "key p\nwait 100\nkey v\nwait 100\nshot view1.png\nkey Esc\nwait 100\nshot after1.png\n"
        "key p\nwait 100\nkey v\nwait 100\nshot view2.png\nkey Enter\nwait 100\nshot after2.png\n"
        "key p\nwait 100\nkey v\nwait 100\nshot view3.png\nclick 320 240\nwait 100\n"
        "shot after3.png\n"
        "key q\n";
    ASSERT_EQ(dir.run(script), 0) << dir.err();
    // Nothing was sent, and with nothing ever sent the quit does not reset the printer either.
    EXPECT_FALSE(dir.exists("LPT1.PCL")) << dir.err();

    const Shot before = read_shot(dir.path() / "before.png");
    ASSERT_EQ(before.width, 640);
    constexpr int area = (right - left + 1) * (bottom - top + 1);
    EXPECT_LT(pixels_of(before, vga_white), area / 10);
    for (const char* n : {"1", "2", "3"}) {
        SCOPED_TRACE(std::string("view ") + n);
        const Shot view = read_shot(dir.path() / (std::string("view") + n + ".png"));
        const Shot after = read_shot(dir.path() / (std::string("after") + n + ".png"));
        ASSERT_EQ(view.width, 640);
        ASSERT_EQ(after.width, 640);
        const int white = pixels_of(view, vga_white), black = pixels_of(view, vga_black);
        const int greys = pixels_of(view, vga_lightgray) + pixels_of(view, vga_darkgray);
        EXPECT_EQ(white + black + greys, area);
        EXPECT_GT(white, area * 3 / 4);  // mostly paper
        EXPECT_GT(black, 1000);          // the addresses
        EXPECT_GT(greys, 1000);          // their edges
        EXPECT_EQ(after.rgb, before.rgb);
    }
}

}  // namespace
