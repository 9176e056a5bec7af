/*
 * Finds and manages the program's files on a POSIX system: the executable's directory, an
 * installed data directory beside it, the user's own data directory, and how files there are
 * looked up, listed, read and replaced. init_program_directory must run first; program_path and
 * program_directory depend on the program_dir it sets. Writes go through ReplacementFile, which
 * writes a temporary copy in the target's directory and renames it over the target on commit,
 * while remove_leftover_copies clears abandoned copies and DirectoryLock takes an exclusive flock
 * on a directory. A path given to inject_disk_fault makes reads of it, or writes to or into it,
 * fail.
 */
#include "platform/disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/file_io.h"

namespace platform {

namespace {

// Empty until init_program_directory runs. After that, every assignment leaves it ending in '/',
// so names are appended to it directly.
std::string program_dir;
// Empty unless the executable sits in an installed bin directory.
std::string documentation_dir;
// The one path affected by injected faults. It is compared as a whole string, with no case folding
// or link resolution.
std::string fault_path;
bool fault_reads = false;
bool fault_writes = false;

// An empty string becomes "/".
std::string with_slash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

// Keeps the trailing slash: "a/b.txt" gives "a/" and "/x" gives "/". A path with no slash gives
// the working directory.
std::string directory_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return current_directory();
    return path.substr(0, slash + 1);
}

// ASCII letters only; other bytes compare as they are.
char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

// '*' any run, '?' any one character, letters matched ignoring case.
bool wildcard_match(std::string_view pattern, std::string_view name) {
    size_t p = 0;
    size_t n = 0;
    size_t star = std::string_view::npos;
    size_t resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// stat follows links, so a link whose target is missing counts as absent.
bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// A relative path is appended to the working directory, which current_directory returns ending in
// '/'.
std::string absolute(const std::string& path) {
    return path.front() == '/' ? path : current_directory() + path;
}

// The file a path finally names: symbolic links followed (a relative link from the link's own
// directory). A loop of links stops after 40 and is left to fail when opened.
std::string follow_links(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        char buffer[4096];
        const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
        if (n <= 0 || static_cast<size_t>(n) == sizeof buffer) break;
        const std::string link(buffer, static_cast<size_t>(n));
        path = link.front() == '/' ? link : directory_of(path) + link;
    }
    return path;
}

// A target that does not exist counts as writable so that it can be created. Any other stat error
// gives false, and an existing target must be a regular file with a write bit set and pass
// access().
bool writable_file(const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode) && (st.st_mode & 0222) != 0 && ::access(target.c_str(), W_OK) == 0;
}

bool write_fault(const std::string& path) { return fault_writes && path == fault_path; }

int open_for_reading(const std::string& path) {
    if (fault_reads && path == fault_path) return -1;
    return open_regular_file(path);
}

bool is_directory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes a directory and the missing ones above it (mode 0700 for new ones: the user's own
// files); true when it is there at the end.
bool make_directories(const std::string& dir) {
    if (is_directory(dir)) return true;
    const auto slash = dir.find_last_of('/', dir.size() > 1 ? dir.size() - 2 : 0);
    if (slash != std::string::npos && slash > 0 && !make_directories(dir.substr(0, slash)))
        return false;
    return ::mkdir(dir.c_str(), 0700) == 0 || (errno == EEXIST && is_directory(dir));
}

}  // namespace

// Trailing slashes are stripped, so "/usr/bin/" and "/usr/bin" both count. The result is empty
// unless the last component is exactly "bin" and the help file is present.
std::string installed_data_directory(const std::string& executable_dir) {
    // "<prefix>/bin/" beside "<prefix>/share/tarvinel/" holding the help file.
    std::string dir = executable_dir;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    const auto slash = dir.rfind('/');
    if (slash == std::string::npos || dir.substr(slash + 1) != "bin") return {};
    const std::string data = dir.substr(0, slash) + "/share/tarvinel/";
    return exists(data + "TVL.HLP") ? data : std::string();
}

// Drops the last 9 characters of the data directory (the program's directory name and its slash)
// and adds the documentation path under the same share directory.
std::string installed_documentation_directory(const std::string& executable_dir) {
    const std::string data = installed_data_directory(executable_dir);
    if (data.empty()) return {};
    // "<prefix>/share/tarvinel/" less "tarvinel/"
    return data.substr(0, data.size() - 9) + "doc/tarvinel/";
}

// Tried in order: an absolute XDG_DATA_HOME, then an absolute HOME, then the password entry's
// home. The result is empty when none gives a directory.
std::string user_data_directory() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Only an absolute path counts; a relative one is ignored, as the desktop rules say.
    if (xdg != nullptr && xdg[0] == '/') return with_slash(xdg) + "tarvinel/";
    const char* home = std::getenv("HOME");
    std::string base = home != nullptr && home[0] == '/' ? home : "";
    if (base.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr)
            base = pw->pw_dir;
    }
    if (base.empty()) return {};
    return with_slash(base) + ".local/share/tarvinel/";
}

