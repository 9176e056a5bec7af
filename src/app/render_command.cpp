#include "app/render_command.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/disk.h"
#include "platform/file_io.h"
#include "platform/printer_port.h"
#include "print/barcode_font.h"
#include "print/envelope_job.h"
#include "render/bitmap_png.h"
#include "render/page.h"
#include "render/pdf_writer.h"
#include "setup/setups_file.h"

namespace {

// A saved job is read a piece at a time; a longer one is refused.
constexpr size_t max_render_file_bytes = size_t{256} << 20;
// Pictures of the sheets: at most this many files (a longer job goes whole into a PDF).
constexpr int max_render_pictures = 1000;

// A port's job read as it arrives, each sheet going into the PDF, cut as the job says, when
// the printer puts it out. The bar code is a drawing: it stays out of the PDF's text.
class PdfJob : public platform::JobRendering {
public:
    PdfJob(platform::PdfSink sink, const std::optional<platform::PageCut>* cut)
        : cut_(cut),
          writer_(std::move(sink), {barcode_font_id}),
          stream_([this](render::Page&& page) { add(std::move(page)); }) {}

    void feed(std::span<const uint8_t> bytes) override { stream_.feed(bytes); }

    int finish() override {
        stream_.finish();
        if (sheets_ == 0) return 0;
        return writer_.finish() ? sheets_ : platform::job_render_failed;
    }

private:
    void add(render::Page&& page) {
        if (page.width <= 0 || page.height <= 0) return;
        ++sheets_;
        if (cut_ && *cut_) {
            const platform::PageCut& c = **cut_;
            page = render::cut_page(page, c.x, c.y, c.width, c.height);
        }
        writer_.add(page);
    }

    const std::optional<platform::PageCut>* cut_;
    int sheets_ = 0;
    render::PdfWriter writer_;
    render::PclStream stream_;
};

std::unique_ptr<platform::JobRendering> job_to_pdf(platform::PdfSink sink,
                                                   const std::optional<platform::PageCut>* cut) {
    return std::make_unique<PdfJob>(std::move(sink), cut);
}

// The name ends with the lower-case tail, in either case.
bool ends_with_ignoring_case(const std::string& name, const std::string& tail) {
    return name.size() > tail.size() &&
           std::equal(
               tail.begin(), tail.end(), name.end() - static_cast<long>(tail.size()),
               [](char t, char c) { return std::tolower(static_cast<unsigned char>(c)) == t; });
}

// Where the sheets of a saved job go, each as it comes out of the reading.
class SheetOutput {
public:
    virtual ~SheetOutput() = default;
    // False when the sheet cannot be written (nothing is left written then) or when the output
    // takes no more sheets.
    virtual bool add(render::Page&& sheet) = 0;
    // The output is complete; false when it cannot be written (nothing is left written).
    virtual bool finish() = 0;
    virtual std::string written() const = 0;  // the file, or the first and last pictures
};

// A PDF written into a new copy of the file, which replaces it when the job has been read.
class PdfOutput : public SheetOutput {
public:
    explicit PdfOutput(const std::string& path)
        : copy_(platform::ReplacementFile::begin(path)),
          path_(path),
          writer_(
              [this](const uint8_t* data, size_t n) {
                  if (copy_) copy_->file().write(data, n);
              },
              {barcode_font_id}) {}

    bool add(render::Page&& sheet) override {
        if (!copy_) return false;
        writer_.add(sheet);
        return true;
    }
    bool finish() override { return copy_ && writer_.finish() && copy_->commit(); }
    std::string written() const override { return path_; }

private:
    std::unique_ptr<platform::ReplacementFile> copy_;
    std::string path_;
    render::PdfWriter writer_;
};

// 300-dpi pictures of the sheets: the output's own name for a job of one sheet, else numbered
// from 1. The first sheet waits until a second shows which. Pictures are written all or none.
class PngOutput : public SheetOutput {
public:
    explicit PngOutput(const std::string& path) : path_(path) {}
    ~PngOutput() override {
        if (!done_)
            for (const std::string& name : names_) platform::remove_file(name);
    }

    bool add(render::Page&& sheet) override {
        ++count_;
        if (count_ == 1) {
            first_ = std::move(sheet);
            return true;
        }
        if (count_ == 2 && !write(first_, numbered(1))) return false;
        first_ = render::Page{};
        return write(sheet, numbered(count_));
    }

