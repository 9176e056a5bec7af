#include "tools/envelope_preview.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "common/headless_screen.h"
#include "common/home_dir.h"
#include "common/program_run.h"
#include "platform/canvas.h"
#include "platform/input.h"
#include "ui/mouse.h"
#include "ui/windows.h"

namespace {

using platform::BLACK;
using platform::DARKGRAY;
using platform::LIGHTGRAY;
using platform::WHITE;

// A bitmap drawn as rows of text: '#' is ink, anything else paper.
render::Bitmap drawn(const std::vector<std::string>& rows) {
    render::Bitmap b;
    b.height = static_cast<int>(rows.size());
    b.width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    b.stride = (b.width + 7) / 8;
    b.bits.assign(static_cast<size_t>(b.stride) * b.height, 0);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (rows[y][x] == '#')
                b.bits[static_cast<size_t>(y) * b.stride + x / 8] |= 0x80 >> (x % 8);
    return b;
}

// A bitmap of one kind of dot everywhere.
render::Bitmap filled(int width, int height, bool ink) {
    return drawn(std::vector<std::string>(height, std::string(width, ink ? '#' : '.')));
}

TEST(EnvelopePreview, ColourOfAPixelFollowsItsShareOfInk) {
    struct Row {
        int inked, dots, colour;
    };
    const Row rows[] = {
        {0, 25, WHITE},     {1, 25, LIGHTGRAY}, {12, 25, LIGHTGRAY},
        {13, 25, DARKGRAY}, {10, 20, DARKGRAY}, {20, 24, BLACK},
        {19, 24, DARKGRAY}, {25, 25, BLACK},    {0, 0, WHITE},
    };
    for (const Row& r : rows)
        EXPECT_EQ(preview_colour(r.inked, r.dots), r.colour) << r.inked << " of " << r.dots;
}

TEST(EnvelopePreview, PicturesOfSmallSheets) {
    struct Row {
        const char* what;
        render::Bitmap sheet;
        DotArea area;
        int width, height;
        std::vector<uint8_t> expected;
    };
    // clang-format off
    const Row rows[] = {
        {"all paper is white", filled(9, 6, false), {0, 0, 9, 6}, 3, 2,
         std::vector<uint8_t>(6, WHITE)},
        {"all ink is black", filled(9, 6, true), {0, 0, 9, 6}, 3, 2,
         std::vector<uint8_t>(6, BLACK)},
        {"half inked is grey", drawn({"#.#.", ".#.#", "#.#.", ".#.#"}), {0, 0, 4, 4}, 2, 2,
         std::vector<uint8_t>(4, DARKGRAY)},
        // 7 x 5 dots on 3 x 2 pixels: columns of 2, 2 and 3 dots, rows of 2 and 3 dots; the
        // last dot of the sheet falls under the last pixel.
        {"the odd sheet's last dot",
         drawn({".......", ".......", ".......", ".......", "......#"}), {0, 0, 7, 5}, 3, 2,
         {WHITE, WHITE, WHITE,
          WHITE, WHITE, LIGHTGRAY}},
        {"the odd sheet's last column inked",
         drawn({"......#", "......#", "......#", "......#", "......#"}), {0, 0, 7, 5}, 3, 2,
         {WHITE, WHITE, LIGHTGRAY,
          WHITE, WHITE, LIGHTGRAY}},
        {"the odd sheet's first dot",
         drawn({"#......", ".......", ".......", ".......", "......."}), {0, 0, 7, 5}, 3, 2,
         {LIGHTGRAY, WHITE, WHITE,
          WHITE, WHITE, WHITE}},
        {"an area inside the sheet", drawn({"##....", "##....", "..##..", "..##.."}),
         {2, 2, 2, 2}, 1, 1, {BLACK}},
        {"an area partly off the sheet is paper there", filled(4, 4, true), {2, 0, 4, 4}, 2, 1,
         {BLACK, WHITE}},
        {"a picture larger than the sheet", drawn({"#.", ".."}), {0, 0, 2, 2}, 4, 4,
         {BLACK, BLACK, WHITE, WHITE,
          BLACK, BLACK, WHITE, WHITE,
          WHITE, WHITE, WHITE, WHITE,
          WHITE, WHITE, WHITE, WHITE}},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const ScreenPicture p = preview_picture(r.sheet, r.area, r.width, r.height);
        EXPECT_EQ(p.width, r.width);
        EXPECT_EQ(p.height, r.height);
        EXPECT_EQ(p.colours, r.expected);
    }
}

TEST(EnvelopePreview, EveryByteOfAWideRowCounts) {
    // 40 dots on one pixel: byte-aligned and unaligned runs both count each dot once.
    std::string row(43, '.');
    for (int x = 3; x < 43; x += 2) row[x] = '#';
    const render::Bitmap sheet = drawn({row});
    EXPECT_EQ(preview_picture(sheet, {3, 0, 40, 1}, 1, 1).colours, std::vector<uint8_t>{DARKGRAY});
    EXPECT_EQ(preview_picture(sheet, {4, 0, 39, 1}, 1, 1).colours, std::vector<uint8_t>{LIGHTGRAY});
    EXPECT_EQ(preview_picture(filled(43, 1, true), {1, 0, 41, 1}, 1, 1).colours,
              std::vector<uint8_t>{BLACK});
}

TEST(EnvelopePreview, FitsTheScreenKeepingProportions) {
    struct Row {
        int width, height, max_width, max_height;
        PictureSize expected;
    };
    const Row rows[] = {
        {2850, 1237, 592, 334, {592, 257}},  // a #10 envelope is as wide as the room
        {2700, 1913, 592, 334, {471, 334}},  // a C5 envelope is as high
        {100, 100, 50, 80, {50, 50}},       {3, 1, 592, 334, {592, 197}},  // small sizes grow
        {1, 10000, 592, 334, {1, 334}},  // never thinner than a pixel
        {0, 100, 592, 334, {0, 0}},         {100, 100, 0, 334, {0, 0}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(fit_picture(r.width, r.height, r.max_width, r.max_height), r.expected)
            << r.width << " x " << r.height;
}

TEST(EnvelopePreview, TheEnvelopesPartOfThePage) {
    struct Row {
        const char* what;
        int page_width, page_height;
        DotArea placed, expected;
    };
    // clang-format off
    const Row rows[] = {
        {"an envelope on a letter sheet", 3300, 2550,
         {450, 656, 2850, 1237}, {450, 656, 2850, 1237}},
        {"a sheet of envelope paper", 2850, 1237,
         {0, 0, 2850, 1237}, {0, 0, 2850, 1237}},
        {"envelope paper with the items placed further in", 2250, 1162,
         {1050, 694, 2250, 1162}, {0, 0, 2250, 1162}},
        {"an envelope longer than the sheet", 3300, 2550,
         {0, 656, 3450, 1500}, {0, 656, 3300, 1500}},
        {"an envelope moved partly off the sheet", 3300, 2550,
         {-20, 2000, 2850, 1237}, {0, 2000, 2830, 550}},
        {"an envelope wholly off the sheet", 3300, 2550,
         {3400, 0, 2850, 1237}, {0, 0, 3300, 2550}},
    };
    // clang-format on
    for (const Row& r : rows) {
        render::Page page;
        page.width = r.page_width;
        page.height = r.page_height;
        EXPECT_EQ(envelope_area(page, r.placed), r.expected) << r.what;
    }
}

// A picture of a small envelope: paper, an inked band and a grey line of every other dot.
ScreenPicture band_picture() {
    std::vector<std::string> rows(160, std::string(480, '.'));
    for (int y = 40; y < 80; ++y)
        for (int x = 40; x < 400; ++x) rows[y][x] = '#';
    for (int x = 40; x < 400; x += 2) rows[80][x] = '#';
    return preview_picture(drawn(rows), {0, 0, 480, 160}, 240, 80);
}

TEST(EnvelopePreview, TheViewClosesOnEscEnterOrAClickAndPutsTheScreenBack) {
    struct Row {
        const char* what;
        const char* script;
        bool breaks;
    };
    const Row rows[] = {
        {"1: Esc", "key Esc\n", false},
        {"2: Enter", "key Enter\n", false},
        {"3: other keys do not close it", "key a\nkey F1\nkey Space\nkey Esc\n", false},
        {"4: a click", "click 320 240\n", false},
        {"5: the right button", "rclick\n", false},
        {"6: Ctrl-Break", "break\n", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        open_screen(std::string("wait 10\n") + r.script);
        record_messages();
        // The largest picture the view makes: the screen under it can still be kept.
        const PictureSize room = preview_room();
        ASSERT_GT(room.height, 300);
        const ScreenPicture picture =
            r.breaks ? band_picture()
                     : preview_picture(filled(100, 100, true), {0, 0, 100, 100}, room.width,
                                       room.height);
        current_help_topic = 3;
        const WindowDescriptor& w = window_table[10];
        const int left = w.left, top = w.top, right = w.right, bottom = w.bottom;
        const std::vector<uint8_t> before = screen_copy();
        bool broke = false;
        try {
            show_preview_picture(picture);
        } catch (const platform::BreakRequested&) {
            broke = true;
        }
        EXPECT_EQ(broke, r.breaks);
        EXPECT_TRUE(shown_messages().empty());
        EXPECT_EQ(screen_copy(), before);
        EXPECT_EQ(current_help_topic, 3);
        EXPECT_EQ(w.left, left);
        EXPECT_EQ(w.top, top);
        EXPECT_EQ(w.right, right);
        EXPECT_EQ(w.bottom, bottom);
        EXPECT_FALSE(w.saved.top_half);
        EXPECT_FALSE(platform::mouse_read().left);  // the closing click is over
    }
}

TEST(EnvelopePreview, ThePictureIsShownWholeInsideTheEnvelopesEdge) {
    const ScreenPicture picture = band_picture();
    const fs::path shot =
        fs::temp_directory_path() / ("preview_" + std::to_string(::getpid()) + ".png");
    open_screen("wait 10\nshot " + shot.string() + "\nkey Esc\n");
    show_preview_picture(picture);
    const Shot seen = read_shot(shot);
    fs::remove(shot);
    ASSERT_EQ(seen.width, 640);
    const uint32_t* palette = platform::palette();
    auto shows_picture_at = [&](int left, int top) {
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                if (seen.at(left + x, top + y) != palette[picture.colours[y * picture.width + x]])
                    return false;
        return true;
    };
    int left = -1, top = -1;
    for (int y = 0; y + picture.height <= 480 && left < 0; ++y)
        for (int x = 0; x + picture.width <= 640 && left < 0; ++x)
            if (shows_picture_at(x, y)) left = x, top = y;
    ASSERT_GE(left, 1) << "the picture is not on the screen";
    // Centred across the screen, the edge drawn around it in the window's text colour.
    EXPECT_NEAR(left + picture.width / 2, 320, 8);
    const uint32_t edge = palette[ui_style.text_colour];
    EXPECT_EQ(seen.count(edge, left - 1, top - 1, left + picture.width, top - 1),
              picture.width + 2);
    EXPECT_EQ(seen.count(edge, left - 1, top + picture.height, left + picture.width,
                         top + picture.height),
              picture.width + 2);
    EXPECT_EQ(seen.count(edge, left - 1, top, left - 1, top + picture.height - 1), picture.height);
    EXPECT_EQ(
        seen.count(edge, left + picture.width, top, left + picture.width, top + picture.height - 1),
        picture.height);
}

}  // namespace
