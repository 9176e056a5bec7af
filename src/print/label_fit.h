// Fitting a record's lines into one label. Lines start at 12 characters per inch in 10-point
// Courier, 50 dots apart, the first baseline 32 dots below the label's top (the built-in
// stock's) or the margin and the font's ascent below it; a taller record gets a tighter line
// spacing, a wider one a narrower pitch of the same font (the font's height following the
// pitch) down to 16.67 per inch; only what does not fit then is cut.
//
// State owned here: none.
#pragma once
#include <string>
#include <vector>

#include "print/label_stock.h"

constexpr double label_normal_cpi = 12.0;
constexpr double label_smallest_cpi = 16.67;
constexpr int label_normal_line_pitch = 50;
// The room a label at that spot gives its lines, within its margin and the printable page.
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
