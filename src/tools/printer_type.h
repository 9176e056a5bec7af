// The printer type: where the printer takes an envelope in (left, centre, right of the feed)
// and which end goes first (stamp first or last), chosen from six pictures on the whole screen.
#pragma once
#include <cstdint>
#include <vector>

// May change the live setup's printer_type; the caller draws the main screen anew.
void choose_printer_type();

// The two envelope pictures in put_image format, 32 x 36 pixels: A (stamp end first, stamp at
// the top left) and B (turned half a turn).
const std::vector<uint8_t>& envelope_picture(bool turned);
// The box of choice i (0..5): its left and top pixel; each box is 100 x 100.
int printer_type_box_x(int i);
int printer_type_box_y(int i);
