#include "entry/address_check_dialog.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "entry/mail_list_browser.h"
#include "maillist/mail_list.h"
#include "platform/backend.h"
#include "platform/scope_guard.h"
#include "print/mailing_check.h"
#include "setup/colours.h"
#include "ui/graphics.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/windows.h"

namespace {

// With records tagged: all (1), the tagged ones (2), or Esc (0).
int which_records() {
    if (tagged_count == 0) return 1;
    const AlarmColours alarm(AfterAlarm::colours_before);
    const ShownMessage shown(0, 10, 0, " CHECK [A]LL RECORDS OR THE [T]AGGED ONES? ");
    platform::set_wait_context("which records to check");
    const uint16_t key = wait_key_or_click();
    const uint8_t c = key_char(key);
    if (key != 0 && (c == 'T' || c == 't')) return 2;
    if (key != 0 && (c == 'A' || c == 'a')) return 1;
    return 0;
}

}  // namespace

uint32_t record_to_open(const char* typed, const std::vector<uint32_t>& reported) {
    char* end = nullptr;
    const unsigned long n = std::strtoul(typed, &end, 10);
    if (end == typed || *end != '\0') return 0;
    return std::find(reported.begin(), reported.end(), n) != reported.end()
               ? static_cast<uint32_t>(n)
               : 0;
}

int check_mail_list_addresses() {
    // Its messages are shown in the setup's colours; the style it found comes back however it
    // ends.
    const KeptUiStyle kept_style;
    const int which = which_records();
    if (which == 0) return 0;
    const std::optional<MailingReport> report = check_active_list(MailingJob::both, which == 2);
    if (!report) {
        use_setup_colours();
        timed_message(10, " THE MAIL LIST CANNOT BE READ ", 3000);
        return 0;
    }
    const bool written = write_report_file(*report);
    show_mailing_report(*report, report_title());
    if (!written) {
        use_setup_colours();
        timed_message(10, " THE REPORT FILE CANNOT BE WRITTEN ", 3000);
    }
    if (report->records.empty()) return 0;
    char field[6] = {};
    const std::string first = std::to_string(report->records[0]);
    first.copy(field, sizeof field - 1);
    int length = 0;
    {
        const KeepWindowPlace place(WINDOW_NUMBER_ENTRY);
        length = input_window(WINDOW_NUMBER_ENTRY, " OPEN RECORD NUMBER (ESC: NONE) ", field, 5, 1);
    }
    if (length <= 0) return 0;
    const uint32_t n = record_to_open(field, report->records);
    if (n == 0) {
        use_setup_colours();
        timed_message(10, " THAT RECORD HAS NO PROBLEM IN THE REPORT ", 3000);
        return 0;
    }
    browse_mail_list(static_cast<uint16_t>(n));
    return 0;
}
