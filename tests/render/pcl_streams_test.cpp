// The renderer on small made-up streams: what it skips and clips, how it bounds a hostile job,
// the paper sizes and orientations, soft-font and printer-font text, raster pictures, rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "render/bitmap_png.h"
#include "render/internal_fonts.h"
#include "render/page.h"

namespace {

using render::Bitmap;
using render::Document;

Document render_stream(const std::string& s, const render::Limits& limits = {}) {
    return render::render_pcl({reinterpret_cast<const uint8_t*>(s.data()), s.size()}, limits);
}

std::string esc(const std::string& rest) { return "\x1b" + rest; }

// A solid rule at a logical position.
std::string rule(int x, int y, int w, int h) {
    return esc("*p" + std::to_string(x) + "x" + std::to_string(y) + "Y") +
           esc("*c" + std::to_string(w) + "a" + std::to_string(h) + "b0P");
}

std::string repeat(const std::string& s, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += s;
    return all;
}

size_t total_marks(const Document& d) {
    size_t n = 0;
    for (const render::Page& p : d.pages) n += p.marks.size();
    return n;
}

render::Limits small_limits(size_t pages, size_t marks) {
    render::Limits l;
    l.max_sheets = pages;
    l.max_marks = marks;
    return l;
}

// The right margin as a printer keeps it with end-of-line wrap off: text that starts at or left
// of it ends there (a margin one column in lets a line print its first letter only); text that
// starts right of it runs on to the page's edge.
struct RightMarginRow {
    const char* name;
    const char* what;
    std::string stream;
    size_t printed;
};

// A failing row is shown by its name, not its bytes.
void PrintTo(const RightMarginRow& row, std::ostream* out) { *out << row.name; }

class RightMargin : public testing::TestWithParam<RightMarginRow> {};

std::vector<RightMarginRow> right_margin_rows() {
    const std::string text = "ABCDEFGHIJKLMNOP";
    return {
        {"NoMargin", "no margin set: the whole line", esc("*p10x100Y") + text, 16},
        {"OneLetterLeftOfTheMargin", "margin at column 0's right edge, text left of it: one letter",
         esc("&a0l0M") + esc("*p10x100Y") + text, 1},
        {"WholeLineRightOfTheMargin", "the same margin, text starting right of it: the whole line",
         esc("&a0l0M") + esc("*p100x100Y") + text, 16},
        {"NothingAtTheMargin", "text starting at the margin: nothing",
         esc("&a0l0M") + esc("*p30x100Y") + text, 0},
        {"ElevenLettersToColumnTen",
         "margin at column 10 (330 dots): eleven letters from 10 dots in",
         esc("&a10M") + esc("*p10x100Y") + text, 11},
        {"EscNineClearsTheMargin", "ESC 9 clears the margin",
         esc("&a0l0M") + esc("9") + esc("*p10x100Y") + text, 16},
        {"OrientationClearsTheMargin", "an orientation change clears the margin",
         esc("&a0l0M") + esc("&l1O") + esc("*p10x100Y") + text, 16},
        {"MarginBeyondThePage", "a margin beyond the page is the page's edge",
         esc("&a200M") + esc("*p2100x100Y") + text, 10},
        {"RightLeftOfLeftMarginIgnored", "a right margin left of the left margin is ignored",
         esc("&a20L") + esc("&a5M") + esc("*p10x100Y") + text, 16},
    };
}

TEST_P(RightMargin, TextStopsAtTheRightMarginItStartsLeftOf) {
    const RightMarginRow& row = GetParam();
    EXPECT_EQ(total_marks(render_stream(row.stream)), row.printed) << row.what;
}

INSTANTIATE_TEST_SUITE_P(PclStreams, RightMargin, testing::ValuesIn(right_margin_rows()),
                         [](const auto& row) { return std::string(row.param.name); });

struct SkippingRow {
    const char* name;
    const char* what;
    std::string stream;
    size_t pages, marks;
    int skipped, clipped;
    bool limit = false;
    render::Limits limits = {};
};

void PrintTo(const SkippingRow& row, std::ostream* out) { *out << row.name; }

class Skipping : public testing::TestWithParam<SkippingRow> {};

std::vector<SkippingRow> skipping_rows() {
    const std::string r = rule(100, 100, 10, 10);
    const std::string self_executing = esc("&f1y0X") + esc("*c10a10b0P") + esc("&f2X") +
                                       esc("&f1X") + esc("*p100x100Y") + esc("&f1y2X");
    return {
        {"UnknownTwoCharacterCommand", "unknown two-character command", esc("z") + r, 1, 1, 1, 0},
        {"UnknownParameterizedCommand", "unknown parameterized command", esc("&k2G") + r, 1, 1, 1,
         0},
        {"UnknownCommandWithEscInItsData", "unknown command whose data holds ESC and text",
         esc("*v8W") + esc("*c0PABC") + r, 1, 1, 1, 0},
        {"UnknownParameterInACombinedCommand", "unknown parameter in a combined command",
         esc("*p100x100Y") + esc("*c10a10b7q0P"), 1, 1, 0, 0},
        {"StreamCutInsideACommand", "stream cut inside a command", r + esc("*p12"), 1, 1, 0, 0},
        {"StreamEndingWithEsc", "stream ending with ESC", r + "\x1b", 1, 1, 0, 0},
        {"DataCountBeyondTheStream", "data count beyond the stream",
         esc("*p100x100Y") + esc("*v99999999999W") + esc("*c10a10b0P"), 0, 0, 1, 0},
        {"NegativeDataCount", "negative data count", esc("*v-5W") + r, 1, 1, 1, 0},
        {"RuleHalfOffTheLogicalPage", "rule half off the logical page", rule(2380, 100, 50, 10), 1,
         1, 0, 1},
        {"CursorHeldAtTheTopLeftCorner",
         "cursor moved far left and up: held at the page's top left corner",
         esc("*p-500x-500Y") + esc("*c100a100b0P"), 1, 1, 0, 0},
        {"CursorAtAHugePosition", "cursor at a huge position", rule(999999999, 999999999, 10, 10),
         0, 0, 0, 1},
        {"LargestRuleFromTheTopLeftCorner", "largest rule from the top left corner",
         rule(0, 0, 32767, 32767), 1, 1, 0, 1},
        {"RuleSizeOutOfRangeIgnored", "rule size out of range is ignored",
         esc("*p10x10Y") + esc("*c99999a5b0P"), 0, 0, 0, 0},
        {"MacroExecutingItself", "macro executing itself ends after two levels", self_executing, 1,
         2, 0, 0},
        {"MacroCallingItself", "macro calling itself ends after two levels",
         esc("&f1y0X") + esc("*c10a10b0P") + esc("&f3X") + esc("&f1X") + esc("*p100x100Y") +
             esc("&f1y3X"),
         1, 2, 0, 0},
        {"MacroDefinitionNeverEnded", "macro definition never ended", esc("&f1y0X") + r, 0, 0, 0,
         0},
        {"MacroDeletingItselfWhileItRuns", "macro deleting itself while it runs",
         esc("&f5y0X") + esc("&f8X") + esc("*c10a10b0P") + esc("&f1X") + esc("*p100x100Y") +
             esc("&f5y2X") + esc("&f2X"),
         1, 1, 0, 0},
        {"CharacterDataWithoutAFont", "character data without a font",
         esc("*c65E") + esc("(s20W") + std::string(20, 'A'), 0, 0, 0, 0},
        {"FormFeedOnAnEmptyPage", "form feed on an empty page gives a blank sheet", "\f", 1, 0, 0,
         0},
        {"ResetOnAnEmptyPage", "reset on an empty page gives none", esc("E") + esc("E"), 0, 0, 0,
         0},
        {"ResetEndsAMarkedPage", "reset ends a marked page", r + esc("E") + r, 2, 2, 0, 0},
        {"PageLimit", "page limit stops the reading", "\f\f\f\f\f", 3, 0, 0, 0, true,
         small_limits(3, 100)},
        {"MarkLimit", "mark limit stops the reading", r + r + r, 1, 2, 0, 0, true,
         small_limits(10, 2)},
        {"MacrosNestedWithoutEnd", "macros nested to no end are bounded",
         self_executing + self_executing, 1, 4, 0, 0},
    };
}

TEST_P(Skipping, SkippingClippingAndBounds) {
    const SkippingRow& row = GetParam();
    SCOPED_TRACE(row.what);
    const Document d = render_stream(row.stream, row.limits);
    EXPECT_EQ(d.pages.size(), row.pages);
    EXPECT_EQ(total_marks(d), row.marks);
    EXPECT_EQ(d.skipped_commands, row.skipped);
    EXPECT_EQ(d.clipped_marks, row.clipped);
    EXPECT_EQ(d.limit_reached, row.limit);
    // Whatever the marks, the sheet's picture stays inside the sheet.
    for (const render::Page& p : d.pages) EXPECT_EQ(render::rasterize(p).width, p.width);
}

INSTANTIATE_TEST_SUITE_P(PclStreams, Skipping, testing::ValuesIn(skipping_rows()),
                         [](const auto& row) { return std::string(row.param.name); });

struct PageEdgeRow {
    const char* name;
    const char* what;
    std::string stream;
    size_t marks;
    int clipped;
    // The ink's box on the sheet, right and bottom exclusive (all 0 with no ink).
    int left, top, right, bottom;
};

void PrintTo(const PageEdgeRow& row, std::ostream* out) { *out << row.name; }

class PageEdges : public testing::TestWithParam<PageEdgeRow> {};

std::vector<PageEdgeRow> page_edge_rows() {
    // Portrait letter, top margin 0: the logical page spans sheet x 75..2474, y 0..3299.
    const std::string page = esc("&l0E") + esc("(10U") + esc("(s0p12.00h10.00v0s0b3T");
    const std::string picture =
        esc("*t300R") + esc("*r1A") + esc("*b2W") + "\xFF\xFF" + esc("*rB");  // 16 x 1 dots
    return {
        {"LineInsideThePage", "a line inside the page prints", page + esc("*p100x3200Y") + "II", 2,
         0, 0, 0, 0, 0},
        {"LineBelowThePage",
         "a line whose cursor lies below the page: held at the bottom edge, nothing shows",
         page + esc("*p100x3400Y") + "II", 0, 2, 0, 0, 0, 0},
        {"TallLineBelowThePage",
         "a tall line below the page: its tops show above the printable area's end",
         page + esc("(s0p2.00h60.00v0s0b3T") + esc("*p100x3400Y") + "I", 1, 1, 202, 3159, 298,
         3250},
        {"LineFedPastThePage", "a line moved down past the page by line feeds",
         page + esc("*p100x3200Y") + "\n\n\nII", 0, 2, 0, 0, 0, 0},
        {"CharactersPastTheRightEdge",
         "characters from the cursor past the right edge: only those before it print",
         page + esc("*p2350x500Y") + "IIIIII", 2, 0, 0, 0, 0, 0},
        {"CursorPastTheRightEdge", "a cursor moved past the right edge prints nothing",
         page + esc("*p2500x500Y") + "II", 0, 0, 0, 0, 0, 0},
        {"RuleHalfPastTheRightEdge", "a rule half past the right edge is cut at it",
         page + rule(2380, 100, 50, 10), 1, 1, 75 + 2380, 100, 75 + 2400, 110},
        {"RuleBelowThePage", "a rule below the page is held at the bottom edge and prints nothing",
         page + rule(100, 3400, 50, 10), 0, 1, 0, 0, 0, 0},
        {"RuleReachingPastTheBottom", "a rule reaching past the bottom is cut at the sheet's edge",
         page + rule(100, 3295, 50, 10), 1, 1, 175, 3295, 225, 3300},
        {"RuleLeftOfThePage", "a rule left of the page is held at the left edge",
         page + rule(-40, 100, 50, 10), 1, 0, 75, 100, 125, 110},
        {"RasterRowPastTheRightEdge", "a raster row past the right edge is cut at it",
         page + esc("*p2390x100Y") + picture, 1, 1, 75 + 2390, 100, 75 + 2400, 101},
    };
}

// What the printer leaves off at the page's edges. The cursor never leaves the logical page (a
// move past an edge puts it on that edge); a character whose cursor lies on the right edge is
// not printed; characters print only within the printable area, a sixth of an inch (50 dots)
// in from each edge of the sheet; rules and raster pictures are cut at the logical page.
TEST_P(PageEdges, WhatThePrinterLeavesOffAtThePageEdges) {
    const PageEdgeRow& row = GetParam();
    SCOPED_TRACE(row.what);
    const Document d = render_stream(row.stream + "\f");
    ASSERT_EQ(d.pages.size(), 1u);
    EXPECT_EQ(d.pages[0].marks.size(), row.marks);
    EXPECT_EQ(d.clipped_marks, row.clipped);
    if (row.right == 0) return;
    const Bitmap sheet = render::rasterize(d.pages[0]);
    int left = sheet.width, top = sheet.height, right = 0, bottom = 0;
    for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < sheet.width; ++x)
            if (sheet.ink(x, y)) {
                left = std::min(left, x), top = std::min(top, y);
                right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
            }
    EXPECT_EQ(left, row.left);
    EXPECT_EQ(top, row.top);
    EXPECT_EQ(right, row.right);
    EXPECT_EQ(bottom, row.bottom);
}

