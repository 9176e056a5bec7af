#include "setup/placement.h"

int16_t current_envelope_height = 0;
int16_t current_envelope_width = 0;
int16_t page_origin_x = 0;
int16_t page_origin_y = 0;
int16_t return_page_x = 0;
int16_t return_page_y = 0;
int16_t dest_page_x = 0;
int16_t dest_page_y = 0;
int16_t attention_page_x = 0;
int16_t attention_page_y = 0;
int16_t picture_page_x[picture_count] = {};
int16_t picture_page_y[picture_count] = {};
int16_t barcode_page_x = 0;
int16_t barcode_page_y = 0;
int16_t fim_page_x = 0;
int16_t fim_page_y = 0;

namespace {

constexpr int page_width = 3300;
constexpr int page_height = 2550;
constexpr int lowest_barcode_y = 2400;

int16_t word(int value) { return static_cast<int16_t>(value); }

}  // namespace

void set_envelope_origin() {
    int h = setup.envelope_height;
    int w = setup.envelope_width;
    if (setup.envelope_size >= 0 && setup.envelope_size < custom_envelope_size) {
        h = envelope_sizes[setup.envelope_size].height;
        w = envelope_sizes[setup.envelope_size].width;
    }
    current_envelope_height = word(h);
    current_envelope_width = word(w);

    // The envelope's far end sits at the 11-inch edge of the page.
    int x = page_width - w;
    if (x < 0) x = 0;
    int y = 0;
    switch (setup.printer_type) {
        case 1: y = (page_height - h) / 2; break;
        case 2: y = page_height - h; break;
        case 3: y = page_height - h; x = 0; break;
        case 4: y = (page_height - h) / 2; x = 0; break;
        case 5: y = 0; x = 0; break;
        default: y = 0; break;
    }
    switch (setup.tray) {
        case 3: x = 0; y = 0; break;
        case 4: x = 1050; y = 694; break;
        case 5: x = 596; y = 318; break;
        case 6: x = 702; y = 625; break;
        default: break;
    }
    x += setup.horizontal_adjust;
    y += setup.vertical_adjust;
    page_origin_x = word(x < 0 ? 0 : x);
    page_origin_y = word(y < 0 ? 0 : y);
}

void place_envelope() {
    set_envelope_origin();
    const int x = page_origin_x;
    const int y = page_origin_y;
    return_page_x = word(x + setup.return_x);
    return_page_y = word(y + setup.return_y);
    dest_page_x = word(x + setup.dest_x);
    dest_page_y = word(y + setup.dest_y);
    attention_page_x = word(x + setup.attention_x);
    attention_page_y = word(y + setup.attention_y);
    for (int k = 0; k < picture_count; ++k) {
        picture_page_x[k] = word(x + setup.picture_x[k]);
        picture_page_y[k] = word(y + setup.picture_y[k]);
    }

    // With no bar code the old position stands; nothing prints there.
    if (setup.barcode_position == 1) {
        barcode_page_x = word(x + current_envelope_width - 1200 - 64);
        barcode_page_y = word(y + current_envelope_height - 112);
    } else if (setup.barcode_position == 2 || setup.barcode_position == 3) {
        // The bar code belongs to whichever block lies further right.
        const bool use_return = return_page_x > dest_page_x;
        barcode_page_x = word((use_return ? return_page_x : dest_page_x) - 64);
        barcode_page_y = word((use_return ? return_page_y : dest_page_y) - 53);
    }
    if (barcode_page_y > lowest_barcode_y) barcode_page_y = lowest_barcode_y;

    fim_page_x = word(x + current_envelope_width - 769);
    fim_page_y = word(y);
}
