#include "platform/port_transport.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/disk.h"

namespace platform {

namespace {

// A target that says it can take bytes yet takes none (a parallel port) is asked again this
// often while a wait lasts.
constexpr int wait_step_ms = 10;

int ms_until(PortClock::time_point until) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(until - PortClock::now()).count());
}

// A file's name in a message: its end when long, with "..." before it; bytes that do not print
// shown as '?'.
constexpr size_t shown_name_cells = 28;

std::string shown_file_name(const std::string& path) {
    std::string out = path.size() <= shown_name_cells
                          ? path
                          : "..." + path.substr(path.size() - (shown_name_cells - 3));
    for (char& c : out)
        if (c < ' ' || c > '~') c = '?';
    return out;
}

}  // namespace

std::string file_write_problem(const std::string& path, WriteTrouble trouble) {
    const std::string words = write_trouble_words(trouble);
    return " ERROR: CAN'T WRITE " + shown_file_name(path) + ".. " +
           (words.empty() ? "IS DISK FULL?" : words) + " ";
}

void PortTransport::sleep(int ms) {
    const auto until = PortClock::now() + std::chrono::milliseconds(ms);
    for (int left = ms_until(until); left > 0; left = ms_until(until))
        ::poll(nullptr, 0, std::min(left, wait_step_ms));
}

uint8_t FdTransport::status() {
    if (job_failed_) return port_ready_status;
    if (!open()) return port_busy_status;
    if (pending_.size() >= buffer_size && (!write_pending() || pending_.size() >= buffer_size))
        return port_busy_status;
    return port_ready_status;
}

void FdTransport::take(uint8_t byte) {
    if (!job_failed_) queue(byte);
}

void FdTransport::cancel_job() {
    pending_.clear();
    job_failed_ = false;
    close();
}

std::optional<JobEnd> FdTransport::end_of_bytes() {
    if (!pending_.empty()) write_pending();
    if (job_failed_) {
        job_failed_ = false;
        return JobEnd::failed;
    }
    if (!pending_.empty()) return JobEnd::waiting;
    return std::nullopt;
}

FdTransport::~FdTransport() {
    if (fd_ >= 0) ::close(fd_);
}

void FdTransport::wait(int ms) {
    const auto until = PortClock::now() + std::chrono::milliseconds(ms);
    for (int left = ms_until(until); left > 0; left = ms_until(until)) {
        if (!pending_.empty()) {
            const size_t before = pending_.size();
            if (fd_ >= 0) {
                pollfd w{fd_, POLLOUT, 0};
                ::poll(&w, 1, left);
            }
            write_pending();
            if (pending_.size() < before) return;
        }
        left = ms_until(until);
        if (left > 0) ::poll(nullptr, 0, std::min(left, wait_step_ms));
    }
}

void FdTransport::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void FdTransport::fail_job() {
    job_failed_ = true;
    pending_.clear();
    close();
}

void FdTransport::queue(uint8_t byte) {
    pending_.push_back(byte);
    last_byte_ = PortClock::now();
    if (pending_.size() >= buffer_size) write_pending();
}

bool FdTransport::write_pending() {
    if (job_failed_) {
        pending_.clear();
        return false;
    }
    if (!open()) {
        open_failed();
        return false;
    }
    size_t done = 0;
    bool ok = true;
    while (done < pending_.size()) {
        const uint8_t* from = pending_.data() + done;
        const size_t count = pending_.size() - done;
        const ssize_t n = is_socket_ ? ::send(fd_, from, count, MSG_NOSIGNAL | MSG_DONTWAIT)
                                     : ::write(fd_, from, count);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            ok = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
            write_error_ = n < 0 ? errno : 0;
            break;
        }
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(done));
    if (done > 0) progressed();
    if (!ok) write_failed();
    return ok;
}

void FdTransport::drain() {
    int stalled_ms = 0;
    while (!pending_.empty() && stalled_ms < drain_stall_ms) {
        const size_t before = pending_.size();
        if (!write_pending()) return;
        if (pending_.size() < before) {
            stalled_ms = 0;
            continue;
        }
        pollfd w{fd_, POLLOUT, 0};
        ::poll(&w, 1, 50);
        stalled_ms += 50;
    }
    pending_.clear();
}

}  // namespace platform
