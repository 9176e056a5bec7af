// The three printer ports LPT1..LPT3 (port 0..2), in the shape of the old printer service: a
// status byte whose 0x80 bit means "not busy", and sending one byte at a time. Where each port
// goes is set by TARVINEL_LPT1..3 (a file in the program directory by default). Bytes are
// buffered per port and flushed at every wait, at exit and when the buffer fills; the jobs of a
// pdf: or print: port are rendered as their bytes arrive, each page going into the job's PDF
// when it ends, and the PDF is finished at the job's end (at exit, or when the port is pointed
// elsewhere, for a job that was not ended).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printer_target.h"

namespace platform {

constexpr uint8_t printer_not_busy = 0x80;

// Reads the port's status now (the target is opened on first use and re-read from the
// environment when TARVINEL_LPTn changed since).
uint8_t printer_status(int port);
// Queues one byte; returns the status after the send (0x80 set when the byte was taken).
uint8_t printer_send(int port, uint8_t byte);

// A job is every byte sent between two job ends: one print-service job, one connection, one
// PDF.
enum class JobEnd { done, waiting, failed };
// Hands the job on without blocking: what is queued goes out, a connection is closed; a pdf:
// job's PDF is finished and then replaces the file an earlier job left (until then that file
// stays as it was, and a job that fails or is cancelled leaves it so); a print-service job's
// document is finished and the job followed (see cups: below). `waiting` while the target still
// has bytes to take or the job is being followed; `failed` when the target failed during the
// job (the printer closed the connection, the PDF could not be made or written, the print
// service refused or did not print the job). The next byte starts a new job.
JobEnd printer_end_job(int port);
// The job is given up: what is queued is dropped, and a print-service job still being sent is
// cancelled with the service, so that no part of it is printed.
void printer_cancel_job(int port);
// Sleeps on the wall clock for at most ms, waking early when the target can take queued bytes
// (which it is then given).
void printer_wait(int port, int ms);
// Wall-clock milliseconds since the port last took a byte, or last reported ready.
int printer_stalled_ms(int port);

// The page a pdf: or print: port makes of each sheet of a job, when the job says so: an
// envelope job's page is the envelope itself, cut from where the envelope lies on the printed
// sheet. Without a cut every page is its whole sheet.
struct PageCut {
    int x = 0;  // the cut's top left corner on the sheet as printed (landscape: wider than high)
    int y = 0;
    int width = 0;  // dots; the cut may reach past the sheet, where nothing prints
    int height = 0;
    std::string media;  // the print service's name for the page's size, asked for with the job
    bool operator==(const PageCut&) const = default;
};
// The job being sent is cut so on a pdf: or print: port (other ports ignore it). It holds for
// this job only: the job's end, or its cancelling, forgets it.
void printer_set_job_cut(int port, const PageCut& cut);

// One job of a pdf: or print: port made into a PDF as it goes: the job's bytes are fed as they
// arrive and each page goes into the PDF when it ends, so that nothing grows with the job but
// the PDF itself.
class JobRendering {
public:
    virtual ~JobRendering() = default;
    virtual void feed(std::span<const uint8_t> bytes) = 0;
    // The job ends: its last page goes in and the PDF is finished. The number of pages in it;
    // 0 when the job printed no page (the PDF is then no file: nothing is written or handed
    // on, so an existing file stays), job_render_failed when the PDF could not be made.
    virtual int finish() = 0;
};
constexpr int job_render_failed = -1;
// Where the PDF's bytes go, in order.
using PdfSink = std::function<void(const uint8_t* data, size_t length)>;
// Starts a job's PDF: its bytes go to sink, each sheet cut as *cut says when the sheet ends
// (whole sheets while it holds none). The renderer sits above this layer: the program installs
// it at start-up, and until then those ports are never ready.
using JobRenderer =
    std::function<std::unique_ptr<JobRendering>(PdfSink sink, const std::optional<PageCut>* cut)>;
void set_job_renderer(JobRenderer renderer);
// A job's bytes are fed to its rendering in pieces of this size.
constexpr size_t rendered_piece_bytes = size_t{64} << 10;

// True when the port leads to a printer's paper feed (a device, a network printer, a queue of
// the print service sent PCL), false for plain files and for pdf: and print:, whose pages no feed
// has to catch up with.
bool printer_port_feeds_paper(int port);
// True when each job is rendered on its own (pdf:, print:): nothing a job downloads is there
// for the next one.
bool printer_port_renders_jobs(int port);

// Where a port goes when its TARVINEL_LPTn is unset: the settings file's choice, handed down by
// the program at start-up and whenever it changes (empty: the factory file LPTn.PCL). The
// environment wins over it; a command line's choice (set_port_override) wins over both.
void set_port_setting(int port, const std::string& target);
void set_port_override(int port, const std::optional<std::string>& target);
// TARVINEL_LPTn is set, so the settings file's choice is not used.
bool port_set_by_environment(int port);
// The target text the port follows now; empty for the factory file.
std::string port_target(int port);
// The forms a target text takes, and printer_target_valid: platform/printer_target.h.

// cups:QUEUE sends each job to that queue of the print service (cups: alone: the default
// queue) as PCL when the queue takes PCL, else as the PDF pdf: makes; cups:QUEUE/pcl and
// cups:QUEUE/pdf choose; lp:QUEUE sends PCL as it is (raw), print:QUEUE the PDF (lp: and
// print: alone: the default queue). The job is streamed as it is made and followed after its end
// until the service has printed it: printer_end_job says `waiting` until then, `failed` when the
// queue is missing or stopped, the job was cancelled or aborted, or the printer reports a
// problem (media-empty, offline, door-open, ...).
//
// Why the port's last job failed, or why the port is not ready, as a message for the screen;
// empty when there is nothing to say.
std::string printer_problem(int port);
// While a finished job is being followed: the message to show when the wait is given up (the
// job stays with the print service, printer_cancel_job leaves it there); empty otherwise.
std::string printer_leave_note(int port);
// The name the print service shows for the job being sent ("Tarvinel envelope"); forgotten at
// the job's end.
void printer_set_job_title(int port, const std::string& title);
// How long a followed job may stand still (no change of state, no page printed) before it is
// left with the print service and the job fails; 0 or less: the factory 600 seconds.
void set_print_wait_limit(int seconds);

void printer_flush_all();
void printer_close_all();
// Ends every port's job and forgets each port's choices, as the program starts.
void reset_printer_port_state();

}  // namespace platform
