#include "print/label_templates.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/label_templates.h"

namespace {

struct LengthRow {
    const char* name;
    const char* text;
    double dots;  // < 0: refused
};
// A row shows as its name in the test list.
void PrintTo(const LengthRow& row, std::ostream* os) { *os << row.name; }

class LabelLength : public testing::TestWithParam<LengthRow> {};

TEST_P(LabelLength, InDots) {
    const LengthRow& r = GetParam();
    const auto dots = label_length_dots(r.text);
    if (r.dots < 0) {
        EXPECT_FALSE(dots) << r.text;
    } else {
        ASSERT_TRUE(dots) << r.text;
        EXPECT_NEAR(*dots, r.dots, 1e-6) << r.text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    LabelStock, LabelLength,
    testing::Values(LengthRow{"Inches", "1in", 300}, LengthRow{"Points", "72pt", 300},
                    LengthRow{"NoUnit", "72", 300}, LengthRow{"Millimetres", "25.4mm", 300},
                    LengthRow{"Centimetres", "2.54cm", 300}, LengthRow{"Picas", "6pc", 300},
                    LengthRow{"HalfAnInch", "0.5in", 150}, LengthRow{"Spaces", " 1in ", 300},
                    LengthRow{"Feet", "1ft", -1}, LengthRow{"NoNumber", "in", -1},
                    LengthRow{"TwoPoints", "1.2.3mm", -1}, LengthRow{"Empty", "", -1},
                    LengthRow{"Tiny", "3.9e-16pt", 0}, LengthRow{"UnknownUnit", "12abc", -1},
                    // Finite in the file, out of bounds (or infinite)
                    // once in dots.
                    LengthRow{"InfiniteInDots", "1e308in", -1},
                    LengthRow{"HugeInPicas", "1e306pc", -1}, LengthRow{"PastTheBound", "101in", -1},
                    LengthRow{"PastTheBoundBelow", "-101in", -1},
                    LengthRow{"WithinTheBound", "99in", 29700}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(LabelStock, TemplatesOfOurOwnFixture) {
    std::vector<TemplateFile> files{read_label_templates(own_templates)};
    EXPECT_EQ(files[0].rectangles, 4);  // 100, 200, 300 and B9; not the round one nor the CD
    const std::vector<LabelStock> stocks = resolve_equivalents(std::move(files));
    std::vector<std::string> parts;
    for (const LabelStock& s : stocks) parts.push_back(s.part);
    // Sorted with numbers in number order; B9 (no printer paper) and R2 (equal to a round
    // label) are left out.
    EXPECT_EQ(parts, (std::vector<std::string>{"100", "200", "300", "1000"}));

    const LabelStock* inches = by_part(stocks, "100");
    ASSERT_TRUE(inches);
    EXPECT_EQ(inches->name(), "Test 100");
    EXPECT_STREQ(inches->paper->id, "US-Letter");
    EXPECT_NEAR(inches->width, 787.5, 1e-6);
    EXPECT_NEAR(inches->height, 300, 1e-6);
    EXPECT_NEAR(inches->margin, 30, 1e-6);
    EXPECT_EQ(inches->count(), 30);

    const LabelStock* same = by_part(stocks, "1000");
    ASSERT_TRUE(same);
    EXPECT_EQ(same->description, "Same as 100");
    EXPECT_EQ(same->count(), 30);
    EXPECT_NEAR(same->layouts[0].dx, 834.375, 1e-6);

    const LabelStock* two = by_part(stocks, "200");
    ASSERT_TRUE(two);
    EXPECT_EQ(two->description, "Two layouts");
    EXPECT_STREQ(two->paper->id, "A4");
    EXPECT_EQ(two->count(), 4);
    ASSERT_EQ(two->layouts.size(), 2u);
    EXPECT_NEAR(two->width, 750, 1e-6);
    EXPECT_NEAR(two->layouts[0].y0, 300, 1e-6);  // 6 pica
    EXPECT_NEAR(two->layouts[1].dy, 50 / 25.4 * 300, 1e-6);
    EXPECT_NEAR(two->margin, 300.0 / 16, 1e-6);  // none given: the least margin

    const LabelStock* points = by_part(stocks, "300");
    ASSERT_TRUE(points);
    EXPECT_STREQ(points->paper->id, "US-Letter");  // 612 x 792 points is US letter
}

// A careless or hostile template file is bounded: templates whose lengths or label counts are
// out of bounds are refused and counted; equivalents resolve however long their chain and in
// whatever order they are listed.
TEST(LabelStock, TemplatesOutOfBoundsAreRefusedAndCounted) {
    const std::string ok = R"(<Layout nx="2" ny="2" x0="0.25in" y0="0.5in" dx="2in" dy="1in"/>)";
    const TemplateFile file = read_label_templates(template_xml(
        rectangle_template("OK", ok) +
        rectangle_template("FAR",
                           R"(<Layout nx="2" ny="2" x0="1e308in" y0="0" dx="2in" dy="1in"/>)") +
        rectangle_template("WIDE",
                           R"(<Layout nx="2" ny="2" x0="0" y0="0" dx="1e308in" dy="1in"/>)") +
        rectangle_template("MANY",
                           R"(<Layout nx="1000" ny="1000" x0="0" y0="0" dx="1" dy="1"/>)")));
    ASSERT_EQ(file.stocks.size(), 1u);
    EXPECT_EQ(file.stocks[0].part, "OK");
    EXPECT_EQ(file.refused, 3);
}

TEST(LabelStock, EquivalentChainsResolveInAnyOrder) {
    // A chain of 5,000 parts, each equal to the next, listed from the far end.
    std::string body;
    for (int n = 5000; n >= 1; --n)
        body += "<Template brand=\"Test\" part=\"E" + std::to_string(n) + "\" equiv=\"" +
                (n == 5000 ? std::string("BASE") : "E" + std::to_string(n + 1)) + "\"/>\n";
    body +=
        R"(<Template brand="Test" part="C1" equiv="C2"/><Template brand="Test" part="C2" equiv="C1"/>)";
    body += R"(<Template brand="Test" part="LOST" equiv="NOWHERE"/>)";
    body += rectangle_template(
        "BASE", R"(<Layout nx="3" ny="2" x0="0.25in" y0="0.5in" dx="2in" dy="1in"/>)");
    std::vector<TemplateFile> files{read_label_templates(template_xml(body))};
    const std::vector<LabelStock> stocks = resolve_equivalents(std::move(files));
    ASSERT_EQ(stocks.size(), 5001u);  // the base and its 5,000 equivalents; no circle, no orphan
    for (const LabelStock& s : stocks) {
        EXPECT_EQ(s.count(), 6) << s.part;
        EXPECT_NE(s.part, "C1");
        EXPECT_NE(s.part, "LOST");
    }
}

}  // namespace
