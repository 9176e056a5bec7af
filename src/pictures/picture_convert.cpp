#include "pictures/picture_convert.h"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <png.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <string>

#include "pictures/pcx.h"

namespace {

bool ends_with_ignoring_case(std::string_view name, std::string_view tail) {
    if (name.size() < tail.size()) return false;
    const std::string_view end = name.substr(name.size() - tail.size());
    return std::equal(end.begin(), end.end(), tail.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

// Lightness of a colour over white paper: the eye's weights of red, green and blue.
uint8_t lightness_of(int r, int g, int b, int alpha) {
    const int grey = (299 * r + 587 * g + 114 * b + 500) / 1000;
    return static_cast<uint8_t>((grey * alpha + 255 * (255 - alpha) + 127) / 255);
}

// ---- PNG ----

struct PngInput {
    std::span<const uint8_t> bytes;
    size_t pos = 0;
};

void read_png_bytes(png_structp png, png_bytep out, png_size_t length) {
    auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
    if (length > in->bytes.size() - in->pos) png_error(png, "file ends early");
    std::memcpy(out, in->bytes.data() + in->pos, length);
    in->pos += length;
}

// A damaged file is reported by the caller; libpng's own words would go to the terminal.
[[noreturn]] void png_failed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_warned(png_structp, png_const_charp) {}

SourceResult read_png(std::span<const uint8_t> bytes) {
    SourceResult result;
    result.error = SourceError::damaged;
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return result;
    PngInput input{bytes};
    // Everything with a destructor is made before setjmp, so a jump back skips none.
    std::vector<uint8_t> rgba;
    std::vector<png_bytep> rows;
    SourcePicture picture;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failed, png_warned);
    if (!png) return result;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return result;
    }
    png_set_read_fn(png, &input, read_png_bytes);
    // The library's own bound on a side (a million pixels) would call a long thin picture
    // damaged; the sizes are judged here instead.
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (static_cast<uint64_t>(width) * height > source_pixel_limit || width > source_side_limit ||
        height > source_side_limit) {
        png_destroy_read_struct(&png, &info, nullptr);
        result.error = SourceError::too_large;
        return result;
    }
    // Every kind of PNG as 8-bit red, green, blue and alpha. Sixteen-bit samples keep their
    // high byte: the values as stored, with no gamma applied, as for eight-bit files.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) png_error(png, "format");
    rgba.resize(static_cast<size_t>(width) * height * 4);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = rgba.data() + static_cast<size_t>(y) * width * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);

    picture.format = PictureFormat::png;
    picture.pixel_width = static_cast<int>(width);
    picture.pixel_height = static_cast<int>(height);
    picture.own_width = picture.aspect_width = width;
    picture.own_height = picture.aspect_height = height;
    picture.lightness.resize(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < picture.lightness.size(); ++i) {
        const uint8_t* p = rgba.data() + 4 * i;
        picture.lightness[i] = lightness_of(p[0], p[1], p[2], p[3]);
    }
    result.picture = std::move(picture);
    result.error = SourceError::none;
    return result;
}

// ---- SVG ----

struct SvgHandle {
    RsvgHandle* handle = nullptr;
    ~SvgHandle() {
        if (handle) g_object_unref(handle);
    }
};

// An SVG's pixel (its user unit, and a length without a unit) is CSS's: 1/96 inch, whatever the
// device; inches, centimetres, millimetres, points and picas are read against it.
constexpr double svg_pixels_per_inch = 96;

// Opens the document with CSS's 96 pixels to the inch, so that every unit keeps its true length.
bool open_svg(std::span<const uint8_t> bytes, SvgHandle& svg) {
    GError* error = nullptr;
    svg.handle = rsvg_handle_new_from_data(bytes.data(), bytes.size(), &error);
    if (error) g_error_free(error);
    if (!svg.handle) return false;
    rsvg_handle_set_dpi(svg.handle, svg_pixels_per_inch);
    return true;
}

