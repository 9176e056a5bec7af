// Files in the program directory and the few file-system services the program uses. No command
// processor is ever run.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class OutputFile;

// The program directory: TARVINEL_HOME when set, else the executable's own directory (asked of
// the system, argv0 only as a fallback). Always absolute (a relative TARVINEL_HOME is taken from
// the current directory at start, so a later change of directory moves no program file) and
// ends with '/'. Letter case is kept.
// An installed program (its executable in "<prefix>/bin" beside "<prefix>/share/tarvinel" with
// the factory files) may not write its own directory: without TARVINEL_HOME its program
// directory is then the user's data directory, made on first start with the factory files
// copied in. A program run where it was built keeps its files beside itself.
void init_program_directory(const char* argv0);
const std::string& program_directory();

// The installed factory directory "<prefix>/share/tarvinel/" for an executable directory
// "<prefix>/bin/", or empty when the program is not installed so.
std::string installed_data_directory(const std::string& executable_dir);
// The installed documentation directory "<prefix>/share/doc/tarvinel/" (README.md, copyright)
// for an executable directory "<prefix>/bin/" of an installed program, or empty when the
// program is not installed so.
std::string installed_documentation_directory(const std::string& executable_dir);
// That directory for the running program (whatever TARVINEL_HOME says); empty for a program
// run where it was built, whose README.md lies beside it.
const std::string& documentation_directory();
// XDG_DATA_HOME/tarvinel/ (an absolute XDG_DATA_HOME only), else ~/.local/share/tarvinel/ (the
// home from HOME, else the user database); empty when no home is known.
std::string user_data_directory();
// Makes dir (and its parents) and copies in each factory file it does not hold yet; a file
// the user already has is never touched. False when the directory cannot be made or a copy
// fails.
bool prepare_user_directory(const std::string& dir, const std::string& factory_dir);

// A bare file name: not empty, not "." or "..", no '/', '\\' or ':' in it.
bool is_bare_name(std::string_view name);
// The path of a bare name in the program directory: the name as given when such a file exists
// or when no file matches it ignoring case; else the existing file that matches ignoring case.
std::string program_path(std::string_view name);

// Files are rewritten safely: a complete new copy is written under a fresh name in the
// directory of the file it replaces (where a symbolic link leads), created exclusively so that
// it can never be an existing file, with the old file's permission bits; only when every byte
// is on the disk is it renamed over the old file. The old file is never opened for writing and
// stays as it was on any failure. A file the user may not write is never replaced.
class ReplacementFile {
public:
    // Null when path may not be written (may_write) or the new copy cannot be created.
    static std::unique_ptr<ReplacementFile> begin(const std::string& path);
    ~ReplacementFile();  // a copy that was not committed is removed
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    OutputFile& file() { return *out_; }
    // Flushes the copy to the disk and renames it over the file. False on failure, the old
    // file then as it was and the copy gone.
    bool commit();

private:
    ReplacementFile(std::string target, std::string temporary, std::unique_ptr<OutputFile> out);
    std::string target_;
    std::string temporary_;
    std::unique_ptr<OutputFile> out_;
};

// Copies left behind by a run that was killed while it wrote one: files in dir named as the
// copies are ("TVL", six letters or digits, ".TMP") that are regular files and that no running
// program holds (a copy is locked while it is written). Removed, except keep (a path). Done at
// start in the program directory, and before each rewrite in the folder of its file.
void remove_leftover_copies(const std::string& dir, const std::string& keep = {});

// An exclusive lock on a directory, held while the object lives: the lock is taken on the
// directory itself (flock), so no file is made for it and it stays on the same object however
// the files in it are replaced. Another program asking for the same directory's lock waits.
class DirectoryLock {
public:
    // Null when the directory cannot be opened, or another program kept the lock for wait_ms.
    static std::unique_ptr<DirectoryLock> take(const std::string& dir, int wait_ms);
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

private:
    explicit DirectoryLock(int fd) : fd_(fd) {}
    int fd_;
};

// Replaces path with bytes through a ReplacementFile. False on failure.
bool write_file_replacing(const std::string& path, const std::vector<uint8_t>& bytes);

// True when path may be written: no file there yet, or (after symbolic links) a regular file
// that has a write permission bit set and that this process may write. The bits count even
// for the superuser, whom the system lets write anything: a file without them is read-only.
bool may_write(const std::string& path);

// Why a file cannot be written or replaced at path, asked after a write failed so that the
// message names the cause: none when nothing about the file or its folder stops it (so the
// disk is full, or the writing failed for another reason of the disk's).
enum class WriteTrouble {
    none,
    folder,            // path is a folder
    not_a_file,        // a FIFO, a device or a socket
    read_only,         // a file without write permission
    link_to_nowhere,   // a symbolic link whose target's folder does not exist
    missing_folder,    // the folder it would be in does not exist
    folder_read_only,  // the folder it would be in may not be written
};
WriteTrouble write_trouble(const std::string& path);
// The cause in words for a message ("IT IS A FOLDER"); empty for none.
const char* write_trouble_words(WriteTrouble trouble);

// Reading files (added with the setups file). read_file: the whole file; false when it cannot be
// opened or read, or is not a regular file (a FIFO or a device is refused, never waited for).
// file_length: the size of a regular file, -1 when there is none.
bool read_file(const std::string& path, std::vector<uint8_t>& bytes);
long long file_length(const std::string& path);
// read_file for files that must not be longer than longest bytes: false (and nothing read) for
// a longer one.
bool read_file(const std::string& path, std::vector<uint8_t>& bytes, uint64_t longest);
// True when something (a file, directory, FIFO, device, or a link to one) is at path.
bool path_exists(const std::string& path);

// Tests only: every read (or write) of exactly this path fails from now on, as on a damaged or
// protected disk; an empty path ends the fault. Lets tests reach error paths even as root. A
// write fault on a directory (path ending in '/') stops new copies being made in it (and
// write_trouble calls it a read-only folder); on a file, the rename of a copy over it fails.
void inject_disk_fault(const std::string& path, bool reads_fail, bool writes_fail);

// Directory search: entries of dir whose names match pattern ('*' and '?', ignoring case),
// sorted by name. Names longer than longest_name are left out: a name that cannot be stored
// where it is going is never listed (and never cut).
struct DirEntry {
    std::string name;
    bool is_directory;
    uint64_t size;
};
std::vector<DirEntry> find_files(const std::string& dir, std::string_view pattern,
                                 size_t longest_name = std::string_view::npos);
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
