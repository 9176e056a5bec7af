#include "print/label_stock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Three templates of our own: lengths in every unit, a part equal to another, a template of two
// layouts, a template on a paper given by its size, a round label and a CD that are left out,
// and a paper the printer cannot be sent.
const char* const fixture = R"(<?xml version="1.0"?>
<Glabels-templates>
  <Template brand="Test" part="100" size="US-Letter" _description="Inches">
    <Label-rectangle id="0" width="2.625in" height="1in" round="0.0625in">
      <Markup-margin size="0.1in"/>
      <Layout nx="3" ny="10" x0="0.15625in" y0="0.5in" dx="2.78125in" dy="1in"/>
    </Label-rectangle>
  </Template>
  <Template brand="Test" part="1000" equiv="100" _description="Same as 100"/>
  <Template brand="Test" part="200" size="A4" description="Two layouts">
    <Label-rectangle id="0" width="6.35cm" height="381mm" round="0">
      <Layout nx="2" ny="1" x0="72pt" y0="6pc" dx="200mm" dy="0"/>
      <Layout nx="1" ny="2" x0="10mm" y0="100mm" dx="0" dy="50mm"/>
    </Label-rectangle>
  </Template>
  <Template brand="Test" part="300" size="Other" width="612" height="792" _description="Points">
    <Label-rectangle id="0" width="144" height="43.2">
      <Layout nx="1" ny="1" x0="36" y0="36"/>
    </Label-rectangle>
  </Template>
  <Template brand="Test" part="R1" size="US-Letter"><Label-round id="0" radius="1in">
    <Layout nx="1" ny="1" x0="0" y0="0" dx="0" dy="0"/></Label-round></Template>
  <Template brand="Test" part="CD1" size="A4"><Label-cd id="0" radius="2in" hole="0.5in">
    <Layout nx="1" ny="1" x0="0" y0="0" dx="0" dy="0"/></Label-cd></Template>
  <Template brand="Test" part="B9" size="B9" _description="A paper no printer takes">
    <Label-rectangle id="0" width="1in" height="1in">
      <Layout nx="1" ny="1" x0="0" y0="0" dx="0" dy="0"/>
    </Label-rectangle>
  </Template>
  <Template brand="Test" part="R2" equiv="R1"/>
</Glabels-templates>
)";

const LabelStock* by_part(const std::vector<LabelStock>& stocks, const std::string& part) {
    for (const LabelStock& s : stocks)
        if (s.part == part) return &s;
    return nullptr;
}

TEST(LabelStock, LengthsInEveryUnit) {
    struct Row {
        const char* text;
        double dots;  // < 0: refused
    };
    const Row rows[] = {
        {"1in", 300},
        {"72pt", 300},
        {"72", 300},
        {"25.4mm", 300},
        {"2.54cm", 300},
        {"6pc", 300},
        {"0.5in", 150},
        {" 1in ", 300},
        {"1ft", -1},
        {"in", -1},
        {"1.2.3mm", -1},
        {"", -1},
        {"3.9e-16pt", 0},
        {"12abc", -1},
        // Finite in the file, out of bounds (or infinite) once in dots.
        {"1e308in", -1},
        {"1e306pc", -1},
        {"101in", -1},
        {"-101in", -1},
        {"99in", 29700},
    };
    for (const Row& r : rows) {
        const auto dots = label_length_dots(r.text);
        if (r.dots < 0) {
            EXPECT_FALSE(dots) << r.text;
        } else {
            ASSERT_TRUE(dots) << r.text;
            EXPECT_NEAR(*dots, r.dots, 1e-6) << r.text;
        }
    }
}

