#include "print/mail_list_run.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "maillist/mail_list.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/printer_port.h"
#include "platform/scope_guard.h"
#include "print/envelope_job.h"
#include "print/imb.h"
#include "printer/printer.h"
#include "ui/graphics.h"
#include "ui/help.h"
#include "ui/mouse.h"
#include "ui/windows.h"

int print_tagged_only = 0;

namespace {

constexpr int pause_between_envelopes_ms = 6000;
constexpr int pause_poll_ms = 100;  // Esc and Ctrl-Break are answered within this
constexpr int form_feed = 12;

// Label sheet geometry, in dots on the portrait letter page.
constexpr int label_width = 849;
constexpr int label_height = 300;
constexpr int label_left = 30;
constexpr int label_top = 250;
constexpr int label_min_x = 51;
constexpr int label_text_drop = 32;  // first baseline below a label's top edge
constexpr int label_line_pitch = 50;

// A job reads every record into dest_address. The address the user typed is what the screen
// shows, what "print envelope now" prints and what quit stores, so it comes back at the end,
// and the list is closed, however the job ends.
class ListJobScope {
public:
    ListJobScope() { std::memcpy(kept_, setup.dest_address, sizeof kept_); }
    ~ListJobScope() {
        close_mail_list_file();
        std::memcpy(setup.dest_address, kept_, sizeof kept_);
    }
    ListJobScope(const ListJobScope&) = delete;
    ListJobScope& operator=(const ListJobScope&) = delete;

private:
    char kept_[address_line_count][address_line_size];
};

// Records are numbered from 1 in file order; tag numbers are 16-bit.
bool record_is_tagged(uint32_t n) {
    return n <= std::numeric_limits<uint16_t>::max() && is_tagged(static_cast<uint16_t>(n));
}

// Reads the key waiting, if any; true when it is Esc (other keys are dropped).
bool esc_pressed() {
    if (!platform::key_waiting()) return false;
    return (platform::read_key() & 0xFF) == 27;
}

// Waits ms milliseconds in short steps; true as soon as Esc is pressed (the wait is then cut
// short). Ctrl-Break surfaces at the next step.
bool esc_during_pause(int ms) {
    const uint64_t end = platform::now_ms() + static_cast<uint64_t>(ms);
    for (;;) {
        if (esc_pressed()) return true;
        const uint64_t now = platform::now_ms();
        if (now >= end) return false;
        platform::delay(static_cast<int>(std::min<uint64_t>(end - now, pause_poll_ms)));
    }
}

// An address line of the setup as a terminated text.
const char* line_text_of(const char (&field)[address_line_size],
                         char (&copy)[address_line_size + 1]) {
    std::memcpy(copy, field, address_line_size);
    copy[address_line_size] = '\0';
    return copy;
}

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

LabelPlace label_place(uint32_t label_index, int horizontal_adjust, int vertical_adjust) {
    LabelPlace p;
    p.page = label_index / labels_per_page;
    const int on_page = static_cast<int>(label_index % labels_per_page);
    p.column = on_page / labels_per_column;
    p.row = on_page % labels_per_column;
    p.x = label_width * p.column + label_left + vertical_adjust;
    p.y = label_height * p.row + label_top + horizontal_adjust;
    if (p.x < label_min_x) p.x = label_min_x;
    if (p.y < 0) p.y = 0;
    return p;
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

bool confirm_mail_list_run(uint32_t records) {
    char name[file_name_size + 1];
    std::memcpy(name, setup.mail_list_name, file_name_size);
    name[file_name_size] = '\0';
    const uint32_t shown = print_tagged_only == 1 ? tagged_count : records;
    save_under(WINDOW_WHAT_WILL_PRINT, 0);
    {
        KeepValue red_title_bar(ui_style.title_bar_colour, int16_t{4});  // the question's colour
        draw_window(WINDOW_WHAT_WILL_PRINT);
    }
    for (const std::string& line : run_confirmation_lines(setup, name, shown, copies))
        window_print(WINDOW_WHAT_WILL_PRINT, line.c_str());
    const uint16_t answer = wait_key_or_click();
    const bool yes = answer != 0 && ((answer & 0xFF) == 'Y' || (answer & 0xFF) == 'y');
    const bool right_down = yes && right_button_down();
    restore_under(WINDOW_WHAT_WILL_PRINT, 0);
    if (!yes) return false;
    wait_buttons_released();
    return !right_down;
}

void print_mail_list_run(bool tagged_only) {
    if (!printer_ready_check()) return;
    ListJobScope scope;
    const uint32_t count = open_list_for_printing();
    if (count == 0) return;
    if (!confirm_mail_list_run(count)) return;

    save_under(WINDOW_PRINTING, 0);
    draw_window(WINDOW_PRINTING);
    // From here the printer holds whatever the run left; should the run be broken off, the
    // next envelope starts the printer afresh.
    ScopeExit printer_unknown([] { forget_printer_resources(); });
    // Each envelope gets the next serial number; the counter is saved however the run ends.
    const ImbSerialJob serials;
    printer_reset();
    const Placement placement = place_envelope(setup);
    printer_set_page_cut(envelope_page_cut(setup));
    printer_job_setup();
    download_job_resources();
    for (uint32_t n = 1; n <= count && read_next_record(); ++n) {
        if (tagged_only && !record_is_tagged(n)) continue;
        show_progress(n);
        if (esc_pressed()) break;
        for (int page = 0; page < envelope_pages(); ++page) {
            print_envelope_items(placement, false);
            printer_send_byte(form_feed);
        }
        // A printer's envelope feed needs the pause; a file or a rendered PDF does not.
        if (platform::printer_port_feeds_paper(setup.printer_port) &&
            esc_during_pause(pause_between_envelopes_ms))
            break;
    }
    restore_under(WINDOW_PRINTING, 0);
    close_mail_list_file();
    printer_reset();
    printer_end_job();
}

void print_mail_list_labels() {
    if (!printer_ready_check()) return;
    if (setup.tray > 2) {
        timed_message(10, " PLEASE SELECT THE MANUAL OR AUTOMATIC TRAY ", 3000);
        timed_message(10, " USE --> MENU TWO - OPTION T ", 4000);
        return;
    }
    ListJobScope scope;
    const uint32_t count = open_list_for_printing();
    if (count == 0) return;

    printer_reset();
    printer_send_command("&l0o6d0E");                // portrait, 6 lines per inch, top margin 0
    printer_send_command("&a0l80M");                 // margins at columns 0 and 80
    printer_send_command("(10U");                    // PC-8
    printer_send_command("(s0p12.00h10.00v0s0b3T");  // Courier 10 point, 12 per inch
    printer_send_commandf("&l%dH", setup.tray);
    printer_send_commandf("&l%dX", copies);
    printer_send_command("&l0E");
    printer_send_command("&a0l0M");

    char text[60];
    std::snprintf(text, sizeof text, " PRINTING %lu LABELS - ESC to STOP ",
                  static_cast<unsigned long>(tagged_count != 0 ? tagged_count : count));
    {
        const ShownMessage printing(0, 10, 0, text);
        platform::delay(2000);
        uint32_t label = 0;
        for (uint32_t n = 1; n <= count && read_next_record(); ++n) {
            if (tagged_count != 0 && !record_is_tagged(n)) continue;
            if (esc_pressed()) break;
            const LabelPlace place =
                label_place(label, setup.horizontal_adjust, setup.vertical_adjust);
            int y = place.y;
            for (const auto& field : setup.dest_address) {
                char line[address_line_size + 1];
                if (line_text_of(field, line)[0] == '\0') break;
                printer_text_at(place.x, y + label_text_drop, line);
                y += label_line_pitch;
            }
            ++label;
            if (label % labels_per_page == 0) printer_send_byte(form_feed);
        }
    }
    close_mail_list_file();
    printer_reset();  // also ejects a partly filled last page
    printer_end_job();
}
