#include "app/print_only.h"

#include <cstdio>

#include "app/run_state.h"
#include "platform/backend.h"
#include "platform/input.h"
#include "platform/printer_port.h"
#include "print/envelope_job.h"
#include "printer/printer.h"
#include "setup/setups_file.h"
#include "ui/graphics.h"
#include "ui/windows.h"

int run_print_only(bool test_sheet, int stall_limit_ms) {
    set_message_listener([](const char* text) { std::fprintf(stderr, "%s\n", text); });
    platform::BackendOptions options;
    options.headless = true;  // no script: delays pass on the virtual clock
    start_graphics(options);
    printer_set_unattended(stall_limit_ms);
    int status = 1;
    try {
        load_setups_file();
        load_program_settings();
        status = print_envelope(test_sheet) ? 0 : 1;
    } catch (const platform::BreakRequested&) {
        // The printer took nothing for too long and the job was given up.
    }
    printer_set_unattended(0);
    platform::printer_flush_all();
    stop_graphics();
    set_message_listener(nullptr);
    return status;
}
