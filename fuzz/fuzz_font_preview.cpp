// The on-screen font preview on any file: the glyph store read from the bytes, then every
// character drawn into a preview box; a dot outside the box is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fonts/font_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FontPreview preview;
    std::vector<PreviewNote> notes;
    parse_font_preview(data, size, preview, notes);
    // Landscape whatever the file says, so that every glyph is drawn.
    preview.orientation = 1;
    char text[256];
    for (int i = 0; i < 255; ++i) text[i] = static_cast<char>(i + 1);
    text[255] = '\0';
    const DotClip box{144, 62, 627, 132};
    unsigned dots = 0;
    for (int pen_x : {144, 0, 600}) {
        for_each_label_dot(preview, text, pen_x, 74, box, [&](int x, int y) {
            if (x < box.left || x > box.right || y < box.top || y > box.bottom) std::abort();
            ++dots;
        });
    }
    return static_cast<int>(dots & 0);
}
