// The program directory and the small helpers every part uses with it: paths of the
// program's own files and file sizes.
#pragma once

// Called first at start-up with the program's own path (argv[0]). The directory is the
// executable's own (asked of the system), or TARVINEL_HOME when that is set.
void set_program_directory(const char* argv0);
// The program directory followed by name, in one static buffer that the next call
// overwrites: copy the result to keep two at once. A bare name that exists only in another
// letter case is found under that case.
const char* program_file_path(const char* name);
// The path of the help file "TVL.HLP" in the program directory.
const char* help_file_path();
// Length of a file in bytes; 0 when there is no such file (an empty file also gives 0).
long file_size(const char* path);
