#include "platform/spooler_transport.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "platform/pdf_transport.h"

extern char** environ;

namespace platform {

namespace {

// The lp options that ask for the cut page's media, sideways when it is wider than high.
std::vector<std::string> media_options_for(const PageCut& cut) {
    std::vector<std::string> options;
    if (!cut.media.empty()) options.insert(options.end(), {"-o", "media=" + cut.media});
    if (cut.width > cut.height) options.insert(options.end(), {"-o", "orientation-requested=4"});
    return options;
}

// The spooler is started when the first bytes of a job go out; until then it is ready when the
// program can be found.
bool spooler_available() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
        if (::access((dir + "/lp").c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

class SpoolerTransport final : public FdTransport {
public:
    SpoolerTransport(std::string queue, bool pdf) : queue_(std::move(queue)), renders_(pdf) {}

    uint8_t status() override {
        if (renders_) {
            if (job_failed_ || job_pdf_.active()) return port_ready_status;
            if (!job_renderer_installed()) return port_busy_status;
            return spooler_available() ? port_ready_status : port_busy_status;
        }
        if (job_failed_) return port_ready_status;  // the rest of the job is dropped
        if (fd_ < 0 && pending_.size() < buffer_size)
            return spooler_available() ? port_ready_status : port_busy_status;
        if (!open()) return port_busy_status;
        if (pending_.size() >= buffer_size && (!write_pending() || pending_.size() >= buffer_size))
            return port_busy_status;
        return port_ready_status;
    }

    void take(uint8_t byte) override {
        if (job_failed_) return;
        if (!renders_) {
            queue(byte);
            return;
        }
        if (!job_pdf_.active() && !start_rendering()) {
            job_failed_ = true;  // the rest of the job is dropped
            return;
        }
        job_pdf_.take(byte);
    }

    JobEnd end_job() override {
        if (job_pdf_.active() && render() == JobEnd::failed) job_failed_ = true;
        drop_rendering();
        cut_.reset();  // a job that sent nothing keeps no cut for the next one
        if (!pending_.empty()) write_pending();
        if (job_failed_) {
            job_failed_ = false;
            return JobEnd::failed;
        }
        if (!pending_.empty()) return JobEnd::waiting;
        FdTransport::close();  // the spooler reads the end of its job
        if (child_ > 0) {
            int status = 0;
            const pid_t ended = ::waitpid(child_, &status, WNOHANG);
            if (ended == 0) return JobEnd::waiting;
            child_ = -1;
            if (ended > 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
                return JobEnd::failed;
        }
        return JobEnd::done;
    }

    void cancel_job() override {
        pending_.clear();
        drop_rendering();
        cut_.reset();
        media_options_.clear();
        job_failed_ = false;
        if (child_ > 0) ::kill(child_, SIGTERM);  // before its input ends, so it hands nothing on
        close();
    }

    void flush() override {
        if (!pending_.empty()) write_pending();
    }

    void finish() override {
        if (job_pdf_.active()) render();
        drop_rendering();
        cut_.reset();
        drain();
        pending_.clear();
        close();
    }

    bool feeds_paper() const override { return !renders_; }
    bool renders_jobs() const override { return renders_; }
    bool rendering() const override { return job_pdf_.active(); }

private:
    // The spooler, started without a shell, reads the job from a socket pair as its standard
    // input (a socket, so that a spooler that died gives an error instead of a signal). A raw
    // job goes to the printer as it is; a PDF is printed by the print service.
    bool open() override {
        if (fd_ >= 0) return true;
        last_byte_ = PortClock::now();
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        // The command gets the default for the broken-pipe signal that this program ignores.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t default_signals;
        sigemptyset(&default_signals);
        sigaddset(&default_signals, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &default_signals);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        std::vector<std::string> args = {"lp"};
        if (!queue_.empty()) args.insert(args.end(), {"-d", queue_});
        if (!renders_) args.insert(args.end(), {"-o", "raw"});
        args.insert(args.end(), media_options_.begin(), media_options_.end());
        media_options_.clear();
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t child = -1;
        const int spawned =
            ::posix_spawnp(&child, "lp", &actions, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(pair[1]);
        if (spawned != 0) {
            ::close(pair[0]);
            return false;
        }
        ::fcntl(pair[0], F_SETFL, ::fcntl(pair[0], F_GETFL) | O_NONBLOCK);
        fd_ = pair[0];
        is_socket_ = true;
        child_ = child;
        return true;
    }

    // The spooler of the job is gone: the rest of the job goes nowhere.
    void open_failed() override { fail_job(); }
    void write_failed() override { fail_job(); }

    void close() override {
        FdTransport::close();
        if (child_ > 0) {
            // The spooler has its whole job once its input ends; give it a moment to hand it on.
            for (int waited = 0; waited < drain_stall_ms; waited += 10) {
                if (::waitpid(child_, nullptr, WNOHANG) != 0) break;
                ::usleep(10000);
            }
            child_ = -1;
        }
    }

    // A job is rendered whole before its spooler starts, its PDF held in memory.
    bool start_rendering() {
        PdfSink sink = [this](const uint8_t* data, size_t n) {
            if (pdf_.size() + n <= max_spooled_pdf_bytes)
                pdf_.insert(pdf_.end(), data, data + n);
            else
                job_failed_ = true;
        };
        if (job_pdf_.start(std::move(sink), &cut_)) return true;
        drop_rendering();
        return false;
    }

    // The rendered job ends: its PDF is queued for the spooler command, with the media the
    // job's cut asks for.
    JobEnd render() {
        const int pages = job_pdf_.finish();
        std::vector<uint8_t> pdf = std::exchange(pdf_, {});
        const std::optional<PageCut> cut = std::exchange(cut_, std::nullopt);
        if (pages < 0 || job_failed_) return JobEnd::failed;
        if (pages == 0) return JobEnd::done;  // a job without a page (a lone reset)
        media_options_ = cut ? media_options_for(*cut) : std::vector<std::string>{};
        pending_ = std::move(pdf);
        return JobEnd::done;
    }

    void drop_rendering() {
        job_pdf_.drop();
        std::vector<uint8_t>().swap(pdf_);
    }

    std::string queue_;
    bool renders_;
    pid_t child_ = -1;
    JobPdf job_pdf_;
    std::vector<uint8_t> pdf_;
    // The lp options for the rendered job's media, used when its spooler starts.
    std::vector<std::string> media_options_;
};

}  // namespace

std::unique_ptr<PortTransport> make_spooler_transport(const std::string& queue, bool pdf) {
    return std::make_unique<SpoolerTransport>(queue, pdf);
}

}  // namespace platform
