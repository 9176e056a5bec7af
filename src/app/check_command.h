// The checks before a mailing on the command line: "tarvinel --duplicates LIST.ML" prints each
// group of records that are the same address, a line of record numbers a group ("3 17 250");
// "tarvinel --check LIST.ML" prints the address check's report, one line a problem starting
// "RECORD n:", then the mailing's counts, measured for the setups file's envelope and fonts and
// TVL.INI's label stock. Lists live in the program directory (which must be set first).
#pragma once
#include <cstdio>
#include <string>

// Exit status: 0 none found (clean), 1 some found, 2 the list cannot be read.
int run_duplicates(const std::string& list, std::FILE* out = stdout, std::FILE* err = stderr);
int run_check(const std::string& list, std::FILE* out = stdout, std::FILE* err = stderr);
