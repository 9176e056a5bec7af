// What reading a PCL job costs, counted against its Limits: sheets, marks and their ink, the
// images made and held, the bytes read. The first bound reached stops the reading; every part
// of the reader charges here and asks here whether the reading goes on.
#pragma once
#include <algorithm>
#include <cstddef>

#include "render/page.h"

namespace render::pcl {

class Budget {
public:
    explicit Budget(const Limits& limits) : limits_(limits) {}

    bool stopped() const { return stopped_; }
    // The reading stops; the first bound that stopped it is the one reported.
    void stop(Bound bound);

    // Bytes read, macro replays included: false (and stopped) past the bound.
    bool read(std::size_t bytes);
    // Bytes read that were checked when their command began.
    void count_read(std::size_t bytes) { executed_ += bytes; }

    // Whether one more mark fits, the page holding `page_marks` already.
    bool room_for_mark(std::size_t page_marks);
    // A mark is kept: its area is what a picture of the sheet costs to paint. False (and
    // stopped) when the ink is past the bound: the mark is not kept.
    bool count_mark(std::size_t area);

    // Whether another sheet may come out; stops when not.
    bool room_for_sheet();
    bool sheets_left() const { return sheets_ < limits_.max_sheets; }
    // A page comes out in `copies` copies: the copies that fit the bound, counted as sheets.
    int count_sheets(int copies);

    // An image is made: its cost in work, whether it is kept or not.
    bool make_image(std::size_t bytes);
    // Images held: charged while kept, released when let go.
    bool charge_image(std::size_t bytes);
    void release_image(std::size_t bytes) { image_bytes_ -= std::min(image_bytes_, bytes); }
    // Images that go with the page they are on; released together when it comes out.
    bool charge_page_image(std::size_t bytes);
    void end_page();

    // The counts and the bound into the document.
    void report(Document& document) const;

private:
    const Limits limits_;
    bool stopped_ = false;
    Bound bound_ = Bound::none;
    std::size_t sheets_ = 0;
    std::size_t marks_ = 0;
    std::size_t ink_ = 0;
    std::size_t made_image_bytes_ = 0;
    std::size_t image_bytes_ = 0;
    std::size_t page_image_bytes_ = 0;  // charged for images of the page being made
    std::size_t executed_ = 0;
};

}  // namespace render::pcl