// The elements a document holds at most: its start tags, counted before anything is parsed.
size_t svg_elements(std::span<const uint8_t> bytes) {
    size_t elements = 0;
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == '<' && (std::isalpha(bytes[i + 1]) || bytes[i + 1] == '_')) ++elements;
    return elements;
}

SourceResult read_svg(std::span<const uint8_t> bytes) {
    SourceResult result;
    if (svg_elements(bytes) > svg_element_limit) {
        result.error = SourceError::too_complex;
        return result;
    }
    result.error = SourceError::damaged;
    SvgHandle svg;
    if (!open_svg(bytes, svg)) return result;
    SourcePicture picture;
    picture.format = PictureFormat::svg;
    double width = 0, height = 0;
    if (rsvg_handle_get_intrinsic_size_in_pixels(svg.handle, &width, &height) && width > 0 &&
        height > 0) {
        const double dots_per_pixel = render::dots_per_inch / svg_pixels_per_inch;
        picture.own_width = picture.aspect_width = width * dots_per_pixel;
        picture.own_height = picture.aspect_height = height * dots_per_pixel;
    } else {
        gboolean has_width = false, has_height = false, has_view_box = false;
        RsvgLength w, h;
        RsvgRectangle view_box;
        rsvg_handle_get_intrinsic_dimensions(svg.handle, &has_width, &w, &has_height, &h,
                                             &has_view_box, &view_box);
        if (!has_view_box || !(view_box.width > 0) || !(view_box.height > 0)) {
            result.error = SourceError::no_size;
            return result;
        }
        picture.aspect_width = view_box.width;
        picture.aspect_height = view_box.height;
    }
    picture.document.assign(bytes.begin(), bytes.end());
    result.picture = std::move(picture);
    result.error = SourceError::none;
    return result;
}

std::optional<std::vector<uint8_t>> render_svg(const std::vector<uint8_t>& document, int width,
                                               int height) {
    SvgHandle svg;
    if (!open_svg(document, svg)) return std::nullopt;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
    GError* error = nullptr;
    const bool drawn = rsvg_handle_render_document(svg.handle, cr, &viewport, &error);
    if (error) g_error_free(error);
    cairo_destroy(cr);
    std::optional<std::vector<uint8_t>> lightness;
    cairo_surface_flush(surface);
    if (drawn && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        lightness.emplace(static_cast<size_t>(width) * height);
        const uint8_t* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < height; ++y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
            for (int x = 0; x < width; ++x) {
                // Premultiplied: over white, each channel is its value plus the white let through.
                const uint32_t p = row[x];
                const int a = p >> 24;
                const int r = ((p >> 16) & 0xFF) + 255 - a;
                const int g = ((p >> 8) & 0xFF) + 255 - a;
                const int b = (p & 0xFF) + 255 - a;
                (*lightness)[static_cast<size_t>(y) * width + x] = lightness_of(r, g, b, 255);
            }
        }
    }
    cairo_surface_destroy(surface);
    return lightness;
}

// Draws the SVG in a child process and takes its lightness through a pipe, so that a drawing
// still busy at the limit is stopped (librsvg has no way to stop a drawing it has begun).
std::optional<std::vector<uint8_t>> render_svg_within(const std::vector<uint8_t>& document,
                                                      int width, int height,
                                                      std::chrono::milliseconds limit,
                                                      bool& too_slow) {
    too_slow = false;
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child < 0) {
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        return std::nullopt;
    }
    if (child == 0) {
        close(pipe_ends[0]);
        const auto lightness = render_svg(document, width, height);
        if (!lightness) _exit(1);
        size_t sent = 0;
        while (sent < lightness->size()) {
            const ssize_t n =
                write(pipe_ends[1], lightness->data() + sent, lightness->size() - sent);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) _exit(1);
            sent += static_cast<size_t>(n);
        }
        _exit(0);
    }
    close(pipe_ends[1]);
    std::vector<uint8_t> lightness(static_cast<size_t>(width) * height);
    size_t got = 0;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            too_slow = true;
            break;
        }
        pollfd wait_for{pipe_ends[0], POLLIN, 0};
        const int ready =
            poll(&wait_for, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        const size_t room = lightness.size() - got;
        uint8_t spare;
        const ssize_t n = room > 0 ? read(pipe_ends[0], lightness.data() + got, room)
                                   : read(pipe_ends[0], &spare, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || room == 0)
            ended = true;
        else
            got += static_cast<size_t>(n);
    }
    close(pipe_ends[0]);
    if (too_slow) kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (too_slow || got != lightness.size() || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return lightness;
}

