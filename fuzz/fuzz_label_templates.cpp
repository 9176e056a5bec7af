// Reads any bytes as a template library file, as the label stock chooser reads one (through
// libxml2), and checks what a label job relies on: every stock kept has a paper the printer
// takes, lengths in bounds, a sheet of 1 to 10,000 labels, and each label's spot on a sheet
// that follows from its index.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "print/label_stock.h"
#include "print/label_templates.h"

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

bool in_bounds(double dots) { return std::isfinite(dots) && std::abs(dots) <= 100 * 300.0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<TemplateFile> files;
    files.push_back(
        read_label_templates(std::string_view(reinterpret_cast<const char*>(data), size)));
    require(!files.back().damaged || files.back().stocks.empty());
    const std::vector<LabelStock> stocks = resolve_equivalents(std::move(files));
    for (const LabelStock& stock : stocks) {
        require(stock.paper != nullptr);
        require(in_bounds(stock.width) && in_bounds(stock.height) && in_bounds(stock.margin));
        require(stock.count() >= 1 && stock.count() <= 10000);
        for (const LabelLayout& layout : stock.layouts) {
            require(in_bounds(layout.x0) && in_bounds(layout.y0) && in_bounds(layout.dx) &&
                    in_bounds(layout.dy));
        }
        // The labels of the first two sheets: one sheet apart, a label's spot repeats.
        const uint64_t per_sheet = static_cast<uint64_t>(stock.count());
        for (uint64_t i = 0; i < per_sheet && i < 64; ++i) {
            const LabelSpot first = label_spot(stock, i, 0, 0);
            const LabelSpot next = label_spot(stock, i + per_sheet, 0, 0);
            require(next.page == first.page + 1);
            require(next.x == first.x && next.y == first.y);
            require(first.width >= 0 && first.height >= 0);
        }
    }
    return 0;
}
