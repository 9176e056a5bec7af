// Label stocks: the sheets of labels a label job prints on, and where each label of a sheet
// lies. The built-in stock is the program's own sheet of 30 (3 columns of 10, filled down the
// columns); the others come from the template library (print/label_templates,
// print/label_library).
//
// Positions are printer dots (300 per inch). A label's place on the sheet is given from the
// sheet's top left corner; label_spot turns it into the printer's portrait coordinates.
//
// State owned here: label_spot's cache of the filling order of the last library stock placed.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr double label_dots_per_point = 300.0 / 72.0;

// A paper size a printer can be told: its name in the template library, its PCL page-size code
// and its size in portrait, dots.
struct LabelPaper {
    const char* id;    // "US-Letter", "A4", ...
    const char* name;  // as the chooser shows it
    int pcl_code;
    int width;
    int height;
    int logical_left;  // where the printer's x = 0 lies on the sheet in portrait
};
// The paper of that library name; null when the printer cannot be sent it.
const LabelPaper* label_paper_by_id(std::string_view id);
// The paper of a sheet size (within a millimetre); null when none.
const LabelPaper* label_paper_by_size(double width, double height);

// One grid of labels of a template: nx by ny labels, the first one's top left corner at
// (x0, y0) on the sheet, the others dx and dy apart.
struct LabelLayout {
    int nx = 0;
    int ny = 0;
    double x0 = 0, y0 = 0, dx = 0, dy = 0;
    bool operator==(const LabelLayout&) const = default;
};

struct LabelStock {
    std::string brand;
    std::string part;
    std::string description;
    const LabelPaper* paper = nullptr;
    double width = 0;   // one label, dots
    double height = 0;  // dots
    double margin = 0;  // the inner margin kept free of print, dots
    std::vector<LabelLayout> layouts;
    bool built_in = false;

    // "BRAND PART", the name the settings file keeps.
    std::string name() const;
    // Whether the stock goes by `text`: its name ignoring case, or "" for the built-in stock.
    bool goes_by(std::string_view text) const;
    int count() const;  // labels on one sheet
};

// The program's own sheet of 30.
const LabelStock& built_in_label_stock();

// The built-in sheet: 3 columns by 10 rows on US letter, filled down the first column first.
constexpr int labels_per_column = 10;
constexpr int label_columns = 3;
constexpr int labels_per_page = labels_per_column * label_columns;
// Where a label of the built-in sheet lies: its page, column and row (all from 0) and its top
// left corner in dots on the portrait page, with the alignment offsets (the portrait page is
// the envelope page turned, so the vertical offset moves labels across and the horizontal one
// down).
struct LabelPlace {
    uint32_t page;
    int column;
    int row;
    int x;
    int y;
};
LabelPlace label_place(uint32_t label_index, int horizontal_adjust, int vertical_adjust);

// Where a label lies in the printer's portrait coordinates: its sheet (from 0), the label's top
// left corner and size, dots, with the printer's alignment corrections (the portrait page is
// the envelope page turned, so the vertical correction moves labels across and the horizontal
// one down). `index` counts labels from the first one printed on, `start` (from 0) the
// position on the first sheet to begin at.
struct LabelSpot {
    uint32_t page;
    int x;
    int y;
    int width;
    int height;
    int text_x;  // where the text starts across
};
LabelSpot label_spot(const LabelStock& stock, uint64_t index, int horizontal_adjust,
                     int vertical_adjust);
// Where the text of the label furthest left on a sheet starts across the page, dots.
int label_leftmost_text_x(const LabelStock& stock, int horizontal_adjust, int vertical_adjust);
