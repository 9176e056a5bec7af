#include "setup/colours.h"

#include "platform/canvas.h"
#include "setup/setup.h"
#include "ui/graphics.h"

void use_setup_colours() {
    ui_style.text_colour = setup.text_colour;
    ui_style.window_colour = setup.text_background_colour;
    ui_style.desktop_colour = setup.screen_fill_colour;
    ui_style.desktop_pattern = setup.screen_fill_pattern;
}

AlarmColours::AlarmColours(AfterAlarm after)
    : kept_(platform::WHITE, platform::RED,
            after == AfterAlarm::setup_colours ? use_setup_colours : nullptr) {}
