// The printer channel: every byte for the laser printer goes through here, one at a time, to
// the port the live setup names (read again for every byte, so a change takes effect at once).
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/printer_port.h"

// Escape sequences sent since the program started; the quit sequence resets the printer only
// when it is non-zero.
extern uint16_t printer_command_count;
// 0: the printer holds none of our fonts or pictures, so the next envelope job resets it and
// downloads them again. Each download adds 1.
extern uint16_t printer_resources_loaded;

// What the printer holds of ours is no longer known (another setup, fonts or pictures changed,
// a job stopped halfway): the next job resets it and downloads everything again.
void forget_printer_resources();
// A font or picture of ours has gone down to the printer.
void note_printer_resource_loaded();
// Run state back to start-up: no commands sent, nothing held, waiting with the screen alive.
void reset_printer_state();

// Waits while the port reports busy, then sends; the status returned by the send. While it
// waits, Esc abandons the job: a message says so and BreakRequested returns to the main loop.
// An unattended run gives the job up instead when the printer takes nothing for too long.
uint8_t printer_send_byte(uint8_t byte);
// The byte that ends a page (form feed).
inline constexpr uint8_t form_feed = 12;
// Every job ends here after its last byte: waits as printer_send_byte does until the printer
// has taken the whole job, then hands it on (a spooler command gets the end of its input and
// its result is read). False, after the busy message, when the printer did not take the job.
// A pdf: or print: job's pages went into its PDF as the job went; here the PDF is finished.
bool printer_end_job();
// The job being sent makes pages of this cut of each sheet on a pdf: or print: port (an
// envelope job: the envelope itself); forgotten at the job's end. Nothing while capturing.
void printer_set_page_cut(const platform::PageCut& cut);
// The name the print service shows for the job about to be sent ("Tarvinel envelope"); set
// before the job's first byte, forgotten at its end.
void printer_set_job_title(const std::string& title);
// Runs without a keyboard (print-only) cannot press Esc: while the printer takes nothing they
// wait on the wall clock, and after stall_limit_ms without a byte taken the job is given up
// with the busy message. 0, the default, waits with the screen alive for as long as it takes.
void printer_set_unattended(int stall_limit_ms);
// The bytes of a NUL-terminated text, nothing before or after.
void printer_send_text(const char* text);
// ESC and the text; counts the command.
void printer_send_command(const char* text);
// ESC and the printf-formatted text (at most 63 bytes); counts the command.
void printer_send_commandf(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
// The printer reset ESC "E": the page ends and the printer forgets our fonts and macros, so
// the next envelope job downloads them again. Every job that resets goes through here.
void printer_reset();
// Solid black rules (100 % shading) of the given thickness, top left corner at (x, y), in dots.
void printer_horizontal_rule(int x, int y, int length, int thickness);
void printer_vertical_rule(int x, int y, int length, int thickness);
// A frame of four rules: top, left, right (ending at x + width - 1), bottom (ending at
// y + height - 1).
void printer_frame(int x, int y, int width, int height, int thickness);
// True when the port reports not busy; otherwise the busy message for 3 seconds, false.
bool printer_ready_check();
// The cursor move ESC "*p%dx%dY" and the text; nothing at all for an empty text.
void printer_text_at(int x, int y, const char* text);

// The horizontal margins of a job whose text starts no further left than leftmost_text_x
// (dots across the logical page): ESC "&a0l0M" (left margin at column 0, right margin at
// column 0's right edge) as the jobs set them, unless text could start at or left of that
// right margin, column_width dots in, where the printer would print each line's first
// character only; then ESC "9", which puts the margins at the logical page's edges.
void printer_send_text_margins(int leftmost_text_x, int column_width);

// While a PrinterCapture lives, every byte for the printer goes into its buffer instead of the
// port: no port is opened or asked, nothing waits, and the readiness test and the job end
// succeed at once. The printer is taken to hold nothing, so a job captured in full carries
// every download. When the capture ends, however it ends, printer_command_count and
// printer_resources_loaded are as they were before it, so the jobs after it send what they
// would have sent without it.
class [[nodiscard]] PrinterCapture {
public:
    PrinterCapture();
    ~PrinterCapture();
    PrinterCapture(const PrinterCapture&) = delete;
    PrinterCapture& operator=(const PrinterCapture&) = delete;

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    // The bytes captured so far; the buffer starts empty again.
    std::vector<uint8_t> take() { return std::exchange(bytes_, {}); }

private:
    friend uint8_t printer_send_byte(uint8_t byte);
    std::vector<uint8_t> bytes_;
    PrinterCapture* outer_;
    uint16_t command_count_;
    uint16_t resources_loaded_;
};
