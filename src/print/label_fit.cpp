/*
 * Works out where and how a record's lines go on one label. label_box turns a stock and a label
 * spot into the room available in dots, clipped to the margin and to the printer's unprintable top
 * and bottom edges. fit_label then picks the pitch, the line spacing and how many characters of
 * each line to keep within that box. It uses label_font_ascent and label_font_descent for the
 * font's height at each size.
 */
#include "print/label_fit.h"

#include <algorithm>
#include <cmath>

namespace {

// The printer cannot put ink nearer than this to the sheet's top and bottom edges.
constexpr int unprintable_edge = 50;

}  // namespace

LabelBox label_box(const LabelStock& stock, const LabelSpot& spot) {
    // A stock without paper of its own is measured on the built-in stock's paper.
    const LabelPaper& paper = stock.paper ? *stock.paper : *built_in_label_stock().paper;
    // The margin is rounded up to whole dots; the 1e-6 keeps 12.0000001 at 12, while 12.3 becomes
    // 13.
    const int margin = static_cast<int>(std::ceil(stock.margin - 1e-6));
    const int page_right = paper.width - 2 * paper.logical_left;  // the logical page's width
    const int page_bottom = paper.height - unprintable_edge;
    LabelBox box{};
    box.text_left = spot.text_x - spot.x;
    box.first_drop = stock.built_in ? 32 : 0;
    // A label whose top lies within 50 dots of the sheet's edge keeps the rest of those dots free:
    // at spot.y 20 the top margin is 30, even on the built-in stock.
    box.top_margin = std::max(stock.built_in ? 0 : margin, unprintable_edge - spot.y);
    const int right = std::min(spot.x + spot.width - margin, page_right);
    box.usable_width = std::max(0, right - spot.text_x);
    box.usable_bottom = std::min(spot.height - margin, page_bottom - spot.y);
    return box;
}

int label_font_ascent(double points) {
    // The -0.01 keeps a product that lands a hair above a whole number from rounding up to the
    // next one.
    return static_cast<int>(std::ceil(points * label_dots_per_point * 0.76 - 0.01));
}

int label_font_descent(double points) {
    return static_cast<int>(std::ceil(points * label_dots_per_point * 0.236 - 0.01));
}

LabelFit fit_label(const LabelBox& box, const std::vector<std::string>& lines) {
    LabelFit fit;
    std::vector<int> lengths;
    int longest = 0;
    for (const std::string& line : lines) {
        const size_t end = line.find_last_not_of(' ');
        // Trailing spaces do not count, so a line of spaces has length 0.
        lengths.push_back(end == std::string::npos ? 0 : static_cast<int>(end + 1));
        longest = std::max(longest, lengths.back());
    }
    const int n = static_cast<int>(lines.size());
    auto points_of = [](double cpi) {
        // The font's height follows the pitch: 12 per inch is 10 points, and 16.67 gives 120 /
        // 16.67 = 7.20 points, rounded to hundredths.
        return cpi == label_normal_cpi ? 10.0 : std::round(120.0 / cpi * 100) / 100;
    };
    auto drop_of = [&](double cpi) {
        return box.first_drop != 0 && cpi == label_normal_cpi
                   ? box.first_drop
                   : box.top_margin + label_font_ascent(points_of(cpi));
    };
    // The line spacing that puts n lines in the box at that pitch; 0 when none does.
    auto spacing_at = [&](double cpi) {
        const double points = points_of(cpi);
        const int room = box.usable_bottom - drop_of(cpi) - label_font_descent(points);
        if (room < 0) return 0;
        if (n <= 1) return label_normal_line_pitch;
        // Example: 160 dots of room for 5 lines gives 160 / 4 = 40 dots. The spacing never exceeds
        // 50 and must still leave ascent plus descent between baselines.
        const int pitch = std::min(label_normal_line_pitch, room / (n - 1));
        const int least = label_font_ascent(points) + label_font_descent(points);
        return pitch >= least ? pitch : 0;
    };

    double cpi = label_normal_cpi;
    if (longest * 300.0 / cpi > box.usable_width && box.usable_width > 0) {
        // Example: a 40-character line in 900 dots needs 40 * 300 / 900 = 13.333 per inch, rounded
        // up to 13.34, at which the line takes 899.55 dots.
        const double wanted = std::ceil(longest * 300.0 / box.usable_width * 100 - 1e-9) / 100;
        cpi = std::min(label_smallest_cpi, std::max(cpi, wanted));
    }
    int pitch = spacing_at(cpi);
    // Too tall even at the closest spacing: a smaller font lets the lines come closer.
    while (pitch == 0 && cpi < label_smallest_cpi) {
        // Steps of 0.25 per inch, capped at 16.67, until the lines fit or the smallest pitch is
        // reached.
        cpi = std::min(label_smallest_cpi, std::round((cpi + 0.25) * 100) / 100);
        pitch = spacing_at(cpi);
    }
    fit.cpi = cpi;
    fit.points = points_of(cpi);
    fit.first_baseline = drop_of(cpi);
    const int descent = label_font_descent(fit.points);
    if (pitch == 0) {
        // Only the lines that fit at the closest spacing are printed.
        pitch = label_font_ascent(fit.points) + descent;
        const int room = box.usable_bottom - fit.first_baseline - descent;
        // At least one line prints whenever the first baseline and the descent fit, then one more
        // for each pitch of room left below.
        fit.lines = room < 0 ? 0 : std::min(n, 1 + room / pitch);
    } else {
        fit.lines = n;
    }
    fit.line_pitch = pitch;
    // Example: 900 dots at 13.34 per inch hold floor(40.02) = 40 characters.
    const int per_line = static_cast<int>(std::floor(box.usable_width * cpi / 300.0 + 1e-9));
    for (int i = 0; i < fit.lines; ++i) {
        fit.kept.push_back(std::min(lengths[static_cast<size_t>(i)], std::max(0, per_line)));
        if (fit.kept.back() < lengths[static_cast<size_t>(i)]) fit.cut = true;
    }
    // Lines dropped at the bottom count as cut only when they hold text.
    for (int i = fit.lines; i < n; ++i)
        if (lengths[static_cast<size_t>(i)] > 0) fit.cut = true;
    return fit;
}
