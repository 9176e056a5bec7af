#include "printer/printer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/input.h"
#include "platform/printer_port.h"
#include "platform/program_dir.h"
#include "platform/scope_guard.h"
#include "setup/colours.h"
#include "setup/printer_settings.h"
#include "setup/setup.h"
#include "ui/graphics.h"
#include "ui/windows.h"

uint16_t printer_command_count = 0;
uint16_t printer_resources_loaded = 0;

namespace {

constexpr uint16_t esc_key = 0x011B;
constexpr const char* busy_message = " PRINTER BUSY OR OFFLINE - JOB CANCELLED ";
// How long one unattended wait sleeps before it looks at the printer again.
constexpr int unattended_wait_ms = 20;
// How long the note on the first job of an installed program stays.
constexpr int first_job_note_ms = 4000;

int unattended_stall_limit_ms = 0;

// The innermost capture alive, or null when bytes go to the port.
PrinterCapture* active_capture = nullptr;

bool is_esc(uint16_t key) { return key == esc_key || (key & 0xFF) == 27; }

// White on red, then the setup's colours again, however the message is left.
void show_in_alarm_colours(const char* text) {
    const AlarmColours alarm(AfterAlarm::setup_colours);
    timed_message(10, text, 3000);
}

// The printer stays busy and the user (or the stall limit) gave up: the job ends here, what
// is still queued for it is dropped. What the printer already holds is unknown, so the next
// job starts it afresh.
[[noreturn]] void abandon_job(int port, const char* text) {
    // A job the print service holds whole stays with it, and the message says so.
    const std::string left = platform::printer_leave_note(port);
    platform::printer_cancel_job(port);
    forget_printer_resources();
    show_in_alarm_colours(left.empty() ? text : left.c_str());
    throw platform::BreakRequested{};
}

// One wait for a printer that takes nothing just now.
void wait_for_printer(int port) {
    if (unattended_stall_limit_ms > 0) {
        platform::printer_wait(port, unattended_wait_ms);
        if (platform::printer_stalled_ms(port) >= unattended_stall_limit_ms)
            abandon_job(port, busy_message);
        return;
    }
    platform::idle();
    while (platform::key_waiting()) {
        if (is_esc(platform::read_key()))
            abandon_job(port, " PRINTER NOT READY - PRINTING STOPPED ");
    }
}

}  // namespace

PrinterCapture::PrinterCapture()
    : outer_(active_capture),
      command_count_(printer_command_count),
      resources_loaded_(printer_resources_loaded) {
    active_capture = this;
    printer_resources_loaded = 0;
}

PrinterCapture::~PrinterCapture() {
    active_capture = outer_;
    printer_command_count = command_count_;
    printer_resources_loaded = resources_loaded_;
}

uint8_t printer_send_byte(uint8_t byte) {
    if (active_capture) {
        active_capture->bytes_.push_back(byte);
        return platform::printer_not_busy;
    }
    for (;;) {
        const int port = setup.printer_port;
        if (platform::printer_status(port) & platform::printer_not_busy) {
            const uint8_t status = platform::printer_send(port, byte);
            if (status & platform::printer_not_busy) return status;
        }
        wait_for_printer(port);
    }
}

bool printer_end_job() {
    if (active_capture) return true;
    // A rendered job starts from a fresh printer, however its end goes (a break while its PDF
    // is written included): the next one downloads again.
    const ScopeExit fresh_printer([port = setup.printer_port] {
        if (platform::printer_port_renders_jobs(port)) printer_resources_loaded = 0;
    });
    for (;;) {
        const int port = setup.printer_port;
        switch (platform::printer_end_job(port)) {
            case platform::JobEnd::done: {
                const std::string note = take_first_job_note(port);
                if (!note.empty()) timed_message(10, note.c_str(), first_job_note_ms);
                return true;
            }
            case platform::JobEnd::failed: {
                printer_resources_loaded = 0;
                const std::string problem = platform::printer_problem(port);
                show_in_alarm_colours(problem.empty() ? busy_message : problem.c_str());
                return false;
            }
            case platform::JobEnd::waiting: wait_for_printer(port); break;
        }
    }
}

void printer_set_page_cut(const platform::PageCut& cut) {
    if (active_capture) return;
    platform::printer_set_job_cut(setup.printer_port, cut);
}

void printer_set_job_title(const std::string& title) {
    if (active_capture) return;
    platform::printer_set_job_title(setup.printer_port, title);
}

void printer_set_unattended(int stall_limit_ms) { unattended_stall_limit_ms = stall_limit_ms; }

void printer_send_text(const char* text) {
    for (const char* p = text; *p; ++p) printer_send_byte(static_cast<uint8_t>(*p));
}

void printer_send_command(const char* text) {
    printer_send_byte(27);
    printer_send_text(text);
    ++printer_command_count;
}

bool printer_ready_check() {
    if (active_capture) return true;
    if (platform::printer_status(setup.printer_port) & platform::printer_not_busy) return true;
    const std::string problem = platform::printer_problem(setup.printer_port);
    show_in_alarm_colours(problem.empty() ? busy_message : problem.c_str());
    return false;
}

void printer_text_at(int x, int y, const char* text) {
    if (text[0] == '\0') return;
    char command[26];
    std::snprintf(command, sizeof command, "*p%dx%dY", x, y);
    printer_send_command(command);
    printer_send_text(text);
}

void printer_send_text_margins(int leftmost_text_x, int column_width) {
    printer_send_command(leftmost_text_x > column_width ? "&a0l0M" : "9");
}

void printer_send_commandf(const char* pattern, ...) {
    char text[64];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    printer_send_command(text);
}

void forget_printer_resources() { printer_resources_loaded = 0; }

void note_printer_resource_loaded() { ++printer_resources_loaded; }

void reset_printer_state() {
    printer_command_count = 0;
    forget_printer_resources();
    printer_set_unattended(0);
}

void printer_reset() {
    printer_send_command("E");
    forget_printer_resources();
}

void printer_horizontal_rule(int x, int y, int length, int thickness) {
    printer_send_commandf("*p%dx%dY", x, y);
    printer_send_commandf("*c%da%db100g2P", length, thickness);
}

void printer_vertical_rule(int x, int y, int length, int thickness) {
    printer_send_commandf("*p%dx%dY", x, y);
    printer_send_commandf("*c%db%da100g2P", length, thickness);
}

void printer_frame(int x, int y, int width, int height, int thickness) {
    printer_horizontal_rule(x, y, width, thickness);
    printer_vertical_rule(x, y, height, thickness);
    printer_vertical_rule(x + width - thickness, y, height, thickness);
    printer_horizontal_rule(x, y + height - thickness, width, thickness);
}
