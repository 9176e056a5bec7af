#include "print/envelope_job.h"

#include <strings.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#include "fonts/soft_fonts.h"
#include "pictures/pictures.h"
#include "platform/clock.h"
#include "platform/scope_guard.h"
#include "print/barcode.h"
#include "print/barcode_font.h"
#include "print/imb.h"
#include "printer/printer.h"
#include "setup/barcode_settings.h"
#include "setup/setup.h"
#include "ui/windows.h"

namespace {

constexpr int first_font_id = 200;
constexpr int first_macro_id = 207;

// A text field of the setup as a terminated text, whatever the record holds.
template <size_t N>
const char* field_text(const char (&field)[N], char (&copy)[N + 1]) {
    std::memcpy(copy, field, N);
    copy[N] = '\0';
    return copy;
}

// Where an address block's printing ends: the y below its last line (the next line's top),
// and the lowest ink its last line may have. A block with no line ends where it starts.
struct BlockEnd {
    int next_y;
    int lowest_ink;
};

// Prints an address block from its page position down to its first empty line. The first
// line's baseline lies the first group's ascent below the block's top edge, so the block
// starts where the layout editor shows it.
BlockEnd print_block(const char (&lines)[address_line_count][address_line_size], int x, int y,
                     int first_group, int next_group) {
    BlockEnd end{y, y};
    for (int i = 0; i < address_line_count; ++i) {
        char line[address_line_size + 1];
        field_text(lines[i], line);
        if (line[0] == '\0') break;
        const int g = i == 0 ? first_group : next_group;
        printer_select_group_font(g);
        const int baseline = y + group_ascent[first_group];
        printer_text_at(x, baseline, line);
        end.lowest_ink = baseline + group_descent[g];
        y += group_leading[g];
    }
    end.next_y = y;
    return end;
}

// The print system's standard (PWG) names of the named envelope sizes, by row of the size
// table; null where there is none, so that the size goes as a custom one. The metric sizes'
// millimetres too: the size table's dots miss them by up to a millimetre (its inch sizes lie
// within half a dot of the truth), and the page of a PDF is the envelope's true size.
struct EnvelopeMedia {
    const char* name;
    int height_mm = 0;  // 0: the size table's dots are the size
    int width_mm = 0;
};
constexpr EnvelopeMedia envelope_media[envelope_size_count] = {
    {nullptr},                       // #6 1/2
    {"na_personal_3.625x6.5in"},     // #6 3/4
    {nullptr},                       // #7
    {"na_monarch_3.875x7.5in"},      // #7 3/4
    {nullptr},                       // #8 5/8
    {"na_number-9_3.875x8.875in"},   // #9
    {"na_number-10_4.125x9.5in"},    // #10
    {"iso_dl_110x220mm", 110, 220},  // DL
    {"na_number-11_4.5x10.375in"},   // #11
    {"na_number-12_4.75x11in"},      // #12
    {"na_number-14_5x11.5in"},       // #14
    {"iso_c5_162x229mm", 162, 229},  // C5
    {nullptr},                       // custom
};

// Millimetres to the nearest dot.
int mm_dots(int mm) { return static_cast<int>(std::lround(mm * 300 / 25.4)); }

// Inches as the print system reads them: up to three decimals, no trailing zeros.
std::string inches_text(double inches) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", inches);
    std::string t = text;
    while (t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
    return t;
}

// A side of a custom size in inches: whole inches and eighths as the user gave them, or the
// dots the record holds when those are out of their range.
double custom_inches(int inches, int eighths, int dots, int lowest, int highest) {
    if (inches >= lowest && inches <= highest && eighths >= 0 && eighths <= 7)
        return inches + eighths / 8.0;
    return dots / 300.0;
}

// What a download pass put into the printer, as the live setup asked for it then: the port,
// each group's font (a skipped group has kind 0), the bar-code font and the picture files.
struct FontChoice {
    int kind = 0;      // 0 none, 1 soft font file, 2 internal font
    std::string text;  // the file name in upper case (names match ignoring case), or the codes
    bool operator==(const FontChoice&) const = default;
};
struct PrinterLoad {
    int port = -1;
    FontChoice fonts[font_group_count];
    bool barcode_font = false;
    std::string pictures[picture_count];
    bool operator==(const PrinterLoad&) const = default;
};

// Meaningful while printer_resources_loaded is non-zero.
PrinterLoad printer_load;

PrinterLoad load_for_live_setup() {
    PrinterLoad load;
    load.port = setup.printer_port;
    for (int g = 0; g < font_group_count; ++g) {
        if (g == 4 && setup.attention_line[0] == '\0') continue;
        FontChoice& f = load.fonts[g];
        if (setup.font_is_soft[g] == 1) {
            char name[file_name_size + 1];
            f.kind = 1;
            f.text = field_text(setup.soft_font_name[g], name);
            for (char& c : f.text)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else {
            char codes[font_codes_size + 1];
            f.kind = 2;
            f.text = field_text(setup.internal_font_codes[g], codes);
        }
    }
    load.barcode_font = setup.barcode_position != 0 && barcode_kind() == BarcodeKind::postnet;
    for (int k = 0; k < picture_count; ++k) {
        char path[picture_path_size + 1];
        load.pictures[k] = field_text(setup.picture_file[k], path);
    }
    return load;
}

}  // namespace

platform::PageCut envelope_page_cut(const Setup& s) {
    const Placement at = place_envelope(s);
    platform::PageCut cut;
    cut.x = at.sheet_envelope_x;
    cut.y = at.sheet_envelope_y;
    cut.width = at.current_envelope_width;
    cut.height = at.current_envelope_height;
    const bool named = s.envelope_size >= 0 && s.envelope_size < custom_envelope_size;
    if (named && envelope_media[s.envelope_size].width_mm > 0) {
        // The envelope's top left corner stays where it is: the page ends at its true size.
        cut.width = mm_dots(envelope_media[s.envelope_size].width_mm);
        cut.height = mm_dots(envelope_media[s.envelope_size].height_mm);
    }
    if (named && envelope_media[s.envelope_size].name) {
        cut.media = envelope_media[s.envelope_size].name;
    } else if (named) {
        cut.media = "Custom." + inches_text(cut.height / 300.0) + "x" +
                    inches_text(cut.width / 300.0) + "in";
    } else {
        cut.media = "Custom." +
                    inches_text(custom_inches(s.custom_height_inches, s.custom_height_eighths,
                                              cut.height, 3, 8)) +
                    "x" +
                    inches_text(custom_inches(s.custom_width_inches, s.custom_width_eighths,
                                              cut.width, 3, 11)) +
                    "in";
    }
    return cut;
}

namespace {

// The job's bytes from the start of the printer load to the page's end. The message and its
// pause give the user a moment to see that the job runs.
void send_envelope_job(bool test_sheet, bool with_message) {
    printer_set_job_title(test_sheet ? "Tarvinel test sheet" : "Tarvinel envelope");
    // A printer holding what another setup asked for starts afresh, so no job prints with
    // stale fonts or pictures.
    if (setup.printer_shared == 1 || !(printer_load == load_for_live_setup()))
        forget_printer_resources();
    if (printer_resources_loaded == 0) printer_reset();
    const Placement placement = place_envelope(setup);
    // A PDF of the envelope is the envelope; the test sheet stays a whole sheet.
    if (!test_sheet) printer_set_page_cut(envelope_page_cut(setup));
    printer_job_setup();
    if (test_sheet) printer_send_command("&l1h1X");  // main tray, one copy
    download_job_resources();
    std::optional<ShownMessage> printing;
    if (with_message) {
        printing.emplace(0, 10, 0, " PRINTING ENVELOPE DATA ");
        platform::delay(1000);
    }
    const int pages = test_sheet ? 1 : envelope_pages();
    for (int page = 0; page < pages; ++page) {
        if (page > 0) printer_send_byte(12);
        print_envelope_items(placement, test_sheet);
    }
    if (setup.printer_shared == 1)
        printer_reset();
    else
        printer_send_byte(12);
}

}  // namespace

bool print_envelope(bool test_sheet) {
    if (!printer_ready_check()) return false;
    // Each page of an envelope takes a serial number; the full-size test sheet takes none.
    std::optional<ImbSerialJob> serials;
    if (!test_sheet && envelopes_carry_imb()) {
        serials.emplace(static_cast<uint64_t>(envelope_pages()));
        if (serials->refused()) return false;
    }
    send_envelope_job(test_sheet, true);
    return printer_end_job();
}

std::vector<uint8_t> capture_envelope_job(bool test_sheet) {
    const KeepValue kept_load(printer_load);
    std::array<int16_t, font_group_count> ids;
    std::copy(std::begin(font_ids), std::end(font_ids), ids.begin());
    const ScopeExit kept_ids([&ids] { std::copy(ids.begin(), ids.end(), std::begin(font_ids)); });
    PrinterCapture capture;
    send_envelope_job(test_sheet, false);
    return capture.take();
}

bool envelopes_carry_imb() {
    return setup.barcode_position != 0 && barcode_kind() == BarcodeKind::imb;
}

namespace {

// The widest column the printer may measure ESC "&a0l0M" with: the job's fonts, the bar-code
// font (74 dots a character) or the printer's own default may be in use when the margins are
// set. 99 dots is a fixed pitch of about 3 per inch, or the space of a proportional font of
// some 95 points; the factory layout's text starts 100 dots in.
constexpr int widest_column = 99;

// The job's margins, from the text furthest left on the envelope (pictures and rules are not
// cut by margins).
void send_envelope_margins() {
    const Placement at = place_envelope(setup);
    int leftmost = std::min(at.return_page_x, at.dest_page_x);
    if (setup.attention_line[0] != '\0') leftmost = std::min<int>(leftmost, at.attention_page_x);
    if (setup.barcode_position != 0 && barcode_kind() == BarcodeKind::postnet)
        leftmost = std::min<int>(leftmost, at.barcode_page_x);
    printer_send_text_margins(leftmost, widest_column);
}

}  // namespace

int envelope_pages() { return envelopes_carry_imb() ? copies : 1; }

void printer_job_setup() {
    switch (setup.tray) {
        case 1:
        case 2: printer_send_commandf("&l%dH", setup.tray); break;
        case 3: printer_send_command("&l1h81a1O"); break;  // Com-10
        case 4: printer_send_command("&l1h80a1O"); break;  // Monarch
        case 5: printer_send_command("&l1h91a1O"); break;  // C5
        case 6: printer_send_command("&l1h90a1O"); break;  // DL
        default: break;
    }
    printer_send_commandf("&l%dX", envelope_pages() > 1 ? 1 : copies);
    printer_send_command("&l0E");
    send_envelope_margins();
}

void download_job_resources() {
    // Line spacing is measured for every job: the spacing or a font file may have changed.
    compute_line_metrics();
    if (printer_resources_loaded != 0) return;
    printer_load = load_for_live_setup();
    printer_send_command("*c1F");
    printer_send_command("&l1o8d0E");
    send_envelope_margins();

    // Files sent in this pass, by group; a file already sent is selected by that group's ID.
    char sent[font_group_count][file_name_size + 1] = {};
    for (int g = 0; g < font_group_count; ++g) {
        if (g == 4 && setup.attention_line[0] == '\0') continue;
        if (setup.font_is_soft[g] != 1) continue;
        char name[file_name_size + 1];
        field_text(setup.soft_font_name[g], name);
        int match = -1;
        for (int j = 0; j < font_group_count && match < 0; ++j)
            if (sent[j][0] != '\0' && strcasecmp(sent[j], name) == 0) match = j;
        if (match >= 0) {
            font_ids[g] = font_ids[match];
            continue;
        }
        std::memcpy(sent[g], name, sizeof name);
        download_soft_font(name, first_font_id + g);
        font_ids[g] = static_cast<int16_t>(first_font_id + g);  // also when it failed
    }
    // The IMb is drawn with rules and needs no font.
    if (setup.barcode_position != 0 && barcode_kind() == BarcodeKind::postnet)
        send_embedded_barcode_font();
    for (int k = 0; k < picture_count; ++k) {
        if (setup.picture_file[k][0] == '\0') continue;
        download_picture(k, first_macro_id + k);
        refresh_picture_size(k);
    }
}

void print_envelope_items(const Placement& placement, bool test_sheet) {
    Placement at = placement;
    int choice = setup.return_address_choice;
    if (choice < 0 || choice >= return_address_count) choice = 0;
    const BlockEnd return_end =
        print_block(setup.return_addresses[choice], at.return_page_x, at.return_page_y, 0, 1);
    const BlockEnd dest_end = print_block(setup.dest_address, at.dest_page_x, at.dest_page_y, 2, 3);
    // Below the destination: under whichever block lies further right (the destination on a
    // tie), its clear zone measured from the lowest ink of the line above.
    if (setup.barcode_position == 3)
        at.barcode_page_y = static_cast<int16_t>(barcode_y_below(
            setup.return_x > setup.dest_x ? return_end.lowest_ink : dest_end.lowest_ink));
    print_barcode_and_fim(at);
    for (int k = 0; k < picture_count; ++k) print_picture(at, k);
    char attention[address_line_size + 1];
    field_text(setup.attention_line, attention);
    if (attention[0] != '\0') {
        printer_select_group_font(4);
        printer_text_at(at.attention_page_x, at.attention_page_y + group_ascent[4], attention);
    }
    if (test_sheet) {
        const int left = at.page_origin_x;
        const int top = at.page_origin_y;
        const int width = at.current_envelope_width - 60;
        const int height = at.current_envelope_height;
        printer_frame(left, top, width, height, 1);
    }
}

void printer_select_group_font(int g) {
    if (g < 0 || g >= font_group_count) return;
    if (setup.font_is_soft[g] == 1) {
        printer_send_commandf("(%dX", font_ids[g]);
    } else {
        char codes[font_codes_size + 1];
        printer_send_text(field_text(setup.internal_font_codes[g], codes));
    }
}

void reset_envelope_job_state() { printer_load = PrinterLoad(); }
