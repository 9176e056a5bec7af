/*
 * Shows the six printer types as boxes over the whole screen, each with envelope pictures for its
 * feed side and which end goes in first, and waits for a digit key or a left click to pick one.
 * draw_choice registers each box as a click region at the place printer_type_box_x and
 * printer_type_box_y give, and box_under_pointer tests those regions, so the boxes must be drawn
 * before any click is read. A pick writes setup.printer_type and redraws every box, while Esc, the
 * right button and F1 help leave it as it was.
 */
#include "tools/printer_type.h"

#include <cstring>

#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/scope_guard.h"
#include "platform/text.h"
#include "setup/colours.h"
#include "setup/setup.h"
#include "ui/graphics.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/windows.h"

namespace {

constexpr int picture_width = 32;
constexpr int picture_height = 36;
// Choice i lies in feed column i % 3 and stamp row i / 3, so choice 4 is CENTER FEED, STAMP LAST.
constexpr int choice_count = 6;

const char* const feed_labels[3] = {"LEFT FEED", "CENTER FEED", "RIGHT FEED"};
const char* const stamp_labels[2] = {"STAMP FIRST", "STAMP LAST"};
// Where the pictures stand beside each column's box.
constexpr int picture_below_x[3] = {10, 34, 58};
// These are the below offsets mirrored across the box (10 + 32 + 58 = 100), for the half-turned
// picture drawn above the top row.
constexpr int picture_above_x[3] = {58, 34, 10};

// Picture A, pixel by pixel: white envelope, black edge, red stamp with a light red centre at
// the top left, and two groups of three strokes for the address lines.
int envelope_pixel(int x, int y) {
    if (x == 0 || y == 0 || x == picture_width - 1 || y == picture_height - 1)
        return platform::BLACK;
    if (x >= 2 && x <= 9 && y >= 2 && y <= 10)
        return (x >= 4 && x <= 7 && y >= 4 && y <= 8) ? platform::LIGHTRED : platform::RED;
    const bool dest_strokes = (x == 17 || x == 20 || x == 23) && y >= 13 && y <= 25;
    const bool return_strokes = (x == 4 || x == 7 || x == 10) && y >= 24 && y <= 32;
    return dest_strokes || return_strokes ? platform::BLACK : platform::WHITE;
}

std::vector<uint8_t> build_picture(bool turned) {
    // Each row holds four planes of 4 bytes each, one bit per pixel, so the image is 4 header
    // bytes plus 4 x 4 x 36 = 576; bytes 0 and 2 keep width - 1 and height - 1, that is 31 and 35.
    const int row_bytes = (picture_width + 7) / 8;
    std::vector<uint8_t> image(4 + static_cast<size_t>(4 * row_bytes * picture_height), 0);
    image[0] = picture_width - 1;
    image[2] = picture_height - 1;
    for (int y = 0; y < picture_height; ++y) {
        uint8_t* row = image.data() + 4 + static_cast<size_t>(4 * row_bytes * y);
        for (int x = 0; x < picture_width; ++x) {
            // A half turn: pixel (x, y) of B is pixel (31 - x, 35 - y) of A, so A's top-left stamp
            // ends up at B's bottom right.
            const int c = turned ? envelope_pixel(picture_width - 1 - x, picture_height - 1 - y)
                                 : envelope_pixel(x, y);
            // The leftmost pixel takes a byte's high bit, and bit p of the colour number sets the
            // pixel in plane p.
            const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
            for (int plane = 0; plane < 4; ++plane)
                if (c & (1 << plane)) row[plane * row_bytes + x / 8] |= bit;
        }
    }
    return image;
}

void draw_choice(int i) {
    const int column = i % 3;
    const int row = i / 3;
    const int x = printer_type_box_x(i);
    const int y = printer_type_box_y(i);
    const bool current = i == setup.printer_type;
    // The click region is the same 100 x 100 rectangle as the box, so box_under_pointer finds a
    // choice only after it has been drawn.
    set_click_region(REGION_PRINTER_TYPES + i,
                     {static_cast<int16_t>(x), static_cast<int16_t>(y),
                      static_cast<int16_t>(x + 100), static_cast<int16_t>(y + 100)});

    platform::set_fill_style(platform::SOLID_FILL, current ? platform::WHITE : platform::LIGHTGRAY);
    platform::bar(x, y, x + 100, y + 100);
    platform::set_colour(current ? platform::RED : platform::BLACK);
    for (int out = 0; out <= 2; ++out)
        platform::rectangle(x - out, y - out, x + 100 + out, y + 100 + out);

    // Below each box is the envelope as it goes in: A for stamp first, B for stamp last; at y +
    // 103 it clears the frame, which reaches y + 102.
    platform::put_image(x + picture_below_x[column], y + 103, envelope_picture(row == 1).data(),
                        platform::COPY_PUT);
    if (row == 0)
        platform::put_image(x + picture_above_x[column], y - 38, envelope_picture(true).data(),
                            platform::COPY_PUT);

    platform::set_colour(platform::BLACK);
    const char* feed = feed_labels[column];
    const char* stamp = stamp_labels[row];
    platform::out_text_xy(x + 50 - platform::text_width(feed) / 2, y + 10, feed);
    platform::out_text_xy(x + 50 - platform::text_width(stamp) / 2, y + 24, stamp);

    platform::set_fill_style(platform::SOLID_FILL, platform::BLACK);
    // Drawn largest first so each smaller ellipse lies over the last, leaving rings: radii 15 and
    // 14 in black, 13 and 12 in white, and the rest red on the current choice or blue; each
    // ellipse is 4 pixels wider than it is tall.
    for (int r = 15; r >= 1; --r) {
        const int outline = r >= 14   ? platform::BLACK
                            : r >= 12 ? platform::WHITE
                            : current ? platform::RED
                                      : platform::BLUE;
        platform::set_colour(outline);
        platform::fill_ellipse(x + 50, y + 67, r + 4, r);
    }
    const char digit[2] = {static_cast<char>('1' + i), '\0'};
    platform::set_colour(platform::WHITE);
    platform::out_text_xy(x + 47, y + 61, digit);
}

void draw_choices() {
    hide_mouse();
    for (int i = 0; i < choice_count; ++i) draw_choice(i);
    show_mouse();
}

// A choice is made: shown at once, and left after a moment.
void take(int type) {
    setup.printer_type = static_cast<int16_t>(type);
    draw_choices();
    platform::delay(200);
}

// The region 1..6 under the pointer, or 0.
int box_under_pointer() {
    for (int k = 1; k <= choice_count; ++k)
        if (in_click_region(REGION_PRINTER_TYPES + k - 1)) return k;
    return 0;
}

}  // namespace

