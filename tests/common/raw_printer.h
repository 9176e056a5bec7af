// A network printer that takes raw jobs, on a free port of the loopback interface: each
// connection is one job, its bytes kept, and appended to a file when one is named (as a port's
// file would have them). socket://127.0.0.1:PORT reaches it; like any printer on a network it
// feeds paper, so jobs sent to it pause between envelopes.
#pragma once
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class RawPrinter {
public:
    explicit RawPrinter(std::string file = {}) : file_(std::move(file)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::listen(listener_, 8) == 0 &&
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
        live().push_back(this);
    }
    ~RawPrinter() {
        std::erase(live(), this);
        stop_ = true;
        thread_.join();
        for (const Job& j : open_) ::close(j.fd);
        ::close(listener_);
    }
    RawPrinter(const RawPrinter&) = delete;
    RawPrinter& operator=(const RawPrinter&) = delete;

    std::string target() const { return "socket://127.0.0.1:" + std::to_string(port_); }

    // Waits until every connection made so far has ended and its bytes are kept.
    void settle() {
        const int asked = ++asked_;
        for (int i = 0; i < 600 && idle_pass_ < asked; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The jobs received whole, in order.
    std::vector<std::string> jobs() {
        settle();
        const std::lock_guard<std::mutex> hold(mutex_);
        return jobs_;
    }

    // Every printer of the test settles (before a test reads a port's file).
    static void settle_all() {
        for (RawPrinter* p : live()) p->settle();
    }

private:
    struct Job {
        int fd;
        std::string bytes;
    };
    static std::vector<RawPrinter*>& live() {
        static std::vector<RawPrinter*> printers;
        return printers;
    }

    void serve() {
        while (!stop_) {
            const int asked = asked_;
            std::vector<pollfd> fds{{listener_, POLLIN, 0}};
            for (const Job& j : open_) fds.push_back({j.fd, POLLIN, 0});
            const int ready = ::poll(fds.data(), fds.size(), 20);
            if (ready == 0 && open_.empty()) {
                idle_pass_ = asked;
                continue;
            }
            if (fds[0].revents & POLLIN) {
                const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) open_.push_back({fd, {}});
            }
            for (size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                Job& job = open_[i - 1];
                char buffer[65536];
                const ssize_t n = ::read(job.fd, buffer, sizeof buffer);
                if (n > 0) {
                    job.bytes.append(buffer, static_cast<size_t>(n));
                    continue;
                }
                ::close(job.fd);
                job.fd = -1;
                if (!file_.empty())
                    if (FILE* f = std::fopen(file_.c_str(), "ab")) {
                        std::fwrite(job.bytes.data(), 1, job.bytes.size(), f);
                        std::fclose(f);
                    }
                const std::lock_guard<std::mutex> hold(mutex_);
                jobs_.push_back(std::move(job.bytes));
            }
            std::erase_if(open_, [](const Job& j) { return j.fd < 0; });
        }
    }

    std::string file_;
    int listener_ = -1;
    int port_ = 0;
    std::vector<Job> open_;  // the serving thread's own
    std::mutex mutex_;
    std::vector<std::string> jobs_;
    std::atomic<bool> stop_{false};
    std::atomic<int> asked_{0};
    std::atomic<int> idle_pass_{0};
    std::thread thread_;
};
