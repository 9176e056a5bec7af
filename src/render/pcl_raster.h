// Raster pictures: the raster state (resolution, presentation, compression), the rows of the
// picture being sent, decoded, and the images they make, each kept for later pages so that a
// picture sent again is the image made the first time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "render/page.h"
#include "render/pcl_budget.h"

namespace render::pcl {

// The raster state a picture is drawn with.
struct RasterState {
    bool landscape = false;
    int presentation = 3;
    int resolution = 300;
    int compression = 0;
    bool operator==(const RasterState&) const = default;
};

// A picture drawn from its rows, and how: what a picture macro keeps so that it is drawn again
// without reading its rows (from the same state it gives the same picture at the cursor).
struct PictureMemo {
    bool valid = false;
    RasterState before, after;
    std::weak_ptr<const Bitmap> image;  // held by the kept pictures; gone when they let it go
    bool at_cursor = true;
    int count = 0;  // the rows, scaled
    bool turned = false;
};

// A picture to put on the page: its rows started at (x, y) on the sheet.
struct Picture {
    std::shared_ptr<const Bitmap> image;
    double x = 0, y = 0;
    int count = 0;  // the rows, scaled
    bool turned = false;
};

class Raster {
public:
    explicit Raster(Budget& budget) : budget_(budget) {}

    // The printer's reset: the state's defaults. Pictures kept for later pages stay.
    void reset_state();
    RasterState state(bool landscape) const;
    // The state a picture left (a picture macro drawn again).
    void take_state(const RasterState& state);

    static bool valid_resolution(int dots_per_inch);
    void set_resolution(int dots_per_inch) { resolution_ = dots_per_inch; }
    void set_presentation(int n);
    bool set_compression(int n);

    bool active() const { return active_; }
    // A picture starts at (x, y) on the sheet; `at_cursor` as its start command said.
    void start(bool at_cursor, double x, double y);
    void add_row(std::span<const uint8_t> data);  // as sent, in the compression of the state
    void add_blank_rows(int count);
    // The rows gathered since the start become one image; false when there is none. Rows
    // printed in the physical orientation on a landscape page run down the landscape page,
    // each row to the left of the one before.
    bool end(bool landscape, Picture& picture);

    std::size_t pictures() const { return pictures_; }  // pictures drawn from rows read
    const PictureMemo& last_picture() const { return last_picture_; }
    bool last_picture_kept() const { return last_picture_kept_; }

private:
    void decode_row(std::span<const uint8_t> in, std::vector<uint8_t>& out) const;
    void keep_row(std::vector<uint8_t> row);
    std::shared_ptr<const Bitmap> image(const std::vector<std::vector<uint8_t>>& rows,
                                        std::size_t width, int scale, bool turned, bool& kept);

    Budget& budget_;
    int resolution_ = 300;
    int presentation_ = 3;
    int compression_ = 0;

    bool active_ = false;
    bool at_cursor_ = true;
    double x_ = 0, y_ = 0;
    std::size_t width_ = 0;
    std::vector<std::vector<uint8_t>> rows_;
    std::size_t row_bytes_ = 0;  // charged for the rows gathered

    std::map<std::vector<uint8_t>, std::shared_ptr<const Bitmap>> cache_;
    std::size_t cache_bytes_ = 0;
    std::size_t pictures_ = 0;
    PictureMemo last_picture_;  // the last picture drawn from its rows, and how
    bool last_picture_kept_ = false;
};

}  // namespace render::pcl
