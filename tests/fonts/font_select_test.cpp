#include "fonts/font_select.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../ui/numbered_help.h"
#include "common/headless_screen.h"
#include "common/print_fixture.h"
#include "fonts/font_list.h"
#include "ui/keys.h"

namespace {

using FontScan = PrintFixture;

// A file of `size` bytes (at least 70) that starts with a font header, the rest NUL padding.
std::string headed_file(size_t size) {
    std::string file = "\x1b)s64W" + std::string(64, '\0');
    file.resize(size, '\0');
    return file;
}

TEST_F(FontScan, ListsWhatTheSetupCanHoldSorted) {
    struct Row {
        int number;
        const char* what;
        const char* name;
        long long size;  // -1: make a directory; -2: a link to nothing
        bool listed;
        bool font_header = true;  // the file starts with a whole font descriptor
    };
    const Row rows[] = {
        {1, "at the size limit", "LIMIT.SFL", 60000, true},
        {2, "one byte over the limit", "OVER.SFL", 60001, false},
        {3, "a .USL file", "UNIT.USL", 1200, true},
        {4, "lower-case extension", "lower.sfl", 1200, true},
        {5, "mixed-case extension", "Mixed.Usl", 1200, true},
        {6, "twelve characters fit the field", "ABCDEFGH.SFL", 1200, true},
        {7, "thirteen characters do not", "ABCDEFGHI.SFL", 1200, false},
        {8, "a long name is left out, not cut", "LONGFONTNAME12.SFL", 1200, false},
        {9, "a directory", "FOLDER.SFL", -1, false},
        {10, "a link to nothing cannot be read", "GONE.SFL", -2, false},
        {11, "an empty file holds no font", "EMPTY.SFL", 0, false},
        {12, "another extension", "OTHER.TXT", 1200, false},
        {13, "text without a font header", "TEXT.SFL", 1200, false, false},
        {14, "a font header cut off by its end", "SHORT.SFL", 50, false},
    };
    for (const Row& row : rows) {
        const std::string path = home() + row.name;
        if (row.size == -1)
            std::filesystem::create_directory(path);
        else if (row.size == -2)
            ASSERT_EQ(::symlink((home() + "NOWHERE").c_str(), path.c_str()), 0);
        else if (!row.font_header)
            write_home_file(row.name, std::string(static_cast<size_t>(row.size), 'x'));
        else if (row.size < 70)  // the header cut off
            write_home_file(row.name, headed_file(70).substr(0, static_cast<size_t>(row.size)));
        else
            write_home_file(row.name, headed_file(static_cast<size_t>(row.size)));
    }
    const std::vector<std::string> names = scan_font_files().names;
    std::set<std::string> listed(names.begin(), names.end());
    for (const Row& row : rows)
        EXPECT_EQ(listed.count(row.name) == 1, row.listed)
            << "row " << row.number << ": " << row.what;
    const std::vector<std::string> order = {"ABCDEFGH.SFL", "LIMIT.SFL", "Mixed.Usl", "UNIT.USL",
                                            "lower.sfl"};
    EXPECT_EQ(names, order);  // byte order: upper case before lower case
}

TEST(FontNames, SixtyKeptFromTheSflFilesFirst) {
    // 50 .SFL and 20 .USL files in the order the directory search gives them: all .SFL files
    // and the first ten .USL files are kept; a long name does not take a place.
    std::vector<FontCandidate> found;
    found.push_back({"WAYTOOLONGNAME.SFL", 1200});
    for (int i = 0; i < 50; ++i) found.push_back({"S" + std::to_string(100 + i) + ".SFL", 1200});
    for (int i = 0; i < 20; ++i) found.push_back({"A" + std::to_string(100 + i) + ".USL", 1200});
    const std::vector<std::string> names = choose_font_names(found).names;
    ASSERT_EQ(names.size(), 60u);
    EXPECT_EQ(names.front(), "A100.USL");
    EXPECT_EQ(names[9], "A109.USL");
    EXPECT_EQ(names[10], "S100.SFL");
    EXPECT_EQ(names.back(), "S149.SFL");
}

TEST(FontNames, NamesWithAPathAreRefused) {
    const std::vector<FontCandidate> found = {
        {"A:B.SFL", 100}, {"..\\X.SFL", 100}, {"OK.SFL", 100}};
    EXPECT_EQ(choose_font_names(found).names, std::vector<std::string>{"OK.SFL"});
}

TEST(FontNames, TheFontsInUseKeepTheirPlacesInAFullList) {
    // 58 .SFL files, then 4 .USL files: without fonts in use the .USL files drop out.
    std::vector<FontCandidate> found;
    for (int i = 0; i < 58; ++i) found.push_back({"S" + std::to_string(100 + i) + ".SFL", 1200});
    for (int i = 0; i < 4; ++i) found.push_back({"U" + std::to_string(i) + ".USL", 1200});
    found.push_back({"HEADLESS.SFL", 1200, true});
    found.push_back({"BIG.USL", 60001});
    struct Row {
        int number;
        const char* what;
        std::vector<std::string> in_use;
        std::vector<std::string> listed;    // these must be in the list
        std::vector<std::string> unlisted;  // these must not
    };
    const Row rows[] = {
        // number, what, in use, listed, not listed
        {1, "no font in use", {}, {"U0.USL", "U1.USL"}, {"U2.USL", "U3.USL"}},
        {2,
         "the last two files in use",
         {"U3.USL", "U2.USL"},
         {"U2.USL", "U3.USL"},
         {"U0.USL", "U1.USL"}},
        {3,
         "a name in use in another case",
         {"u3.usl", "S100.SFL"},
         {"U3.USL", "U0.USL"},
         {"U1.USL"}},
        {4,
         "files in use that cannot be listed",
         {"HEADLESS.SFL", "BIG.USL", "GONE.SFL"},
         {"U0.USL", "U1.USL"},
         {"HEADLESS.SFL", "BIG.USL"}},
    };
    for (const Row& row : rows) {
        const FontList list = choose_font_names(found, row.in_use);
        EXPECT_EQ(list.names.size(), 60u) << "row " << row.number << ": " << row.what;
        EXPECT_EQ(list.left_out, 2) << "row " << row.number << ": " << row.what;
        EXPECT_TRUE(std::is_sorted(list.names.begin(), list.names.end())) << "row " << row.number;
        const std::set<std::string> names(list.names.begin(), list.names.end());
        for (const std::string& name : row.listed)
            EXPECT_EQ(names.count(name), 1u) << "row " << row.number << ": " << name;
        for (const std::string& name : row.unlisted)
            EXPECT_EQ(names.count(name), 0u) << "row " << row.number << ": " << name;
    }
    EXPECT_EQ(choose_font_names({{"A.SFL", 1200}, {"B.SFL", 1200}}).left_out, 0);
}

TEST(FontPicker, KeysAtTheEdgesOfTheList) {
    struct Row {
        int number;
        const char* what;
        int count, top, row;
        uint16_t key;
        PickerStep step;
        int top_after, row_after;
    };
    const Row rows[] = {
        {1, "Up at the first name", 30, 0, 0, KEY_UP, PickerStep::refused, 0, 0},
        {2, "Up at the top row scrolls", 30, 5, 0, KEY_UP, PickerStep::moved, 4, 0},
        {3, "Up inside the list", 30, 5, 3, KEY_UP, PickerStep::moved, 5, 2},
        {4, "Down at the last name", 30, 9, 20, KEY_DOWN, PickerStep::refused, 9, 20},
        {5, "Down at the bottom row scrolls", 30, 0, 20, KEY_DOWN, PickerStep::moved, 1, 20},
        {6, "Down inside the list", 30, 0, 4, KEY_DOWN, PickerStep::moved, 0, 5},
        {7, "Down at the last of a short list", 3, 0, 2, KEY_DOWN, PickerStep::refused, 0, 2},
        {8, "Home", 30, 7, 9, KEY_HOME, PickerStep::moved, 0, 0},
        {9, "End of a long list", 30, 0, 3, KEY_END, PickerStep::moved, 9, 20},
        {10, "End of a short list", 3, 0, 0, KEY_END, PickerStep::moved, 0, 2},
        {11, "PgUp past the start", 30, 7, 9, KEY_PGUP, PickerStep::moved, 0, 0},
        {12, "PgUp by a page", 60, 30, 4, KEY_PGUP, PickerStep::moved, 10, 4},
        {13, "PgDn by a page", 60, 0, 4, KEY_PGDN, PickerStep::moved, 20, 4},
        {14, "PgDn past the end is End", 30, 0, 15, KEY_PGDN, PickerStep::moved, 9, 20},
        {15, "Enter chooses", 30, 2, 3, KEY_ENTER, PickerStep::chosen, 2, 3},
        {16, "Esc cancels", 30, 2, 3, 0x011B, PickerStep::cancelled, 2, 3},
        {17, "another key", 30, 2, 3, 0x1E61, PickerStep::refused, 2, 3},
        {18, "a single name can be chosen", 1, 0, 0, 0x1C0D, PickerStep::chosen, 0, 0},
        {19, "F1 asks for help", 30, 2, 3, KEY_F1, PickerStep::help, 2, 3},
    };
    for (const Row& r : rows) {
        FontPicker p = make_font_picker(r.count);
        p.top = r.top;
        p.row = r.row;
        EXPECT_EQ(picker_key(p, r.key), r.step) << "row " << r.number << ": " << r.what;
        EXPECT_EQ(p.top, r.top_after) << "row " << r.number << ": " << r.what;
        EXPECT_EQ(p.row, r.row_after) << "row " << r.number << ": " << r.what;
        EXPECT_LT(p.selected(), r.count) << "row " << r.number;
    }
}

TEST(FontPicker, TwoClicksChooseAName) {
    FontPicker p = make_font_picker(25);
    p.top = 10;  // fifteen names shown, rows 0..14
    EXPECT_EQ(picker_click(p, 4), PickerStep::moved);
    EXPECT_EQ(p.selected(), 14);
    EXPECT_EQ(picker_click(p, 4), PickerStep::chosen);
    EXPECT_EQ(picker_click(p, 15), PickerStep::refused);  // a row below the last name
    EXPECT_EQ(picker_click(p, -1), PickerStep::refused);
    EXPECT_EQ(p.selected(), 14);
}

// A landscape font with one glyph 'A' whose raster rows are given; the header may claim more.
FontPreview font_with_glyph(int bits, int rows, const std::string& raster, int orientation = 1) {
    std::string d(64, '\0');
    d[7] = 20;   // baseline
    d[11] = 30;  // cell height
    d[12] = static_cast<char>(orientation);
    d[13] = 1;   // proportional
    d[17] = 40;  // pitch 10 dots
    std::string c(16, '\0');
    c[7] = static_cast<char>(-5);  // left offset: 5 dots above the baseline
    c[9] = 3;  // top offset: the glyph's rightmost column 3 dots right of the pen
    c[11] = static_cast<char>(bits);
    c[13] = static_cast<char>(rows);
    c[15] = 24;  // advance 6 dots
    const std::string file =
        "\x1b)s64W" + d + "\x1b*c65E\x1b(s" + std::to_string(16 + raster.size()) + "W" + c +
        raster +
        // 'B' follows with solid raster, so reading past the end of 'A' would show.
        "\x1b*c66E\x1b(s24W" + c + std::string(8, '\xFF');
    FontPreview preview;
    std::vector<PreviewNote> notes;
    parse_font_preview(reinterpret_cast<const uint8_t*>(file.data()), file.size(), preview, notes);
    return preview;
}

std::vector<std::pair<int, int>> dots_of(const FontPreview& font, const char* text,
                                         const DotClip& clip = {0, 0, 639, 479}) {
    std::vector<std::pair<int, int>> dots;
    for_each_label_dot(font, text, 100, 50, clip, [&](int x, int y) { dots.push_back({x, y}); });
    return dots;
}

TEST(FontPreviewDots, RasterRowsBecomeUprightColumns) {
    // Two raster rows of 3 bits: row 0 "110" is the rightmost screen column, row 1 "001" the
    // one left of it. Cell top 50 + baseline 20 - 5 = glyph top 65; rightmost column 100 + 3.
    const FontPreview font = font_with_glyph(3, 2, std::string("\xC0\x20", 2));
    const std::vector<std::pair<int, int>> expected = {{103, 65}, {103, 66}, {102, 67}};
    EXPECT_EQ(dots_of(font, "A"), expected);
    // The pen advances by the glyph's advance (6) and by the pitch (10) for a space.
    const std::vector<std::pair<int, int>> two = dots_of(font, "A A");
    ASSERT_EQ(two.size(), 6u);
    EXPECT_EQ(two[3], std::make_pair(103 + 16, 65));
}

TEST(FontPreviewDots, OnlyWhatTheFileHoldsInsideTheClip) {
    // The header claims 255 rows of 255 bits; the file holds two bytes of raster.
    const FontPreview big = font_with_glyph(255, 255, std::string("\xFF\xFF", 2));
    const std::vector<std::pair<int, int>> dots = dots_of(big, "A");
    EXPECT_EQ(dots.size(), 16u);  // the 16 bits of the two bytes, all on row 0
    const DotClip clip{100, 60, 102, 70};
    for (const auto& [x, y] : dots_of(big, "AAAA", clip)) {
        EXPECT_GE(x, clip.left);
        EXPECT_LE(x, clip.right);
        EXPECT_GE(y, clip.top);
        EXPECT_LE(y, clip.bottom);
    }
    EXPECT_TRUE(dots_of(font_with_glyph(3, 2, "\xC0\x20", 0), "A").empty());  // portrait
}

}  // namespace

