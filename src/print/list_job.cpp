#include "print/list_job.h"

#include <unistd.h>
#include <algorithm>
#include <cstring>
#include <limits>

#include "maillist/mail_list.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/stop_signals.h"
#include "ui/help.h"

namespace {

constexpr int pause_poll_ms = 100;  // Esc and Ctrl-Break are answered within this

}  // namespace

ListJobScope::ListJobScope() { std::memcpy(kept_, setup.dest_address, sizeof kept_); }

ListJobScope::~ListJobScope() {
    close_mail_list_file();
    std::memcpy(setup.dest_address, kept_, sizeof kept_);
}

uint32_t open_list_for_printing() {
    if (!open_mail_list_file()) {
        show_help(HELP_MAIL_LIST_MISSING);
        return 0;
    }
    if (!read_record_separator()) {
        close_mail_list_file();
        show_help(HELP_NOT_A_MAIL_LIST);
        return 0;
    }
    LineReader& reader = mail_list_file->reader();
    reader.rewind();
    uint32_t count = 0;
    while (count < max_record_count && read_next_record()) ++count;
    reader.rewind();
    if (count == 0) {
        close_mail_list_file();
        show_help(HELP_MAIL_LIST_BROWSER);
    }
    return count;
}

bool record_is_tagged(uint32_t n) {
    return n <= std::numeric_limits<uint16_t>::max() && is_tagged(static_cast<uint16_t>(n));
}

bool esc_pressed() {
    if (platform::stop_signalled()) return true;
    if (!platform::key_waiting()) return false;
    return (platform::read_key() & 0xFF) == 27;
}

bool esc_during_pause(int ms) {
    const uint64_t end = platform::now_ms() + static_cast<uint64_t>(ms);
    for (;;) {
        if (esc_pressed()) return true;
        const uint64_t now = platform::now_ms();
        if (now >= end) return false;
        platform::delay(static_cast<int>(std::min<uint64_t>(end - now, pause_poll_ms)));
    }
}

const char* line_text_of(const char (&field)[address_line_size],
                         char (&copy)[address_line_size + 1]) {
    std::memcpy(copy, field, address_line_size);
    copy[address_line_size] = '\0';
    return copy;
}

ProgressReport::ProgressReport(std::FILE* to, const char* things, uint32_t total)
    : to_(to), things_(things), total_(total), terminal_(to && ::isatty(::fileno(to))) {}

void ProgressReport::update(uint32_t done, const std::string& detail, bool line_due) {
    done_ = done;
    if (!to_ || (!line_due && !terminal_)) return;
    std::fprintf(to_, "%starvinel: printed %lu of %lu %s%s%s", terminal_ ? "\r" : "",
                 static_cast<unsigned long>(done), static_cast<unsigned long>(total_), things_,
                 detail.c_str(), terminal_ ? "" : "\n");
    std::fflush(to_);
    written_ = true;
}

void ProgressReport::finish(bool stopped) {
    if (!to_) return;
    if (terminal_ && written_) std::fputc('\n', to_);
    if (stopped)
        std::fprintf(to_, "tarvinel: stopped after %lu of %lu %s\n",
                     static_cast<unsigned long>(done_), static_cast<unsigned long>(total_),
                     things_);
    std::fflush(to_);
}
