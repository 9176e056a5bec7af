// The command-line address exchange: "tarvinel --import FILE LIST.ML [--sorted] [--cut]" and
// "tarvinel --export LIST.ML FILE.csv". Lists live in the program directory (which must be set
// first) and are named by a bare name of at most 12 characters. A one-line summary goes to
// standard output, reports and errors to standard error; nothing is written on an error.
#pragma once
#include <cstdio>
#include <string>

#include "maillist/address_exchange.h"

// Each returns the exit status: 0 done, 1 error.
int run_import(const std::string& file, const std::string& list, const MergeOptions& options,
               std::FILE* out = stdout, std::FILE* err = stderr);
int run_export(const std::string& list, const std::string& file, std::FILE* out = stdout,
               std::FILE* err = stderr);
// The path of a list named on the command line; empty (and the user told on err) when the name
// is not a bare list name of up to 12 characters.
std::string command_list_path(const std::string& list, std::FILE* err);
