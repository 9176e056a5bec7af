#include "render/pcl_raster.h"

#include <algorithm>
#include <utility>

namespace render::pcl {
namespace {

constexpr int max_raster_row = 32767;
constexpr std::size_t max_raster_cache_bytes = std::size_t{32} << 20;  // kept for later pages

}  // namespace

void Raster::reset_state() {
    resolution_ = 300;
    presentation_ = 3;
    compression_ = 0;
}

RasterState Raster::state(bool landscape) const {
    return {landscape, presentation_, resolution_, compression_};
}

void Raster::take_state(const RasterState& state) {
    presentation_ = state.presentation;
    resolution_ = state.resolution;
    compression_ = state.compression;
}

bool Raster::valid_resolution(int n) {
    return n == 75 || n == 100 || n == 150 || n == 200 || n == 300 || n == 600;
}

void Raster::set_presentation(int n) {
    if (n == 0 || n == 3) presentation_ = n;
}

bool Raster::set_compression(int n) {
    if (n < 0 || n > 3) return false;
    compression_ = n;
    return true;
}

void Raster::start(bool at_cursor, double x, double y) {
    active_ = true;
    at_cursor_ = at_cursor;
    x_ = x;
    y_ = y;
}

void Raster::add_blank_rows(int count) {
    for (int i = 0; i < std::clamp(count, 0, max_raster_row); ++i) keep_row({});
}

void Raster::add_row(std::span<const uint8_t> data) {
    std::vector<uint8_t> row;
    decode_row(data, row);
    keep_row(std::move(row));
}

void Raster::decode_row(std::span<const uint8_t> in, std::vector<uint8_t>& out) const {
    switch (compression_) {
        case 0: out.assign(in.begin(), in.end()); break;
        case 1:  // pairs: repeat count - 1, byte
            for (std::size_t i = 0; i + 1 < in.size() && out.size() < max_raster_row; i += 2)
                out.insert(out.end(),
                           std::min<std::size_t>(in[i] + 1u, max_raster_row - out.size()),
                           in[i + 1]);
            break;
        case 2:  // TIFF PackBits
            for (std::size_t i = 0; i < in.size() && out.size() < max_raster_row;) {
                const int control = static_cast<int8_t>(in[i++]);
                if (control >= 0) {
                    const std::size_t n = std::min<std::size_t>(control + 1u, in.size() - i);
                    out.insert(out.end(), in.begin() + static_cast<ptrdiff_t>(i),
                               in.begin() + static_cast<ptrdiff_t>(i + n));
                    i += n;
                } else if (control != -128 && i < in.size()) {
                    out.insert(out.end(), static_cast<std::size_t>(1 - control), in[i++]);
                }
            }
            break;
        default: break;  // delta rows: not sent by the program; the row stays blank
    }
    if (out.size() > max_raster_row) out.resize(max_raster_row);
}

void Raster::keep_row(std::vector<uint8_t> row) {
    if (rows_.size() >= max_raster_row) return;
    if (!budget_.charge_image(row.size() + 1)) return;
    row_bytes_ += row.size() + 1;
    width_ = std::max(width_, row.size());
    rows_.push_back(std::move(row));
}

bool Raster::end(bool landscape, Picture& picture) {
    if (!active_) return false;
    active_ = false;
    std::vector<std::vector<uint8_t>> rows = std::move(rows_);
    rows_.clear();
    budget_.release_image(row_bytes_);
    row_bytes_ = 0;
    const std::size_t width = width_;
    width_ = 0;
    if (rows.empty() || width == 0) return false;
    const int scale = resolution_ >= 300 ? 1 : 300 / resolution_;
    const int count = static_cast<int>(rows.size()) * scale;
    const bool turned = landscape && presentation_ == 3;
    bool kept = false;
    std::shared_ptr<const Bitmap> made = image(rows, width, scale, turned, kept);
    if (!made) return false;
    ++pictures_;
    last_picture_.image = made;
    last_picture_.at_cursor = at_cursor_;
    last_picture_.count = count;
    last_picture_.turned = turned;
    last_picture_kept_ = kept;
    picture = Picture{std::move(made), x_, y_, count, turned};
    return true;
}

// A picture sent again (a macro's, on every envelope of a run) is the image made the first
// time.
std::shared_ptr<const Bitmap> Raster::image(const std::vector<std::vector<uint8_t>>& rows,
                                            std::size_t width, int scale, bool turned, bool& kept) {
    // The key: the rows as sent, each after its length, and how they are drawn.
    std::vector<uint8_t> key;
    key.push_back(static_cast<uint8_t>(scale));
    key.push_back(turned ? 1 : 0);
    for (const std::vector<uint8_t>& row : rows) {
        const uint32_t n = static_cast<uint32_t>(row.size());
        key.insert(key.end(), {static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
        key.insert(key.end(), row.begin(), row.end());
    }
    if (auto found = cache_.find(key); found != cache_.end()) {
        kept = true;
        return found->second;
    }

    const int bits = static_cast<int>(width * 8) * scale;
    const int count = static_cast<int>(rows.size()) * scale;
    const int w = turned ? count : bits, h = turned ? bits : count;
    const std::size_t bytes = (static_cast<std::size_t>(w) + 7) / 8 * static_cast<std::size_t>(h);
    if (!budget_.make_image(bytes)) return nullptr;
    // A picture kept for later pages is held until the keeping starts afresh, when it has grown
    // too large; one too large to keep goes with its page.
    const std::size_t kept_bytes = bytes + key.size();
    const bool keep = kept_bytes <= max_raster_cache_bytes;
    if (keep && cache_bytes_ + kept_bytes > max_raster_cache_bytes) {
        cache_.clear();
        budget_.release_image(cache_bytes_);
        cache_bytes_ = 0;
    }
    if (!(keep ? budget_.charge_image(kept_bytes) : budget_.charge_page_image(bytes)))
        return nullptr;
    auto made = std::make_shared<Bitmap>(w, h);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::vector<uint8_t>& row = rows[r];
        if (scale == 1 && !turned) {
            std::copy(row.begin(), row.end(), made->bits.begin() + r * made->stride);
            continue;
        }
        for (std::size_t b = 0; b < row.size() * 8; ++b) {
            if (!((row[b / 8] >> (7 - b % 8)) & 1)) continue;
            for (int i = 0; i < scale; ++i)
                for (int j = 0; j < scale; ++j) {
                    const int along = static_cast<int>(b) * scale + j;
                    const int down = static_cast<int>(r) * scale + i;
                    if (turned)
                        made->set(count - 1 - down, along);
                    else
                        made->set(along, down);
                }
        }
    }
    kept = keep;
    if (keep) {
        cache_bytes_ += kept_bytes;
        cache_.emplace(std::move(key), made);
    }
    return made;
}

}  // namespace render::pcl
