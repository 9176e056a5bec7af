// Printing without the screen, for scripts and checks: "tarvinel --print-envelope" and
// "tarvinel --print-test-sheet".
#pragma once

// How long a print-only run waits for a printer that takes no bytes before it gives up.
constexpr int print_only_stall_limit_ms = 60'000;

// Loads the setups file as start-up does and prints one envelope (or the full-size test sheet)
// of the live setup through its port. No window: the screen is headless with no input, and its
// delays take no time. A printer that pushes back is waited for on the wall clock for as long
// as it takes bytes; after stall_limit_ms without one the job is given up. Every message the job
// shows also goes to standard error. Returns the exit status: 0 when the printer took the whole
// job, 1 when it was not ready, stopped taking bytes or failed (a spooler ending in error). The
// program directory must be set first.
int run_print_only(bool test_sheet, int stall_limit_ms = print_only_stall_limit_ms);
