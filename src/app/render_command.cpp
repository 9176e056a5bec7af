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
#include "print/envelope_job.h"
#include "render/bitmap_png.h"
#include "render/page.h"
#include "render/pdf_writer.h"
#include "setup/setups_file.h"

namespace {

// A saved job is read whole; a longer one is refused.
constexpr size_t max_render_file_bytes = size_t{256} << 20;

int printed_pages(const render::Document& document) {
    return static_cast<int>(
        std::count_if(document.pages.begin(), document.pages.end(),
                      [](const render::Page& p) { return p.width > 0 && p.height > 0; }));
}

// Every printed sheet of the document cut to the same part.
void cut_pages(render::Document& document, const platform::PageCut& cut) {
    for (render::Page& page : document.pages)
        if (page.width > 0 && page.height > 0)
            page = render::cut_page(page, cut.x, cut.y, cut.width, cut.height);
}

// A port's job read as it arrives, each sheet going into the PDF, cut as the job says, when
// the printer puts it out.
class PdfJob : public platform::JobRendering {
public:
    PdfJob(platform::PdfSink sink, const std::optional<platform::PageCut>* cut)
        : cut_(cut),
          writer_(std::move(sink)),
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

// The pictures' file names: the output's own for one page, numbered from 1 for more.
std::vector<std::string> png_names(const std::string& output, int pages) {
    if (pages == 1) return {output};
    const std::string stem = output.substr(0, output.size() - 4);
    const std::string suffix = output.substr(output.size() - 4);
    std::vector<std::string> names;
    for (int n = 1; n <= pages; ++n) names.push_back(stem + "-" + std::to_string(n) + suffix);
    return names;
}

// Every sheet written, or none: pictures already written are removed when a later one fails.
bool write_pngs(const render::Document& document, const std::vector<std::string>& names) {
    for (const std::string& name : names)
        if (!platform::may_write(name)) return false;
    size_t written = 0;
    for (const render::Page& page : document.pages) {
        if (page.width <= 0 || page.height <= 0) continue;
        if (!render::write_bitmap_png(render::rasterize(page), names[written])) {
            for (size_t n = 0; n < written; ++n) platform::remove_file(names[n]);
            return false;
        }
        ++written;
    }
    return true;
}

}  // namespace

int run_render(const std::string& job, const std::string& output, bool envelope, std::FILE* out,
               std::FILE* err) {
    const bool pdf = ends_with_ignoring_case(output, ".pdf");
    if (!pdf && !ends_with_ignoring_case(output, ".png")) {
        std::fprintf(err, "tarvinel: %s: the output must be a .pdf or a .png file\n",
                     output.c_str());
        return 1;
    }
    const long long length = platform::file_length(job);
    if (length < 0) {
        std::fprintf(err, "tarvinel: %s: cannot be read\n", job.c_str());
        return 1;
    }
    if (static_cast<unsigned long long>(length) > max_render_file_bytes) {
        std::fprintf(err, "tarvinel: %s: over %zu MB, too long for a printer job\n", job.c_str(),
                     max_render_file_bytes >> 20);
        return 1;
    }
    std::vector<uint8_t> bytes;
    if (!platform::read_file(job, bytes) || bytes.size() > max_render_file_bytes) {
        std::fprintf(err, "tarvinel: %s: cannot be read\n", job.c_str());
        return 1;
    }
    render::Document document = render::render_pcl(bytes);
    const int pages = printed_pages(document);
    if (pages == 0) {
        std::fprintf(err, "tarvinel: %s: the job prints no page\n", job.c_str());
        return 1;
    }
    if (document.limit_reached)
        std::fprintf(err, "tarvinel: %s: too large to render whole; the first pages only\n",
                     job.c_str());
    if (envelope) cut_pages(document, envelope_page_cut(startup_setup()));
    const std::vector<std::string> names = pdf ? std::vector{output} : png_names(output, pages);
    if (!(pdf ? render::write_pdf(document, output) : write_pngs(document, names))) {
        std::fprintf(err, "tarvinel: %s: cannot be written\n", output.c_str());
        return 1;
    }
    std::string written = names.front();
    if (names.size() > 1) written += " ... " + names.back();
    std::fprintf(out, "%s: %d page%s written to %s\n", job.c_str(), pages, pages == 1 ? "" : "s",
                 written.c_str());
    return 0;
}

void install_job_renderer() { platform::set_job_renderer(job_to_pdf); }
