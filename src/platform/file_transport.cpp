#include "platform/file_transport.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

#include "platform/disk.h"

namespace platform {

namespace {

constexpr unsigned parallel_port_major = 6;

// What keeps bytes from being appended to a plain file at path: write_trouble's causes, less
// those that are no trouble here. A device or a pipe is opened as it is (a printer that does not
// answer is the printer's own trouble, as is a device that is not there), and a file that is
// there is written in place, whatever its folder allows.
WriteTrouble append_trouble(const std::string& path) {
    if (path.starts_with("/dev/")) return WriteTrouble::none;
    const WriteTrouble trouble = write_trouble(path);
    if (trouble == WriteTrouble::not_a_file) return WriteTrouble::none;
    if (trouble == WriteTrouble::folder_read_only && path_exists(path)) return WriteTrouble::none;
    return trouble;
}

// A write that failed because the disk or the file's size limit is full: the job cannot go on.
bool disk_is_full(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

class FileTransport final : public FdTransport {
public:
    explicit FileTransport(std::string path) : path_(std::move(path)) {}

    // A parallel port says its own status once the buffer lets a byte through.
    uint8_t status() override {
        const uint8_t buffered = FdTransport::status();
        if (buffered != port_ready_status || job_failed_ || !parallel_device_) return buffered;
        int status = 0;
        if (::ioctl(fd_, LPGETSTATUS, &status) == 0) return static_cast<uint8_t>(status);
        return buffered;
    }

    JobEnd end_job() override {
        if (const std::optional<JobEnd> end = end_of_bytes()) return *end;
        close();
        return JobEnd::done;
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

    // The file's trouble, or the disk's, when a plain file could not be written; empty for a
    // device or a pipe (the printer's own message then).
    std::string problem() const override { return problem_; }

private:
    // A full disk fails the job (the rest of it is dropped); anything else is tried again.
    void write_failed() override {
        if (!disk_is_full(write_error_)) {
            close();
            return;
        }
        problem_ = file_write_problem(path_, WriteTrouble::none);
        fail_job();
    }

    bool open() override {
        if (fd_ >= 0) return true;
        last_byte_ = PortClock::now();
        problem_.clear();
        if (const WriteTrouble trouble = append_trouble(path_); trouble != WriteTrouble::none) {
            problem_ = file_write_problem(path_, trouble);
            return false;
        }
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
    std::string problem_;  // why the file could not be written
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
