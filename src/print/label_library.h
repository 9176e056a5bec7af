// The label stocks of the system: the built-in stock and those of the template library's
// files (print/label_templates) in the folder Debian installs them in.
//
// State owned here: the library, read once on first use; never changed (reset_run_state()
// keeps it: it is the system's, not a run's).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "print/label_stock.h"

// The library of the system: the built-in stock first, then the library's stocks. `note` says
// why only the built-in stock is there, when so.
struct LabelLibrary {
    std::vector<LabelStock> stocks;
    std::string note;
    // What was left out and where: templates refused (lengths out of bounds, too many labels
    // on a sheet) or a template file too large to read; empty when nothing was.
    std::string refused;
};
// Where Debian installs the template library (TARVINEL_LABEL_TEMPLATES names another folder).
std::string label_templates_directory();
LabelLibrary read_label_library(const std::string& directory);
// The program's library, read from label_templates_directory() on first use.
const LabelLibrary& label_library();
// Tests only: the next label_library() reads the folder afresh.
void forget_label_library();
// The stock of that name ("BRAND PART", ignoring case; "" is the built-in stock); null when the
// library has none.
const LabelStock* find_label_stock(const LabelLibrary& library, std::string_view name);