namespace {

class FontPreviews : public PrintFixture {
protected:
    void SetUp() override {
        PrintFixture::SetUp();
        for (const char* name : {"TVLTB12.SFL", "TVLHB12.SFL"})
            std::filesystem::copy_file(std::string(TARVINEL_BUILD_HOME) + "/" + name,
                                       home() + name);
    }
    // Pixels of a colour in preview box a (rows 81 a + 60 .. + 74, x 142..629).
    static int box_pixels(int a, int colour) {
        int n = 0;
        for (int y = 81 * a + 60; y < 81 * a + 135; ++y)
            for (int x = 142; x <= 629; ++x) n += platform::get_pixel(x, y) == colour;
        return n;
    }
};

TEST_F(FontPreviews, EachGroupInItsOwnFontAndAMissingFileLeavesItsBoxEmpty) {
    open_screen("");
    std::strcpy(setup.soft_font_name[0], "TVLTB12.SFL");
    std::strcpy(setup.soft_font_name[1], "GONE.SFL");
    std::strcpy(setup.soft_font_name[2], "TVLHB12.SFL");
    setup.font_is_soft[3] = 0;
    std::strcpy(setup.internal_font_codes[3], "\x1b(8U");  // names no size
    setup.font_is_soft[4] = 0;
    draw_font_previews(2);
    EXPECT_TRUE(message_shown(" ERROR: FONT " + home() + "GONE.SFL IS MISSING! "));
    EXPECT_EQ(box_pixels(1, platform::WHITE), 0);
    for (int a : {0, 2, 3, 4}) {
        EXPECT_GT(box_pixels(a, platform::WHITE), 20000) << "box " << a;
        EXPECT_GT(box_pixels(a, platform::BLACK), 500) << "box " << a;  // frame and letters
    }
    EXPECT_GT(box_pixels(2, platform::RED), 2 * (488 + 75));  // the group being edited
    EXPECT_EQ(box_pixels(0, platform::RED), 0);
    EXPECT_GT(box_pixels(3, platform::RED), 100);  // the command text
}

TEST_F(FontPreviews, ALongCommandTextStaysInsideItsBox) {
    open_screen("");
    setup.font_is_soft[4] = 0;
    const std::string codes = "\x1b(s0p12.0v0s0b4148T" + std::string(38, 'Z');
    std::strcpy(setup.internal_font_codes[4], codes.c_str());
    draw_font_previews(0);
    int outside = 0;
    for (int y = 81 * 4 + 60; y < 81 * 4 + 135; ++y)
        for (int x = 628; x < platform::screen_width; ++x)
            outside += platform::get_pixel(x, y) == platform::RED;
    EXPECT_EQ(outside, 0);
    EXPECT_GT(box_pixels(4, platform::RED), 300);  // the text up to the box's edge
}

TEST_F(FontPreviews, LeavingThePickerShowsTheGroupsOwnFontAgain) {
    struct Row {
        int number;
        const char* what;
        bool soft;
        const char* name;
    };
    const Row rows[] = {
        {1, "a soft font", true, "TVLHB12.SFL"},
        {2, "an internal font", false, "TVLHB12.SFL"},
        {3, "a missing file: its box stays as it was", true, "GONE.SFL"},
    };
    // The group's box with the yellow frame around it.
    const PixelRect box{141, 81 * 3 + 59, 630, 81 * 3 + 135};
    for (const Row& row : rows) {
        setup.font_is_soft[3] = row.soft ? 1 : 0;
        std::strcpy(setup.soft_font_name[3], row.name);
        open_screen("");
        draw_font_previews(3);
        const std::vector<uint8_t> before = screen_copy();
        // TVLHB12.SFL is shown first; Down shows TVLTB12.SFL in the box, Esc keeps the font.
        open_screen("key Down\nkey Esc\n");
        EXPECT_EQ(pick_soft_font(3), nullptr) << "row " << row.number;
        EXPECT_TRUE(same_area(before, screen_copy(), box))
            << "row " << row.number << ": " << row.what;
        EXPECT_STREQ(setup.soft_font_name[3], row.name) << "row " << row.number;
        EXPECT_EQ(message_stack_depth(), 0) << "row " << row.number;
    }
}

TEST_F(FontPreviews, F1InThePickerOpensItsHelpPage) {
    write_numbered_help(home(), 40);
    const fs::path shot = fs::path(home()) / "help.png";
    open_screen("key F1\nwait 100\nshot " + shot.string() + "\nkey Esc\nwait 100\nkey Esc\n");
    EXPECT_EQ(pick_soft_font(1), nullptr);
    EXPECT_EQ(shown_help_page(read_shot(shot)), window_table[16].help_topic);
    EXPECT_EQ(window_table[16].help_topic, 26);
}

TEST_F(FontPreviews, AFullListKeepsTheFontInUseAndSaysHowManyAreLeftOut) {
    // 60 .SFL files besides the two made fonts, and the .USL file group 2 prints with: by name
    // it would be the last of 63.
    for (int i = 0; i < 60; ++i)
        write_home_file("F" + std::to_string(100 + i) + ".SFL", headed_file(200));
    write_home_file("INUSE.USL", headed_file(200));
    std::strcpy(setup.soft_font_name[2], "INUSE.USL");
    const FontList list = scan_font_files();
    EXPECT_EQ(list.names.size(), 60u);
    EXPECT_EQ(list.left_out, 3);
    EXPECT_NE(std::find(list.names.begin(), list.names.end(), "INUSE.USL"), list.names.end());
    EXPECT_NE(std::find(list.names.begin(), list.names.end(), "TVLHB12.SFL"), list.names.end());

    open_screen("key Esc\n");
    shown_messages().clear();
    EXPECT_EQ(pick_soft_font(2), nullptr);
    EXPECT_TRUE(message_shown(" 3 NOT LISTED "));
}

}  // namespace
