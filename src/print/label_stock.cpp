#include "print/label_stock.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace {

// The built-in sheet: its labels' size and the margin kept at their right and bottom, where
// the first label lies, and the least x of a label's text.
constexpr int built_in_width = 849;
constexpr int built_in_height = 300;
constexpr int built_in_margin = 19;
constexpr int built_in_left = 30;
constexpr int built_in_top = 250;
constexpr int built_in_min_x = 51;

constexpr LabelPaper papers[] = {
    {"US-Letter", "US Letter", 2, 2550, 3300, 75},
    {"A4", "A4", 26, 2480, 3507, 71},
    {"US-Legal", "US Legal", 3, 2550, 4200, 75},
    {"US-Executive", "US Executive", 1, 2175, 3150, 75},
    {"A3", "A3", 27, 3507, 4960, 71},
};

bool same_text_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The labels of a sheet in the order they are filled: down the columns for the built-in
// stock; otherwise as gLabels numbers them, row by row from the top, each row from the left.
struct Corner {
    double x, y;
};
std::vector<Corner> corners_of(const LabelStock& stock) {
    std::vector<Corner> corners;
    for (const LabelLayout& l : stock.layouts)
        for (int iy = 0; iy < l.ny; ++iy)
            for (int ix = 0; ix < l.nx; ++ix)
                corners.push_back({l.x0 + ix * l.dx, l.y0 + iy * l.dy});
    std::stable_sort(corners.begin(), corners.end(), [](const Corner& a, const Corner& b) {
        if (std::abs(a.y - b.y) > 0.5) return a.y < b.y;
        return a.x < b.x;
    });
    return corners;
}

}  // namespace

const LabelPaper* label_paper_by_id(std::string_view id) {
    for (const LabelPaper& p : papers)
        if (same_text_ignoring_case(p.id, id)) return &p;
    return nullptr;
}

const LabelPaper* label_paper_by_size(double width, double height) {
    constexpr double millimetre = 300 / 25.4;
    for (const LabelPaper& p : papers)
        if (std::abs(p.width - width) < millimetre && std::abs(p.height - height) < millimetre)
            return &p;
    return nullptr;
}

std::string LabelStock::name() const { return built_in ? "" : brand + " " + part; }

int LabelStock::count() const {
    int n = 0;
    for (const LabelLayout& l : layouts) n += l.nx * l.ny;
    return n;
}
bool LabelStock::goes_by(std::string_view text) const {
    return built_in ? text.empty() : same_text_ignoring_case(name(), text);
}

const LabelStock& built_in_label_stock() {
    static const LabelStock stock = [] {
        LabelStock s;
        s.brand = "TARVINEL";
        s.part = "30-UP";
        s.description = "Standard mailing labels (30 per page)";
        s.paper = &papers[0];
        s.width = built_in_width;
        s.height = built_in_height;
        s.margin = built_in_margin;
        s.layouts = {{label_columns, labels_per_column, 0, 0, built_in_width, built_in_height}};
        s.built_in = true;
        return s;
    }();
    return stock;
}

LabelPlace label_place(uint32_t label_index, int horizontal_adjust, int vertical_adjust) {
    LabelPlace p;
    p.page = label_index / labels_per_page;
    const int on_page = static_cast<int>(label_index % labels_per_page);
    p.column = on_page / labels_per_column;
    p.row = on_page % labels_per_column;
    p.x = built_in_width * p.column + built_in_left + vertical_adjust;
    p.y = built_in_height * p.row + built_in_top + horizontal_adjust;
    if (p.x < built_in_min_x) p.x = built_in_min_x;
    if (p.y < 0) p.y = 0;
    return p;
}

namespace {

// A library label's place from its corner on the sheet.
void place_at_corner(const LabelStock& stock, Corner c, int horizontal_adjust, int vertical_adjust,
                     LabelSpot& spot) {
    const int logical_left = stock.paper ? stock.paper->logical_left : 75;
    spot.x = static_cast<int>(std::lround(c.x)) - logical_left + vertical_adjust;
    spot.y = static_cast<int>(std::lround(c.y)) + horizontal_adjust;
    spot.width = static_cast<int>(std::floor(stock.width));
    spot.height = static_cast<int>(std::floor(stock.height));
    spot.text_x = std::max(0, spot.x + static_cast<int>(std::ceil(stock.margin - 1e-6)));
}

}  // namespace

LabelSpot label_spot(const LabelStock& stock, uint64_t index, int horizontal_adjust,
                     int vertical_adjust) {
    LabelSpot spot{};
    if (stock.built_in) {
        const LabelPlace p = label_place(static_cast<uint32_t>(index % labels_per_page),
                                         horizontal_adjust, vertical_adjust);
        spot.page = static_cast<uint32_t>(index / labels_per_page);
        spot.x = built_in_width * p.column + built_in_left + vertical_adjust;
        spot.y = p.y;
        spot.width = built_in_width;
        spot.height = built_in_height;
        spot.text_x = p.x;
        return spot;
    }
    // The corners in filling order are worked out once for a run of labels on one stock.
    static std::vector<LabelLayout> layouts_of_corners;
    static std::vector<Corner> corners;
    if (corners.empty() || layouts_of_corners != stock.layouts) {
        corners = corners_of(stock);
        layouts_of_corners = stock.layouts;
    }
    const uint64_t per_sheet = std::max<uint64_t>(1, corners.size());
    spot.page = static_cast<uint32_t>(index / per_sheet);
    const Corner c = corners.empty() ? Corner{0, 0} : corners[index % per_sheet];
    place_at_corner(stock, c, horizontal_adjust, vertical_adjust, spot);
    return spot;
}

int label_leftmost_text_x(const LabelStock& stock, int horizontal_adjust, int vertical_adjust) {
    int leftmost = std::numeric_limits<int>::max();
    if (stock.built_in) {
        for (uint64_t i = 0; i < labels_per_page; ++i)
            leftmost =
                std::min(leftmost, label_spot(stock, i, horizontal_adjust, vertical_adjust).text_x);
        return leftmost;
    }
    for (const LabelLayout& l : stock.layouts) {
        if (l.nx <= 0 || l.ny <= 0) continue;
        LabelSpot spot{};
        place_at_corner(stock, {std::min(l.x0, l.x0 + (l.nx - 1) * l.dx), l.y0}, horizontal_adjust,
                        vertical_adjust, spot);
        leftmost = std::min(leftmost, spot.text_x);
    }
    return leftmost == std::numeric_limits<int>::max() ? 0 : leftmost;
}