// False only when the directory cannot be made or a copy fails; a missing factory directory is not
// an error. Only regular, bare, non-hidden factory files are considered.
bool prepare_user_directory(const std::string& dir, const std::string& factory_dir) {
    if (!make_directories(dir)) return false;
    DIR* listing = ::opendir(factory_dir.c_str());
    if (listing == nullptr) return true;
    bool ok = true;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (!is_bare_name(name) || name.front() == '.') continue;
        struct stat st {};
        if (::stat((factory_dir + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // A file the user has (even one changed or emptied) is left as it is.
        if (exists(dir + name)) continue;
        std::vector<uint8_t> bytes;
        // ok is tested last, so one failed copy does not stop the remaining files from being
        // copied.
        ok = read_file(factory_dir + name, bytes) && write_file_replacing(dir + name, bytes) && ok;
    }
    ::closedir(listing);
    return ok;
}

namespace {

// Tried in order: /proc/self/exe, then argv0 resolved by realpath, then argv0 made absolute, then
// the working directory.
std::string executable_directory(const char* argv0) {
    // The system knows where the executable is, whatever argv0 says.
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0) return directory_of(std::string(buffer, static_cast<size_t>(n)));
    if (argv0 != nullptr && argv0[0] != '\0') {
        char* resolved = ::realpath(argv0, nullptr);
        if (resolved != nullptr) {
            std::string dir = directory_of(resolved);
            std::free(resolved);
            return dir;
        }
        return directory_of(absolute(argv0));
    }
    return current_directory();
}

}  // namespace

// documentation_dir is taken from the real executable location before TARVINEL_HOME can replace
// program_dir, so the override never moves the documentation. An executable outside an installed
// layout keeps its own directory.
void init_program_directory(const char* argv0) {
    program_dir = executable_directory(argv0);
    documentation_dir = installed_documentation_directory(program_dir);
    const char* home = std::getenv("TARVINEL_HOME");
    if (home != nullptr && home[0] != '\0') {
        program_dir = with_slash(absolute(home));
        return;
    }
    // An installed program's own directory is not the user's: the files live in the user's
    // data directory, made on first start with the factory files copied in.
    const std::string factory = installed_data_directory(program_dir);
    if (factory.empty()) return;
    const std::string user = user_data_directory();
    if (user.empty()) {
        std::fprintf(stderr,
                     "tarvinel: no home directory is known; set TARVINEL_HOME to the directory "
                     "for the program's files\n");
        program_dir = factory;
        return;
    }
    if (!prepare_user_directory(user, factory)) {
        std::fprintf(stderr, "tarvinel: cannot prepare the directory %s: %s\n", user.c_str(),
                     std::strerror(errno));
    }
    // The user directory is used even if preparing it partly failed, after the message above.
    program_dir = user;
}

const std::string& program_directory() { return program_dir; }

const std::string& documentation_directory() { return documentation_dir; }

// Rejects empty names, "." and "..", and anything holding '/', '\\' or ':'.
bool is_bare_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("/\\:") == std::string_view::npos;
}

// An exact name that exists is used as it is. Otherwise a bare name is looked up ignoring case, so
// asking for "readme.txt" finds "README.TXT". When nothing is found, the exact path is returned
// for the caller's open to fail on.
std::string program_path(std::string_view name) {
    std::string path = program_dir + std::string(name);
    if (!is_bare_name(name) || exists(path)) return path;
    DIR* dir = ::opendir(program_dir.empty() ? "." : program_dir.c_str());
    if (dir == nullptr) return path;
    // Several names may differ only in case: take the first in byte order, so the choice
    // does not depend on the directory's order.
    std::string best;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view candidate(entry->d_name);
        if (equal_ignoring_case(candidate, name) && (best.empty() || candidate < best)) {
            best = candidate;
        }
    }
    ::closedir(dir);
    return best.empty() ? path : program_dir + best;
}

bool read_file(const std::string& path, std::vector<uint8_t>& bytes) {
    return read_file(path, bytes, UINT64_MAX);
}

