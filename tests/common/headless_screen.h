// Opens the headless screen with a script of input events for one test.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/program_menus.h"
#include "platform/backend.h"
#include "platform/canvas.h"
#include "platform/input.h"
#include "ui/graphics.h"
#include "ui/menus.h"
#include "ui/windows.h"

// Starts the screen afresh (desktop drawn, toolkit tables as at start-up) with `script` as the
// input still to come. A loop that waits past the script's end ends the test program with
// status 3, so every script holds exactly the events its case needs.
inline void open_screen(const std::string& script) {
    while (platform::display_open() && platform::key_waiting()) platform::read_key();
    stop_graphics();
    platform::BackendOptions options;
    options.headless = true;
    options.script_text = script;
    start_graphics(options);
    // Every test began from reset_run_state(); a new display needs the toolkit's tables afresh
    // (the messages a test listens for stay heard).
    reset_ui_style();
    reset_window_table();
    define_program_windows();
    define_program_menus();
    while (message_stack_depth() > 0) close_message();
    draw_desktop();
}

inline std::vector<uint8_t> screen_copy() {
    const uint8_t* pixels = platform::framebuffer();
    return std::vector<uint8_t>(pixels, pixels + platform::screen_width * platform::screen_height);
}

// True when every pixel of the rectangle is the same in both screens.
inline bool same_area(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                      const PixelRect& r) {
    for (int y = std::max(r.top, 0); y <= std::min(r.bottom, platform::screen_height - 1); ++y) {
        for (int x = std::max(r.left, 0); x <= std::min(r.right, platform::screen_width - 1); ++x) {
            const size_t at = static_cast<size_t>(y) * platform::screen_width + x;
            if (a[at] != b[at]) return false;
        }
    }
    return true;
}
