#include "print/envelope_run.h"

#include <cstring>
#include <optional>

#include "maillist/mail_list.h"
#include "platform/printer_port.h"
#include "platform/scope_guard.h"
#include "platform/stop_signals.h"
#include "print/envelope_job.h"
#include "print/imb.h"
#include "print/list_job.h"
#include "print/mailing_check.h"
#include "printer/printer.h"
#include "setup/barcode_settings.h"
#include "ui/graphics.h"
#include "ui/help.h"
#include "ui/input.h"
#include "ui/mouse.h"
#include "ui/windows.h"

int print_tagged_only = 0;

namespace {

constexpr int pause_between_envelopes_ms = 6000;

void show_progress(uint32_t n) {
    clear_window(WINDOW_PRINTING);
    set_window_cursor(WINDOW_PRINTING, 0, 0);
    window_printf(WINDOW_PRINTING, "PRINTING RECORD # %lu\n", static_cast<unsigned long>(n));
    for (const auto& field : setup.dest_address) {
        char line[address_line_size + 1];
        window_printf(WINDOW_PRINTING, "%s\n", line_text_of(field, line));
    }
    window_print(WINDOW_PRINTING, "\nPress ESC to QUIT printing");
}

// A line every this many envelopes of a command-line run.
constexpr uint32_t envelopes_a_line = 10;

// The records a run prints of the `count` records of the list.
uint32_t records_in_run(uint32_t count, bool tagged_only) {
    if (!tagged_only) return count;
    uint32_t n = 0;
    for (uint32_t r = 1; r <= count; ++r) n += record_is_tagged(r) ? 1 : 0;
    return n;
}

}  // namespace

std::vector<std::string> run_confirmation_lines(const Setup& s, const char* list_name,
                                                uint32_t records, int copy_count) {
    char text[140];
    std::vector<std::string> lines;
    auto add = [&](const char* format, auto... args) {
        std::snprintf(text, sizeof text, format, args...);
        lines.emplace_back(text);
    };
    add("MAIL FILE: %s\n", list_name);
    add("PRINTING %lu RECORDS FROM THE MAIL LIST\n", static_cast<unsigned long>(records));
    add("%d COP%s OF EACH ENVELOPE\n", copy_count, copy_count == 1 ? "Y" : "IES");
    const int size = s.envelope_size >= 0 && s.envelope_size < envelope_size_count
                         ? s.envelope_size
                         : custom_envelope_size;
    add("ENVELOPE SIZE: %s\n", envelope_sizes[size].name_text);
    if (size != custom_envelope_size) {
        add("%s\n", envelope_sizes[size].size_text);
    } else {
        const std::string height = std::to_string(s.custom_height_inches);
        const std::string width = std::to_string(s.custom_width_inches);
        add("%s%s x %s%s\n", height.c_str(), eighths_text(s.custom_height_eighths), width.c_str(),
            eighths_text(s.custom_width_eighths));
    }
    add("TRAY: %s\n", s.tray == 1 ? "AUTO FEED" : s.tray == 2 ? "MANUAL FEED" : "ENVELOPE");
    add("PRINTER  PORT: LPT%d\n",
        s.printer_port >= 0 && s.printer_port <= 2 ? s.printer_port + 1 : 1);
    add("%s%s", s.barcode_position != 0 ? "BARCODES ENABLED - " : "BARCODES DISABLED - ",
        s.fim_codes != 0 ? "FIMCODES ENABLED\n" : "FIMCODES DISABLED\n");
    lines.emplace_back("\n ARE YOU READY TO GO? [Y]es [N]o ");
    return lines;
}

bool confirm_mail_list_run(uint32_t records) {
    char name[file_name_size + 1];
    std::memcpy(name, setup.mail_list_name, file_name_size);
    name[file_name_size] = '\0';
    const uint32_t shown = print_tagged_only == 1 ? tagged_count : records;
    bool yes = false;
    bool right_down = false;
    {
        // The screen under the question comes back however it is left, a break included.
        save_under(WINDOW_WHAT_WILL_PRINT, 0);
        const ScopeExit put_back([] { restore_under(WINDOW_WHAT_WILL_PRINT, 0); });
        {
            KeepValue red_title_bar(ui_style.title_bar_colour,
                                    int16_t{4});  // the question's colour
            draw_window(WINDOW_WHAT_WILL_PRINT);
        }
        for (const std::string& line : run_confirmation_lines(setup, name, shown, copies))
            window_print(WINDOW_WHAT_WILL_PRINT, line.c_str());
        const uint16_t answer = wait_key_or_click();
        yes = answer != 0 && ((answer & 0xFF) == 'Y' || (answer & 0xFF) == 'y');
        right_down = yes && right_button_down();
    }
    if (!yes) return false;
    wait_buttons_released();
    return !right_down;
}

