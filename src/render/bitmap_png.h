// One-bit pictures of rendered pages as PNG files: ink black, paper white.
#pragma once
#include <optional>
#include <string>

#include "render/page.h"

namespace render {

// A 1-bit greyscale PNG; false when the file cannot be written.
bool write_bitmap_png(const Bitmap& bitmap, const std::string& path);
// Any PNG read back as ink and paper (a pixel darker than middle grey is ink); nothing when the
// file is missing or not a PNG.
std::optional<Bitmap> read_bitmap_png(const std::string& path);

}  // namespace render
