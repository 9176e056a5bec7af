// The POSTNET bar code of the destination's ZIP code, printed in the bar-code font (ID 205), or
// the Intelligent Mail barcode in its place, and the FIM code at the envelope's top edge.
#pragma once
#include <string>

#include "setup/placement.h"
#include "setup/setup.h"

// The bar-code text for an address block: "A", the 5 or 9 ZIP digits, the correction digit and
// "B"; empty when the block ends in no recognisable ZIP code.
std::string postnet_text(const char (&block)[address_line_count][address_line_size]);

// The bar code's y (as barcode_page_y) when it goes below a line whose lowest ink is at
// lowest_ink: its bars start the postal service's clear zone below that ink.
int barcode_y_below(int lowest_ink);

// Prints the bar code at its place and, when one was printed and FIM codes are on, the FIM. The
// code is POSTNET, or the IMb when the settings choose it (printed also for an address without
// a ZIP code, then with no routing code).
void print_barcode_and_fim(const Placement& at);
// The nine FIM bar positions, pattern A.
void print_fim(const Placement& at);
// The nine bar positions of any FIM pattern, one character per position from the left: "Y" a
// bar, "N" a gap.
void print_fim_pattern(const Placement& at, const char* pattern);
