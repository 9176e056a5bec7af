#include "print/label_run.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "maillist/mail_list.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/scope_guard.h"
#include "platform/stop_signals.h"
#include "print/barcode.h"
#include "print/imb.h"
#include "print/label_fit.h"
#include "print/label_library.h"
#include "print/label_stock.h"
#include "print/list_job.h"
#include "print/mailing_check.h"
#include "printer/printer.h"
#include "setup/barcode_settings.h"
#include "setup/label_settings.h"
#include "ui/graphics.h"
#include "ui/input.h"
#include "ui/mouse.h"
#include "ui/windows.h"

namespace {

// The lines a record prints: the destination lines from the first to the first empty one.
std::vector<std::string> record_lines() {
    std::vector<std::string> lines;
    for (const auto& field : setup.dest_address) {
        char line[address_line_size + 1];
        if (line_text_of(field, line)[0] == '\0') break;
        lines.emplace_back(line);
    }
    return lines;
}

// The records the job prints, in file order: the tagged ones when any are tagged.
bool record_printed(uint32_t n) { return tagged_count == 0 || record_is_tagged(n); }

// The clear zone a bar code keeps free around it, dots: above and below, and at each end.
constexpr int barcode_clear_height = 12;
constexpr int barcode_clear_width = 38;
// POSTNET drawn as rules (labels download no fonts): bars 6 dots wide, 14 apart, full bars
// 0.125 in and half bars 0.05 in high.
constexpr int postnet_bar_width = 6;
constexpr int postnet_bar_pitch = 14;
constexpr int postnet_full_height = 37;
constexpr int postnet_half_height = 15;
// The bars of each POSTNET digit, '1' for a full bar.
const char* const postnet_patterns[10] = {"11000", "00011", "00101", "00110", "01001",
                                          "01010", "01100", "10001", "10010", "10100"};

// The bar code of the record being printed as bars of full ('F') and half ('H') height for
// POSTNET, or the IMb's letters; empty when the address gives none.
struct LabelBarcode {
    std::string bars;
    bool imb = false;
    int width() const { return bars.empty() ? 0 : (static_cast<int>(bars.size()) - 1) * 14 + 6; }
    int height() const { return imb ? imb_full_height : postnet_full_height; }
};
LabelBarcode label_barcode_for_record(bool take_serial) {
    LabelBarcode code;
    const std::string text = postnet_text(setup.dest_address);
    if (barcode_kind() == BarcodeKind::imb) {
        code.imb = true;
        if (!take_serial) return code;
        const std::string routing = text.empty() ? "" : text.substr(1, text.size() - 3);
        code.bars = imb_bars_for_piece(routing);
        return code;
    }
    if (text.empty()) return code;
    code.bars = "F";
    for (size_t i = 1; i + 1 < text.size(); ++i)
        for (const char* b = postnet_patterns[text[i] - '0']; *b; ++b)
            code.bars += *b == '1' ? 'F' : 'H';
    code.bars += 'F';
    return code;
}

// Whether a bar code of that size fits under the fitted lines, with its clear zone.
bool barcode_fits(const LabelBox& box, const LabelFit& fit, int width, int height) {
    const int text_bottom =
        fit.first_baseline + (fit.lines - 1) * fit.line_pitch + label_font_descent(fit.points);
    return width + 2 * barcode_clear_width <= box.usable_width + box.text_left &&
           text_bottom + 2 * barcode_clear_height + height <= box.usable_bottom;
}

// Whether the record's bar code (probe: an IMb without its serial number, whose width is known
// before the number is taken) has room under its fitted lines.
bool barcode_has_room(const LabelBox& box, const LabelFit& fit, const LabelBarcode& probe) {
    if (fit.lines == 0) return false;
    const int width =
        probe.imb ? (imb_bar_count - 1) * imb_bar_pitch + imb_bar_width : probe.width();
    return width != 0 && barcode_fits(box, fit, width, probe.height());
}

// Whether the record in the setup wants a bar code under its fitted lines and has room for it.
enum class BarcodeRoom { none_wanted, fits, no_room };
BarcodeRoom label_barcode_room(const LabelBox& box, const LabelFit& fit) {
    if (fit.lines == 0) return BarcodeRoom::none_wanted;
    const LabelBarcode probe = label_barcode_for_record(false);
    if (!probe.imb && probe.width() == 0) return BarcodeRoom::none_wanted;
    return barcode_has_room(box, fit, probe) ? BarcodeRoom::fits : BarcodeRoom::no_room;
}

void print_label_barcode(const LabelBarcode& code, int left, int top) {
    if (code.imb) {
        print_imb_bars(code.bars, left, top);
        return;
    }
    for (size_t i = 0; i < code.bars.size(); ++i) {
        const int height = code.bars[i] == 'F' ? postnet_full_height : postnet_half_height;
        printer_vertical_rule(left + postnet_bar_pitch * static_cast<int>(i),
                              top + postnet_full_height - height, height, postnet_bar_width);
    }
}

// The font command of a fitted label: the job's own at 12 per inch, else the same Courier at
// the fitted pitch and the height that goes with it.
void send_label_font(double cpi, double points) {
    if (cpi == label_normal_cpi) {
        printer_send_command("(s0p12.00h10.00v0s0b3T");
    } else {
        printer_send_commandf("(s0p%.2fh%.2fv0s0b3T", cpi, points);
    }
}

// One record on its label, fitted; the font in use is carried from label to label.
void print_one_label(const LabelStock& stock, const LabelSpot& spot, double& font_cpi,
                     bool barcodes) {
    const LabelBox box = label_box(stock, spot);
    const std::vector<std::string> lines = record_lines();
    const LabelFit fit = fit_label(box, lines);
    if (fit.cpi != font_cpi) {
        send_label_font(fit.cpi, fit.points);
        font_cpi = fit.cpi;
    }
    int y = spot.y + fit.first_baseline;
    for (int i = 0; i < fit.lines; ++i) {
        const std::string shown = lines[static_cast<size_t>(i)].substr(
            0, static_cast<size_t>(fit.kept[static_cast<size_t>(i)]));
        printer_text_at(spot.text_x, y, shown.c_str());
        y += fit.line_pitch;
    }
    if (!barcodes) return;
    const LabelBarcode probe = label_barcode_for_record(false);
    if (!barcode_has_room(box, fit, probe)) return;
    const LabelBarcode code = probe.imb ? label_barcode_for_record(true) : probe;
    if (code.bars.empty()) return;
    const int top = spot.y + fit.first_baseline + (fit.lines - 1) * fit.line_pitch +
                    label_font_descent(fit.points) + barcode_clear_height;
    print_label_barcode(code, std::max(spot.text_x, spot.x + barcode_clear_width), top);
}

// The stock the settings name; null, with a message, when the library has none of that name.
const LabelStock* chosen_label_stock() {
    const std::string name = label_stock_name();
    if (name.empty()) return &built_in_label_stock();
    const LabelStock* stock = find_label_stock(label_library(), name);
    if (!stock) timed_message(10, " THE LABEL STOCK IS NOT INSTALLED - CHOOSE ANOTHER ", 4000);
    return stock;
}

// Which label of the first sheet to start on, from 1; the position from 0, or -1 after Esc.
int ask_start_label(const LabelStock& stock) {
    for (;;) {
        char field[5] = "1";
        char title[60];
        std::snprintf(title, sizeof title, " START AT LABEL (1 TO %d) ", stock.count());
        int length = 0;
        {
            const KeepValue replacing(typing_replaces, 1);
            length = input_window(WINDOW_NUMBER_ENTRY, title, field, 3, 1);
        }
        if (length < 0) return -1;
        const int n = std::atoi(field);
        if (n >= 1 && n <= stock.count()) return n - 1;
        timed_message(10, " ERROR: NO SUCH LABEL ON THE SHEET ", 3000);
    }
}

// " n LABELS WILL BE CUT - PRINT ANYWAY? [Y]es [N]o "; true for "Y".
bool confirm_cut_labels(size_t cut) {
    char text[70];
    std::snprintf(text, sizeof text, " %zu LABELS WILL BE CUT - PRINT ANYWAY? [Y]es [N]o ", cut);
    const ShownMessage question(0, 10, 0, text);
    const uint16_t answer = wait_key_or_click();
    return answer != 0 && ((answer & 0xFF) == 'Y' || (answer & 0xFF) == 'y');
}

}  // namespace

