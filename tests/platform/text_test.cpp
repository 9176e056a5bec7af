// Text kinds: the cell metrics the program lays out with, and glyphs that keep to them.
#include <gtest/gtest.h>

#include <string>

#include "platform/canvas.h"
#include "platform/text.h"
#include "ui/graphics.h"

using namespace platform;

namespace {

// The ink of what was drawn: bounding box of non-background pixels.
struct Ink {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1, pixels = 0;
};

Ink ink() {
    Ink box;
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x)
            if (framebuffer()[y * screen_width + x] != BLACK) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
                ++box.pixels;
            }
    return box;
}

Ink draw(int kind, const std::string& text, int x = 100, int y = 100) {
    clear_device();
    set_text_kind(kind);
    set_colour(WHITE);
    out_text_xy(x, y, text);
    return ink();
}

}  // namespace

TEST(Text, EveryKindHasItsCellMetrics) {
    struct Row {
        int kind;
        TextMetrics m;
    };
    const Row rows[] = {
        {1, {8, 8, 14, 3}},   // 1: the 8 x 8 bitmap look
        {2, {6, 9, 13, 0}},   // 2: small
        {3, {7, 9, 14, 2}},   // 3: triplex look
        {4, {7, 12, 18, 2}},  // 4: sans, the UI font
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        TextMetrics m = text_metrics(r.kind);
        EXPECT_EQ(m.char_width, r.m.char_width);
        EXPECT_EQ(m.char_height, r.m.char_height);
        EXPECT_EQ(m.line_height, r.m.line_height);
        EXPECT_EQ(m.text_y_offset, r.m.text_y_offset);
        ASSERT_TRUE(set_text_kind(r.kind));
        EXPECT_EQ(text_width("ADDRESS"), 7 * r.m.char_width);
        EXPECT_EQ(text_height("ADDRESS"), r.m.char_height);
        EXPECT_EQ(text_width(""), 0);
    }
    EXPECT_FALSE(set_text_kind(0));
    EXPECT_FALSE(set_text_kind(6));
    EXPECT_EQ(text_kind(), 4) << "an unknown kind keeps the last one";
}

// Capitals are exactly char_height tall from the top of the text; a run of them stays in its cells.
TEST(Text, CapitalsFillTheCellHeightAndStayInTheirCells) {
    for (int kind = 1; kind <= 4; ++kind) {
        SCOPED_TRACE(kind);
        TextMetrics m = text_metrics(kind);
        Ink box = draw(kind, "HEH");
        ASSERT_GT(box.pixels, 0) << "no font file found";
        EXPECT_EQ(box.top, 100);
        EXPECT_EQ(box.bottom, 100 + m.char_height - 1);
        EXPECT_GE(box.left, 100 - 1);
        EXPECT_LE(box.right, 100 + 3 * m.char_width);
    }
}

TEST(Text, SmallFilledSquareDrawsAGlyphInEveryKind) {
    for (int kind = 1; kind <= 4; ++kind) {
        SCOPED_TRACE(kind);
        TextMetrics m = text_metrics(kind);
        Ink box = draw(kind, "\xFE");
        EXPECT_GE(box.pixels, 4);
        EXPECT_GE(box.left, 100 - 1);
        EXPECT_LE(box.right, 100 + m.char_width);
        // A filled square: its ink fills most of its own bounding box.
        int area = (box.right - box.left + 1) * (box.bottom - box.top + 1);
        EXPECT_GE(box.pixels * 10, area * 8);
    }
}

TEST(Text, TextIsClippedToTheViewport) {
    clear_device();
    set_viewport(100, 100, 139, 199, true);
    set_text_kind(4);
    set_colour(WHITE);
    out_text_xy(0, 0, "MMMMMMMMMMMM");
    Ink box = ink();
    set_viewport(0, 0, screen_width - 1, screen_height - 1, true);
    EXPECT_GT(box.pixels, 0);
    EXPECT_GE(box.left, 100);
    EXPECT_LE(box.right, 139);
}

