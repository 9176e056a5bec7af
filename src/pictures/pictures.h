// The four PCX pictures of an envelope: their sizes, their download as printer macros (IDs
// 207 to 210) holding the picture turned for the landscape envelope, and their printing.
//
// State owned here (live values, never saved): picture_height[k] and picture_width[k], the
// size of picture k in dots, both 0 when its slot has no usable file.
#pragma once
#include <cstdint>

#include "setup/placement.h"
#include "setup/setup.h"

extern int16_t picture_height[picture_count];
extern int16_t picture_width[picture_count];  // bytes per line x 8: whole bytes, for placement
// Run state back to start-up: no picture sizes known.
void reset_picture_state();

// Reads the header of the live setup's picture_file[k] into picture_height and picture_width.
void refresh_picture_size(int k);
// Sends picture k as macro macro_id: raster graphics at 300 dpi, turned through 90 degrees.
// Failures are reported; the picture then has no macro and prints nothing.
void download_picture(int k, int macro_id);
// Runs picture k's macro at its place on the envelope; nothing for an empty slot.
void print_picture(const Placement& at, int k);