INSTANTIATE_TEST_SUITE_P(PclStreams, PageEdges, testing::ValuesIn(page_edge_rows()),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(PclStreams, ReplayedMacrosCannotRunWithoutEnd) {
    // A macro of 2000 executes of a macro of 2000 executes: bounded by the bytes read.
    std::string inner = esc("&f2y0X");
    for (int i = 0; i < 2000; ++i) inner += esc("*c1a1b0P");
    inner += esc("&f1X");
    std::string outer = esc("&f1y0X");
    for (int i = 0; i < 2000; ++i) outer += esc("&f2y2X");
    outer += esc("&f1X") + esc("&f1y2X");
    render::Limits limits;
    limits.max_executed_bytes = 1 << 20;
    const Document d = render_stream(inner + outer, limits);
    EXPECT_TRUE(d.limit_reached);
}

// A picture of `rows` rows of `bytes` bytes, each row's bytes its number and `seed`, sent at
// the cursor and ended.
std::string picture(int rows, int bytes, int seed, const std::string& extra = "") {
    std::string s = esc("*r1A");
    for (int r = 0; r < rows; ++r)
        s += esc("*b" + std::to_string(bytes) + "W") +
             std::string(static_cast<size_t>(bytes), static_cast<char>(r * 7 + seed));
    return s + extra + esc("*rB");
}

struct BoundRow {
    const char* name;
    const char* what;
    std::string stream;
    render::Limits limits;
    render::Bound bound;
    size_t pages, sheets, marks;
};

void PrintTo(const BoundRow& row, std::ostream* out) { *out << row.name; }

class Bounds : public testing::TestWithParam<BoundRow> {};

std::vector<BoundRow> bound_rows() {
    const std::string r = rule(100, 100, 10, 10);  // 100 dots of ink
    // A picture macro called on three pages; the same rows each time.
    const std::string same_picture = esc("&f7y0X") + picture(100, 10, 1) + esc("&f1X") +
                                     esc("&f7y3X\f") + esc("&f7y3X\f") + esc("&f7y3X\f");
    // Three different pictures, each on its page.
    const std::string three_pictures =
        picture(100, 10, 1) + "\f" + picture(100, 10, 2) + "\f" + picture(100, 10, 3) + "\f";
    // A font of one 8 x 8 character "A" (charged 64 bytes for the descriptor, 64 for the
    // character's record and 8 for its image), downloaded again and again.
    std::string descriptor(64, '\0');
    descriptor[1] = 64;
    const std::string font = esc("*c1D") + esc(")s64W") + descriptor + esc("(1X");
    const std::string glyph = esc("*c65E") + esc("(s24W") +
                              std::string{4, 0, 14, 1, 0, 0, 0, 0, 0, 8, 0, 8, 0, 8, 0, 40} +
                              std::string(8, '\xFF');
    const std::string macro = esc("&f1y0X") + std::string(100, 'x') + esc("&f1X");
    const auto limits = [](auto set) {
        render::Limits l;
        set(l);
        return l;
    };
    return {
        {"CopiesBeyondTheSheets", "copies beyond the sheets bound are not printed",
         esc("&l5X") + r + "\f" + r + "\f", limits([](auto& l) { l.max_sheets = 3; }),
         render::Bound::sheets, 1, 3, 1},
        {"FormFeedsUpToTheSheets", "form feeds up to the sheets bound", "\f\f\f\f\f",
         limits([](auto& l) { l.max_sheets = 3; }), render::Bound::sheets, 3, 3, 0},
        {"MarksOverTheDocument", "marks over the document", r + "\f" + r + "\f" + r + "\f",
         limits([](auto& l) { l.max_marks = 2; }), render::Bound::marks, 2, 2, 2},
        {"MarksOnOnePage", "marks on one page", r + r + r + "\f" + r + "\f",
         limits([](auto& l) { l.max_page_marks = 2; }), render::Bound::page_marks, 1, 1, 2},
        {"MarksArea", "marks' area", r + r + r, limits([](auto& l) { l.max_ink_dots = 250; }),
         render::Bound::ink, 1, 1, 2},
        {"DifferentPicturesMade", "different pictures made", three_pictures,
         limits([](auto& l) { l.max_made_image_bytes = 2 * 1000; }),  // 80 x 100 dots each
         render::Bound::images_made, 2, 2, 2},
        {"OnePictureSentAgainIsMadeOnce", "one picture sent again is made once", same_picture,
         limits([](auto& l) { l.max_made_image_bytes = 1000; }), render::Bound::none, 3, 3, 3},
        {"PictureOnEveryPageHoldsItsOwnRows", "a picture on every page holds only its own rows",
         picture(100, 10, 1) + "\f" + picture(100, 10, 1) + "\f" + picture(100, 10, 1) + "\f",
         // Rows of one picture held while it is read, the picture and its rows kept for later
         // pages: room for the rows of two pictures, not three.
         limits([](auto& l) { l.max_image_bytes = 2 * 100 * 11 + 1000 + 2 + 100 * 12; }),
         render::Bound::none, 3, 3, 3},
        {"CharacterDownloadedAgain", "a character downloaded again holds only its latest record",
         font + repeat(glyph + "A", 10) + "\f", limits([](auto& l) { l.max_image_bytes = 250; }),
         render::Bound::none, 1, 1, 10},
        {"FontDownloadedAgain", "a font downloaded again holds only the latest",
         repeat(font + glyph + "A", 10) + "\f", limits([](auto& l) { l.max_image_bytes = 250; }),
         render::Bound::none, 1, 1, 10},
        {"MacroDefinedAgain", "a macro defined again holds only its latest body",
         repeat(macro, 10) + r, limits([](auto& l) { l.max_image_bytes = 250; }),
         render::Bound::none, 1, 1, 1},
        {"ResetLetsGoOfFontsAndMacros", "a reset lets go of the job's fonts and macros",
         repeat(font + glyph + "A" + macro + esc("E"), 10),
         limits([](auto& l) { l.max_image_bytes = 250; }), render::Bound::none, 10, 10, 10},
        {"MacroLargerThanTheImagesHeld", "a macro larger than the images held",
         esc("&f1y0X") + std::string(5000, 'A'), limits([](auto& l) { l.max_image_bytes = 4000; }),
         render::Bound::images_held, 0, 0, 0},
        {"BytesRead", "bytes read, macro replays included",
         esc("&f1y0X") + r + esc("&f1X") + esc("&f1y2X\f") + esc("&f1y2X\f") + esc("&f1y2X\f"),
         limits([](auto& l) { l.max_executed_bytes = 90; }), render::Bound::bytes_read, 1, 1, 1},
    };
}

// Each bound stops the reading where it is reached, says which it was, and keeps what came
// before; the reading's costs are counted as the bounds count them.
TEST_P(Bounds, EveryBoundStopsTheReadingAndSaysWhich) {
    const BoundRow& row = GetParam();
    SCOPED_TRACE(row.what);
    const Document d = render_stream(row.stream, row.limits);
    EXPECT_EQ(d.bound, row.bound) << render::describe_bound(d.bound, row.limits);
    EXPECT_EQ(d.limit_reached, row.bound != render::Bound::none);
    EXPECT_EQ(d.pages.size(), row.pages);
    size_t sheets = 0;
    for (const render::Page& p : d.pages) sheets += static_cast<size_t>(p.copies);
    EXPECT_EQ(sheets, row.sheets);
    EXPECT_EQ(d.sheets, row.sheets);
    EXPECT_EQ(total_marks(d), row.marks);
    EXPECT_EQ(d.marks, row.marks);
}

INSTANTIATE_TEST_SUITE_P(PclStreams, Bounds, testing::ValuesIn(bound_rows()),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(PclStreams, BoundsAreNamedWithTheirFigures) {
    EXPECT_EQ(render::describe_bound(render::Bound::sheets, {}), "6600000 sheets, copies counted");
    EXPECT_EQ(render::describe_bound(render::Bound::ink, {}), "118835 letter sheets of ink");
}

// A macro that only draws a picture is drawn again from the picture it made, without reading
// its rows: the pages are those of a macro that reads them every time (a cursor move of
// nothing in its body makes it so), whatever the position, orientation, resolution and
// presentation of each call, and whether it is called or executed.
TEST(PclStreams, PictureMacrosDrawnAgainGiveThePagesOfTheirRows) {
    const auto job = [](const std::string& extra) {
        // Macro 3 draws a picture; macro 4 draws another and sets the resolution for later ones.
        std::string s = esc("&f3y0X") + picture(40, 6, 5, extra) + esc("&f1X");
        s += esc("&f4y0X") + esc("*t300R") + picture(20, 3, 9, extra) + esc("&f1X");
        s += esc("*t150R") + esc("*p100x100Y") + esc("&f3y3X") + esc("*p900x400Y") + esc("&f3y2X") +
             esc("&f3y2X") + "A";  // executed twice: the cursor moves
        s += esc("&f4y3X") + esc("&f3y3X") + esc("*t150R") + esc("&f4y3X") + esc("&f3y3X");
        s += "\f" + esc("&l1O") + esc("*p200x300Y") + esc("&f3y3X") + esc("&f3y2X");  // turned
        s += esc("*r0F") + esc("*p400x300Y") + esc("&f3y3X") + esc("&f3y2X");         // not turned
        s += esc("*t75R") + esc("&f3y3X") + esc("*p10x10Y") + esc("&f3y2X") + "\f";
        return s;
    };
    const Document drawn_again = render_stream(job(""));
    const Document read = render_stream(job(esc("*p+0X")));
    ASSERT_EQ(drawn_again.pages.size(), 2u);
    ASSERT_EQ(read.pages.size(), 2u);
    // Of the eleven calls, at least five draw again without reading their rows.
    EXPECT_LT(drawn_again.executed_bytes + 5 * 40 * 11, read.executed_bytes);
    for (size_t n = 0; n < 2; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(drawn_again.pages[n].marks.size(), read.pages[n].marks.size());
        EXPECT_EQ(render::rasterize(drawn_again.pages[n]).bits,
                  render::rasterize(read.pages[n]).bits);
    }
}

struct PaperRow {
    const char* name;
    const char* command;  // page size and orientation
    const char* paper;
    int width, height;
    int left;  // the logical page's left edge on the sheet
};

void PrintTo(const PaperRow& row, std::ostream* out) { *out << row.name; }

class PaperSizes : public testing::TestWithParam<PaperRow> {};

TEST_P(PaperSizes, PaperSizesAndOrientations) {
    const PaperRow& row = GetParam();
    SCOPED_TRACE(row.command);
    const Document d = render_stream(esc(row.command) + esc("&l0E") + rule(0, 0, 5, 5));
    ASSERT_EQ(d.pages.size(), 1u);
    const render::Page& p = d.pages[0];
    EXPECT_EQ(p.paper, row.paper);
    EXPECT_EQ(p.width, row.width);
    EXPECT_EQ(p.height, row.height);
    EXPECT_EQ(p.landscape, row.width > row.height);
    ASSERT_EQ(p.marks.size(), 1u);
    EXPECT_EQ(p.marks[0].x, row.left);
    EXPECT_EQ(p.marks[0].y, 0);
}

const PaperRow paper_rows[] = {
    {"LetterPortrait", "&l2a0O", "Letter", 2550, 3300, 75},
    {"LetterLandscape", "&l2a1O", "Letter", 3300, 2550, 60},
    {"LegalLandscape", "&l3a1O", "Legal", 4200, 2550, 60},
    {"ExecutivePortrait", "&l1a0O", "Executive", 2175, 3150, 75},
    {"A4Portrait", "&l26a0O", "A4", 2480, 3507, 71},
    {"A4Landscape", "&l26a1O", "A4", 3507, 2480, 59},
    {"Com10Landscape", "&l1h81a1O", "Com-10", 2850, 1237, 60},
    {"MonarchLandscape", "&l1h80a1O", "Monarch", 2250, 1162, 60},
    {"C5Landscape", "&l1h91a1O", "C5", 2704, 1913, 59},
    {"DlLandscape", "&l1h90a1O", "DL", 2598, 1299, 59},
    {"LetterLandscapeOneCommand", "&l1o8d0e01h1X", "Letter", 3300, 2550, 60},
    {"UnknownSizeUnchanged", "&l999A", "Letter", 2550, 3300, 75},
};

INSTANTIATE_TEST_SUITE_P(PclStreams, PaperSizes, testing::ValuesIn(paper_rows),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(PclStreams, TopMarginCopiesAndPageChanges) {
    // Without a top margin command the page's origin lies half an inch down; a margin of one
    // line at 8 lines per inch puts it 37 dots down.
    EXPECT_EQ(render_stream(rule(0, 0, 5, 5)).pages[0].marks[0].y, 150);
    EXPECT_EQ(render_stream(esc("&l8d1E") + rule(0, 0, 5, 5)).pages[0].marks[0].y, 37);
    // Copies belong to the pages printed after the command; a change of orientation ends a
    // marked page.
    const Document d = render_stream(esc("&l3X") + rule(0, 0, 5, 5) + esc("&l1O") + esc("&l2X") +
                                     rule(0, 0, 5, 5) + "\f");
    ASSERT_EQ(d.pages.size(), 2u);
    EXPECT_EQ(d.pages[0].copies, 3);
    EXPECT_FALSE(d.pages[0].landscape);
    EXPECT_EQ(d.pages[1].copies, 2);
    EXPECT_TRUE(d.pages[1].landscape);
    // Relative moves and decipoints.
    const Document moved = render_stream(esc("&l0E") + esc("*p100x100Y") + esc("*p+20x-30Y") +
                                         esc("*c5a5b0P") + esc("&a720h720V") + esc("*c5a5b0P"));
    ASSERT_EQ(moved.pages.size(), 1u);
    EXPECT_EQ(moved.pages[0].marks[0].x, 75 + 120);
    EXPECT_EQ(moved.pages[0].marks[0].y, 70);
    EXPECT_EQ(moved.pages[0].marks[1].x, 75 + 300);
    EXPECT_EQ(moved.pages[0].marks[1].y, 300);
}

// A soft font with one character, 'A': two raster rows of three dots, "111" and "100", in
// the orientation given; left offset -3, top offset 1, advance 3 dots.
std::string tiny_font(int orientation) {
    std::string d(64, '\0');
    d[1] = 64;
    d[12] = static_cast<char>(orientation);
    d[13] = 1;
    d[17] = 12;
    std::string c(16, '\0');
    c[0] = 4;
    c[2] = 14;
    c[3] = 1;
    c[4] = static_cast<char>(orientation);
    c[6] = '\xFF';
    c[7] = '\xFD';  // -3
    c[9] = 1;
    c[11] = 3;
    c[13] = 2;
    c[15] = 12;
    c += "\xE0\x80";
    return esc("*c7D") + esc(")s64W") + d + esc("*c65E") + esc("(s18W") + c + esc("*c4F");
}

TEST(PclStreams, LandscapeSoftFontCharactersStandUpright) {
    const Document d =
        render_stream(esc("&l1o0E") + tiny_font(1) + esc("(7X") + esc("*p1000x1000Y") + "AA");
    ASSERT_EQ(d.pages.size(), 1u);
    const render::Page& p = d.pages[0];
    ASSERT_EQ(p.marks.size(), 2u);
    // The first raster row is the upright character's right column, read top down.
    EXPECT_EQ(p.marks[0].x, 60 + 1000);
    EXPECT_EQ(p.marks[0].y, 997);
    EXPECT_EQ(p.marks[0].width, 2);
    EXPECT_EQ(p.marks[0].height, 3);
    EXPECT_EQ(p.marks[1].x, p.marks[0].x + 3);
    EXPECT_EQ(p.marks[0].image.get(), p.marks[1].image.get());
    const Bitmap sheet = render::rasterize(p);
    const char* const upright[] = {"XX", ".X", ".X"};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(sheet.ink(1060 + x, 997 + y), upright[y][x] == 'X') << x << "," << y;
}

TEST(PclStreams, PortraitSoftFontCharactersPrintAsStored) {
    const Document d =
        render_stream(esc("&l0E") + tiny_font(0) + esc("(7X") + esc("*p1000x1000Y") + "A");
    ASSERT_EQ(d.pages.size(), 1u);
    const Bitmap sheet = render::rasterize(d.pages[0]);
    // Left offset -3, top offset 1: the rows start 3 dots left of the pen, 1 dot above.
    const char* const stored[] = {"XXX", "X.."};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(sheet.ink(75 + 997 + x, 999 + y), stored[y][x] == 'X') << x << "," << y;
}

TEST(PclStreams, RasterPicturesStandInTheirOrientation) {
    const std::string picture =
        esc("*t300R") + esc("*r1A") + esc("*b1W") + "\xC0" + esc("*b1W") + "\x80" + esc("*rB");
    struct Row {
        const char* what;
        std::string setup;
        // Ink of the 2 x 2 box from (x, y): rows top down.
        int x, y;
        const char* box[2];
    };
    const Row rows[] = {
        {"portrait: rows down the page", esc("&l0E"), 75 + 1000, 500, {"XX", "X."}},
        {"landscape, physical orientation: rows right to left",
         esc("&l1o0E"),
         60 + 999,
         500,
         {"XX", ".X"}},
        {"landscape, logical orientation",
         esc("&l1o0E") + esc("*r0F"),
         60 + 1000,
         500,
         {"XX", "X."}},
    };
    for (const Row& row : rows) {
        const Document d = render_stream(row.setup + esc("*p1000x500Y") + picture);
        ASSERT_EQ(d.pages.size(), 1u) << row.what;
        ASSERT_EQ(d.pages[0].marks.size(), 1u) << row.what;
        const Bitmap sheet = render::rasterize(d.pages[0]);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(sheet.ink(row.x + x, row.y + y), row.box[y][x] == 'X')
                    << row.what << " " << x << "," << y;
    }
}

TEST(PclStreams, PrinterFontTextAdvancesByThePitchWithSharedGlyphs) {
    const Document d =
        render_stream(esc("&l0E") + esc("(10U") + esc("(s0p12.00h10.00v0s0b3T") +
                      esc("*p100x200Y") + "II I" + esc("(s0p16.67h8.5v0s0b0T") + "\r\nI");
    ASSERT_EQ(d.pages.size(), 1u);
    const auto& marks = d.pages[0].marks;
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[1].x - marks[0].x, 25);  // 12 characters per inch
    EXPECT_EQ(marks[2].x - marks[0].x, 75);  // the space advances too
    EXPECT_EQ(marks[0].image.get(), marks[1].image.get());
    EXPECT_NE(marks[0].image.get(), marks[3].image.get());  // another size, another glyph
    EXPECT_LT(marks[3].x, marks[0].x);                      // carriage return: left margin
    EXPECT_GT(marks[3].y, marks[0].y);                      // line feed
    // Courier's capital I of 10 points stands about 10 x 300 / 72 x 0.56 dots tall on the
    // baseline.
    EXPECT_NEAR(marks[0].height, 23, 2);
    EXPECT_NEAR(marks[0].y + marks[0].height, 200, 1);  // top margin 0
}

struct SymbolSetRow {
    const char* name;
    int set;
    uint8_t byte;
    uint32_t character;
};

void PrintTo(const SymbolSetRow& row, std::ostream* out) { *out << row.name; }

class SymbolSets : public testing::TestWithParam<SymbolSetRow> {};

TEST_P(SymbolSets, ByteToCharacter) {
    const SymbolSetRow& row = GetParam();
    EXPECT_EQ(render::symbol_set_character(row.set, row.byte), row.character)
        << row.set << " " << int{row.byte};
}

const SymbolSetRow symbol_set_rows[] = {
    {"Pc8Letter", render::symbol_set_pc8, 'A', 'A'},
    {"Pc8EAcute", render::symbol_set_pc8, 0x82, 0xE9},
    {"Pc8SharpS", render::symbol_set_pc8, 0xE1, 0xDF},
    {"Roman8Letter", render::symbol_set_roman8, 'A', 'A'},
    {"Roman8EAcute", render::symbol_set_roman8, 0xC5, 0xE9},
    {"Roman8SharpS", render::symbol_set_roman8, 0xDE, 0xDF},
    {"Roman8NoCharacter", render::symbol_set_roman8, 0x90, 0},
    {"Latin1EAcute", 0 * 32 + ('N' - 64), 0xE9, 0xE9},
};

INSTANTIATE_TEST_SUITE_P(PclStreams, SymbolSets, testing::ValuesIn(symbol_set_rows),
                         [](const auto& row) { return std::string(row.param.name); });

struct ShadeRow {
    int pattern;
    int level;
};

void PrintTo(const ShadeRow& row, std::ostream* out) { *out << "pattern " << row.pattern; }

class ShadedRules : public testing::TestWithParam<ShadeRow> {};

TEST_P(ShadedRules, ShadedRulesTakeThePrinterLevels) {
    const ShadeRow& row = GetParam();
    const Document d = render_stream(esc("&l0E") + esc("*p0x0Y") +
                                     esc("*c80a80b" + std::to_string(row.pattern) + "g2P"));
    ASSERT_EQ(d.pages.size(), 1u);
    ASSERT_EQ(d.pages[0].marks.size(), 1u);
    EXPECT_EQ(d.pages[0].marks[0].shade_percent, row.level);
    const Bitmap sheet = render::rasterize(d.pages[0]);
    int ink = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 75; x < 155; ++x) ink += sheet.ink(x, y);
    EXPECT_NEAR(ink * 100.0 / 6400, row.level, 2);
}

const ShadeRow shade_rows[] = {{1, 2},   {10, 10}, {15, 15}, {25, 30},
                               {50, 45}, {60, 70}, {95, 90}, {100, 100}};

INSTANTIATE_TEST_SUITE_P(PclStreams, ShadedRules, testing::ValuesIn(shade_rows),
                         [](const auto& row) {
                             return "Pattern" + std::to_string(row.param.pattern);
                         });

TEST(BitmapPng, RoundTripAndRefusals) {
    Bitmap b(37, 5);
    b.set(0, 0);
    b.set(36, 4);
    b.set(17, 2);
    b.set(40, 0);  // outside: nothing
    const std::string dir = std::filesystem::temp_directory_path() / "render_png_test";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(render::write_bitmap_png(b, dir + "/b.png"));
    const auto back = render::read_bitmap_png(dir + "/b.png");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 37);
    EXPECT_EQ(back->height, 5);
    EXPECT_EQ(back->bits, b.bits);
    EXPECT_FALSE(render::read_bitmap_png(dir + "/missing.png"));
    {
        std::vector<uint8_t> not_png = {'n', 'o', 't'};
        std::FILE* f = std::fopen((dir + "/bad.png").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(not_png.data(), 1, not_png.size(), f);
        std::fclose(f);
    }
    EXPECT_FALSE(render::read_bitmap_png(dir + "/bad.png"));
    EXPECT_FALSE(render::write_bitmap_png(Bitmap(0, 0), dir + "/empty.png"));
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void replace_token(std::string& s, const std::string& token, const std::string& with) {
    for (size_t at = s.find(token); at != std::string::npos; at = s.find(token, at + with.size()))
        s.replace(at, token.size(), with);
}

}  // namespace

// A job read in pieces as a port or a file reader hands them on gives the pages and counts of
// the job read whole, wherever the pieces cut its commands and their data: the factory envelope
// with its soft fonts and macros, three megabytes of cursor moves, two more envelopes, and a
// raster row cut short by the job's end; pieces small and larger than a megabyte.
TEST(PclStreams, AJobReadInPiecesGivesThePagesOfTheWholeJob) {
    std::string job = file_bytes(std::string(TARVINEL_TEST_DATA) + "/factory_envelope.pcl");
    for (const char* name : {"TVLTB12.SFL", "TVLTB10.SFL", "TVLHB12.SFL", "TVLHB10.SFL"})
        replace_token(job, std::string("<font ") + name + ">",
                      file_bytes(std::string(TARVINEL_BUILD_HOME) + "/" + name));
    const std::string items = job.substr(job.find("\x1b(200X"));
    for (int i = 0; i < 250'000; ++i) job += esc("*p100x100Y");
    job += items + items + esc("*r1A") + esc("*b20W") + "\xFF\xFF\xFF";
    const Document whole = render_stream(job);
    ASSERT_EQ(whole.pages.size(), 4u);  // the row cut by the end prints on a fourth sheet
    for (size_t piece : {size_t{1}, size_t{3}, size_t{1000}, (size_t{1} << 20) + 5, job.size()}) {
        SCOPED_TRACE(piece);
        std::vector<render::Page> pages;
        render::PclStream stream([&](render::Page&& p) { pages.push_back(std::move(p)); });
        for (size_t at = 0; at < job.size(); at += piece)
            stream.feed({reinterpret_cast<const uint8_t*>(job.data()) + at,
                         std::min(piece, job.size() - at)});
        const Document counts = stream.finish();
        EXPECT_TRUE(counts.pages.empty());
        EXPECT_EQ(counts.skipped_commands, whole.skipped_commands);
        EXPECT_EQ(counts.clipped_marks, whole.clipped_marks);
        EXPECT_EQ(counts.limit_reached, whole.limit_reached);
        ASSERT_EQ(pages.size(), whole.pages.size());
        for (size_t n = 0; n < pages.size(); ++n) {
            EXPECT_EQ(pages[n].marks.size(), whole.pages[n].marks.size());
            EXPECT_EQ(render::rasterize(pages[n]).bits, render::rasterize(whole.pages[n]).bits);
        }
    }
}