bool imb_fits_label_stock(const LabelStock& stock) {
    const LabelSpot spot = label_spot(stock, 0, 0, 0);
    const LabelBox box = label_box(stock, spot);
    const int width = (imb_bar_count - 1) * imb_bar_pitch + imb_bar_width;
    return width + 2 * barcode_clear_width <= box.usable_width + box.text_left;
}

LabelJobCheck check_label_job(const LabelStock& stock, uint32_t start, uint32_t count) {
    LabelJobCheck check;
    const bool barcodes = label_barcode_on();
    LineReader& reader = mail_list_file->reader();
    reader.rewind();
    uint64_t label = start;
    for (uint32_t n = 1; n <= count && read_next_record(); ++n) {
        if (!record_printed(n)) continue;
        const LabelSpot spot =
            label_spot(stock, label++, setup.horizontal_adjust, setup.vertical_adjust);
        const std::vector<std::string> lines = record_lines();
        const LabelBox box = label_box(stock, spot);
        const LabelFit fit = fit_label(box, lines);
        if (fit.cut)
            check.cut.push_back("RECORD " + std::to_string(n) + ": " +
                                (lines.empty() ? std::string() : lines[0]));
        if (!barcodes) continue;
        const BarcodeRoom room = label_barcode_room(box, fit);
        if (room == BarcodeRoom::no_room) ++check.without_barcode;
        if (room == BarcodeRoom::fits) ++check.with_barcode;
    }
    reader.rewind();
    return check;
}

