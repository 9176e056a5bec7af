// The three printer ports LPT1..LPT3 (port 0..2), in the shape of the old printer service: a
// status byte whose 0x80 bit means "not busy", and sending one byte at a time. Where each port
// goes is set by TARVINEL_LPT1..3 (a file in the program directory by default). Bytes are
// buffered per port and flushed at every wait, at exit and when the buffer fills; the jobs of a
// pdf: or print: port are rendered at their end (at exit, or when the port is pointed elsewhere,
// for a job that was not ended).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

constexpr uint8_t printer_not_busy = 0x80;

// Reads the port's status now (the target is opened on first use and re-read from the
// environment when TARVINEL_LPTn changed since).
uint8_t printer_status(int port);
// Queues one byte; returns the status after the send (0x80 set when the byte was taken).
uint8_t printer_send(int port, uint8_t byte);

// A job is every byte sent between two job ends: one spooler command, one connection, one PDF.
enum class JobEnd { done, waiting, failed, stopped };
// While a job's PDF is written: called before page `page` (1..pages) goes in; false stops the
// writing, and the job ends `stopped` with nothing written or handed on.
using PageProgress = std::function<bool(int page, int pages)>;
// Hands the job on without blocking: what is queued goes out, then a spooler's input is closed
// and its command's result read, a connection closed; a pdf: or print: job is rendered first
// (a pdf: job is then written, replacing the file an earlier job left), telling progress how
// the writing goes. `waiting` while the target still has bytes to take or the spooler still runs;
// `failed` when the target failed during the job (the spooler could not start, stopped reading
// or ended in error); `stopped` when progress stopped the writing (an earlier file stays). The
// next byte starts a new job.
JobEnd printer_end_job(int port, const PageProgress& progress = {});
// The job is given up: what is queued is dropped and a spooler's command stopped before it can
// hand the part it has on.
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
    std::string media;  // the print system's name for the page's size, handed to lp
    bool operator==(const PageCut&) const = default;
};
// The job being sent is cut so on a pdf: or print: port (other ports ignore it). It holds for
// this job only: the job's end, or its cancelling, forgets it.
void printer_set_job_cut(int port, const PageCut& cut);

// The pages of a job for a pdf: or print: port as the bytes of a PDF file, each sheet cut as the
// job asked (cut is null for whole sheets), telling progress how the writing goes. The renderer
// sits above this layer: the program installs it at start-up, and until then those ports are
// never ready. Returns the number of pages put in pdf; 0 when the job prints no page (nothing is
// then written or handed on, so an existing file stays), job_render_failed when the PDF could
// not be made, job_render_stopped when progress stopped it.
using JobRenderer = std::function<int(std::span<const uint8_t> job, const PageCut* cut,
                                      const PageProgress& progress, std::vector<uint8_t>& pdf)>;
constexpr int job_render_failed = -1;
constexpr int job_render_stopped = -2;
void set_job_renderer(JobRenderer renderer);
// A job for a pdf: or print: port is held in memory until its end; a longer one fails.
constexpr size_t max_rendered_job_bytes = size_t{256} << 20;

// True when the port leads to a printer's paper feed (a device, a network printer, a spooler
// queue), false for plain files and for pdf: and print:, whose pages no feed has to catch up
// with.
bool printer_port_feeds_paper(int port);
// True when each job is rendered on its own (pdf:, print:): nothing a job downloads is there
// for the next one.
bool printer_port_renders_jobs(int port);

void printer_flush_all();
void printer_close_all();

}  // namespace platform
