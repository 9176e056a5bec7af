#include "platform/program_dir.h"

#include <cstdio>
#include <string>

#include "platform/disk.h"

namespace {

// One fixed buffer: a caller's earlier pointer stays valid and shows the latest path.
char path_buffer[4096];
std::string help_path;

}  // namespace

void set_program_directory(const char* argv0) {
    platform::init_program_directory(argv0);
    help_path = program_file_path("TVL.HLP");
}

const char* program_file_path(const char* name) {
    std::snprintf(path_buffer, sizeof path_buffer, "%s", platform::program_path(name).c_str());
    return path_buffer;
}

const char* help_file_path() { return help_path.c_str(); }

long file_size(const char* path) {
    const long long size = platform::file_length(path);
    return size < 0 ? 0 : static_cast<long>(size);
}
