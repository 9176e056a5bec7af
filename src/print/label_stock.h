// Label stocks: the sheets of labels a label job prints on. The built-in stock is the program's
// own sheet of 30 (3 columns of 10, filled down the columns); beside it stand the rectangular
// templates of the gLabels template library as Debian installs it (package glabels-data), read
// from its XML files. Also the fitting of a record's lines into one label.
//
// Positions are printer dots (300 per inch). A label's place on the sheet is given from the
// sheet's top left corner; label_spot turns it into the printer's portrait coordinates.
//
// State owned here: the library of stocks, read once on first use.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    int count() const;  // labels on one sheet
};

// The program's own sheet of 30.
const LabelStock& built_in_label_stock();

// A gLabels length as dots: a number and a unit "pt", "in", "mm", "cm" or "pc" (no unit:
// points). Nothing for a malformed text.
std::optional<double> label_length_dots(std::string_view text);

// The templates of one library file's text, in file order. Rectangular templates on a paper the
// printer can be sent are kept; `equiv` entries are kept unresolved (no layouts, `equiv` set in
// the description) for resolve_equivalents. Round, CD and other shapes are left out. A file
// that is not a template file gives none.
struct TemplateFile {
    std::vector<LabelStock> stocks;
    std::vector<std::pair<LabelStock, std::string>> equivalents;  // a stock and the part it equals
    int rectangles = 0;                                           // rectangular templates read
    int refused = 0;  // rectangles refused: a length out of bounds, too many labels, ...
};
TemplateFile read_label_templates(std::string_view xml);
// Every equivalent gets the geometry of the part it names (same brand); those naming no kept
// stock are dropped. Then sorted by brand and part, numbers in parts in number order.
std::vector<LabelStock> resolve_equivalents(std::vector<TemplateFile> files);

// The library of the system: the built-in stock first, then the library's stocks. `note` says
// why only the built-in stock is there, when so.
struct LabelLibrary {
    std::vector<LabelStock> stocks;
    std::string note;
    // What was left out and where: templates refused (lengths out of bounds, too many labels
    // on a sheet) or a template file too large to read; empty when nothing was.
    std::string refused;
};
// Where Debian installs the template library (TARVINEL_LABEL_TEMPLATES names another folder).
std::string label_templates_directory();
LabelLibrary read_label_library(const std::string& directory);
// The program's library, read from label_templates_directory() on first use.
const LabelLibrary& label_library();
// Tests only: the next label_library() reads the folder afresh.
void forget_label_library();
// The stock of that name ("BRAND PART", ignoring case; "" is the built-in stock); null when the
// library has none.
const LabelStock* find_label_stock(const LabelLibrary& library, std::string_view name);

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

// Fitting a record's lines into one label. Lines start at 12 characters per inch in 10-point
// Courier, 50 dots apart, the first baseline 32 dots below the label's top (the built-in
// stock's) or the margin and the font's ascent below it; a taller record gets a tighter line
// spacing, a wider one a narrower pitch of the same font (the font's height following the
// pitch) down to 16.67 per inch; only what does not fit then is cut.
constexpr double label_normal_cpi = 12.0;
constexpr double label_smallest_cpi = 16.67;
constexpr int label_normal_line_pitch = 50;
struct LabelBox {
    int text_left;      // dots from the label's left edge to the text
    int first_drop;     // first baseline below the label's top at 12 per inch, or 0: from margin
    int top_margin;     // dots kept free at the top when first_drop is 0
    int usable_width;   // dots from the text's left edge to the right limit
    int usable_bottom;  // dots from the label's top to the lowest ink allowed
};
LabelBox label_box(const LabelStock& stock, const LabelSpot& spot);
struct LabelFit {
    double cpi = label_normal_cpi;
    double points = 10.0;
    int line_pitch = label_normal_line_pitch;
    int first_baseline = 32;  // below the label's top
    int lines = 0;            // lines printed (the record's, less those cut away at the bottom)
    std::vector<int> kept;    // characters printed of each printed line
    bool cut = false;         // a line or part of one is not printed
    bool normal() const { return cpi == label_normal_cpi && line_pitch == label_normal_line_pitch; }
};
// Ink of the 10-point font above and below the baseline, dots: at other sizes in proportion.
int label_font_ascent(double points);
int label_font_descent(double points);
LabelFit fit_label(const LabelBox& box, const std::vector<std::string>& lines);
