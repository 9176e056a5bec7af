// The program's entry: the command line, start-up in the order the program needs it, and the
// hand-over to the main loop.
#include "app/app.h"

#include <cstdio>
#include <cstring>

#include "app/main_loop.h"
#include "app/print_only.h"
#include "maillist/mail_list.h"
#include "platform/backend.h"
#include "platform/input.h"
#include "platform/program_dir.h"
#include "setup/setups_file.h"
#include "ui/graphics.h"
#include "ui/help.h"
#include "ui/mouse.h"

namespace {

enum class Mode { interactive, print_envelope, print_test_sheet };

const char* const usage =
    "usage: tarvinel [--headless --script FILE | --print-envelope | --print-test-sheet]\n";

bool parse_command_line(int argc, char** argv, platform::BackendOptions& options, Mode& mode) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) {
            options.headless = true;
        } else if (std::strcmp(argv[i], "--script") == 0 && i + 1 < argc) {
            options.script_path = argv[++i];
        } else if (std::strcmp(argv[i], "--print-envelope") == 0) {
            mode = Mode::print_envelope;
        } else if (std::strcmp(argv[i], "--print-test-sheet") == 0) {
            mode = Mode::print_test_sheet;
        } else {
            std::fputs(usage, stderr);
            return false;
        }
    }
    return true;
}

}  // namespace

int app_main(int argc, char** argv) {
    platform::BackendOptions options;
    Mode mode = Mode::interactive;
    if (!parse_command_line(argc, argv, options, mode)) return 2;
    set_program_directory(argc > 0 ? argv[0] : "");
    if (mode != Mode::interactive) return run_print_only(mode == Mode::print_test_sheet);

    // Start-up always runs to its end: the setups file must be loaded before anything can
    // save it. A break is heeded from the main screen on.
    platform::ignore_breaks(true);
    start_graphics(options);
    if (is_vga == 0) {
        stop_graphics();
        std::printf("\nA -VGA [640x480 16 COLOR] - MONITOR IS REQUIRED!\n");
        platform::exit_program(0);
    }
    set_cursor_shape(CURSOR_HOURGLASS);
    title_screen();
    load_setups_file();
    clear_tags();
    set_cursor_shape(CURSOR_ARROW);
    platform::set_wait_context("title screen");
    wait_key_or_click();
    help_text_colour = 0;
    help_background_colour = 15;
    enter_main_screen();
    platform::set_close_handler(quit_program);
    platform::ignore_breaks(false);
    run_main_loop();
}
