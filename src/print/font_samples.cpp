/*
 * Prints the font sample sheet. print_font_samples scans the program directory for font files. It
 * then calls print_font_sample for each name, which checks the file again, downloads its font
 * records under ID 1000 plus its list index, and prints two sample lines under a framed name bar.
 * Both functions share the running position sample_y, which print_font_sample moves past each
 * block. print_font_samples starts a new page once sample_y passes 2190 dots and puts
 * print_sample_header's heading on each new page. The printer is reset at the start and after each
 * page break, and printer_end_job hands the sheet on as one job.
 */
#include "print/font_samples.h"

#include <cstdio>
#include <string>
#include <vector>

#include "fonts/font_list.h"
#include "fonts/font_select.h"
#include "fonts/soft_fonts.h"
#include "platform/disk.h"
#include "platform/input.h"
#include "platform/program_dir.h"
#include "printer/printer.h"
#include "ui/keys.h"
#include "ui/windows.h"

namespace {

// Added to the file's list index, so a file skipped for its size or records leaves its ID unused
// rather than shifting the later ones.
constexpr int first_sample_id = 1000;
constexpr long long shortest_font = 1000;  // bytes; anything shorter holds no usable font
constexpr int page_full_y = 2190;          // dots; a block starts a new page below this
constexpr int heading_height = 272;

// The landscape letter page every page of the sheet starts with.
void start_sample_page() { printer_send_command("&l1o8d1E"); }

}  // namespace

void print_sample_header() {
    printer_send_command("*p300x30Y");
    printer_send_command("*c2625a220B");
    printer_send_command("*c15g2P");
    printer_frame(300, 30, 2625, 220, 7);
    printer_send_command("(10U");
    printer_send_command("(s0p10.00h12.0v0s0b3T");
    const std::string heading =
        "ALL LANDSCAPE (.SFL) FONTS FOUND IN THE " + platform::program_directory() + " DIRECTORY";
    printer_text_at(450, 100, heading.c_str());
    printer_text_at(450, 150, "Tarvinel - Envelope Addressing Software - VERSION 2.01");
    printer_text_at(450, 200, "Envelopes and labels for PCL laser printers - see README.md");
}

void print_font_sample(const char* name, int index, int& sample_y) {
    const int id = first_sample_id + index;
    const std::string path = program_file_path(name);
    // The list was made a moment ago; a file changed since then is judged again.
    const long long length = platform::file_length(path);
    if (length < shortest_font || length > font_file_limit) return;
    std::vector<uint8_t> bytes;
    // The size is checked again after reading, because the file may change between measuring it
    // and reading it.
    if (!platform::read_file(path, bytes) || static_cast<long long>(bytes.size()) < shortest_font)
        return;
    // As for an envelope, only the file's whole font records are sent.
    const size_t records = font_records_length(bytes.data(), bytes.size());
    if (records == 0) return;
    // Only the length of the whole font records is kept; any trailing bytes past the last whole
    // record are dropped before sending.
    bytes.resize(records);
    const FontMetrics metrics = read_font_metrics(name);
    const int y = sample_y;

    printer_send_command("(10U");
    printer_send_command("(s0p10.00h12.0v0s3b3T");
    char text[64];
    std::snprintf(text, sizeof text, "FONT NAME: ---> %s ", name);
    printer_text_at(305, y + 30, text);
    // The outer frame spans the name bar and both sample lines (2 * leading + 52 dots); the inner
    // frame and the shaded rectangle make the 45-dot name bar.
    printer_frame(300, y - 5, 2625, 2 * metrics.leading + 52, 3);
    printer_frame(300, y - 5, 2625, 45, 3);
    printer_send_commandf("*p300x%dY", y - 5);
    printer_send_command("*c2625a45b10g2P");
    // The block moves sample_y by 42 + 2 * leading + 25 dots in all: with a leading of 60, from
    // 272 to 459.
    sample_y += 42;

    // The font's bytes go between two commands carrying its ID, and the sample lines below select
    // it by the same ID.
    printer_send_commandf("*c%dD", id);
    for (uint8_t b : bytes) printer_send_byte(b);
    printer_send_commandf("*c%dD", id);
    printer_send_command("*c4F");

    printer_send_commandf("(%dX", id);
    printer_text_at(305, sample_y + metrics.ascent,
                    "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz ");
    sample_y += metrics.leading;
    printer_text_at(305, sample_y + metrics.ascent,
                    "1234567890 ~`!@#$%^&*()_-+=|\\{}[]:;'<>,.?/  ");
    sample_y += metrics.leading + 25;
}

void print_font_samples() {
    FontList list;
    int sample_y = 0;  // running position on the page, dots from its top
    {
        const ShownMessage scanning(0, 10, 0, "Scanning for *.SFL FONTS in the TVL Directory");
        list = scan_font_files();
    }
    const std::vector<std::string>& names = list.names;
    if (names.empty()) {
        timed_message(10, "NO .SFL FONTS WERE FOUND!", 3000);
        return;
    }
    if (list.left_out > 0) {
        char text[64];
        std::snprintf(text, sizeof text, " %d FONT FILES NOT PRINTED - %d AT MOST ", list.left_out,
                      font_list_limit);
        timed_message(10, text, 3000);
    }
    printer_reset();
    start_sample_page();
    const int count = static_cast<int>(names.size());
    for (int i = 0; i < count; ++i) {
        // Checked before each block, not after: a block that starts at 2190 or above is drawn on
        // the current page, however tall it is.
        if (sample_y > page_full_y) {
            printer_send_byte(form_feed);
            printer_reset();
            printer_send_command("*c1F");
            start_sample_page();
            sample_y = 0;
        }
        // A fresh page gets the heading unless the font about to print is the last one. So a last
        // font that lands on a new page, or a list of one font, prints without a heading.
        if (sample_y == 0 && i != count - 1) {
            print_sample_header();
            sample_y = heading_height;
        }
        char progress[64];
        std::snprintf(progress, sizeof progress, " PRINTING FONT %02d OF %02d  --> %13s ", i + 1,
                      count, names[i].c_str());
        {
            const ShownMessage printing(0, 10, 0, progress);
            print_font_sample(names[i].c_str(), i, sample_y);
        }
        // Esc is read only between fonts; any other waiting key is consumed and ignored.
        if (platform::key_waiting() && key_char(platform::read_key()) == KEY_ESC) break;
    }
    // sample_y is nonzero only when a heading or a block went onto the current page, so no blank
    // page is ejected.
    if (sample_y != 0) printer_send_byte(form_feed);
    printer_reset();
    printer_end_job();  // a job of its own: a spooler or a PDF gets it now
}
