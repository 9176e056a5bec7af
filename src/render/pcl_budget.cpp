#include "render/pcl_budget.h"

#include <algorithm>
#include <string>

namespace render {

std::string describe_bound(Bound bound, const Limits& limits) {
    const auto figure = [](size_t n, const char* what) { return std::to_string(n) + what; };
    switch (bound) {
        case Bound::none: break;
        case Bound::sheets: return figure(limits.max_sheets, " sheets, copies counted");
        case Bound::marks: return figure(limits.max_marks, " characters and marks");
        case Bound::page_marks:
            return figure(limits.max_page_marks, " characters and marks on one page");
        case Bound::ink:  // in wholly inked letter sheets
            return figure(limits.max_ink_dots / (2550 * 3300), " letter sheets of ink");
        case Bound::images_held: return figure(limits.max_image_bytes >> 20, " MB of images held");
        case Bound::images_made: return figure(limits.max_made_image_bytes >> 20, " MB of images");
        case Bound::bytes_read:
            return figure(limits.max_executed_bytes >> 20, " MB read, macros included");
    }
    return "no bound";
}

namespace pcl {

void Budget::stop(Bound bound) {
    if (!stopped_) bound_ = bound;
    stopped_ = true;
}

bool Budget::read(std::size_t bytes) {
    executed_ += bytes;
    if (executed_ <= limits_.max_executed_bytes) return true;
    stop(Bound::bytes_read);
    return false;
}

bool Budget::room_for_mark(std::size_t page_marks) {
    if (marks_ >= limits_.max_marks) stop(Bound::marks);
    if (page_marks >= limits_.max_page_marks) stop(Bound::page_marks);
    return !stopped_;
}

bool Budget::count_mark(std::size_t area) {
    ink_ += area;
    if (ink_ > limits_.max_ink_dots) {
        stop(Bound::ink);
        return false;
    }
    ++marks_;
    return true;
}

bool Budget::room_for_sheet() {
    if (sheets_ < limits_.max_sheets) return true;
    stop(Bound::sheets);
    return false;
}

int Budget::count_sheets(int copies) {
    // The copies are sheets too: those beyond the bound are not printed.
    const std::size_t room = limits_.max_sheets - std::min(sheets_, limits_.max_sheets);
    const int printed =
        static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(copies), room));
    sheets_ += static_cast<std::size_t>(printed);
    if (printed < copies) stop(Bound::sheets);
    return printed;
}

bool Budget::make_image(std::size_t bytes) {
    made_image_bytes_ += bytes;
    if (made_image_bytes_ <= limits_.max_made_image_bytes) return true;
    stop(Bound::images_made);
    return false;
}

bool Budget::charge_image(std::size_t bytes) {
    image_bytes_ += bytes;
    if (image_bytes_ <= limits_.max_image_bytes) return true;
    stop(Bound::images_held);
    return false;
}

bool Budget::charge_page_image(std::size_t bytes) {
    page_image_bytes_ += bytes;
    return charge_image(bytes);
}

void Budget::end_page() {
    image_bytes_ -= std::min(image_bytes_, page_image_bytes_);
    page_image_bytes_ = 0;
}

void Budget::report(Document& document) const {
    document.limit_reached = stopped_;
    document.bound = bound_;
    document.sheets = sheets_;
    document.marks = marks_;
    document.ink_dots = ink_;
    document.made_image_bytes = made_image_bytes_;
    document.executed_bytes = executed_;
}

}  // namespace pcl
}  // namespace render