// ---- PCX of several bits or planes ----

struct Rgb {
    uint8_t r, g, b;
};

SourceResult read_pcx(std::span<const uint8_t> bytes) {
    SourceResult result;
    result.error = SourceError::damaged;
    const PcxHeader h = read_pcx_header(bytes.data(), bytes.size());
    if (bytes.size() < pcx_header_size || !pcx_header_standard(h)) return result;
    const int bits = h.bits_per_pixel;
    const int planes = h.planes;
    const bool indexed_small =
        (bits == 1 && planes >= 1 && planes <= 4) || ((bits == 2 || bits == 4) && planes == 1);
    const bool indexed_256 = bits == 8 && planes == 1;
    const bool true_colour = bits == 8 && (planes == 3 || planes == 4);
    if (!indexed_small && !indexed_256 && !true_colour) return result;
    const int width = pcx_true_width(h);
    const int height = pcx_height(h);
    if (width < 1 || static_cast<int64_t>(width) * bits > int64_t{8} * h.bytes_per_line)
        return result;
    if (static_cast<uint64_t>(width) * height > source_pixel_limit) {
        result.error = SourceError::too_large;
        return result;
    }
    // Each line takes at least one run of two bytes per 63 bytes: a file far too short for
    // its size is damaged before anything is allocated for it.
    const size_t line_bytes = static_cast<size_t>(h.bytes_per_line) * planes;
    if ((bytes.size() - pcx_header_size) / 2 <
        static_cast<uint64_t>(height) * ((line_bytes + 62) / 63))
        return result;
    std::vector<Rgb> palette(256, Rgb{0, 0, 0});
    if (indexed_small) {
        for (int i = 0; i < 16; ++i)
            palette[i] = {bytes[16 + 3 * i], bytes[17 + 3 * i], bytes[18 + 3 * i]};
    } else if (indexed_256) {
        // The 256 colours follow the image data, after the byte 12.
        if (bytes.size() < pcx_header_size + 769) return result;
        const size_t at = bytes.size() - 769;
        if (bytes[at] != 12) return result;
        for (int i = 0; i < 256; ++i)
            palette[i] = {bytes[at + 1 + 3 * i], bytes[at + 2 + 3 * i], bytes[at + 3 + 3 * i]};
    }
    SourcePicture picture;
    picture.format = PictureFormat::pcx;
    picture.pixel_width = width;
    picture.pixel_height = height;
    picture.own_width = picture.aspect_width = width;
    picture.own_height = picture.aspect_height = height;
    picture.lightness.resize(static_cast<size_t>(width) * height);
    std::vector<uint8_t> line(line_bytes);
    PcxReader reader{bytes.data() + pcx_header_size, bytes.size() - pcx_header_size, 0, width};
    auto bit = [&](int plane, int x) {
        const uint8_t byte = line[static_cast<size_t>(plane) * h.bytes_per_line + x / 8];
        return (byte >> (7 - x % 8)) & 1;
    };
    for (int y = 0; y < height; ++y) {
        if (!decode_pcx_bytes(reader, line.data(), line_bytes)) return result;
        for (int x = 0; x < width; ++x) {
            Rgb c;
            if (true_colour) {
                c = {line[x], line[h.bytes_per_line + x], line[2 * h.bytes_per_line + x]};
            } else if (indexed_256) {
                c = palette[line[x]];
            } else if (bits == 1) {
                int index = 0;
                for (int p = 0; p < planes; ++p) index |= bit(p, x) << p;
                c = palette[index];
            } else {
                const int per_byte = 8 / bits;
                const uint8_t byte = line[x / per_byte];
                const int shift = 8 - bits * (x % per_byte + 1);
                c = palette[(byte >> shift) & ((1 << bits) - 1)];
            }
            const bool black = c.r == 0 && c.g == 0 && c.b == 0;
            const bool white = c.r == 255 && c.g == 255 && c.b == 255;
            if (!black && !white) {
                result.error = SourceError::not_black_white;
                return result;
            }
            picture.lightness[static_cast<size_t>(y) * width + x] = white ? 255 : 0;
        }
    }
    result.picture = std::move(picture);
    result.error = SourceError::none;
    return result;
}

