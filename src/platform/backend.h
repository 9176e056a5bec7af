// The backend chosen at start: a real SDL2 window or the headless, scripted one.
#pragma once
#include <string>

namespace platform {

struct BackendOptions {
    bool headless = false;
    std::string script_path;  // headless input script; empty: script_text, or no input at all
    std::string script_text;  // headless script lines given directly (tests)
};

// Opens the display; false when no display can be had (no window system).
bool open_display(const BackendOptions& options);
void close_display();
bool display_open();
bool is_headless();
// Name of the display for the information box: "SDL2 window" or "headless".
const char* display_name();
// Presents the framebuffer now (windows only; headless does nothing).
void present();
// Writes the screen (without the pointer) as a 640 x 480 PNG; false on failure.
bool write_png(const std::string& path);
// Text that says where the program waits, shown when a headless script runs out.
void set_wait_context(const char* where);
// What closing the window does: the handler (the program's quit, which saves its settings), or
// exit_program(0) when none is set. The handler must not return.
using CloseHandler = void (*)();
void set_close_handler(CloseHandler handler);
[[noreturn]] void run_close_handler();
// Ends the program: flushes the printer ports and closes the display first.
[[noreturn]] void exit_program(int status);

}  // namespace platform
