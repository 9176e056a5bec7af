#include "setup/colours.h"

#include "platform/canvas.h"
#include "setup/setup.h"
#include "ui/graphics.h"

void use_setup_colours() {
    set_ui_colours(setup.text_colour, setup.text_background_colour);
    set_desktop_style(setup.screen_fill_colour, setup.screen_fill_pattern);
}

AlarmColours::AlarmColours(AfterAlarm after)
    : kept_(platform::WHITE, platform::RED,
            after == AfterAlarm::setup_colours ? use_setup_colours : nullptr) {}