// ---- Scaling ----

// The source pixels that output pixel i covers when n source pixels become count, and how much
// of each it covers (in source pixels).
struct Share {
    int first = 0;
    std::vector<double> weights;
};
std::vector<Share> shares(int n, int count) {
    std::vector<Share> out(static_cast<size_t>(count));
    const double step = static_cast<double>(n) / count;
    for (int i = 0; i < count; ++i) {
        const double from = i * step;
        const double to = std::min<double>(n, (i + 1) * step);
        Share& s = out[static_cast<size_t>(i)];
        s.first = std::min(n - 1, static_cast<int>(std::floor(from)));
        for (int j = s.first; j < n && j < to; ++j)
            s.weights.push_back(std::min<double>(to, j + 1) - std::max<double>(from, j));
    }
    return out;
}

// Each output pixel is the average of the source area it covers.
std::vector<uint8_t> scale_lightness(const SourcePicture& s, int width, int height) {
    const std::vector<Share> across = shares(s.pixel_width, width);
    const std::vector<Share> down = shares(s.pixel_height, height);
    std::vector<uint8_t> out(static_cast<size_t>(width) * height);
    std::vector<double> row(static_cast<size_t>(s.pixel_width));
    for (int y = 0; y < height; ++y) {
        std::fill(row.begin(), row.end(), 0.0);
        const Share& d = down[static_cast<size_t>(y)];
        double total_down = 0;
        for (size_t k = 0; k < d.weights.size(); ++k) {
            const uint8_t* source =
                s.lightness.data() + static_cast<size_t>(d.first + k) * s.pixel_width;
            for (int x = 0; x < s.pixel_width; ++x) row[x] += d.weights[k] * source[x];
            total_down += d.weights[k];
        }
        for (int x = 0; x < width; ++x) {
            const Share& a = across[static_cast<size_t>(x)];
            double sum = 0, total = 0;
            for (size_t k = 0; k < a.weights.size(); ++k) {
                sum += a.weights[k] * row[a.first + k];
                total += a.weights[k];
            }
            const double value = total > 0 && total_down > 0 ? sum / (total * total_down) : 255;
            out[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(std::lround(value));
        }
    }
    return out;
}

}  // namespace

PictureFormat picture_format_of(std::string_view name) {
    if (ends_with_ignoring_case(name, ".pcx")) return PictureFormat::pcx;
    if (ends_with_ignoring_case(name, ".png")) return PictureFormat::png;
    if (ends_with_ignoring_case(name, ".svg")) return PictureFormat::svg;
    return PictureFormat::unknown;
}

SourceResult read_source_picture(PictureFormat format, std::span<const uint8_t> bytes) {
    switch (format) {
        case PictureFormat::png: return read_png(bytes);
        case PictureFormat::svg: return read_svg(bytes);
        case PictureFormat::pcx: return read_pcx(bytes);
        default: break;
    }
    SourceResult result;
    result.error = SourceError::damaged;
    return result;
}