// The size is checked once before reading: with longest 100, a 150-byte file fails at once. On any
// failure bytes is left empty.
bool read_file(const std::string& path, std::vector<uint8_t>& bytes, uint64_t longest) {
    bytes.clear();
    const int fd = open_for_reading(path);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || static_cast<uint64_t>(st.st_size) > longest) {
        ::close(fd);
        return false;
    }
    bytes.reserve(static_cast<size_t>(st.st_size));
    uint8_t chunk[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        // bytes.size() never exceeds longest here, so the unsigned subtraction cannot wrap.
        if (static_cast<uint64_t>(n) > longest - bytes.size()) {  // it grew while read
            ok = false;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    if (!ok) bytes.clear();
    return ok;
}

bool path_exists(const std::string& path) { return exists(path); }

// Directories and other non-regular entries also give -1.
long long file_length(const std::string& path) {
    // Asked of the directory, not by opening: a file that exists but cannot be read must not
    // look absent (the setups file would be rebuilt over it).
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long long>(st.st_size);
}

// An empty path turns both faults off.
void inject_disk_fault(const std::string& path, bool reads_fail, bool writes_fail) {
    fault_path = path;
    fault_reads = !path.empty() && reads_fail;
    fault_writes = !path.empty() && writes_fail;
}

// Asks about the file the links lead to, since that is what ReplacementFile replaces.
bool may_write(const std::string& path) { return writable_file(follow_links(path)); }

// Checks in a fixed order and reports the first problem: what the target is, then whether its
// directory exists, then whether that directory takes writes. link_to_nowhere is chosen when
// following links changed the path and the resulting directory is missing.
WriteTrouble write_trouble(const std::string& path) {
    const std::string target = follow_links(path);
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return WriteTrouble::folder;
        if (!S_ISREG(st.st_mode)) return WriteTrouble::not_a_file;
        if ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)
            return WriteTrouble::read_only;
    }
    const std::string dir = directory_of(target);
    if (!is_directory(dir))
        return target != path ? WriteTrouble::link_to_nowhere : WriteTrouble::missing_folder;
    if (::access(dir.c_str(), W_OK) != 0 || write_fault(dir)) return WriteTrouble::folder_read_only;
    return WriteTrouble::none;
}

// none gives an empty string.
const char* write_trouble_words(WriteTrouble trouble) {
    switch (trouble) {
        case WriteTrouble::folder: return "IT IS A FOLDER";
        case WriteTrouble::not_a_file: return "IT IS NOT A FILE";
        case WriteTrouble::read_only: return "IT IS READ-ONLY";
        case WriteTrouble::link_to_nowhere: return "ITS LINK LEADS NOWHERE";
        case WriteTrouble::missing_folder: return "ITS FOLDER IS GONE";
        case WriteTrouble::folder_read_only: return "ITS FOLDER IS READ-ONLY";
        case WriteTrouble::none: break;
    }
    return "";
}

ReplacementFile::ReplacementFile(std::string target, std::string temporary,
                                 std::unique_ptr<OutputFile> out)
    : target_(std::move(target)), temporary_(std::move(temporary)), out_(std::move(out)) {}

// A copy destroyed without commit is closed and its temporary removed, which leaves the target
// untouched.
ReplacementFile::~ReplacementFile() {
    if (out_) {
        out_.reset();
        ::unlink(temporary_.c_str());
    }
}

// The copy keeps an existing file's permission bits; a new file gets 0666 less the umask. umask
// can only be read by setting it, so it is set to 0 and restored at once. With umask 022 the mode
// is 0644.
std::unique_ptr<ReplacementFile> ReplacementFile::begin(const std::string& path) {
    std::string target = follow_links(path);
    if (!writable_file(target)) return nullptr;
    const std::string dir = directory_of(target);
    if (write_fault(dir)) return nullptr;
    // The old file's permissions (and owner, where the system allows); a new file gets the
    // usual ones.
    struct stat st {};
    const bool existed = ::stat(target.c_str(), &st) == 0;
    unsigned mode = 0666;
    if (existed) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    // The target is passed as the name to keep, so a target that happens to look like a copy is
    // not deleted.
    remove_leftover_copies(dir, target);
    std::string temporary = dir + "TVLXXXXXX.TMP";  // the X's become a name no file has
    // The second argument is the length of the ".TMP" suffix that follows the X's.
    auto out = OutputFile::create_unique(temporary, sizeof ".TMP" - 1);
    if (!out) return nullptr;
    if (existed) out->set_owner(st.st_uid, st.st_gid);
    if (!out->set_mode(mode)) {
        out.reset();
        ::unlink(temporary.c_str());
        return nullptr;
    }
    return std::unique_ptr<ReplacementFile>(
        new ReplacementFile(std::move(target), std::move(temporary), std::move(out)));
}

// After this call out_ is empty, so the destructor does nothing and a second commit returns false.
// The rename replaces the target in one step within its own directory; any failure removes the
// temporary and leaves the target as it was.
bool ReplacementFile::commit() {
    if (!out_) return false;
    bool ok = out_->finish();
    out_.reset();
    if (ok && (write_fault(target_) || ::rename(temporary_.c_str(), target_.c_str()) != 0)) {
        ok = false;
    }
    if (!ok) ::unlink(temporary_.c_str());
    return ok;
}

