#include "platform/socket_transport.h"

#include <linux/sockios.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

constexpr int printer_connect_timeout_ms = 2000;
// A network printer ends its job when we close: after this long without bytes the job is over
// (every job ends its page itself).
constexpr auto job_idle_close = std::chrono::seconds(10);

class SocketTransport final : public FdTransport {
public:
    SocketTransport(std::string host, std::string service)
        : host_(std::move(host)), service_(std::move(service)) {}

    JobEnd end_job() override {
        if (const std::optional<JobEnd> end = end_of_bytes()) return *end;
        if (fd_ >= 0) {
            const JobEnd delivery = connection_delivery();
            if (delivery == JobEnd::waiting) return delivery;
            if (delivery == JobEnd::failed) {
                close();
                return delivery;
            }
        }
        close();  // the printer ends its connection
        return JobEnd::done;
    }

    void flush() override {
        if (fd_ < 0 && pending_.empty()) return;
        if (!pending_.empty()) write_pending();
        if (fd_ >= 0 && pending_.empty() && PortClock::now() - last_byte_ > job_idle_close) close();
    }

    void finish() override {
        drain();
        pending_.clear();
        close();
    }

    bool feeds_paper() const override { return true; }

private:
    bool open() override {
        if (fd_ >= 0) return true;
        last_byte_ = PortClock::now();
        if (host_.empty()) return false;
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (::getaddrinfo(host_.c_str(), service_.c_str(), &hints, &found) != 0) return false;
        for (addrinfo* a = found; a; a = a->ai_next) {
            const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                    a->ai_protocol);
            if (fd < 0) continue;
            bool up = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
            if (!up && errno == EINPROGRESS) {
                pollfd w{fd, POLLOUT, 0};
                int error = 0;
                socklen_t len = sizeof error;
                up = ::poll(&w, 1, printer_connect_timeout_ms) == 1 &&
                     ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
            }
            if (up) {
                ::freeaddrinfo(found);
                fd_ = fd;
                is_socket_ = true;
                unsent_ = -1;
                return true;
            }
            ::close(fd);
        }
        ::freeaddrinfo(found);
        return false;
    }

    // A printer that closed the connection has lost the job's start: the rest of the job never
    // goes to a connection of its own.
    void write_failed() override { fail_job(); }

    // At a job's end, whether the printer has taken every byte sent on its connection: the
    // bytes the kernel still holds (sent or not, but not acknowledged) count as not taken. A
    // connection the printer closed or broke fails the job. The job stalls while that count
    // does not fall.
    JobEnd connection_delivery() {
        pollfd f{fd_, POLLIN | POLLRDHUP, 0};
        ::poll(&f, 1, 0);
        int error = 0;
        socklen_t len = sizeof error;
        ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &len);
        if (error != 0 || (f.revents & (POLLERR | POLLHUP)) != 0) return JobEnd::failed;
        int unsent = 0;
        if (::ioctl(fd_, SIOCOUTQ, &unsent) != 0) return JobEnd::done;  // the system cannot say
        if (unsent == 0) return JobEnd::done;
        // Bytes are left: a printer that has closed its end will never take them.
        if ((f.revents & POLLRDHUP) != 0) return JobEnd::failed;
        if (unsent_ < 0 || unsent < unsent_) progressed();
        unsent_ = unsent;
        return JobEnd::waiting;
    }

    std::string host_;
    std::string service_;
    int unsent_ = -1;  // the bytes the printer had not taken when last asked
};

}  // namespace

std::unique_ptr<PortTransport> make_socket_transport(const std::string& host,
                                                     const std::string& service) {
    return std::make_unique<SocketTransport>(host, service);
}

}  // namespace platform
