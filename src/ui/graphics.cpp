/*
 * Opens and closes the display, records its size in the globals, and keeps the one ui_style record
 * that drawings read. set_ui_font must follow any change of text kind, since it copies that kind's
 * cell metrics into ui_style and recomputes the title bar height from them. start_graphics and
 * reset_ui_style both call it with kind 4 once a display is open. KeptUiStyle saves the record,
 * and its destructor puts it back, the font first.
 */
#include "ui/graphics.h"

#include <cstdio>
#include <cstdlib>

#include "platform/canvas.h"
#include "platform/text.h"
#include "ui/mouse.h"

int16_t graphics_driver = 0;
int16_t graphics_mode = 0;
int16_t colour_count = 0;
int16_t max_x = 0;
int16_t max_y = 0;
int16_t is_ega = 0;
int16_t is_vga = 0;
int16_t graphics_error = 0;

UiStyle ui_style = initial_ui_style;

void start_graphics(const platform::BackendOptions& options) {
    is_ega = 0;
    is_vga = 0;
    // These are fixed values, set before the display is tried; only one mode exists here, so they
    // are not read from the display.
    graphics_driver = 9;
    graphics_mode = 2;
    if (!platform::open_display(options)) {
        graphics_error = -2;
        if (options.headless) std::exit(2);  // the reason is already printed
        std::printf("An EGA or VGA Monitor is required.\n");
        std::printf("Without a display, run: tarvinel --headless --script FILE\n");
        std::exit(0);
    }
    graphics_error = 0;
    // get_max_colour gives the highest colour number, so a highest number of 15 means 16 colours.
    colour_count = static_cast<int16_t>(platform::get_max_colour() + 1);
    max_x = static_cast<int16_t>(platform::get_max_x());
    max_y = static_cast<int16_t>(platform::get_max_y());
    is_vga = 1;
    platform::clear_device();
    // The viewport covers the whole screen from 0, 0, so later drawing uses screen coordinates.
    platform::set_viewport(0, 0, max_x, max_y, true);
    reset_mouse();
    show_mouse();
    set_ui_font(4);
}

void stop_graphics() {
    hide_mouse();
    platform::close_display();
}

void set_ui_font(int kind) {
    if (kind >= 1 && kind <= 4) {
        platform::set_text_kind(kind);
        platform::TextMetrics m = platform::text_metrics(kind);
        ui_style.char_width = static_cast<int16_t>(m.char_width);
        ui_style.char_height = static_cast<int16_t>(m.char_height);
        ui_style.line_height = static_cast<int16_t>(m.line_height);
        ui_style.text_y_offset = static_cast<int16_t>(m.text_y_offset);
    }
    // This runs for any kind, so an unknown kind still stores itself and keeps the title bar 4
    // pixels taller than the unchanged char_height: with char_height 8 the bar is 12.
    ui_style.title_bar_height = static_cast<int16_t>(ui_style.char_height + 4);
    ui_style.ui_font_kind = static_cast<int16_t>(kind);
}

void draw_desktop() {
    hide_mouse();
    platform::set_fill_style(ui_style.desktop_pattern, ui_style.desktop_colour);
    platform::bar(0, 0, max_x, max_y);
    if (ui_style.desktop_border_colour != 0) {
        platform::set_colour(ui_style.desktop_border_colour);
        platform::rectangle(0, 0, max_x, max_y);
    }
    show_mouse();
}

const char* graphics_driver_name() { return platform::display_name(); }
const char* graphics_mode_name() { return "640 x 480 VGA"; }

void reset_ui_style() {
    ui_style = initial_ui_style;
    // Without an open display the initial record's metrics stay, since set_ui_font would ask the
    // platform for the font's metrics.
    if (platform::display_open()) set_ui_font(4);  // the metrics the open display gives
}

void set_ui_style(const UiStyle& style) { ui_style = style; }

void set_ui_colours(int text_colour, int window_colour) {
    ui_style.text_colour = static_cast<int16_t>(text_colour);
    ui_style.window_colour = static_cast<int16_t>(window_colour);
}

void set_ui_text_colour(int text_colour) {
    ui_style.text_colour = static_cast<int16_t>(text_colour);
}

void set_title_colours(int title_text_colour, int title_bar_colour) {
    ui_style.title_text_colour = static_cast<int16_t>(title_text_colour);
    ui_style.title_bar_colour = static_cast<int16_t>(title_bar_colour);
}

void set_title_bar_colour(int title_bar_colour) {
    ui_style.title_bar_colour = static_cast<int16_t>(title_bar_colour);
}

void set_desktop_style(int desktop_colour, int desktop_pattern) {
    ui_style.desktop_colour = static_cast<int16_t>(desktop_colour);
    ui_style.desktop_pattern = static_cast<int16_t>(desktop_pattern);
}

void set_corner_marks(int down, int across) {
    ui_style.corner_mark_down = static_cast<int16_t>(down);
    ui_style.corner_mark_across = static_cast<int16_t>(across);
}

KeptUiStyle::~KeptUiStyle() {
    // The font is restored through set_ui_font first because copying the record alone would change
    // ui_font_kind without switching the platform's text kind; the copy after it then puts back
    // every field, the title bar height included.
    if (ui_style.ui_font_kind != kept_.ui_font_kind) set_ui_font(kept_.ui_font_kind);
    ui_style = kept_;
}
