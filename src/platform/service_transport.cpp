#include "platform/service_transport.h"

#include <optional>
#include <utility>
#include <vector>

#include "platform/pdf_transport.h"
#include "platform/print_service.h"

namespace platform {

namespace {

constexpr size_t buffer_size = 4096;
// A queue is looked up again for a new job after this long.
constexpr auto queue_look_again = std::chrono::seconds(1);
// A followed job is asked about this often.
constexpr auto follow_step = std::chrono::milliseconds(200);
// A followed job that moves no further for this long is left with the print service.
constexpr int factory_wait_limit_s = 600;
int wait_limit_s = factory_wait_limit_s;

// The wait bound in words: "10 MINUTES", "1 MINUTE", "45 SECONDS".
std::string wait_limit_text() {
    const bool minutes = wait_limit_s % 60 == 0;
    const int count = minutes ? wait_limit_s / 60 : wait_limit_s;
    return std::to_string(count) + (minutes ? " MINUTE" : " SECOND") + (count == 1 ? "" : "S");
}

std::string capitals(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Texts of the service go on the screen in capitals, short enough for a message line.
std::string shown(const std::string& text, size_t most = 40) {
    std::string out = capitals(text.substr(0, most));
    for (char& c : out)
        if (c < ' ' || c > '~') c = ' ';
    return out;
}

// A queue's name as the service spells it, printable and short.
std::string name_shown(const std::string& name) {
    std::string out = name.substr(0, 24);
    for (char& c : out)
        if (c < ' ' || c > '~') c = ' ';
    return out;
}

std::string joined_reasons(const std::vector<std::string>& reasons) {
    std::string out;
    for (const std::string& r : reasons) out += (out.empty() ? "" : ", ") + r;
    return out;
}

class ServiceTransport final : public PortTransport {
public:
    ServiceTransport(std::string queue, QueueFormat format, bool raw)
        : target_(std::move(queue)),
          format_(format),
          raw_(raw),
          send_pdf_(format == QueueFormat::pdf) {}

    uint8_t status() override {
        if (job_failed_ || pdf_.active() || job_ || !pending_.empty()) return port_ready_status;
        look_at_queue();
        if (!problem_.empty()) return port_busy_status;
        if (send_pdf_ && !job_renderer_installed()) return port_busy_status;
        return port_ready_status;
    }

    void take(uint8_t byte) override {
        if (job_failed_) return;
        if (send_pdf_) {
            if (!pdf_.active() && !start_rendering()) {
                job_failed_ = true;  // the rest of the job is dropped
                return;
            }
            pdf_.take(byte);
            return;
        }
        pending_.push_back(byte);
        if (pending_.size() >= buffer_size) write_pcl();
    }

    // The job's end: its last page and PDF go in, the document is finished, and from then on
    // each call asks how the job stands until the service has printed it.
    JobEnd end_job() override {
        if (following_) return follow();
        if (pdf_.active()) {
            const int pages = pdf_.finish();
            if (pages < 0 && !job_failed_) {
                problem_ = " PRINTER " + printer_name() + ": THE PDF COULD NOT BE MADE ";
                job_failed_ = true;
            }
            if (pages > 0 && !job_) flush_pdf_head();
            std::vector<uint8_t>().swap(pdf_head_);
        }
        cut_.reset();
        if (!pending_.empty()) write_pcl();
        if (job_failed_) {
            if (job_) job_->cancel();
            end_following();
            job_failed_ = false;
            return JobEnd::failed;
        }
        if (!job_) {  // the job sent nothing
            end_following();
            return JobEnd::done;
        }
        std::string why;
        if (!job_->finish(&why)) {
            problem_ = " PRINTER " + printer_name() + ": " + shown(why) + " ";
            job_->cancel();
            end_following();
            return JobEnd::failed;
        }
        following_ = true;
        progressed();
        last_follow_ = {};
        return follow();
    }

    // A job the service has whole stays with it; one still being sent is cancelled.
    void cancel_job() override {
        if (job_ && !following_) job_->cancel();
        end_following();
        pending_.clear();
        pdf_.drop();
        cut_.reset();
        job_failed_ = false;
    }

    void wait(int ms) override {
        if (!pending_.empty()) {
            write_pcl();
            return;
        }
        sleep(ms);
    }

    void flush() override {
        if (!pending_.empty()) write_pcl();
    }

    // The job goes to the service whole; it is not followed any further.
    void finish() override {
        if (!following_ && (pdf_.active() || job_ || !pending_.empty())) end_job();
        end_following();
        pdf_.drop();
        cut_.reset();
        pending_.clear();
        job_failed_ = false;
    }

    bool feeds_paper() const override { return !send_pdf_; }
    bool renders_jobs() const override { return send_pdf_; }
    bool rendering() const override { return pdf_.active(); }
    std::string problem() const override { return problem_; }
    std::string leave_note() const override {
        if (!following_) return {};
        return " JOB LEFT WITH THE PRINT SERVICE (PRINTER " + printer_name() + ") ";
    }

private:
    std::string printer_name() const {
        return name_shown(queue_name_.empty() ? target_ : queue_name_);
    }

    // Looks at the queue before a job: what goes to it, and what keeps a job from being sent
    // (no print service, no such queue, a queue that is stopped or takes no jobs).
    void look_at_queue() {
        const auto now = PortClock::now();
        if (queue_known_ && now - queue_seen_ < queue_look_again) return;
        queue_seen_ = now;
        queue_known_ = true;
        problem_.clear();
        bool running = false;
        const std::optional<PrintQueue> q = find_print_queue(target_, &running);
        if (!running) {
            problem_ = " THE PRINT SERVICE IS NOT RUNNING - JOB NOT SENT ";
            return;
        }
        if (!q) {
            problem_ = target_.empty() ? " NO DEFAULT PRINTER - JOB NOT SENT "
                                       : " NO PRINTER " + name_shown(target_) + " - JOB NOT SENT ";
            return;
        }
        queue_name_ = q->name;
        send_pdf_ =
            format_ == QueueFormat::pdf || (format_ == QueueFormat::chosen && !q->takes_pcl);
        if (q->state == QueueState::stopped || !q->accepting) {
            std::vector<std::string> reasons = printing_problems(q->reasons);
            if (reasons.empty())
                reasons.emplace_back(q->accepting ? "stopped" : "not accepting jobs");
            problem_ = " PRINTER " + printer_name() + " STOPPED (" +
                       shown(joined_reasons(reasons)) + ") - JOB NOT SENT ";
            return;
        }
        // A queue with a driver that takes PCL is told so; any other queue passes the bytes on.
        pcl_format_ = !raw_ && !q->raw && q->takes_pcl ? "application/vnd.hp-PCL"
                                                       : "application/vnd.cups-raw";
    }

    // The job is created with the service: its name, and for a PDF the envelope's media.
    bool start_job(const std::string& format) {
        std::vector<std::string> options;
        if (send_pdf_ && cut_) {
            if (!cut_->media.empty()) options.push_back("media=" + cut_->media);
            if (cut_->width > cut_->height) options.emplace_back("orientation-requested=4");
        }
        std::string why;
        job_ = PrintServiceJob::start(queue_name_, title_.empty() ? "Tarvinel" : title_, format,
                                      options, &why);
        if (job_) return true;
        problem_ = " PRINTER " + printer_name() + ": " + shown(why) + " - JOB NOT SENT ";
        job_failed_ = true;
        return false;
    }

    void service_failed() {
        if (problem_.empty())
            problem_ = " PRINTER " + printer_name() + ": THE PRINT SERVICE STOPPED TAKING THE JOB ";
        job_failed_ = true;
    }

    // A PCL job's queued bytes go to the service as they are.
    bool write_pcl() {
        if (job_failed_) {
            pending_.clear();
            return false;
        }
        if (pending_.empty()) return true;
        if (!job_ && !start_job(pcl_format_)) {
            pending_.clear();
            return false;
        }
        const bool ok = job_->write(pending_.data(), pending_.size());
        pending_.clear();
        progressed();
        if (!ok) service_failed();
        return ok;
    }

    bool start_rendering() {
        PdfSink sink = [this](const uint8_t* data, size_t n) { pdf_write(data, n); };
        return pdf_.start(std::move(sink), &cut_);
    }

    void flush_pdf_head() {
        if (job_failed_ || pdf_head_.empty()) return;
        if (!job_ && !start_job("application/pdf")) return;
        if (!job_->write(pdf_head_.data(), pdf_head_.size())) service_failed();
        std::vector<uint8_t>().swap(pdf_head_);
    }

    // The PDF's bytes as the renderer writes them. The job is created once its start is in
    // hand, when the job has said how its pages are cut, so the service is asked for the right
    // media.
    void pdf_write(const uint8_t* data, size_t length) {
        if (job_failed_) return;
        if (!job_) {
            pdf_head_.insert(pdf_head_.end(), data, data + length);
            if (pdf_head_.size() >= rendered_piece_bytes) flush_pdf_head();
            return;
        }
        if (!job_->write(data, length)) service_failed();
    }

    // The job is no longer this port's: it stays with the service as it stands.
    void end_following() {
        job_.reset();
        following_ = false;
        queue_known_ = false;
        title_.clear();
        std::vector<uint8_t>().swap(pdf_head_);
    }

    JobEnd follow() {
        const auto now = PortClock::now();
        if (now - last_follow_ < follow_step) return JobEnd::waiting;
        last_follow_ = now;
        bool moved = false;
        std::string why;
        switch (job_->follow(&moved, &why)) {
            case PrintServiceJob::State::completed: end_following(); return JobEnd::done;
            case PrintServiceJob::State::failed: {
                // A job the service ended is over; one a printer holds up stays with the
                // service.
                const bool ended = why.rfind("JOB ", 0) == 0;
                problem_ = " PRINTER " + printer_name() + ": " + shown(why) +
                           (ended ? " " : " - JOB LEFT WITH THE PRINT SERVICE ");
                end_following();
                return JobEnd::failed;
            }
            case PrintServiceJob::State::pending: break;
        }
        if (moved) last_progress_ = now;
        if (now - last_progress_ > std::chrono::seconds(wait_limit_s)) {
            problem_ = " PRINTER " + printer_name() + ": NOT PRINTED IN " + wait_limit_text() +
                       " - JOB LEFT WITH THE PRINT SERVICE ";
            end_following();
            return JobEnd::failed;
        }
        return JobEnd::waiting;
    }

    std::string target_;  // the queue as the target names it (empty: the default)
    QueueFormat format_;
    bool raw_;
    // The last look at the queue: when, what it is sent, and what is wrong with it.
    bool queue_known_ = false;
    bool send_pdf_;
    PortClock::time_point queue_seen_{};
    std::string problem_;
    std::string queue_name_;  // as the service names it (the default's own name)
    std::string pcl_format_;
    // The job: its PCL not yet written, its PDF (whose start is held until the job's page cut
    // is known), the job with the service, and whether it is being followed.
    bool job_failed_ = false;
    std::vector<uint8_t> pending_;
    JobPdf pdf_;
    std::vector<uint8_t> pdf_head_;
    std::unique_ptr<PrintServiceJob> job_;
    bool following_ = false;
    PortClock::time_point last_follow_{};
};

}  // namespace

void set_print_wait_limit(int seconds) {
    wait_limit_s = seconds > 0 ? seconds : factory_wait_limit_s;
}

std::unique_ptr<PortTransport> make_service_transport(const std::string& queue, QueueFormat format,
                                                      bool raw) {
    return std::make_unique<ServiceTransport>(queue, format, raw);
}

}  // namespace platform
