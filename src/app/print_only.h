// Printing without the screen, for scripts and checks: "tarvinel --print-envelope",
// "tarvinel --print-test-sheet", "tarvinel --print-labels LIST.ML" and
// "tarvinel --print-run LIST.ML".
#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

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

// The label job of a mail list, as print-only runs print: on the stock named (else the one the
// settings file names), from label `start` (1 = the first) of the first sheet. Records that would
// be cut are listed on `err`, and then nothing is printed unless cut_allowed. Exit status as
// above; 1 also for an unknown stock, a start past the sheet, or a list that cannot be read.
struct LabelCommand {
    std::string list;
    std::optional<std::string> stock;
    int start = 1;
    bool cut_allowed = false;
};
int run_print_labels(const LabelCommand& command, std::FILE* err = stderr,
                     int stall_limit_ms = print_only_stall_limit_ms);
// The envelope run of a mail list, as print-only runs print: every record, or with `tagged`
// only the records of those numbers (from 1, in file order).
int run_print_run(const std::string& list, const std::optional<std::vector<uint16_t>>& tagged,
                  std::FILE* err = stderr, int stall_limit_ms = print_only_stall_limit_ms);
