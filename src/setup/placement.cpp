#include "setup/placement.h"

namespace {

constexpr int page_width = 3300;
constexpr int page_height = 2550;
constexpr int lowest_barcode_y = 2400;
// The landscape logical page, whose left edge is x 0, starts 60 dots in from the sheet's edge
// (from the envelope's, on an envelope tray): what is drawn at x lands 60 dots further right on
// the envelope than the envelope's own x says. The FIM's field is drawn that much earlier, so
// that its last bar ends 608 dots (2.03 inches) from the envelope's right end on the paper, as
// the postal standard asks (2 inches, within an eighth).
constexpr int landscape_logical_page_offset = 60;

int16_t word(int value) { return static_cast<int16_t>(value); }

}  // namespace

Placement place_envelope(const Setup& s) {
    Placement p;
    int h = s.envelope_height;
    int w = s.envelope_width;
    if (s.envelope_size >= 0 && s.envelope_size < custom_envelope_size) {
        h = envelope_sizes[s.envelope_size].height;
        w = envelope_sizes[s.envelope_size].width;
    }
    p.current_envelope_height = word(h);
    p.current_envelope_width = word(w);

    // The envelope's far end sits at the 11-inch edge of the page.
    int x = page_width - w;
    if (x < 0) x = 0;
    int y = 0;
    switch (s.printer_type) {
        case 1: y = (page_height - h) / 2; break;
        case 2: y = page_height - h; break;
        case 3:
            y = page_height - h;
            x = 0;
            break;
        case 4:
            y = (page_height - h) / 2;
            x = 0;
            break;
        case 5:
            y = 0;
            x = 0;
            break;
        default: y = 0; break;
    }
    // An envelope tray feeds the envelope alone and the printer selects a page of its size
    // (COM-10, Monarch, C5, DL), so the envelope's corner is the page's: the feed position
    // plays no part.
    if (s.tray >= 3 && s.tray <= 6) {
        x = 0;
        y = 0;
    }
    p.sheet_envelope_x = word(x);
    p.sheet_envelope_y = word(y);
    x += s.horizontal_adjust;
    y += s.vertical_adjust;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    p.page_origin_x = word(x);
    p.page_origin_y = word(y);
    x = p.page_origin_x;
    y = p.page_origin_y;

    p.return_page_x = word(x + s.return_x);
    p.return_page_y = word(y + s.return_y);
    p.dest_page_x = word(x + s.dest_x);
    p.dest_page_y = word(y + s.dest_y);
    p.attention_page_x = word(x + s.attention_x);
    p.attention_page_y = word(y + s.attention_y);
    for (int k = 0; k < picture_count; ++k) {
        p.picture_page_x[k] = word(x + s.picture_x[k]);
        p.picture_page_y[k] = word(y + s.picture_y[k]);
    }

    // With no bar code nothing prints, and the position stays (0, 0).
    if (s.barcode_position == 1) {
        p.barcode_page_x = word(x + p.current_envelope_width - 1200 - 64);
        p.barcode_page_y = word(y + p.current_envelope_height - 112);
    } else if (s.barcode_position == 2 || s.barcode_position == 3) {
        // The bar code belongs to whichever block lies further right.
        const bool use_return = p.return_page_x > p.dest_page_x;
        p.barcode_page_x = word((use_return ? p.return_page_x : p.dest_page_x) - 64);
        p.barcode_page_y = word((use_return ? p.return_page_y : p.dest_page_y) - 53);
    }
    if (p.barcode_page_y > lowest_barcode_y) p.barcode_page_y = lowest_barcode_y;

    p.fim_page_x = word(x + p.current_envelope_width - 769 - landscape_logical_page_offset);
    p.fim_page_y = word(y);
    return p;
}