TEST(LabelStock, TemplatesOfOurOwnFixture) {
    std::vector<TemplateFile> files{read_label_templates(fixture)};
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

TEST(LabelStock, SpotsFollowTheStockOrder) {
    std::vector<TemplateFile> files{read_label_templates(fixture)};
    const std::vector<LabelStock> stocks = resolve_equivalents(std::move(files));
    const LabelStock& two = *by_part(stocks, "200");
    // Row by row from the top: the two labels of the first layout (y 300), then the second's.
    struct Row {
        uint64_t index;
        uint32_t page;
        int x, y;  // printer dots: the sheet's x less A4's 71
    };
    const Row rows[] = {
        {0, 0, 300 - 71, 300},  {1, 0, 300 + 2362 - 71, 300}, {2, 0, 118 - 71, 1181},
        {3, 0, 118 - 71, 1772}, {4, 1, 300 - 71, 300},
    };
    for (const Row& r : rows) {
        const LabelSpot s = label_spot(two, r.index, 0, 0);
        EXPECT_EQ(s.page, r.page) << r.index;
        EXPECT_EQ(s.x, r.x) << r.index;
        EXPECT_EQ(s.y, r.y) << r.index;
    }
    // The built-in sheet: down the columns, as label_place has it.
    const LabelSpot seventh = label_spot(built_in_label_stock(), 6, 0, 0);
    EXPECT_EQ(seventh.text_x, 51);
    EXPECT_EQ(seventh.y, 250 + 6 * 300);
    const LabelSpot thirty_first = label_spot(built_in_label_stock(), 30, 0, 0);
    EXPECT_EQ(thirty_first.page, 1u);
    EXPECT_EQ(thirty_first.y, 250);
}

TEST(LabelStock, FittingTable) {
    std::vector<TemplateFile> files{read_label_templates(fixture)};
    const std::vector<LabelStock> stocks = resolve_equivalents(std::move(files));
    const LabelStock& built_in = built_in_label_stock();
    const LabelStock& avery_like = *by_part(stocks, "100");  // 2.625 x 1 in, margin 0.1 in
    const LabelStock& small = *by_part(stocks, "300");       // 2 x 0.6 in
    struct Row {
        const char* what;
        const LabelStock* stock;
        int label;  // on the sheet, from 0
        int lines;
        int longest;
        double cpi;
        int spacing;
        int first_baseline;
        int lines_printed;
        bool cut;
    };
    // clang-format off
    const Row rows[] = {
        {"1 the job as it always was", &built_in, 0, 4, 30, 12, 50, 32, 4, false},
        {"2 five lines still fit", &built_in, 0, 5, 30, 12, 50, 32, 5, false},
        {"3 six lines come closer", &built_in, 0, 6, 30, 12, 47, 32, 6, false},
        {"4 32 characters fit at 12 per inch", &built_in, 0, 3, 32, 12, 50, 32, 3, false},
        {"5 39 characters a narrower pitch", &built_in, 0, 6, 39, 14.47, 49, 27, 6, false},
        {"6 the third column ends at the page", &built_in, 20, 6, 39, 16.67, 50, 23, 6, true},
        {"7 37 characters still fit there", &built_in, 20, 6, 37, 16.52, 50, 23, 6, false},
        {"8 a stock's margin", &avery_like, 0, 4, 20, 12, 50, 62, 4, false},
        {"9 six long lines on 2.625 x 1 in", &avery_like, 0, 6, 39, 16.10, 41, 54, 6, false},
        {"10 a small label cuts lines away", &small, 0, 6, 20, 16.67, 31, 42, 4, true},
    };
    // clang-format on
    for (const Row& r : rows) {
        std::vector<std::string> lines;
        for (int i = 0; i < r.lines; ++i)
            lines.push_back(std::string(i == 0 ? r.longest : r.longest - 5, 'W'));
        const LabelSpot spot = label_spot(*r.stock, static_cast<uint64_t>(r.label), 0, 0);
        const LabelFit fit = fit_label(label_box(*r.stock, spot), lines);
        EXPECT_NEAR(fit.cpi, r.cpi, 1e-9) << r.what;
        EXPECT_EQ(fit.line_pitch, r.spacing) << r.what;
        EXPECT_EQ(fit.first_baseline, r.first_baseline) << r.what;
        EXPECT_EQ(fit.lines, r.lines_printed) << r.what;
        EXPECT_EQ(fit.cut, r.cut) << r.what;
        EXPECT_EQ(fit.normal(), r.cpi == 12 && r.spacing == 50) << r.what;
        // Whatever is printed lies inside the box: across at the pitch, down to the last
        // line's descent.
        const LabelBox box = label_box(*r.stock, spot);
        for (int kept : fit.kept) EXPECT_LE(kept * 300.0 / fit.cpi, box.usable_width + 1e-9);
        if (fit.lines > 0) {
            EXPECT_LE(fit.first_baseline + (fit.lines - 1) * fit.line_pitch +
                          label_font_descent(fit.points),
                      box.usable_bottom)
                << r.what;
        }
    }
}

// The gLabels library as Debian installs it: every rectangular template on a paper the printer
// takes is offered, and nothing else.
TEST(LabelStock, TheInstalledLibrary) {
    const std::string dir = "/usr/share/libglabels-3.0/templates/";
    if (!std::filesystem::exists(dir + "avery-us-templates.xml"))
        GTEST_SKIP() << "the gLabels template library (package glabels-data) is not installed";
    const LabelLibrary library = read_label_library(dir);
    EXPECT_TRUE(library.note.empty());
    ASSERT_GT(library.stocks.size(), 1u);
    EXPECT_TRUE(library.stocks[0].built_in);

    // Counted apart with a plain text scan: templates of a rectangle on US letter or A4, and
    // the parts equal to them; round, CD and other shapes never appear.
    std::set<std::string> rectangles, others, offered;
    std::vector<std::pair<std::string, std::string>> equivalents;
    const std::regex template_start(
        R"re(<Template\s[^>]*?brand="([^"]*)"\s+part="([^"]*)"([^>]*)>)re");
    const std::regex equiv_of(R"re(equiv="([^"]*)")re");
    const std::regex size_of(R"re(size="([^"]*)")re");
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with("-templates.xml")) continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string xml = text.str();
        for (auto it = std::sregex_iterator(xml.begin(), xml.end(), template_start);
             it != std::sregex_iterator(); ++it) {
            const std::string key = (*it)[1].str() + " " + (*it)[2].str();
            const std::string rest = (*it)[3].str();
            std::smatch m;
            if (std::regex_search(rest, m, equiv_of)) {
                equivalents.emplace_back(key, (*it)[1].str() + " " + m[1].str());
                continue;
            }
            const size_t body = static_cast<size_t>(it->position() + it->length());
            const size_t end = xml.find("</Template>", body);
            const std::string inner = xml.substr(body, end - body);
            const bool rect = inner.find("<Label-rectangle") != std::string::npos;
            std::string size;
            if (std::regex_search(rest, m, size_of)) size = m[1].str();
            (rect ? rectangles : others).insert(key);
            if (rect && (size == "US-Letter" || size == "A4" || size == "US-Legal" ||
                         size == "A3" || size == "US-Executive"))
                offered.insert(key);
        }
    }
    for (size_t before = 0; before != offered.size();) {  // equivalents of equivalents
        before = offered.size();
        for (const auto& [part, base] : equivalents)
            if (offered.count(base)) offered.insert(part);
    }
    std::set<std::string> read;
    for (size_t i = 1; i < library.stocks.size(); ++i) read.insert(library.stocks[i].name());
    // Templates on "Other" paper of letter or A4 size come on top of the scan's count.
    EXPECT_GE(read.size(), offered.size());
    for (const std::string& key : offered) EXPECT_TRUE(read.count(key)) << key;
    for (const std::string& key : others) EXPECT_FALSE(read.count(key)) << key;
    std::cout << "[ INFO     ] the library offers " << read.size() << " label stocks from "
              << rectangles.size() << " rectangular templates\n";

    const LabelStock* avery = find_label_stock(library, "avery 5160");
    ASSERT_TRUE(avery);
    EXPECT_EQ(avery->count(), 30);
    EXPECT_NEAR(avery->width, 787.5, 1e-6);
    const LabelStock* l7160 = find_label_stock(library, "Avery L7160");
    ASSERT_TRUE(l7160);
    EXPECT_EQ(l7160->count(), 21);
    EXPECT_STREQ(l7160->paper->id, "A4");
    EXPECT_EQ(find_label_stock(library, ""), &library.stocks[0]);
}

TEST(LabelStock, WithoutTheLibraryOnlyTheBuiltInStock) {
    const LabelLibrary library = read_label_library("/nonexistent/templates/");
    ASSERT_EQ(library.stocks.size(), 1u);
    EXPECT_TRUE(library.stocks[0].built_in);
    EXPECT_NE(library.note.find("glabels-data"), std::string::npos);
    EXPECT_EQ(find_label_stock(library, "Avery 5160"), nullptr);
}

// A careless or hostile template file is bounded: templates whose lengths or label counts are
// out of bounds are refused and counted; equivalents resolve however long their chain and in
// whatever order they are listed; a file too large is not read and is named.
std::string template_xml(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<Glabels-templates>\n" + body + "</Glabels-templates>\n";
}

std::string rectangle(const std::string& part, const std::string& layout) {
    return "<Template brand=\"Test\" part=\"" + part +
           "\" size=\"US-Letter\" _description=\"t\">"
           "<Label-rectangle id=\"0\" width=\"2in\" height=\"1in\">" +
           layout + "</Label-rectangle></Template>\n";
}

TEST(LabelStock, TemplatesOutOfBoundsAreRefusedAndCounted) {
    const std::string ok = R"(<Layout nx="2" ny="2" x0="0.25in" y0="0.5in" dx="2in" dy="1in"/>)";
    const TemplateFile file = read_label_templates(template_xml(
        rectangle("OK", ok) +
        rectangle("FAR", R"(<Layout nx="2" ny="2" x0="1e308in" y0="0" dx="2in" dy="1in"/>)") +
        rectangle("WIDE", R"(<Layout nx="2" ny="2" x0="0" y0="0" dx="1e308in" dy="1in"/>)") +
        rectangle("MANY", R"(<Layout nx="1000" ny="1000" x0="0" y0="0" dx="1" dy="1"/>)")));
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
    body +=
        rectangle("BASE", R"(<Layout nx="3" ny="2" x0="0.25in" y0="0.5in" dx="2in" dy="1in"/>)");
    std::vector<TemplateFile> files{read_label_templates(template_xml(body))};
    const std::vector<LabelStock> stocks = resolve_equivalents(std::move(files));
    ASSERT_EQ(stocks.size(), 5001u);  // the base and its 5,000 equivalents; no circle, no orphan
    for (const LabelStock& s : stocks) {
        EXPECT_EQ(s.count(), 6) << s.part;
        EXPECT_NE(s.part, "C1");
        EXPECT_NE(s.part, "LOST");
    }
}

TEST(LabelStock, ATemplateFileTooLargeIsNamedAndNotRead) {
    const auto dir = std::filesystem::temp_directory_path() / "tvl-large-templates";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "big-templates.xml") << template_xml(
        rectangle("BIG", R"(<Layout nx="1" ny="1" x0="0" y0="0"/>)") + std::string(5 << 20, ' '));
    const LabelLibrary library = read_label_library(dir.string() + "/");
    EXPECT_EQ(library.stocks.size(), 1u);  // the built-in sheet
    EXPECT_NE(library.refused.find("big-templates.xml IS OVER 4 MB"), std::string::npos);
    EXPECT_EQ(library.note, library.refused);  // no "install the package"
    std::filesystem::remove_all(dir);
}

}  // namespace
