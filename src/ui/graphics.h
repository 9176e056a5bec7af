// The graphics screen: start-up and shut-down, the UI font, the desktop, and the one record of
// user-interface colours, patterns and text-cell metrics that every drawing of the toolkit reads.
#pragma once
#include <cstdint>

#include "platform/backend.h"

// Display state, set by start_graphics. Only the VGA mode exists on this platform.
extern int16_t graphics_driver;  // 9: VGA
extern int16_t graphics_mode;    // 2: 640 x 480
extern int16_t colour_count;     // 16
extern int16_t max_x;            // 639
extern int16_t max_y;            // 479
extern int16_t is_ega;
extern int16_t is_vga;
extern int16_t graphics_error;  // 0 once the display is open, else -2 (no display)

struct UiStyle {
    int16_t text_colour;
    int16_t window_colour;
    int16_t window_pattern;
    int16_t desktop_colour;
    int16_t desktop_pattern;
    int16_t desktop_border_colour;  // 0: no rectangle along the screen edge
    int16_t frame_colour;
    int16_t title_text_colour;
    int16_t title_bar_colour;
    int16_t title_bar_pattern;
    int16_t corner_mark_down;
    int16_t corner_mark_across;
    int16_t title_bar_height;
    int16_t frame_width;
    int16_t margin;
    int16_t char_height;
    int16_t line_height;
    int16_t char_width;
    int16_t text_y_offset;
    int16_t ui_font_kind;
};

// The record as it stands before start-up.
constexpr UiStyle initial_ui_style = {0,  15, 1,  1, 11, 15, 7,  15, 1, 1,
                                      22, 17, 14, 8, 1,  8,  14, 8,  0, 1};
// Read by every drawing; written only by this module's functions below.
extern UiStyle ui_style;

// Run state back to start-up: the initial record, with the open display's font metrics.
void reset_ui_style();
// The whole record at once, for a dialog that draws in a style of its own.
void set_ui_style(const UiStyle& style);
// The text and window colours of the boxes drawn from now on.
void set_ui_colours(int text_colour, int window_colour);
void set_ui_text_colour(int text_colour);
void set_title_colours(int title_text_colour, int title_bar_colour);
void set_title_bar_colour(int title_bar_colour);
void set_desktop_style(int desktop_colour, int desktop_pattern);
void set_corner_marks(int down, int across);

// Keeps the whole record as it is and puts it back on every way out, the UI font included.
class KeptUiStyle {
public:
    KeptUiStyle() : kept_(ui_style) {}
    ~KeptUiStyle();
    KeptUiStyle(const KeptUiStyle&) = delete;
    KeptUiStyle& operator=(const KeptUiStyle&) = delete;
    const UiStyle& kept() const { return kept_; }

private:
    UiStyle kept_;
};

// Opens the display (a window, or headless as the options say), clears it, chooses the UI font
// (kind 4) and resets the mouse. Does not return when no display can be opened: prints the
// reason and ends the program (status 0 without a monitor, 2 for an unusable headless script).
void start_graphics(const platform::BackendOptions& options);
// Closes the display (the old program went back to text mode here).
void stop_graphics();
// Kind 1..4 sets the text kind and its cell metrics; any other value changes only the title
// bar height (from the unchanged char_height) and ui_font_kind.
void set_ui_font(int kind);
// The desktop: the whole screen in desktop_pattern / desktop_colour, and the border rectangle.
void draw_desktop();

// For the display information box.
const char* graphics_driver_name();
const char* graphics_mode_name();
