#include "platform/disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

std::string program_dir;
std::string fault_path;
bool fault_reads = false;
bool fault_writes = false;

std::string with_slash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

std::string directory_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return current_directory();
    return path.substr(0, slash + 1);
}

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

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool write_all(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

int open_for_reading(const std::string& path) {
    if (fault_reads && path == fault_path) return -1;
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

}  // namespace

void init_program_directory(const char* argv0) {
    const char* home = std::getenv("TARVINEL_HOME");
    if (home != nullptr && home[0] != '\0') {
        program_dir = with_slash(home);
        return;
    }
    // The system knows where the executable is, whatever argv0 says.
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0) {
        program_dir = directory_of(std::string(buffer, static_cast<size_t>(n)));
        return;
    }
    if (argv0 != nullptr && argv0[0] != '\0') {
        char* resolved = ::realpath(argv0, nullptr);
        if (resolved != nullptr) {
            program_dir = directory_of(resolved);
            std::free(resolved);
            return;
        }
        program_dir = directory_of(argv0);
        return;
    }
    program_dir = current_directory();
}

const std::string& program_directory() { return program_dir; }

bool is_bare_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("/\\:") == std::string_view::npos;
}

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
    bytes.clear();
    const int fd = open_for_reading(path);
    if (fd < 0) return false;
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
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    if (!ok) bytes.clear();
    return ok;
}

long long file_length(const std::string& path) {
    // Asked of the directory, not by opening: a file that exists but cannot be read must not
    // look absent (the setups file would be rebuilt over it).
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long long>(st.st_size);
}

void inject_disk_fault(const std::string& path, bool reads_fail, bool writes_fail) {
    fault_path = path;
    fault_reads = !path.empty() && reads_fail;
    fault_writes = !path.empty() && writes_fail;
}

bool write_file_replacing(const std::string& path, const std::vector<uint8_t>& bytes) {
    if (fault_writes && path == fault_path) return false;
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    // Keep the old file's permissions; a new file gets the usual ones.
    struct stat st {};
    mode_t mode = 0666;
    if (::stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    bool ok = ::fchmod(fd, mode) == 0 && write_all(fd, bytes.data(), bytes.size()) &&
              ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

bool rename_file(const std::string& from, const std::string& to) {
    if (fault_writes && (from == fault_path || to == fault_path)) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

std::vector<DirEntry> find_files(const std::string& dir, std::string_view pattern) {
    std::vector<DirEntry> found;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return found;
    const std::string base = dir.empty() ? std::string() : with_slash(dir);
    while (const dirent* entry = ::readdir(d)) {
        const std::string_view name(entry->d_name);
        if (name == ".") continue;  // the directory itself is never listed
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

std::string current_directory() {
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer) == nullptr) return "./";
    return with_slash(buffer);
}

bool change_directory(const std::string& dir) { return ::chdir(dir.c_str()) == 0; }

bool name_matches(std::string_view pattern, std::string_view name) {
    // "*.*" meant every name on the old system, with or without an extension.
    return pattern == "*.*" || wildcard_match(pattern, name);
}

bool directory_readable(const std::string& dir) {
    if (fault_reads && with_slash(dir) == with_slash(fault_path)) return false;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return false;
    ::closedir(d);
    return true;
}

std::string home_directory() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == 0) {
        const passwd* entry = ::getpwuid(::getuid());
        home = entry != nullptr ? entry->pw_dir : nullptr;
    }
    return home == nullptr || *home == 0 ? std::string() : with_slash(home);
}

}  // namespace platform
