// The soft font reader on any bytes: the metrics of the file's head, the internal-font size
// reading on the bytes as text, and the preview glyph store with every glyph's raster touched.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fonts/font_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FontMetrics m =
        font_metrics_from_head(data, size < font_metrics_head_size ? size : font_metrics_head_size);
    std::string text(reinterpret_cast<const char*>(data), size);
    internal_font_metrics(text.c_str(), m);

    FontPreview preview;
    std::vector<PreviewNote> notes;
    parse_font_preview(data, size, preview, notes);
    unsigned sum = 0;
    for (int code = 0; code < preview_table_size; ++code) {
        GlyphView g = preview.glyph(code);
        for (size_t i = 0; i < g.raster_size; ++i) sum += g.raster[i];
    }
    return static_cast<int>(sum & 0);
}
