#include "render/pcl_page.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace render::pcl {
namespace {

constexpr Paper papers[] = {
    {1, "Executive", 2175, 3150, 75, 60}, {2, "Letter", 2550, 3300, 75, 60},
    {3, "Legal", 2550, 4200, 75, 60},     {6, "Ledger", 3300, 5100, 75, 60},
    {26, "A4", 2480, 3507, 71, 59},       {27, "A3", 3507, 4960, 71, 59},
    {80, "Monarch", 1162, 2250, 75, 60},  {81, "Com-10", 1237, 2850, 75, 60},
    {90, "DL", 1299, 2598, 71, 59},       {91, "C5", 1913, 2704, 71, 59},
    {100, "B5", 2078, 2952, 71, 59},
};
constexpr int letter_paper = 1;  // the index of US letter

constexpr double default_vmi = 50;          // 6 lines per inch
constexpr double default_top_margin = 150;  // half an inch
constexpr int printable_inset = 50;         // a sixth of an inch
constexpr double coordinate_limit = 1e6;    // dots; farther is off any sheet anyway

Mark image_mark(std::shared_ptr<const Bitmap> image, double x, double y) {
    Mark m;
    m.kind = Mark::Kind::image;
    m.x = static_cast<int>(std::floor(x));
    m.y = static_cast<int>(std::floor(y));
    m.width = image->width;
    m.height = image->height;
    m.image = std::move(image);
    return m;
}

}  // namespace

PageState::PageState(Budget& budget) : budget_(budget) { reset(); }

void PageState::reset() {
    landscape_ = false;
    paper_ = letter_paper;
    copies_ = 1;
    units_ = 300;
    cursor_ = Cursor{};
    format_defaults();
}

int PageState::paper_index(int code) {
    for (size_t i = 0; i < std::size(papers); ++i)
        if (papers[i].code == code) return static_cast<int>(i);
    return -1;
}

void PageState::set_paper(int index) {
    paper_ = index;
    format_defaults();
}

void PageState::set_landscape(bool landscape) {
    landscape_ = landscape;
    format_defaults();
}

void PageState::set_copies(int copies) {
    if (copies >= 1) copies_ = std::min(copies, 999);
}

void PageState::set_top_margin(double value, int lines) {
    if (value >= 0 && value * vmi_ < sheet_height()) {
        top_margin_ = std::floor(lines * vmi_);
        home();
    }
}

void PageState::set_left_margin(double dots) {
    const double left = std::min(dots, coordinate_limit);
    if (left < right_margin()) left_margin_ = left;
}

void PageState::set_right_margin(double dots) {
    if (dots > left_margin_) right_margin_ = dots >= logical_width() ? page_edge : dots;
}

void PageState::clear_horizontal_margins() {
    left_margin_ = 0;
    right_margin_ = page_edge;
}

// What a page size or orientation change sets: margins, line spacing, the cursor home.
void PageState::format_defaults() {
    vmi_ = default_vmi;
    top_margin_ = default_top_margin;
    left_margin_ = 0;
    right_margin_ = page_edge;
    home();
}

void PageState::home() {
    cursor_.x = left_margin_;
    cursor_.y = 0.75 * vmi_;
}

const Paper& PageState::paper() const { return papers[paper_]; }

double PageState::left_offset() const {
    return landscape_ ? paper().landscape_offset : paper().portrait_offset;
}

// The logical page spans the sheet's whole length and its width less the left offset on both
// sides.
double PageState::clamp_x(double x) const { return std::clamp(x, 0.0, logical_width()); }
double PageState::clamp_y(double y) const {
    return std::clamp(y, -top_margin_, sheet_height() - top_margin_);
}

void PageState::backspace(double hmi) { cursor_.x = std::max(left_margin_, cursor_.x - hmi); }

void PageState::tab(double hmi) {
    const double tab = 8 * hmi;
    cursor_.x = clamp_x(left_margin_ + (std::floor((cursor_.x - left_margin_) / tab) + 1) * tab);
}

void PageState::move_x(double dots, bool relative) {
    cursor_.x = clamp_x(relative ? cursor_.x + dots : dots);
}

void PageState::move_y(double dots, bool relative) {
    cursor_.y = clamp_y(relative ? cursor_.y + dots : dots);
}

void PageState::advance(double dots, double limit) {
    cursor_.x = std::clamp(cursor_.x + dots, 0.0, limit);
}

double PageState::right_margin() const {
    return right_margin_ == page_edge ? logical_width() : std::min(right_margin_, logical_width());
}

// With end-of-line wrap off, as the printer starts, text that starts at or left of the right
// margin ends there: a character printed across it leaves the cursor at the margin, and a
// character whose cursor lies at the margin is not printed (so a margin one column in lets
// each line print its first character only). Text that starts right of the margin runs on to
// the logical page's right edge.
double PageState::text_limit() const {
    const double margin = right_margin();
    return cursor_.x <= margin ? margin : logical_width();
}