render::Bitmap threshold_lightness(const std::vector<uint8_t>& lightness, int width, int height) {
    // Below half lightness is black. Lighter down to a quarter coverage is black only as a
    // ridge: no neighbour across it darker, and one clearly lighter (an edge of a dark area
    // has its dark side darker; noise in a flat grey is not clearly lighter).
    constexpr int black_below = 128;
    constexpr int ridge_below = 192;
    constexpr int clearly_lighter = 48;
    // Beyond the edge the edge goes on: a grey area along it is no ridge.
    auto at = [&](int x, int y) -> int {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return lightness[static_cast<size_t>(y) * width + x];
    };
    auto ridge = [&](int v, int before, int after) {
        return before >= v && after >= v && std::max(before, after) >= v + clearly_lighter;
    };
    render::Bitmap out(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int v = at(x, y);
            if (v < black_below || (v < ridge_below && (ridge(v, at(x - 1, y), at(x + 1, y)) ||
                                                        ridge(v, at(x, y - 1), at(x, y + 1)))))
                out.set(x, y);
        }
    }
    return out;
}

std::optional<render::Bitmap> convert_picture(const SourcePicture& source, int width, int height,
                                              SourceError* why,
                                              std::chrono::milliseconds draw_limit) {
    if (why) *why = SourceError::damaged;
    if (width < 1 || height < 1) return std::nullopt;
    if (source.format == PictureFormat::svg) {
        bool too_slow = false;
        const auto lightness =
            draw_limit.count() > 0
                ? render_svg_within(source.document, width, height, draw_limit, too_slow)
                : render_svg(source.document, width, height);
        if (!lightness) {
            if (why && too_slow) *why = SourceError::too_slow;
            return std::nullopt;
        }
        if (why) *why = SourceError::none;
        return threshold_lightness(*lightness, width, height);
    }
    if (source.pixel_width < 1 || source.pixel_height < 1) return std::nullopt;
    if (why) *why = SourceError::none;
    return threshold_lightness(scale_lightness(source, width, height), width, height);
}

int one_bit_pcx_bytes_per_line(int width) { return (width + 15) / 16 * 2; }

std::vector<uint8_t> one_bit_pcx_header(int width, int height) {
    std::vector<uint8_t> h(pcx_header_size, 0);
    auto word = [&](size_t at, int value) {
        h[at] = static_cast<uint8_t>(value & 0xFF);
        h[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    };
    h[0] = 10;  // ZSoft
    h[1] = 5;   // version 3.0 and later
    h[2] = 1;   // run-length
    h[3] = 1;   // bits per pixel
    word(8, width - 1);
    word(10, height - 1);
    word(12, 300);  // dots per inch
    word(14, 300);
    // Colour 0 black, colour 1 white.
    h[19] = h[20] = h[21] = 255;
    h[65] = 1;  // planes
    word(66, one_bit_pcx_bytes_per_line(width));
    word(68, 1);  // palette of colour or black and white
    return h;
}

std::vector<uint8_t> one_bit_pcx(const render::Bitmap& bitmap) {
    std::vector<uint8_t> out = one_bit_pcx_header(bitmap.width, bitmap.height);
    const int bytes_per_line = one_bit_pcx_bytes_per_line(bitmap.width);
    std::vector<uint8_t> line(static_cast<size_t>(bytes_per_line));
    for (int y = 0; y < bitmap.height; ++y) {
        std::fill(line.begin(), line.end(), 0xFF);
        for (int x = 0; x < bitmap.width; ++x)
            if (bitmap.ink(x, y)) line[x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
        // Runs of up to 63 equal bytes, never across the end of the line.
        for (int i = 0; i < bytes_per_line;) {
            int run = 1;
            while (i + run < bytes_per_line && run < 63 && line[i + run] == line[i]) ++run;
            if (run > 1 || (line[i] & 0xC0) == 0xC0)
                out.push_back(static_cast<uint8_t>(0xC0 | run));
            out.push_back(line[i]);
            i += run;
        }
    }
    return out;
}
