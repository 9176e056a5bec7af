// Where the envelope and its items lie on the printer's landscape letter page (dots, x 0..3300
// along the long edge, y 0..2550 across it). Live values derived from the live setup; never
// saved. place_envelope() recomputes them whenever their inputs may have changed.
#pragma once
#include <cstdint>

#include "setup/setup.h"

extern int16_t current_envelope_height;  // short side, dots
extern int16_t current_envelope_width;   // long side, dots
extern int16_t page_origin_x;            // envelope's top left corner on the page
extern int16_t page_origin_y;
extern int16_t return_page_x;  // item positions: origin plus the setup's offsets
extern int16_t return_page_y;
extern int16_t dest_page_x;
extern int16_t dest_page_y;
extern int16_t attention_page_x;
extern int16_t attention_page_y;
extern int16_t picture_page_x[picture_count];
extern int16_t picture_page_y[picture_count];
extern int16_t barcode_page_x;  // start of the bar code string
extern int16_t barcode_page_y;
extern int16_t fim_page_x;  // left end of the FIM code field
extern int16_t fim_page_y;

// The envelope size and origin alone (with the alignment offsets).
void set_envelope_origin();
// Origin, item positions, bar code and FIM positions from the live setup.
void place_envelope();
