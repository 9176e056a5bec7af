// The command-line list work: "tarvinel --sort LIST.ML --by zip|surname|name" rewrites the list
// in that order; "tarvinel --find TEXT LIST.ML" prints the numbers of the records with TEXT in
// any line (case and accents ignored), one a line and nothing else, for --print-run --tagged.
// Lists live in the program directory, which must be set first.
#pragma once
#include <cstdio>
#include <string>

#include "maillist/list_sort.h"

// 0 done, 1 error (the list is unchanged).
int run_sort(const std::string& list, SortOrder order, std::FILE* out = stdout,
             std::FILE* err = stderr);
// 0 something was found, 1 nothing was, 2 error.
int run_find(const std::string& text, const std::string& list, std::FILE* out = stdout,
             std::FILE* err = stderr);