// Rules and raster pictures lie within the logical page; characters also within the printable
// area, which ends printable_inset dots from each edge of the sheet (a line whose cursor was
// held at the page's bottom edge prints nothing of a small font there).
PageState::Area PageState::ink_area(bool character) const {
    const int left = static_cast<int>(left_offset());
    Area a{left, 0, left + static_cast<int>(logical_width()), sheet_height()};
    if (character) {
        a.left = std::max(a.left, printable_inset);
        a.top = printable_inset;
        a.right = std::min(a.right, sheet_width() - printable_inset);
        a.bottom = sheet_height() - printable_inset;
    }
    return a;
}

void PageState::place_image(std::shared_ptr<const Bitmap> image, double x, double y) {
    place(image_mark(std::move(image), x, y), ink_area(false));
}

void PageState::place_character(std::shared_ptr<const Bitmap> image, int left, int up,
                                uint32_t character, double advance, const InternalGlyph* face,
                                double em, int soft_font) {
    const int pen_x = static_cast<int>(std::lround(sheet_x(cursor_.x)));
    const int pen_y = static_cast<int>(std::lround(sheet_y(cursor_.y)));
    Mark m = image_mark(std::move(image), pen_x + left, pen_y - up);
    m.character = character;
    m.pen_x = pen_x;
    m.pen_y = pen_y;
    m.advance = static_cast<float>(advance);
    m.em_y = static_cast<float>(em);
    m.soft_font = soft_font;
    if (face) {
        m.face = face->face;
        m.em_x = face->em_x;
        m.em_y = face->em_y;
    }
    place(std::move(m), ink_area(true));
}

void PageState::place_rectangle(int width, int height, int shade) {
    Mark m;
    m.kind = Mark::Kind::rectangle;
    m.x = static_cast<int>(std::lround(sheet_x(cursor_.x)));
    m.y = static_cast<int>(std::lround(sheet_y(cursor_.y)));
    m.width = width;
    m.height = height;
    m.shade_percent = shade;
    place(std::move(m), ink_area(false));
}

// Keeps the part of a mark that lies in the area; a mark that lies partly or wholly outside
// it is counted.
void PageState::place(Mark m, const Area& a) {
    if (!budget_.room_for_mark(page_.marks.size())) return;
    const bool inside =
        m.x >= a.left && m.y >= a.top && m.x + m.width <= a.right && m.y + m.height <= a.bottom;
    if (inside) return keep(std::move(m));
    ++clipped_marks_;
    m.face = -1;  // a part of a character: only its image shows what prints
    const int left = std::max(m.x, a.left), top = std::max(m.y, a.top);
    const int right = std::min(m.x + m.width, a.right);
    const int bottom = std::min(m.y + m.height, a.bottom);
    if (left >= right || top >= bottom) return;
    if (m.kind == Mark::Kind::image) {
        m.image = cropped(m.image, left - m.x, top - m.y, right - left, bottom - top);
        if (!m.image) return;
    }
    m.x = left;
    m.y = top;
    m.width = right - left;
    m.height = bottom - top;
    keep(std::move(m));
}

void PageState::keep(Mark&& m) {
    if (!budget_.count_mark(static_cast<size_t>(m.width) * static_cast<size_t>(m.height))) return;
    page_.marks.push_back(std::move(m));
}

// Each distinct cut is made once and shared, so that a character cut the same way on every
// page is stored once.
std::shared_ptr<const Bitmap> PageState::cropped(const std::shared_ptr<const Bitmap>& image, int x,
                                                 int y, int w, int h) {
    const auto key = std::make_tuple(image.get(), x, y, w, h);
    auto found = crops_.find(key);
    if (found != crops_.end()) return found->second.second;
    const size_t bytes = (static_cast<size_t>(w) + 7) / 8 * static_cast<size_t>(h);
    if (!budget_.make_image(bytes) || !budget_.charge_page_image(bytes)) return nullptr;
    auto part = std::make_shared<Bitmap>(cut_bitmap(*image, x, y, w, h));
    crops_[key] = {image, part};
    return part;
}

Page PageState::finish_page() {
    Page page = std::move(page_);
    page_ = Page{};
    page.width = sheet_width();
    page.height = sheet_height();
    page.paper = paper().name;
    page.landscape = landscape_;
    page.copies = budget_.count_sheets(copies_);
    page.origin_x = static_cast<int>(left_offset());
    page.origin_y = static_cast<int>(top_margin_);
    home();
    // What only this page held goes with it.
    crops_.clear();
    budget_.end_page();
    return page;
}

}  // namespace render::pcl