void print_mail_list_run(bool tagged_only) {
    if (!printer_ready_check()) return;
    ListJobScope scope;
    const uint32_t count = open_list_for_printing();
    if (count == 0) return;
    if (!mailing_may_print(MailingJob::envelopes, tagged_only)) return;
    if (!confirm_mail_list_run(count)) return;
    send_mail_list_run(count, tagged_only);
}

bool send_mail_list_run(uint32_t count, bool tagged_only, std::FILE* progress) {
    const platform::StopSignalScope stop_signals;
    // Every page of every envelope takes its serial number, saved before the first is sent.
    const uint32_t envelopes = records_in_run(count, tagged_only);
    std::optional<ImbSerialJob> serials;
    if (envelopes_carry_imb()) {
        serials.emplace(uint64_t{envelopes} * static_cast<uint64_t>(envelope_pages()));
        if (serials->refused()) {
            close_mail_list_file();
            return false;
        }
    }
    ProgressReport report(progress, "envelopes", envelopes);
    bool stopped = false;
    uint32_t sent = 0;
    save_under(WINDOW_PRINTING, 0);
    draw_window(WINDOW_PRINTING);
    // From here the printer holds whatever the run left; should the run be broken off, the
    // next envelope starts the printer afresh.
    ScopeExit printer_unknown([] { forget_printer_resources(); });
    char title[48];
    std::snprintf(title, sizeof title, "Tarvinel envelopes, %lu",
                  static_cast<unsigned long>(envelopes));
    printer_set_job_title(title);
    printer_reset();
    const Placement placement = place_envelope(setup);
    printer_set_page_cut(envelope_page_cut(setup));
    printer_job_setup();
    download_job_resources();
    for (uint32_t n = 1; n <= count && read_next_record(); ++n) {
        if (tagged_only && !record_is_tagged(n)) continue;
        show_progress(n);
        if (esc_pressed()) {
            stopped = true;
            break;
        }
        for (int page = 0; page < envelope_pages(); ++page) {
            print_envelope_items(placement, false);
            printer_send_byte(form_feed);
        }
        ++sent;
        report.update(sent, "", sent % envelopes_a_line == 0 || sent == envelopes);
        // A printer's envelope feed needs the pause; a file or a rendered PDF does not.
        if (platform::printer_port_feeds_paper(setup.printer_port) &&
            esc_during_pause(pause_between_envelopes_ms)) {
            stopped = sent < envelopes;
            break;
        }
    }
    report.finish(stopped);
    restore_under(WINDOW_PRINTING, 0);
    close_mail_list_file();
    printer_reset();
    return printer_end_job();
}

int print_run_unattended(bool tagged_only, std::FILE* progress) {
    if (!printer_ready_check()) return 1;
    ListJobScope scope;
    const uint32_t count = open_list_for_printing();
    if (count == 0) return 1;
    // A record named past the list's end is refused before anything is sent.
    if (tagged_only)
        for (uint16_t i = 0; i < tagged_count; ++i)
            if (tagged_records[i] > count) {
                if (progress)
                    std::fprintf(progress,
                                 "tarvinel: --tagged: record %u is past the list's end (%lu "
                                 "records); nothing printed\n",
                                 unsigned{tagged_records[i]}, static_cast<unsigned long>(count));
                close_mail_list_file();
                return 1;
            }
    return send_mail_list_run(count, tagged_only, progress) ? 0 : 1;
}

void reset_mail_list_run_state() { print_tagged_only = 0; }

void define_mail_list_run_window() {
    define_window(WINDOW_PRINTING, {15, 8, 65, 19, HELP_NONE, " CURRENTLY PRINTING "});
}
