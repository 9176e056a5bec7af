// Printing a whole mail list as a run of envelopes, one per record (all records or only the
// tagged ones). The run reads the active list record by record into the setup's dest_address;
// the destination address the user typed is put back afterwards, however the job ends.
//
// State owned here: print_tagged_only.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "setup/setup.h"

// 1 while a run over the tagged records is in progress (the print menu sets it), else 0.
extern int print_tagged_only;
void reset_mail_list_run_state();  // run state back to start-up: no run over tagged records

// One envelope per record; with tagged_only, only the tagged records, in file order.
void print_mail_list_run(bool tagged_only);
// The run of the open list (already counted: `count` records) after its confirmation; false
// when the printer did not take the whole job, or the job was refused (its IMb serial numbers
// could not be taken; nothing is sent). With a progress stream (the command line, where Esc
// does nothing) the run says there how far it is: a line every ten envelopes, or on a terminal
// one line rewritten in place. SIGTERM and SIGHUP end the run as Esc does.
bool send_mail_list_run(uint32_t count, bool tagged_only, std::FILE* progress = nullptr);
// The run without its question, for the command line: the exit status, 0 when the printer took
// the whole job.
int print_run_unattended(bool tagged_only, std::FILE* progress = nullptr);
// The run's confirmation window for a list of `records` records (the tagged count is shown
// instead during a tagged run); true when the user answers "Y".
bool confirm_mail_list_run(uint32_t records);

// The lines of the confirmation window, each ending in "\n" but the question; pure.
std::vector<std::string> run_confirmation_lines(const Setup& s, const char* list_name,
                                                uint32_t records, int copy_count);
// Puts the window an envelope run shows each record in in the window table as the program
// starts.
void define_mail_list_run_window();
