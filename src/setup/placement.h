// Where the envelope and its items lie on the printer's landscape letter page (dots, x 0..3300
// along the long edge, y 0..2550 across it). A value worked out from a setup whenever it is
// needed; never kept and never saved, so it cannot fall behind the setup.
#pragma once
#include <cstdint>

#include "setup/setup.h"

struct Placement {
    int16_t current_envelope_height = 0;  // short side, dots
    int16_t current_envelope_width = 0;   // long side, dots
    int16_t page_origin_x = 0;            // envelope's top left corner on the page
    int16_t page_origin_y = 0;
    // Where the feed puts the envelope's top left corner on the sheet, before the alignment
    // offsets (which move the print, not the envelope).
    int16_t sheet_envelope_x = 0;
    int16_t sheet_envelope_y = 0;
    int16_t return_page_x = 0;  // item positions: origin plus the setup's offsets
    int16_t return_page_y = 0;
    int16_t dest_page_x = 0;
    int16_t dest_page_y = 0;
    int16_t attention_page_x = 0;
    int16_t attention_page_y = 0;
    int16_t picture_page_x[picture_count] = {};
    int16_t picture_page_y[picture_count] = {};
    int16_t barcode_page_x = 0;  // start of the bar code string; (0, 0) with no bar code
    int16_t barcode_page_y = 0;
    int16_t fim_page_x = 0;  // left end of the FIM code field
    int16_t fim_page_y = 0;
};

// The envelope's size, origin (with the alignment offsets), item positions, bar code and FIM
// positions for setup s.
Placement place_envelope(const Setup& s);
