// For now the program opens the screen, shows the desktop and ends at the first key or click.
#include "app/app.h"

#include <cstdio>
#include <cstring>

#include "app/print_only.h"
#include "app/program_dir.h"
#include "platform/backend.h"
#include "platform/input.h"
#include "ui/graphics.h"
#include "ui/mouse.h"

namespace {

// Reads --headless and --script FILE; false (after saying so) on anything else.
bool parse_command_line(int argc, char** argv, platform::BackendOptions& options) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) {
            options.headless = true;
        } else if (std::strcmp(argv[i], "--script") == 0 && i + 1 < argc) {
            options.script_path = argv[++i];
        } else {
            std::fprintf(stderr, "usage: tarvinel [--headless [--script FILE]]\n");
            return false;
        }
    }
    return true;
}

}  // namespace

int app_main(int argc, char** argv) {
    // Print-only runs: one envelope or the test sheet of the stored setup, no window.
    if (argc == 2 && (std::strcmp(argv[1], "--print-envelope") == 0 ||
                      std::strcmp(argv[1], "--print-test-sheet") == 0)) {
        set_program_directory(argv[0]);
        return run_print_only(std::strcmp(argv[1], "--print-test-sheet") == 0);
    }
    platform::BackendOptions options;
    if (!parse_command_line(argc, argv, options)) return 2;
    start_graphics(options);
    try {
        platform::set_wait_context("desktop, waiting for a key or click");
        draw_desktop();
        wait_key_or_click();
    } catch (const platform::BreakRequested&) {
        // Ctrl-Break at the first wait ends the program like any key.
    }
    stop_graphics();
    platform::exit_program(0);
}