    bool finish() override {
        if (count_ == 1 && !write(first_, path_)) return false;
        done_ = true;
        return true;
    }

    std::string written() const override {
        return names_.size() == 1 ? names_.front() : names_.front() + " ... " + names_.back();
    }

private:
    std::string numbered(int n) const {
        const size_t dot = path_.size() - 4;
        return path_.substr(0, dot) + "-" + std::to_string(n) + path_.substr(dot);
    }
    bool write(const render::Page& sheet, const std::string& name) {
        if (!platform::may_write(name) ||
            !render::write_bitmap_png(render::rasterize(sheet), name)) {
            for (const std::string& earlier : names_) platform::remove_file(earlier);
            names_.clear();
            return false;
        }
        names_.push_back(name);
        return true;
    }

    std::string path_;
    int count_ = 0;
    render::Page first_;
    std::vector<std::string> names_;
    bool done_ = false;
};

// Painting a picture costs with the area of its marks: pictures stop at this many dots of
// marks (1,900 wholly inked letter sheets), far above what a thousand real sheets hold.
constexpr size_t max_picture_ink_dots = 16'000'000'000;

}  // namespace

int run_render(const std::string& job, const std::string& output, bool envelope, std::FILE* out,
               std::FILE* err) {
    const bool pdf = ends_with_ignoring_case(output, ".pdf");
    if (!pdf && !ends_with_ignoring_case(output, ".png")) {
        std::fprintf(err, "tarvinel: %s: the output must be a .pdf or a .png file\n",
                     output.c_str());
        return 1;
    }
    const std::unique_ptr<platform::InputFile> input = platform::InputFile::open(job);
    if (!input) {
        std::fprintf(err, "tarvinel: %s: cannot be read\n", job.c_str());
        return 1;
    }
    if (input->size() > max_render_file_bytes) {
        std::fprintf(err, "tarvinel: %s: over %zu MB, too long for a printer job\n", job.c_str(),
                     max_render_file_bytes >> 20);
        return 1;
    }
    std::optional<platform::PageCut> cut;
    if (envelope) cut = envelope_page_cut(startup_setup());
    std::unique_ptr<SheetOutput> sheets;
    if (pdf)
        sheets = std::make_unique<PdfOutput>(output);
    else
        sheets = std::make_unique<PngOutput>(output);

    render::Limits limits;
    if (!pdf) limits.max_ink_dots = max_picture_ink_dots;
    int pages = 0;
    bool failed = false, full = false;
    render::PclStream stream(
        [&](render::Page&& page) {
            if (page.width <= 0 || page.height <= 0 || failed || full) return;
            if (cut) page = render::cut_page(page, cut->x, cut->y, cut->width, cut->height);
            if (!pdf && pages == max_render_pictures) {
                full = true;
                return;
            }
            if (sheets->add(std::move(page)))
                ++pages;
            else
                failed = true;
        },
        limits);
    std::vector<uint8_t> piece(size_t{1} << 20);
    size_t read = 0;
    while (!failed && !full && read < max_render_file_bytes) {
        const size_t n = input->read(piece.data(), piece.size());
        if (n == 0) break;
        read += n;
        stream.feed({piece.data(), n});
    }
    const render::Document document = stream.finish();
    if (failed) {
        std::fprintf(err, "tarvinel: %s: cannot be written\n", output.c_str());
        return 1;
    }
    if (pages == 0) {
        std::fprintf(err, "tarvinel: %s: the job prints no page\n", job.c_str());
        return 1;
    }
    if (!sheets->finish()) {
        std::fprintf(err, "tarvinel: %s: cannot be written\n", output.c_str());
        return 1;
    }
    if (full)
        std::fprintf(err,
                     "tarvinel: %s: over %d pages; the first %d as pictures (a .pdf holds "
                     "them all)\n",
                     job.c_str(), max_render_pictures, max_render_pictures);
    else if (document.limit_reached)
        std::fprintf(err, "tarvinel: %s: too large to render whole (over %s); the first %s only\n",
                     job.c_str(), render::describe_bound(document.bound, limits).c_str(),
                     pages == 1 ? "page" : (std::to_string(pages) + " pages").c_str());
    std::fprintf(out, "%s: %d page%s written to %s\n", job.c_str(), pages, pages == 1 ? "" : "s",
                 sheets->written().c_str());
    return 0;
}

void install_job_renderer() { platform::set_job_renderer(job_to_pdf); }
