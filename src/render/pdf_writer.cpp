#include "render/pdf_writer.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <unordered_map>

#include "platform/disk.h"
#include "platform/file_io.h"

namespace render {

namespace {

constexpr double points_per_dot = 72.0 / dots_per_inch;

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

uint8_t bits_reversed(uint8_t b) {
    b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

bool well_formed(const Bitmap& b) {
    return b.width > 0 && b.height > 0 && b.stride >= (b.width + 7) / 8 &&
           b.bits.size() / static_cast<size_t>(b.stride) >= static_cast<size_t>(b.height);
}

// The bitmap as a one-bit cairo mask. cairo packs such rows in 32-bit words whose first pixel
// is the least significant bit on a little-endian machine, so each byte is mirrored there.
Surface mask_of(const Bitmap& b) {
    if (!well_formed(b)) return nullptr;
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_A1, b.width, b.height));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_surface_flush(s.get());
    unsigned char* data = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    const int row_bytes = (b.width + 7) / 8;
    const uint8_t last_mask = b.width % 8 ? static_cast<uint8_t>(0xFF << (8 - b.width % 8)) : 0xFF;
    for (int y = 0; y < b.height; ++y) {
        const uint8_t* from = &b.bits[static_cast<size_t>(y) * b.stride];
        unsigned char* to = data + static_cast<size_t>(y) * stride;
        for (int i = 0; i < row_bytes; ++i) {
            const uint8_t ink = i == row_bytes - 1 ? from[i] & last_mask : from[i];
            to[i] = std::endian::native == std::endian::little ? bits_reversed(ink) : ink;
        }
    }
    cairo_surface_mark_dirty(s.get());
    return s;
}

class PageDrawer {
public:
    explicit PageDrawer(cairo_t* cr) : cr_(cr) {}

    void draw(const Page& page) {
        cairo_save(cr_);
        cairo_scale(cr_, points_per_dot, points_per_dot);
        cairo_set_source_rgb(cr_, 0, 0, 0);
        for (const Mark& m : page.marks) {
            if (m.kind == Mark::Kind::image)
                draw_image(m);
            else
                draw_rectangle(m);
        }
        cairo_restore(cr_);
    }

private:
    void draw_image(const Mark& m) {
        if (!m.image) return;
        auto [entry, added] = masks_.try_emplace(m.image.get());
        if (added) entry->second = mask_of(*m.image);
        if (!entry->second) return;
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(entry->second.get());
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);  // dots stay sharp
        cairo_matrix_t at;
        cairo_matrix_init_translate(&at, -m.x, -m.y);
        cairo_pattern_set_matrix(pattern, &at);
        cairo_mask(cr_, pattern);
        cairo_pattern_destroy(pattern);
    }

    void draw_rectangle(const Mark& m) {
        if (m.width <= 0 || m.height <= 0) return;
        const double paper = 1.0 - std::clamp(m.shade_percent, 0, 100) / 100.0;
        cairo_set_source_rgb(cr_, paper, paper, paper);
        cairo_rectangle(cr_, m.x, m.y, m.width, m.height);
        cairo_fill(cr_);
        cairo_set_source_rgb(cr_, 0, 0, 0);
    }

    cairo_t* cr_;
    // One mask per distinct image, kept for the whole document so that cairo stores it once.
    std::unordered_map<const Bitmap*, Surface> masks_;
};

bool has_page(const Document& document) {
    return std::any_of(document.pages.begin(), document.pages.end(),
                       [](const Page& p) { return p.width > 0 && p.height > 0; });
}

// Draws the document on a PDF stream that hands its bytes to write.
bool draw_pdf(const Document& document, cairo_write_func_t write, void* closure,
              const PdfProgress& progress) {
    const int pages = pdf_page_count(document);
    Surface pdf(cairo_pdf_surface_create_for_stream(write, closure, 612, 792));
    if (cairo_surface_status(pdf.get()) != CAIRO_STATUS_SUCCESS) return false;
    cairo_pdf_surface_set_metadata(pdf.get(), CAIRO_PDF_METADATA_CREATOR, "Tarvinel");
    {
        std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(pdf.get()));
        PageDrawer drawer(cr.get());
        size_t printed = 0;
        const size_t most = Limits{}.max_pages;
        for (const Page& page : document.pages) {
            if (page.width <= 0 || page.height <= 0) continue;
            const int copies = std::clamp(page.copies, 1, max_copies);
            for (int c = 0; c < copies && printed < most; ++c, ++printed) {
                if (progress && !progress(static_cast<int>(printed) + 1, pages)) return false;
                cairo_pdf_surface_set_size(pdf.get(), page.width * points_per_dot,
                                           page.height * points_per_dot);
                drawer.draw(page);
                cairo_show_page(cr.get());
            }
        }
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return false;
    }
    cairo_surface_finish(pdf.get());
    return cairo_surface_status(pdf.get()) == CAIRO_STATUS_SUCCESS;
}

cairo_status_t append_to_vector(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::vector<uint8_t>*>(closure)->insert(
        static_cast<std::vector<uint8_t>*>(closure)->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t write_to_file(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<platform::OutputFile*>(closure)->write(data, length);  // finish() tells
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

int pdf_page_count(const Document& document) {
    size_t pages = 0;
    const size_t most = Limits{}.max_pages;
    for (const Page& page : document.pages) {
        if (page.width <= 0 || page.height <= 0) continue;
        pages += static_cast<size_t>(std::clamp(page.copies, 1, max_copies));
        if (pages >= most) return static_cast<int>(most);
    }
    return static_cast<int>(pages);
}

bool pdf_bytes(const Document& document, std::vector<uint8_t>& out, const PdfProgress& progress) {
    if (!has_page(document)) return false;
    std::vector<uint8_t> bytes;
    if (!draw_pdf(document, append_to_vector, &bytes, progress)) return false;
    out = std::move(bytes);
    return true;
}

bool write_pdf(const Document& document, const std::string& path, const PdfProgress& progress) {
    if (!has_page(document)) return false;
    auto copy = platform::ReplacementFile::begin(path);
    if (!copy) return false;
    if (!draw_pdf(document, write_to_file, &copy->file(), progress)) return false;
    return copy->commit();
}

}  // namespace render
