// The PCL renderer on any bytes, under small limits: every page is rasterized, so a mark placed
// or sized out of bounds shows.
#include <cstddef>
#include <cstdint>

#include "render/page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    render::Limits limits;
    limits.max_sheets = 2;
    limits.max_marks = 20000;
    limits.max_image_bytes = 1u << 20;
    limits.max_executed_bytes = 4u << 20;
    limits.max_page_marks = 10000;
    limits.max_ink_dots = 50'000'000;  // six letter sheets: every page is painted below
    limits.max_made_image_bytes = 8u << 20;
    const render::Document doc = render::render_pcl({data, size}, limits);
    unsigned sum = 0;
    for (const render::Page& page : doc.pages) {
        const render::Bitmap sheet = render::rasterize(page);
        if (!sheet.bits.empty()) sum += sheet.bits.back();
        for (const render::Mark& m : page.marks)
            if (m.image) sum += m.image->ink(m.image->width - 1, m.image->height - 1);
    }
    return static_cast<int>(sum & 0);
}
