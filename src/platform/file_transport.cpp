#include "platform/file_transport.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr unsigned parallel_port_major = 6;

class FileTransport final : public FdTransport {
public:
    explicit FileTransport(std::string path) : path_(std::move(path)) {}

    uint8_t status() override {
        if (job_failed_) return port_ready_status;  // the rest of the job is dropped
        if (!open()) return port_busy_status;
        if (pending_.size() >= buffer_size && (!write_pending() || pending_.size() >= buffer_size))
            return port_busy_status;
        if (parallel_device_) {
            int status = 0;
            if (::ioctl(fd_, LPGETSTATUS, &status) == 0) return static_cast<uint8_t>(status);
        }
        return port_ready_status;
    }

    void take(uint8_t byte) override {
        if (!job_failed_) queue(byte);
    }

    JobEnd end_job() override {
        if (!pending_.empty()) write_pending();
        if (job_failed_) {
            job_failed_ = false;
            return JobEnd::failed;
        }
        if (!pending_.empty()) return JobEnd::waiting;
        close();
        return JobEnd::done;
    }

    void cancel_job() override {
        pending_.clear();
        job_failed_ = false;
        close();
    }

    // Plain files are opened afresh for each burst, so a file removed meanwhile is made again;
    // a device or a pipe stays open for the whole job, as its reader expects.
    void flush() override {
        if (fd_ < 0 && pending_.empty()) return;
        if (!pending_.empty()) write_pending();
        if (fd_ >= 0 && pending_.empty() && regular_file_) close();
    }

    void finish() override {
        drain();
        pending_.clear();
        close();
    }

    bool feeds_paper() const override {
        struct stat st {};
        const bool plain = ::stat(path_.c_str(), &st) != 0 || S_ISREG(st.st_mode);
        return !plain;  // a device or a pipe to one
    }

private:
    bool open() override {
        if (fd_ >= 0) return true;
        last_byte_ = PortClock::now();
        // A printer device or pipe whose reader went away must fail the write, not end the
        // program.
        ::signal(SIGPIPE, SIG_IGN);  // the same every time: nothing to remember
        const int fd =
            ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
        if (fd < 0) return false;
        struct stat st {};
        const bool known = ::fstat(fd, &st) == 0;
        parallel_device_ =
            known && S_ISCHR(st.st_mode) && ::major(st.st_rdev) == parallel_port_major;
        regular_file_ = known && S_ISREG(st.st_mode);
        fd_ = fd;
        is_socket_ = false;
        return true;
    }

    std::string path_;
    bool parallel_device_ = false;
    bool regular_file_ = false;
};

// Takes nothing, ever.
class NoTransport final : public PortTransport {
public:
    uint8_t status() override { return port_busy_status; }
    void take(uint8_t) override {}
    JobEnd end_job() override { return JobEnd::done; }
    void cancel_job() override {}
    void finish() override {}
    bool feeds_paper() const override { return true; }
};

}  // namespace

std::unique_ptr<PortTransport> make_file_transport(const std::string& path) {
    return std::make_unique<FileTransport>(path);
}

std::unique_ptr<PortTransport> make_no_transport() { return std::make_unique<NoTransport>(); }

}  // namespace platform
