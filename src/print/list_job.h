// What the jobs over a whole mail list share, envelope runs (print/envelope_run) and label
// sheets (print/label_run): opening and counting the list, keeping the typed destination
// address, the tags, Esc between pieces and the progress report of a command-line job.
//
// State owned here: none.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "setup/setup.h"

// A job reads every record into dest_address. The address the user typed is what the screen
// shows, what "print envelope now" prints and what quit stores, so it comes back at the end,
// and the list is closed, however the job ends.
class ListJobScope {
public:
    ListJobScope();
    ~ListJobScope();
    ListJobScope(const ListJobScope&) = delete;
    ListJobScope& operator=(const ListJobScope&) = delete;

private:
    char kept_[address_line_count][address_line_size];
};

// Opens and checks the active list and counts its records (at most the list's record limit);
// 0 when the job must stop (the user has been shown the help page why, the list is closed).
uint32_t open_list_for_printing();

// Records are numbered from 1 in file order; tag numbers are 16-bit.
bool record_is_tagged(uint32_t n);

// Reads the key waiting, if any; true when it is Esc (other keys are dropped). SIGTERM and
// SIGHUP during a run count as Esc.
bool esc_pressed();
// Waits ms milliseconds in short steps; true as soon as Esc is pressed (the wait is then cut
// short). Ctrl-Break surfaces at the next step.
bool esc_during_pause(int ms);

// An address line of the setup as a terminated text.
const char* line_text_of(const char (&field)[address_line_size],
                         char (&copy)[address_line_size + 1]);

// How far a command-line job is, on its standard error, where Esc does nothing: a line now and
// then, or on a terminal one line rewritten in place. Nothing without a stream (the window).
class ProgressReport {
public:
    ProgressReport(std::FILE* to, const char* things, uint32_t total);
    ProgressReport(const ProgressReport&) = delete;
    ProgressReport& operator=(const ProgressReport&) = delete;

    // `done` pieces are sent; `detail` follows the count. A line is written when line_due, or
    // on a terminal every time.
    void update(uint32_t done, const std::string& detail, bool line_due);
    // The job has ended; `stopped` when Esc (or a signal) ended it early.
    void finish(bool stopped);

private:
    std::FILE* to_;
    const char* things_;
    uint32_t total_;
    bool terminal_;
    uint32_t done_ = 0;
    bool written_ = false;
};
