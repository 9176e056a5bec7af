// The page being made and the printer's page state: the paper and orientation, copies, the
// margins and line spacing, the cursor, and the marks put on the page, cut where the printer
// prints nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <utility>

#include "render/internal_fonts.h"
#include "render/page.h"
#include "render/pcl_budget.h"

namespace render::pcl {

// A sheet in portrait, 300 dpi, and the distance of the logical page's left edge from the
// sheet's side in portrait and in landscape (PCL 5's logical page; it spans the whole length).
struct Paper {
    int code;
    const char* name;
    int width, height;
    int portrait_offset, landscape_offset;
};

// The cursor on the logical page, dots.
struct Cursor {
    double x = 0, y = 0;
};

class PageState {
public:
    explicit PageState(Budget& budget);

    // What the printer's reset sets: letter paper in portrait, one copy, 300 units an inch,
    // the format's defaults.
    void reset();

    // ---- format ----
    // The paper of a page-size code; -1 for a code the printer does not know.
    static int paper_index(int code);
    // A new paper or orientation: the format's defaults and the cursor home.
    void set_paper(int index);
    void set_landscape(bool landscape);
    bool landscape() const { return landscape_; }
    void set_copies(int copies);
    void set_vmi(double dots) { vmi_ = dots; }
    double vmi() const { return vmi_; }
    // The top margin in lines of the line spacing (`value` as sent, `lines` its whole part).
    void set_top_margin(double value, int lines);
    // Margins in dots from the logical page's left edge; one that would cross the other is
    // ignored.
    void set_left_margin(double dots);
    void set_right_margin(double dots);
    void clear_horizontal_margins();
    void set_units(double units_per_inch) { units_ = units_per_inch; }
    double units() const { return units_; }
    int sheet_height() const { return landscape_ ? paper().width : paper().height; }

    // ---- cursor ----
    // The cursor never leaves the logical page: a move beyond puts it at the edge it crossed.
    Cursor cursor() const { return cursor_; }
    void restore(const Cursor& cursor) { cursor_ = cursor; }
    void carriage_return() { cursor_.x = left_margin_; }
    void line_feed() { cursor_.y = clamp_y(cursor_.y + vmi_); }
    void backspace(double hmi);
    void tab(double hmi);
    void move_x(double dots, bool relative);
    void move_y(double dots, bool relative);
    // After a character: the pen moves on, never past `limit`.
    void advance(double dots, double limit);
    // Below a raster picture of `rows` rows.
    void below_rows(int rows) { cursor_.y = clamp_y(cursor_.y + rows); }
    // Where the text at the cursor ends (see the right margin's rule in the .cpp).
    double text_limit() const;
    // Sheet dots of a logical position.
    double sheet_x(double x) const { return x + left_offset(); }
    double sheet_y(double y) const { return y + top_margin_; }

    // ---- marks ----
    bool has_marks() const { return !page_.marks.empty(); }
    int clipped_marks() const { return clipped_marks_; }
    void place_image(std::shared_ptr<const Bitmap> image, double x, double y);
    // A character's image at its place from the pen (left, and up from the baseline).
    void place_character(std::shared_ptr<const Bitmap> image, int left, int up, uint32_t character,
                         double advance, const InternalGlyph* face, double em, int soft_font);
    // A rectangle at the cursor, `shade` percent black.
    void place_rectangle(int width, int height, int shade);

    // The page comes out: the sheet it was made on, its copies as the budget allows. A new
    // page begins with the cursor home.
    Page finish_page();

private:
    // Where ink may lie on the sheet, right and bottom exclusive.
    struct Area {
        int left, top, right, bottom;
    };

    const Paper& paper() const;
    int sheet_width() const { return landscape_ ? paper().height : paper().width; }
    double left_offset() const;
    double logical_width() const { return sheet_width() - 2 * left_offset(); }
    double clamp_x(double x) const;
    double clamp_y(double y) const;
    double right_margin() const;
    void format_defaults();
    void home();

    Area ink_area(bool character) const;
    void place(Mark m, const Area& a);
    void keep(Mark&& m);
    std::shared_ptr<const Bitmap> cropped(const std::shared_ptr<const Bitmap>& image, int x, int y,
                                          int w, int h);

    Budget& budget_;
    int paper_ = 0;
    bool landscape_ = false;
    int copies_ = 1;
    double vmi_ = 0;
    double top_margin_ = 0;
    double left_margin_ = 0;
    // The right margin in dots from the logical page's left edge, or page_edge: the logical
    // page's right edge, whatever its width.
    static constexpr double page_edge = -1;
    double right_margin_ = page_edge;
    double units_ = 300;
    Cursor cursor_;

    Page page_;
    int clipped_marks_ = 0;
    // The cuts of images made for this page: (source, x, y, width, height) to the source,
    // held so that its address stays its own, and the cut.
    std::map<std::tuple<const Bitmap*, int, int, int, int>,
             std::pair<std::shared_ptr<const Bitmap>, std::shared_ptr<const Bitmap>>>
        crops_;
};

}  // namespace render::pcl