bool send_label_sheets(const LabelStock& stock, uint32_t start, uint32_t count,
                       std::FILE* progress) {
    const platform::StopSignalScope stop_signals;
    const bool barcodes = label_barcode_on();
    // The labels that carry an IMb take their serial numbers, saved before the first is sent.
    std::optional<ImbSerialJob> serials;
    if (barcodes && barcode_kind() == BarcodeKind::imb) {
        const uint64_t pieces = check_label_job(stock, start, count).with_barcode;
        // The printer's copies of a sheet would repeat its codes.
        if (pieces > 0 && copies > 1) {
            timed_message(10, " NOTHING PRINTED: IMB LABELS PRINT ONE COPY AT A TIME ", 3000);
            close_mail_list_file();
            return false;
        }
        serials.emplace(pieces);
        if (serials->refused()) {
            close_mail_list_file();
            return false;
        }
    }
    {
        const uint64_t labels = start + uint64_t{tagged_count != 0 ? tagged_count : count};
        const uint64_t per_sheet = static_cast<uint64_t>(std::max(stock.count(), 1));
        const uint64_t sheets = std::max<uint64_t>(1, (labels + per_sheet - 1) / per_sheet);
        char title[48];
        std::snprintf(title, sizeof title, "Tarvinel labels, %llu sheet%s",
                      static_cast<unsigned long long>(sheets), sheets == 1 ? "" : "s");
        printer_set_job_title(title);
    }
    printer_reset();
    if (!stock.built_in) printer_send_commandf("&l%dA", stock.paper->pcl_code);
    printer_send_command("&l0o6d0E");                // portrait, 6 lines per inch, top margin 0
    printer_send_command("&a0l80M");                 // margins at columns 0 and 80
    printer_send_command("(10U");                    // PC-8
    printer_send_command("(s0p12.00h10.00v0s0b3T");  // Courier 10 point, 12 per inch
    printer_send_commandf("&l%dH", setup.tray);
    printer_send_commandf("&l%dX", copies);
    printer_send_command("&l0E");
    // Column 0 is 25 dots wide at 12 characters per inch.
    printer_send_text_margins(
        label_leftmost_text_x(stock, setup.horizontal_adjust, setup.vertical_adjust), 25);

    const uint32_t total = tagged_count != 0 ? tagged_count : count;
    // The window shows what runs and how to stop it; the command line, how far the job is.
    std::optional<ShownMessage> printing;
    if (!progress) {
        char text[60];
        std::snprintf(text, sizeof text, " PRINTING %lu LABELS - ESC to STOP ",
                      static_cast<unsigned long>(total));
        printing.emplace(0, 10, 0, text);
        platform::delay(2000);
    }
    ProgressReport report(progress, "labels", total);
    const uint64_t per_sheet = static_cast<uint64_t>(stock.count());
    const uint64_t sheets = (start + total + per_sheet - 1) / per_sheet;
    const auto sheet_text = [&](uint64_t label) {
        return " (sheet " + std::to_string((label - 1) / per_sheet + 1) + " of " +
               std::to_string(sheets) + ")";
    };
    uint64_t label = start;
    uint32_t sent = 0;
    bool stopped = false;
    double font_cpi = label_normal_cpi;
    for (uint32_t n = 1; n <= count && read_next_record(); ++n) {
        if (!record_printed(n)) continue;
        if (esc_pressed()) {
            stopped = true;
            break;
        }
        const LabelSpot spot =
            label_spot(stock, label, setup.horizontal_adjust, setup.vertical_adjust);
        print_one_label(stock, spot, font_cpi, barcodes);
        ++label;
        ++sent;
        const bool sheet_full = label % per_sheet == 0;
        if (sheet_full) printer_send_byte(form_feed);
        report.update(sent, sheet_text(label), sheet_full || sent == total);
    }
    report.finish(stopped);
    printing.reset();
    close_mail_list_file();
    printer_reset();  // also ejects a partly filled last page
    return printer_end_job();
}

