// Where place_envelope puts the envelope and its items on the page.
#include <gtest/gtest.h>

#include "app/run_state.h"
#include "setup/placement.h"
#include "setup/setup.h"

namespace {

class EnvelopePlacement : public ::testing::Test {
protected:
    void SetUp() override { reset_run_state(); }
};

TEST_F(EnvelopePlacement, FactorySetup) {
    const Placement p = place_envelope(setup);
    EXPECT_EQ(p.current_envelope_height, 1237);
    EXPECT_EQ(p.current_envelope_width, 2850);
    EXPECT_EQ(p.page_origin_x, 450);
    EXPECT_EQ(p.page_origin_y, 656);
    EXPECT_EQ(p.return_page_x, 550);
    EXPECT_EQ(p.return_page_y, 726);
    EXPECT_EQ(p.dest_page_x, 1725);
    EXPECT_EQ(p.dest_page_y, 1224);
    EXPECT_EQ(p.attention_page_x, 550);
    EXPECT_EQ(p.attention_page_y, 1743);
    EXPECT_EQ(p.picture_page_x[2], 550);
    EXPECT_EQ(p.picture_page_y[2], 756);
    EXPECT_EQ(p.barcode_page_x, 2036);
    EXPECT_EQ(p.barcode_page_y, 1781);
    EXPECT_EQ(p.fim_page_x, 2471);
    EXPECT_EQ(p.fim_page_y, 656);
}

TEST_F(EnvelopePlacement, OriginByPrinterTypeTrayAndAdjustment) {
    struct Row {
        const char* what;
        int printer_type, tray, envelope_size, h_adjust, v_adjust;
        int x, y;
    };
    const Row rows[] = {
        /*  1 */ {"left, stamp first", 0, 2, 6, 0, 0, 450, 0},
        /*  2 */ {"centre, stamp first", 1, 2, 6, 0, 0, 450, 656},
        /*  3 */ {"right, stamp first", 2, 2, 6, 0, 0, 450, 1313},
        /*  4 */ {"left, stamp last", 3, 1, 6, 0, 0, 0, 1313},
        /*  5 */ {"centre, stamp last", 4, 1, 6, 0, 0, 0, 656},
        /*  6 */ {"right, stamp last", 5, 1, 6, 0, 0, 0, 0},
        /*  7 */ {"COM-10 tray ignores the type", 2, 3, 6, 0, 0, 0, 0},
        /*  8 */ {"Monarch tray: the envelope is the page", 5, 4, 3, 0, 0, 0, 0},
        /*  9 */ {"C5 tray: the envelope is the page", 0, 5, 11, 0, 0, 0, 0},
        /* 10 */ {"DL tray: the envelope is the page", 3, 6, 7, 0, 0, 0, 0},
        /* 11 */ {"adjustments added", 1, 2, 6, 120, -100, 570, 556},
        /* 12 */ {"x adjustment below the page edge stops at 0", 3, 2, 6, -120, 0, 0, 1313},
        /* 13 */ {"y adjustment below the page edge stops at 0", 0, 2, 6, 0, -120, 450, 0},
        /* 14 */ {"tray origin adjusted too", 0, 4, 3, 50, 6, 50, 6},
        /* 15 */ {"#14 is longer than the page", 1, 2, 10, 0, 0, 0, 525},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        setup.printer_type = static_cast<int16_t>(r.printer_type);
        setup.tray = static_cast<int16_t>(r.tray);
        setup.envelope_size = static_cast<int16_t>(r.envelope_size);
        setup.horizontal_adjust = static_cast<int16_t>(r.h_adjust);
        setup.vertical_adjust = static_cast<int16_t>(r.v_adjust);
        const Placement p = place_envelope(setup);
        EXPECT_EQ(p.page_origin_x, r.x);
        EXPECT_EQ(p.page_origin_y, r.y);
        EXPECT_EQ(p.dest_page_x, r.x + setup.dest_x);
        EXPECT_EQ(p.fim_page_y, r.y);
    }
}

TEST_F(EnvelopePlacement, CustomSizeComesFromTheRecordAndMayExceedThePage) {
    setup.envelope_size = 12;
    setup.envelope_height = 1312;  // 4 3/8 in
    setup.envelope_width = 3562;   // 11 7/8 in
    const Placement p = place_envelope(setup);
    EXPECT_EQ(p.current_envelope_height, 1312);
    EXPECT_EQ(p.current_envelope_width, 3562);
    EXPECT_EQ(p.page_origin_x, 0);
    EXPECT_EQ(p.page_origin_y, 619);
    EXPECT_EQ(p.fim_page_x, 2733);
}

TEST_F(EnvelopePlacement, BarCodePositions) {
    struct Row {
        const char* what;
        int position, printer_type, envelope_size, return_x, dest_x;
        int x, y;
    };
    const Row rows[] = {
        /* 1 */ {"lower right", 1, 1, 6, 100, 1275, 2036, 1781},
        /* 2 */ {"above the destination", 2, 1, 6, 100, 1275, 1661, 1171},
        /* 3 */ {"below: same start, the job moves it", 3, 1, 6, 100, 1275, 1661, 1171},
        /* 4 */ {"destination left of the return block", 2, 1, 6, 1500, 1000, 1886, 673},
        /* 5 */ {"equal x: the destination block", 2, 1, 6, 1000, 1000, 1386, 1171},
        /* 6 */ {"C5 at the right: lower right clamped to 2400", 1, 2, 11, 100, 1204, 2036, 2400},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        setup.barcode_position = static_cast<int16_t>(r.position);
        setup.printer_type = static_cast<int16_t>(r.printer_type);
        setup.envelope_size = static_cast<int16_t>(r.envelope_size);
        setup.return_x = static_cast<int16_t>(r.return_x);
        setup.dest_x = static_cast<int16_t>(r.dest_x);
        const Placement p = place_envelope(setup);
        EXPECT_EQ(p.barcode_page_x, r.x);
        EXPECT_EQ(p.barcode_page_y, r.y);
    }
}

TEST_F(EnvelopePlacement, BarCodeAboveABlockLowOnThePageIsClamped) {
    setup.barcode_position = 2;
    setup.printer_type = 2;
    setup.dest_y = 1200;  // origin y 1313: block at 2513, bar code at 2460
    const Placement p = place_envelope(setup);
    EXPECT_EQ(p.barcode_page_y, 2400);
}

}  // namespace
