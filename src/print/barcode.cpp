#include "print/barcode.h"

#include <cstdio>
#include <cstring>

#include "print/imb.h"
#include "printer/printer.h"
#include "setup/barcode_settings.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Where the bar-code font prints the first bar of a POSTNET code, from the text position: its
// opening glyph leads in 63 dots, and the bars hang from the row above the baseline. The IMb
// starts there too, so it keeps POSTNET's distance from the envelope's edges.
constexpr int postnet_first_bar_dx = 63;
constexpr int postnet_top_dy = -1;

}  // namespace

std::string postnet_text(const char (&block)[address_line_count][address_line_size]) {
    // The ZIP line is the lowest line below the first whose last digit (never its first
    // character) is found; the first line is a name, never a ZIP code.
    const char* line = nullptr;
    int p = -1;
    for (int l = address_line_count - 1; l >= 1 && !line; --l) {
        const int n = static_cast<int>(strnlen(block[l], address_line_size));
        for (int i = n - 1; i >= 1; --i) {
            if (is_digit(block[l][i])) {
                line = block[l];
                p = i;
                break;
            }
        }
    }
    if (!line || p < 4) return {};
    // The ZIP code is the whole run of digits that ends there: five digits, nine (a ZIP+4
    // written without its hyphen), or five, a hyphen and four. A run of any other length, or
    // one that continues another number across a hyphen, is no ZIP code.
    int start = p;
    while (start > 0 && is_digit(line[start - 1])) --start;
    const auto run_before = [&](int end) {  // digits ending at end (inclusive), from its start
        int s = end;
        while (s >= 0 && is_digit(line[s])) --s;
        return end - s;
    };
    const int length = p - start + 1;
    std::string digits;
    if (start >= 1 && line[start - 1] == '-' && start >= 2 && is_digit(line[start - 2])) {
        const int first = run_before(start - 2);
        const int first_start = start - 1 - first;
        const bool joined = first_start >= 1 && line[first_start - 1] == '-';
        if (length != 4 || first != 5 || joined) return {};
        digits.assign(line + first_start, 5);
        digits.append(line + start, 4);
    } else if (length == 5 || length == 9) {
        digits.assign(line + start, static_cast<size_t>(length));
    } else {
        return {};
    }
    int sum = 0;
    for (char d : digits) sum += d - '0';
    const char correction = static_cast<char>('0' + (10 - sum % 10) % 10);
    return "A" + digits + correction + "B";
}

int barcode_y_below(int lowest_ink) {
    // The postal service's clear zone above a bar code: 0.040 inch for POSTNET (12 dots), more
    // than the IMb's 0.028 inch, so both codes stand at one place.
    constexpr int clear = 12;
    return lowest_ink + 1 + clear - postnet_top_dy;
}

void print_barcode_and_fim(const Placement& at) {
    if (setup.barcode_position == 0) return;
    // The block that places the code: the return block when it lies further right.
    const int choice = setup.return_address_choice;
    const bool from_return = setup.return_x > setup.dest_x;
    if (from_return && (choice < 0 || choice >= return_address_count)) return;
    const std::string text =
        postnet_text(from_return ? setup.return_addresses[choice] : setup.dest_address);
    if (barcode_kind() == BarcodeKind::imb) {
        // The routing code is the ZIP code the POSTNET code would carry, without its frame and
        // correction digit; none when there is none.
        const std::string routing = text.empty() ? "" : text.substr(1, text.size() - 3);
        const std::string bars = imb_bars_for_piece(routing);
        if (bars.empty()) return;
        print_imb_bars(bars, at.barcode_page_x + postnet_first_bar_dx,
                       at.barcode_page_y + postnet_top_dy);
    } else {
        if (text.empty()) return;
        printer_send_command("(205X");
        printer_text_at(at.barcode_page_x, at.barcode_page_y, text.c_str());
    }
    if (setup.fim_codes == 1) print_fim(at);
}

void print_fim(const Placement& at) { print_fim_pattern(at, "YYNNYNNYY"); }

void print_fim_pattern(const Placement& at, const char* pattern) {
    printer_send_command("*c9a188B");
    for (int i = 0; i < 9 && pattern[i] != '\0'; ++i) {
        if (pattern[i] == 'N') continue;
        char move[26];
        std::snprintf(move, sizeof move, "*p%dx%dY", at.fim_page_x + 19 * i, int{at.fim_page_y});
        printer_send_command(move);
        printer_send_command("*c0P");
    }
}
