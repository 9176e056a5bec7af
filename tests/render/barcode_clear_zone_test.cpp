// A bar code printed below the address keeps the postal clear zone (0.040 inch, 12 dots) from
// the lowest ink of the line above it, letters that reach below the line included.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "print/envelope_job.h"
#include "render_fixture.h"
#include "setup/barcode_settings.h"
#include "setup/placement.h"
#include "setup/settings_file.h"

namespace {

constexpr int landscape_letter_offset = 60;

class BarcodeClearZone : public RenderFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void TearDown() override {
        forget_settings_file();
        RenderFixture::TearDown();
    }
};

// Blank rows between the lowest row of the text and the top of the bar code, in the columns
// the code spans.
TEST_P(BarcodeClearZone, BelowTheDestinationFromTheLowestInk) {
    write_home_file("TVL.INI", GetParam());
    load_settings_file();
    setup.barcode_position = 3;
    setup.fim_codes = 0;
    std::strcpy(setup.dest_address[1], "gjpqy, gjpqy, gjpqy, gjpqy");
    std::strcpy(setup.dest_address[2], "jpgq jpgq jpgq jpgq 43210");
    setup.dest_address[3][0] = '\0';
    ASSERT_TRUE(print_envelope(false));
    const render::Document doc = render_output();
    ASSERT_EQ(doc.pages.size(), 1u);
    const render::Bitmap page = render::rasterize(doc.pages[0]);
    const Placement at = place_envelope(setup);
    const int left = at.dest_page_x + landscape_letter_offset;
    const int right = left + 500;
    const auto row_inked = [&](int y) {
        for (int x = left; x < right; ++x)
            if (page.ink(x, y)) return true;
        return false;
    };
    int y = page.height - 1;
    while (y > 0 && !row_inked(y)) --y;  // the bar code's foot
    while (y > 0 && row_inked(y)) --y;   // up its tallest bars
    const int bar_top = y + 1;
    while (y > 0 && !row_inked(y)) --y;  // the clear zone
    ASSERT_GT(y, at.dest_page_y);        // the text above it
    EXPECT_GE(bar_top - y - 1, 12) << "bar top " << bar_top << ", lowest ink " << y;
}

INSTANTIATE_TEST_SUITE_P(Codes, BarcodeClearZone,
                         ::testing::Values("", "BARCODE=IMB\nIMB_MAILER_ID=123456\n"),
                         [](const ::testing::TestParamInfo<const char*>& row) {
                             return std::string(row.param[0] ? "Imb" : "Postnet");
                         });

}  // namespace