const std::vector<uint8_t>& envelope_picture(bool turned) {
    // Built on the first call and kept for the whole run, so the returned reference stays valid
    // and later calls build nothing.
    static const std::vector<uint8_t> a = build_picture(false);
    static const std::vector<uint8_t> b = build_picture(true);
    return turned ? b : a;
}

// Boxes start 140 apart, at 130, 270 and 410, leaving 40 pixels between neighbours.
int printer_type_box_x(int i) { return 130 + 140 * (i % 3); }
int printer_type_box_y(int i) { return i / 3 == 0 ? 50 : 210; }

void choose_printer_type() {
    draw_desktop();
    draw_choices();
    show_message(0, 21, 0, "PLEASE SELECT YOUR LASER PRINTER TYPE", 0);
    const AlarmColours alarm(AfterAlarm::setup_colours);
    show_message(0, 23, 0, " PRESS F1 [help] FOR A PRINTER LIST ", 0);

    for (;;) {
        const uint16_t e = wait_key_or_click();
        if (e == KEY_F1) {
            show_help(HELP_PRINTER_TYPES);
            continue;
        }
        if (e != 0) {
            // Only the digit keys choose; a key never picks the box under the pointer.
            const uint8_t c = key_char(e);
            if (c == KEY_ESC) break;
            if (c >= '1' && c <= '6') {
                // Digits '1'..'6' give types 0..5.
                take(c - '1');
                break;
            }
            continue;
        }
        if (right_button_down()) break;
        if (const int k = left_button_down() ? box_under_pointer() : 0) {
            take(k - 1);
            break;
        }
        wait_buttons_released();  // a click between the boxes does nothing
    }
    // The buttons must be up before returning, so the click that ended the choice does not act on
    // the caller's screen too.
    wait_buttons_released();
}