void print_mail_list_labels() {
    if (!printer_ready_check()) return;
    if (setup.tray > 2) {
        timed_message(10, " PLEASE SELECT THE MANUAL OR AUTOMATIC TRAY ", 3000);
        timed_message(10, " USE --> MENU TWO - OPTION T ", 4000);
        return;
    }
    const LabelStock* stock = chosen_label_stock();
    if (!stock) return;
    ListJobScope scope;
    const uint32_t count = open_list_for_printing();
    if (count == 0) return;
    if (!mailing_may_print(MailingJob::labels, tagged_count != 0)) return;
    const int start = ask_start_label(*stock);
    if (start < 0) return;
    const LabelJobCheck check = check_label_job(*stock, static_cast<uint32_t>(start), count);
    const std::vector<std::string>& cut = check.cut;
    if (!cut.empty()) {
        // Without a window the list goes where the job's messages go.
        if (platform::is_headless())
            for (const std::string& line : cut)
                std::fprintf(stderr, "tarvinel: cut: %s\n", line.c_str());
        if (!confirm_cut_labels(cut.size())) return;
    }
    if (check.without_barcode > 0) {
        char text[70];
        std::snprintf(text, sizeof text, " %lu LABELS WITHOUT BAR CODE - NO ROOM ",
                      static_cast<unsigned long>(check.without_barcode));
        timed_message(10, text, 3000);
    }
    send_label_sheets(*stock, static_cast<uint32_t>(start), count);
}

int print_labels_unattended(const LabelStock& stock, uint32_t start, bool cut_allowed,
                            std::FILE* err) {
    if (!printer_ready_check()) return 1;
    if (setup.tray > 2) {
        timed_message(10, " PLEASE SELECT THE MANUAL OR AUTOMATIC TRAY ", 3000);
        return 1;
    }
    ListJobScope scope;
    const uint32_t count = open_list_for_printing();
    if (count == 0) return 1;
    const LabelJobCheck check = check_label_job(stock, start, count);
    const std::vector<std::string>& cut = check.cut;
    for (const std::string& line : cut)
        std::fprintf(err, "tarvinel: %s: %s\n", cut_allowed ? "cut" : "would be cut", line.c_str());
    if (!cut.empty() && !cut_allowed) {
        std::fprintf(err,
                     "tarvinel: %zu labels would be cut; nothing printed (--cut prints them)\n",
                     cut.size());
        return 1;
    }
    if (check.without_barcode > 0)
        std::fprintf(err, "tarvinel: %lu labels without bar code - no room\n",
                     static_cast<unsigned long>(check.without_barcode));
    return send_label_sheets(stock, start, count, err) ? 0 : 1;
}