namespace {

// Exactly "TVL", six ASCII letters or digits, then ".TMP": 3 + 6 + 4 = 13 characters, the shape
// begin asks create_unique for.
bool is_copy_name(std::string_view name) {
    if (name.size() != 13 || !name.starts_with("TVL") || !name.ends_with(".TMP")) return false;
    for (char c : name.substr(3, 6))
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

}  // namespace

// Names are gathered before any are removed, so unlinking does not disturb the directory reading.
// O_NOFOLLOW skips links, and O_NONBLOCK keeps a FIFO with a matching name from blocking the open.
void remove_leftover_copies(const std::string& dir, const std::string& keep) {
    const std::string base = with_slash(dir);
    std::vector<std::string> names;
    DIR* d = ::opendir(base.c_str());
    if (d == nullptr) return;
    while (const dirent* entry = ::readdir(d))
        if (is_copy_name(entry->d_name)) names.emplace_back(entry->d_name);
    ::closedir(d);
    for (const std::string& name : names) {
        const std::string path = base + name;
        if (path == keep) continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {};
        struct stat named {};
        // The lock is free only when no program writes the copy; the name must still be that
        // file when it goes.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            named.st_ino == held.st_ino && named.st_dev == held.st_dev)
            ::unlink(path.c_str());
        ::close(fd);
    }
}

// Polls every 10 ms. With wait_ms 25 it tries at 0, 10, 20 and 30 ms of waiting, then gives up;
// wait_ms 0 tries once. The lock is held until the object is destroyed and its descriptor closed.
std::unique_ptr<DirectoryLock> DirectoryLock::take(const std::string& dir, int wait_ms) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // The holder keeps the lock only for a read and a rewrite; a program that keeps it longer
    // is stopped or hung, and the caller is told instead of waiting for ever.
    constexpr int step_ms = 10;
    for (int waited = 0;; waited += step_ms) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return std::unique_ptr<DirectoryLock>(new DirectoryLock(fd));
        // Any other error means waiting cannot help.
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        if (waited >= wait_ms) break;
        ::usleep(step_ms * 1000);
    }
    ::close(fd);
    return nullptr;
}

DirectoryLock::~DirectoryLock() { ::close(fd_); }

// The target is replaced only when commit succeeds.
bool write_file_replacing(const std::string& path, const std::vector<uint8_t>& bytes) {
    auto copy = ReplacementFile::begin(path);
    if (!copy) return false;
    copy->file().write(bytes.data(), bytes.size());
    return copy->commit();
}

// Only "." is skipped, so ".." can be listed. Names longer than longest_name and entries that stat
// cannot reach (such as dangling links) are dropped. stat follows links, so a link to a directory
// is listed as a directory. Directories get size 0, and the result is sorted by byte order.
std::vector<DirEntry> find_files(const std::string& dir, std::string_view pattern,
                                 size_t longest_name) {
    std::vector<DirEntry> found;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return found;
    const std::string base = dir.empty() ? std::string() : with_slash(dir);
    while (const dirent* entry = ::readdir(d)) {
        const std::string_view name(entry->d_name);
        if (name == ".") continue;  // the directory itself is never listed
        if (name.size() > longest_name) continue;
        if (!name_matches(pattern, name)) continue;
        struct stat st {};
        if (::stat((base + std::string(name)).c_str(), &st) != 0) continue;
        found.push_back({std::string(name), S_ISDIR(st.st_mode),
                         S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size)});
    }
    ::closedir(d);
    std::sort(found.begin(), found.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return found;
}

// Falls back to "./" when getcwd fails, for example on a path longer than the buffer.
std::string current_directory() {
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer) == nullptr) return "./";
    return with_slash(buffer);
}

bool change_directory(const std::string& dir) { return ::chdir(dir.c_str()) == 0; }

// "*.*" also matches names with no dot, such as "README", which wildcard_match alone would reject.
bool name_matches(std::string_view pattern, std::string_view name) {
    // "*.*" meant every name on the old system, with or without an extension.
    return pattern == "*.*" || wildcard_match(pattern, name);
}

// Slashes are normalised on both sides, so "dir" and "dir/" hit the same injected fault.
bool directory_readable(const std::string& dir) {
    if (fault_reads && with_slash(dir) == with_slash(fault_path)) return false;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return false;
    ::closedir(d);
    return true;
}

// Unlike user_data_directory, a relative HOME is accepted here. Empty when neither HOME nor the
// password entry gives a home.
std::string home_directory() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == 0) {
        const passwd* entry = ::getpwuid(::getuid());
        home = entry != nullptr ? entry->pw_dir : nullptr;
    }
    return home == nullptr || *home == 0 ? std::string() : with_slash(home);
}

}  // namespace platform
