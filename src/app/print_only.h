// Printing without the screen, for scripts and checks: "tarvinel --print-envelope" and
// "tarvinel --print-test-sheet".
#pragma once

// Loads the setups file as start-up does and prints one envelope (or the full-size test sheet)
// of the live setup through its port. No window and no waiting on the wall clock: the screen is
// headless with no input. Every message the job shows also goes to standard error. Returns the
// exit status: 0 when printed, 1 when the printer was not ready. The program directory must be
// set first.
int run_print_only(bool test_sheet);
