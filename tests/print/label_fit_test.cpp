#include "print/label_fit.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/label_templates.h"
#include "print/label_templates.h"

namespace {

struct FitRow {
    const char* name;
    const char* part;  // of our own templates; "" for the built-in stock
    int label;         // on the sheet, from 0
    int lines;
    int longest;
    double cpi;
    int spacing;
    int first_baseline;
    int lines_printed;
    bool cut;
};
// A row shows as its name in the test list.
void PrintTo(const FitRow& row, std::ostream* os) { *os << row.name; }

class LabelFitting : public testing::TestWithParam<FitRow> {};

// Part 100 is 2.625 x 1 in with a margin of 0.1 in, part 300 is 2 x 0.6 in.
TEST_P(LabelFitting, FitsTheLinesIntoTheLabel) {
    const FitRow& r = GetParam();
    std::vector<TemplateFile> files{read_label_templates(own_templates)};
    const std::vector<LabelStock> stocks = resolve_equivalents(std::move(files));
    const LabelStock* stock = r.part[0] ? by_part(stocks, r.part) : &built_in_label_stock();
    ASSERT_TRUE(stock);
    std::vector<std::string> lines;
    for (int i = 0; i < r.lines; ++i)
        lines.push_back(std::string(i == 0 ? r.longest : r.longest - 5, 'W'));
    const LabelSpot spot = label_spot(*stock, static_cast<uint64_t>(r.label), 0, 0);
    const LabelFit fit = fit_label(label_box(*stock, spot), lines);
    EXPECT_NEAR(fit.cpi, r.cpi, 1e-9);
    EXPECT_EQ(fit.line_pitch, r.spacing);
    EXPECT_EQ(fit.first_baseline, r.first_baseline);
    EXPECT_EQ(fit.lines, r.lines_printed);
    EXPECT_EQ(fit.cut, r.cut);
    EXPECT_EQ(fit.normal(), r.cpi == 12 && r.spacing == 50);
    // Whatever is printed lies inside the box: across at the pitch, down to the last line's
    // descent.
    const LabelBox box = label_box(*stock, spot);
    for (int kept : fit.kept) EXPECT_LE(kept * 300.0 / fit.cpi, box.usable_width + 1e-9);
    if (fit.lines > 0) {
        EXPECT_LE(
            fit.first_baseline + (fit.lines - 1) * fit.line_pitch + label_font_descent(fit.points),
            box.usable_bottom);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(LabelStock, LabelFitting, testing::Values(
    FitRow{"TheJobAsItAlwaysWas", "", 0, 4, 30, 12, 50, 32, 4, false},
    FitRow{"FiveLinesStillFit", "", 0, 5, 30, 12, 50, 32, 5, false},
    FitRow{"SixLinesComeCloser", "", 0, 6, 30, 12, 47, 32, 6, false},
    FitRow{"ThirtyTwoCharactersFitAt12PerInch", "", 0, 3, 32, 12, 50, 32, 3, false},
    FitRow{"ThirtyNineCharactersANarrowerPitch", "", 0, 6, 39, 14.47, 49, 27, 6, false},
    FitRow{"TheThirdColumnEndsAtThePage", "", 20, 6, 39, 16.67, 50, 23, 6, true},
    FitRow{"ThirtySevenCharactersStillFitThere", "", 20, 6, 37, 16.52, 50, 23, 6, false},
    FitRow{"AStocksMargin", "100", 0, 4, 20, 12, 50, 62, 4, false},
    FitRow{"SixLongLinesOn2625By1In", "100", 0, 6, 39, 16.10, 41, 54, 6, false},
    FitRow{"ASmallLabelCutsLinesAway", "300", 0, 6, 20, 16.67, 31, 42, 4, true}),
    [](const auto& row) { return std::string(row.param.name); });
// clang-format on

}  // namespace