TEST(Text, TitleFontIsProportionalAndMeasuresWhatItDraws) {
    set_text_kind(title_font_kind);
    const int wide = text_width("MMMM"), narrow = text_width("iiii");
    EXPECT_GT(wide, narrow);
    Ink box = draw(title_font_kind, "Tarvinel", 50, 50);
    ASSERT_GT(box.pixels, 0);
    EXPECT_GE(box.left, 50 - 4);
    EXPECT_LE(box.right, 50 + text_width("Tarvinel") + 4);
    EXPECT_NEAR(box.top, 50, 1) << "capitals start at the given y";
    EXPECT_GE(box.bottom - box.top + 1, text_height("Tarvinel"));
}

TEST(UiFont, SwitchingToTheSmallFontAndBackRestoresTheVgaMetrics) {
    ui_style = initial_ui_style;
    set_ui_font(1);
    EXPECT_EQ(ui_style.char_width, 8);
    EXPECT_EQ(ui_style.char_height, 8);
    EXPECT_EQ(ui_style.line_height, 14);
    EXPECT_EQ(ui_style.text_y_offset, 3);
    EXPECT_EQ(ui_style.title_bar_height, 12);
    set_ui_font(4);
    EXPECT_EQ(ui_style.char_width, 7);
    EXPECT_EQ(ui_style.char_height, 12);
    EXPECT_EQ(ui_style.line_height, 18);
    EXPECT_EQ(ui_style.text_y_offset, 2);
    EXPECT_EQ(ui_style.title_bar_height, 16);
    EXPECT_EQ(ui_style.ui_font_kind, 4);
    EXPECT_EQ(text_kind(), 4);
    // Any other kind changes only the title bar (from the unchanged char_height) and the kind.
    ui_style.title_bar_height = 99;
    set_ui_font(7);
    EXPECT_EQ(ui_style.char_width, 7);
    EXPECT_EQ(ui_style.char_height, 12);
    EXPECT_EQ(ui_style.title_bar_height, 16);
    EXPECT_EQ(ui_style.ui_font_kind, 7);
    EXPECT_EQ(text_kind(), 4);
}

// Typed characters into code page 437: the characters it has, and nothing for the rest.
TEST(CodePage, UnicodeToCodePage437) {
    struct Row {
        int row;
        const char* stands_for;
        uint32_t code_point;
        uint8_t byte;
    };
    const Row rows[] = {
        {1, "A", 0x0041, 0x41},
        {2, "space", 0x0020, 0x20},
        {3, "tilde", 0x007E, 0x7E},
        {4, "e acute", 0x00E9, 0x82},
        {5, "u diaeresis", 0x00FC, 0x81},
        {6, "n tilde", 0x00F1, 0xA4},
        {7, "sharp s", 0x00DF, 0xE1},
        {8, "A ring above", 0x00C5, 0x8F},
        {9, "pound", 0x00A3, 0x9C},
        {10, "C cedilla", 0x00C7, 0x80},
        {11, "E acute", 0x00C9, 0x90},
        {12, "inverted question", 0x00BF, 0xA8},
        {13, "degree", 0x00B0, 0xF8},
        {14, "micro sign", 0x00B5, 0xE6},
        {15, "small filled square", 0x25A0, 0xFE},
        {16, "euro: not in the page", 0x20AC, 0x00},
        {17, "a control-range picture", 0x263A, 0x00},
        {18, "a control", 0x0009, 0x00},
        {19, "delete", 0x007F, 0x00},
        {20, "no-break space", 0x00A0, 0x00},
        {21, "past the BMP", 0x1F600, 0x00},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("row " + std::to_string(r.row) + ": " + r.stands_for);
        EXPECT_EQ(unicode_to_cp437(r.code_point), r.byte);
    }
    // Every byte that can be typed comes back from the character it shows: one table serves both
    // ways and holds no character twice.
    for (int b = 0x20; b <= 0xFE; ++b) {
        if (b == 0x7F) continue;
        EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(static_cast<uint8_t>(b))), b) << b;
    }
}
