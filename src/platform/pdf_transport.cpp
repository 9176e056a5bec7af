#include "platform/pdf_transport.h"

#include <unistd.h>

#include <utility>

#include "platform/disk.h"
#include "platform/file_io.h"

namespace platform {

namespace {

JobRenderer job_renderer;

// A PDF can be written there: a file that may be replaced, in a directory that exists.
bool pdf_writable(const std::string& path) {
    if (path.empty() || path.back() == '/') return false;
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    return may_write(path) && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

class PdfFileTransport final : public PortTransport {
public:
    explicit PdfFileTransport(std::string path) : path_(std::move(path)) {}

    // The bytes of a job are taken while it is rendered; at the start of a job the port is
    // ready when the renderer is installed and the PDF can be written where the port says.
    uint8_t status() override {
        if (job_failed_ || pdf_.active()) return port_ready_status;
        if (!job_renderer_installed()) return port_busy_status;
        return pdf_writable(path_) ? port_ready_status : port_busy_status;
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
        if (!job_renderer_installed()) return false;
        copy_ = ReplacementFile::begin(path_);
        if (!copy_) return false;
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
        return copy && may_write(path_) && copy->commit() ? JobEnd::done : JobEnd::failed;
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
