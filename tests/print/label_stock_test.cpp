#include "print/label_stock.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/label_templates.h"
#include "print/label_templates.h"

namespace {

struct SpotRow {
    const char* name;
    uint64_t index;
    uint32_t page;
    int x, y;  // printer dots: the sheet's x less A4's 71
};
// A row shows as its name in the test list.
void PrintTo(const SpotRow& row, std::ostream* os) { *os << row.name; }

class LabelSpots : public testing::TestWithParam<SpotRow> {};

// Row by row from the top: the two labels of the first layout (y 300), then the second's.
TEST_P(LabelSpots, FollowTheStockOrder) {
    const SpotRow& r = GetParam();
    std::vector<TemplateFile> files{read_label_templates(own_templates)};
    const std::vector<LabelStock> stocks = resolve_equivalents(std::move(files));
    const LabelStock& two = *by_part(stocks, "200");
    const LabelSpot s = label_spot(two, r.index, 0, 0);
    EXPECT_EQ(s.page, r.page);
    EXPECT_EQ(s.x, r.x);
    EXPECT_EQ(s.y, r.y);
}

INSTANTIATE_TEST_SUITE_P(LabelStock, LabelSpots,
                         testing::Values(SpotRow{"FirstLayoutFirst", 0, 0, 300 - 71, 300},
                                         SpotRow{"FirstLayoutSecond", 1, 0, 300 + 2362 - 71, 300},
                                         SpotRow{"SecondLayoutFirst", 2, 0, 118 - 71, 1181},
                                         SpotRow{"SecondLayoutSecond", 3, 0, 118 - 71, 1772},
                                         SpotRow{"NextSheet", 4, 1, 300 - 71, 300}),
                         [](const auto& row) { return std::string(row.param.name); });

// The built-in sheet: down the columns, as label_place has it.
TEST(LabelStock, BuiltInSpotsFollowTheLabelPlaces) {
    const LabelSpot seventh = label_spot(built_in_label_stock(), 6, 0, 0);
    EXPECT_EQ(seventh.text_x, 51);
    EXPECT_EQ(seventh.y, 250 + 6 * 300);
    const LabelSpot thirty_first = label_spot(built_in_label_stock(), 30, 0, 0);
    EXPECT_EQ(thirty_first.page, 1u);
    EXPECT_EQ(thirty_first.y, 250);
}

struct PlaceRow {
    const char* name;
    uint32_t label;  // from 0
    int h, v;
    LabelPlace want;
};
void PrintTo(const PlaceRow& row, std::ostream* os) { *os << row.name; }

class LabelPlaces : public testing::TestWithParam<PlaceRow> {};

TEST_P(LabelPlaces, GridFillsDownTheColumnsThenTheNextPage) {
    const PlaceRow& r = GetParam();
    const LabelPlace p = label_place(r.label, r.h, r.v);
    EXPECT_EQ(p.page, r.want.page);
    EXPECT_EQ(p.column, r.want.column);
    EXPECT_EQ(p.row, r.want.row);
    EXPECT_EQ(p.x, r.want.x);
    EXPECT_EQ(p.y, r.want.y);
}

INSTANTIATE_TEST_SUITE_P(
    LabelPlace, LabelPlaces,
    testing::Values(
        PlaceRow{"FirstHeldAtTheLeftEdge", 0, 0, 0, {0, 0, 0, 51, 250}},  // x 30 is held at 51
        PlaceRow{"Second", 1, 0, 0, {0, 0, 1, 51, 550}},
        PlaceRow{"FirstColumnsLast", 9, 0, 0, {0, 0, 9, 51, 2950}},
        PlaceRow{"SecondColumnsFirst", 10, 0, 0, {0, 1, 0, 879, 250}},
        PlaceRow{"PagesLast", 29, 0, 0, {0, 2, 9, 1728, 2950}},
        PlaceRow{"NewPage", 30, 0, 0, {1, 0, 0, 51, 250}},  // the 31st label starts a new page
        PlaceRow{"ThirdPage", 65, 0, 0, {2, 0, 5, 51, 1750}},
        // The vertical correction moves across.
        PlaceRow{"VerticalMovesAcross", 10, 0, 40, {0, 1, 0, 919, 250}},
        PlaceRow{"VerticalMovesTheFirstColumn", 0, 0, 40, {0, 0, 0, 70, 250}},
        PlaceRow{"VerticalHeldAtTheLeftEdge", 0, 0, -120, {0, 0, 0, 51, 250}},
        PlaceRow{"VerticalBackThirdColumn", 21, 0, -120, {0, 2, 1, 1608, 550}},
        // The horizontal one moves down.
        PlaceRow{"HorizontalMovesDown", 0, 30, 0, {0, 0, 0, 51, 280}},
        PlaceRow{"HorizontalMovesUp", 0, -120, 0, {0, 0, 0, 51, 130}},
        PlaceRow{"NoWrapPast65535Labels", 70000, 0, 0, {2333, 1, 0, 879, 250}}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
