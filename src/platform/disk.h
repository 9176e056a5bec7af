// Files in the program directory and the few file-system services the program uses. No command
// processor is ever run.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The program directory: TARVINEL_HOME when set, else the executable's own directory (asked of
// the system, argv0 only as a fallback). Always ends with '/'. Letter case is kept.
void init_program_directory(const char* argv0);
const std::string& program_directory();

// A bare file name: not empty, not "." or "..", no '/', '\\' or ':' in it.
bool is_bare_name(std::string_view name);
// The path of a bare name in the program directory: the name as given when such a file exists
// or when no file matches it ignoring case; else the existing file that matches ignoring case.
std::string program_path(std::string_view name);

// Replaces path with bytes safely: a complete new copy written beside it, flushed, then renamed
// over the old file. The old file is untouched when anything fails. False on failure.
bool write_file_replacing(const std::string& path, const std::vector<uint8_t>& bytes);
// The file system's rename (atomic on one file system). False on failure.
bool rename_file(const std::string& from, const std::string& to);

// Reading files (added with the setups file). read_file: the whole file; false when it cannot be
// opened or read. file_length: the size of a regular file, -1 when there is none.
bool read_file(const std::string& path, std::vector<uint8_t>& bytes);
long long file_length(const std::string& path);

// Tests only: every read (or write) of exactly this path fails from now on, as on a damaged or
// protected disk; an empty path ends the fault. Lets tests reach error paths even as root.
void inject_disk_fault(const std::string& path, bool reads_fail, bool writes_fail);

// Directory search: entries of dir whose names match pattern ('*' and '?', ignoring case),
// sorted by name.
struct DirEntry {
    std::string name;
    bool is_directory;
    uint64_t size;
};
std::vector<DirEntry> find_files(const std::string& dir, std::string_view pattern);
// Whether find_files would list name for pattern.
bool name_matches(std::string_view pattern, std::string_view name);
std::string current_directory();  // ends with '/'
bool change_directory(const std::string& dir);
// True when dir's entries can be read (not for a directory given to inject_disk_fault).
bool directory_readable(const std::string& dir);
// The user's home directory (HOME, else the password database), ending with '/'; empty when
// there is none.
std::string home_directory();

}  // namespace platform
