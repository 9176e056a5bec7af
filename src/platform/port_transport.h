// How a printer port's bytes reach its target: one transport a target (files and devices,
// network printers, the print service, PDF files), made afresh whenever the port is pointed
// elsewhere. printer_port.cpp keeps which transport each port has and hands it each call.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/printer_port.h"

namespace platform {

using PortClock = std::chrono::steady_clock;

constexpr uint8_t port_ready_status = 0x90;  // not busy, selected
constexpr uint8_t port_busy_status = 0x00;

enum class WriteTrouble;

// The message for a job whose file (a pdf: file, a plain file) could not be written: the file's
// name (its end, when long) and the cause (write_trouble's), the disk when there is none.
std::string file_write_problem(const std::string& path, WriteTrouble trouble);

class PortTransport {
public:
    PortTransport() : last_progress_(PortClock::now()) {}
    virtual ~PortTransport() = default;
    PortTransport(const PortTransport&) = delete;
    PortTransport& operator=(const PortTransport&) = delete;

    // The status byte now (printer_not_busy set when the next byte is taken).
    virtual uint8_t status() = 0;
    // One byte of the job, after status() said it is taken.
    virtual void take(uint8_t byte) = 0;
    virtual JobEnd end_job() = 0;
    virtual void cancel_job() = 0;
    // Sleeps at most ms, waking early when queued bytes went out.
    virtual void wait(int ms) { sleep(ms); }
    // Sleeps on the wall clock for ms.
    static void sleep(int ms);
    // Hands on what is queued, at every wait of the program.
    virtual void flush() {}
    // The port is left (at exit, or pointed elsewhere): what the job has goes out as far as it
    // can, without waiting long.
    virtual void finish() = 0;
    virtual bool feeds_paper() const = 0;
    virtual bool renders_jobs() const { return false; }
    // A job is being rendered now: every byte is taken, and the clock is not read per byte.
    virtual bool rendering() const { return false; }
    virtual std::string problem() const { return {}; }
    virtual std::string leave_note() const { return {}; }

    void set_cut(const PageCut& cut) { cut_ = cut; }
    void set_title(const std::string& title) { title_ = title; }
    // The target took a byte or reported ready.
    void progressed() { last_progress_ = PortClock::now(); }
    PortClock::time_point last_progress() const { return last_progress_; }

protected:
    std::optional<PageCut> cut_;  // how the job being sent is cut, when it says so
    std::string title_;           // the job's name for the print service
    PortClock::time_point last_progress_;
};

// A transport that writes to a file descriptor (a file, a device, a connection, a command's
// input): bytes are queued and written when the target takes them, without waiting.
class FdTransport : public PortTransport {
public:
    ~FdTransport() override;
    void wait(int ms) override;
    // Busy while the target cannot be opened, or the buffer is full and the target takes no
    // more; ready otherwise (and once the job has failed: the rest of it is dropped).
    uint8_t status() override;
    // Queued, unless the job has failed.
    void take(uint8_t byte) override;
    // What is queued is dropped, a failure forgotten, the target closed.
    void cancel_job() override;

protected:
    static constexpr size_t buffer_size = 4096;
    // At exit or when a port is pointed elsewhere, how long a target may take no bytes at all
    // before what is left is dropped.
    static constexpr int drain_stall_ms = 5000;

    // Opens the target when it is not open; false when it cannot be.
    virtual bool open() = 0;
    // The target failed while writing (write_error_ says why): by default it is closed and
    // opened afresh on the next use, the bytes it did not take staying queued.
    virtual void write_failed() { close(); }
    // The target could not be opened for queued bytes.
    virtual void open_failed() {}
    virtual void close();

    // The part of a job's end that every descriptor shares: what is queued is written, a failed
    // job is reported (and forgotten), a job with bytes left waits. Empty when every byte is out.
    std::optional<JobEnd> end_of_bytes();
    // Writes what the target takes now without waiting. False when the target failed.
    bool write_pending();
    // Sends everything queued, waiting for the target, unless it takes nothing for a while.
    void drain();
    void queue(uint8_t byte);
    // The rest of the job goes nowhere, and the job fails at its end.
    void fail_job();

    int fd_ = -1;
    bool is_socket_ = false;
    int write_error_ = 0;  // errno of the last write that failed
    // The target failed during this job: the rest of it is dropped and its end reports it.
    bool job_failed_ = false;
    std::vector<uint8_t> pending_;
    PortClock::time_point last_byte_{};
};

}  // namespace platform
