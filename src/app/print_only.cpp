#include "app/print_only.h"

#include <cstdio>

#include "platform/backend.h"
#include "platform/input.h"
#include "platform/printer_port.h"
#include "print/envelope_job.h"
#include "setup/setups_file.h"
#include "ui/graphics.h"
#include "ui/windows.h"

int run_print_only(bool test_sheet) {
    set_message_listener([](const char* text) { std::fprintf(stderr, "%s\n", text); });
    platform::BackendOptions options;
    options.headless = true;  // no script: delays pass on the virtual clock
    start_graphics(options);
    int status = 1;
    try {
        load_setups_file();
        status = print_envelope(test_sheet) ? 0 : 1;
    } catch (const platform::BreakRequested&) {
        // The printer stayed busy and the job was abandoned.
    }
    platform::printer_flush_all();
    stop_graphics();
    set_message_listener(nullptr);
    return status;
}
