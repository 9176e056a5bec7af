// "tarvinel --list-printers": the print service's queues, one line each.
#pragma once
#include <cstdio>
#include <string>

#include "platform/print_service.h"

// One queue's line: a '*' before the default queue's name (else a blank), the name, what the
// program sends it (PCL or PDF), its make and model, and its state with the reasons that keep
// it from printing.
std::string printer_line(const platform::PrintQueue& queue);
// Lists every queue on out. Status 0; 1, with a message on err, when no print service answers.
int run_list_printers(std::FILE* out = stdout, std::FILE* err = stderr);
