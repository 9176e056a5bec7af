#include "platform/pdf_transport.h"

#include <utility>

#include "platform/disk.h"
#include "platform/file_io.h"

namespace platform {

namespace {

JobRenderer job_renderer;

// Why no PDF can be written at path: the file's or its folder's trouble (write_trouble), none
// when it can be. A path naming no file (empty, or a folder's with '/' at its end) is a folder.
WriteTrouble pdf_trouble(const std::string& path) {
    if (path.empty() || path.back() == '/') return WriteTrouble::folder;
    return write_trouble(path);
}

class PdfFileTransport final : public PortTransport {
public:
    explicit PdfFileTransport(std::string path) : path_(std::move(path)) {}

    // The bytes of a job are taken while it is rendered; at the start of a job the port is
    // ready when the renderer is installed and the PDF can be written where the port says.
    uint8_t status() override {
        if (job_failed_ || pdf_.active()) return port_ready_status;
        problem_.clear();
        if (!job_renderer_installed()) return port_busy_status;
        const WriteTrouble trouble = pdf_trouble(path_);
        if (trouble == WriteTrouble::none) return port_ready_status;
        problem_ = file_write_problem(path_, trouble);
        return port_busy_status;
    }

    void take(uint8_t byte) override {
        if (job_failed_) return;
        if (!pdf_.active() && !start()) {
            job_failed_ = true;  // the rest of the job is dropped
            return;
        }
        pdf_.take(byte);
    }

    JobEnd end_job() override {
        if (pdf_.active() && render() == JobEnd::failed) job_failed_ = true;
        drop();  // a job that sent nothing keeps no cut for the next one
        if (job_failed_) {
            job_failed_ = false;
            return JobEnd::failed;
        }
        return JobEnd::done;
    }

    void cancel_job() override {
        drop();
        job_failed_ = false;
    }

    // The file's trouble, or the disk's, when the PDF could not be written; empty when the
    // renderer failed or is missing (the printer's own message then).
    std::string problem() const override { return problem_; }

    void finish() override {
        if (pdf_.active()) render();
        drop();
    }

    bool feeds_paper() const override { return false; }
    bool renders_jobs() const override { return true; }
    bool rendering() const override { return pdf_.active(); }

private:
    // The job's PDF goes into a new copy of the file. False when none can be made.
    bool start() {
        problem_.clear();
        if (!job_renderer_installed()) return false;
        copy_ = ReplacementFile::begin(path_);
        if (!copy_) {
            problem_ = file_write_problem(path_, pdf_trouble(path_));
            return false;
        }
        PdfSink sink = [file = &copy_->file()](const uint8_t* data, size_t n) {
            file->write(data, n);
        };
        if (pdf_.start(std::move(sink), &cut_)) return true;
        drop();
        return false;
    }

    // The job ends: its PDF is finished and replaces the file. done when that was done.
    JobEnd render() {
        const int pages = pdf_.finish();
        std::unique_ptr<ReplacementFile> copy = std::move(copy_);
        cut_.reset();
        if (pages < 0 || job_failed_) return JobEnd::failed;
        if (pages == 0)
            return JobEnd::done;  // a job without a page (a lone reset) replaces nothing
        // A file the user made read-only while the job ran is not replaced either.
        if (copy && may_write(path_) && copy->commit()) return JobEnd::done;
        problem_ = file_write_problem(path_, pdf_trouble(path_));
        return JobEnd::failed;
    }

    // The rendering and the new copy are dropped: the file stays as it was.
    void drop() {
        pdf_.drop();
        copy_.reset();
        cut_.reset();
    }

    std::string path_;
    JobPdf pdf_;
    std::unique_ptr<ReplacementFile> copy_;
    bool job_failed_ = false;
    std::string problem_;  // why the last job failed, or the port is not ready
};

}  // namespace

void set_job_renderer(JobRenderer renderer) { job_renderer = std::move(renderer); }

bool job_renderer_installed() { return static_cast<bool>(job_renderer); }

bool JobPdf::start(PdfSink sink, const std::optional<PageCut>* cut) {
    if (!job_renderer) return false;
    rendering_ = job_renderer(std::move(sink), cut);
    if (!rendering_) drop();
    return rendering_ != nullptr;
}

void JobPdf::feed() {
    if (rendering_ && !job_.empty()) rendering_->feed(job_);
    job_.clear();
}

int JobPdf::finish() {
    feed();
    const int pages = rendering_ ? rendering_->finish() : job_render_failed;
    rendering_.reset();
    return pages;
}

void JobPdf::drop() {
    rendering_.reset();
    std::vector<uint8_t>().swap(job_);
}

std::unique_ptr<PortTransport> make_pdf_file_transport(const std::string& path) {
    return std::make_unique<PdfFileTransport>(path);
}

}  // namespace platform
