#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

namespace platform {

namespace {

constexpr size_t output_buffer_size = 64 * 1024;

int open_retrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do fd = ::open(path, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

int open_regular_file(const std::string& path) {
    // Without blocking: opening a FIFO or a device may otherwise wait for ever.
    const int fd = open_retrying(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    // Reads and writes of the file itself wait as usual.
    const int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::unique_ptr<InputFile> InputFile::open(const std::string& path) {
    const int fd = open_regular_file(path);
    if (fd < 0) return nullptr;
    return std::unique_ptr<InputFile>(new InputFile(fd));
}

InputFile::~InputFile() { ::close(fd_); }

size_t InputFile::read(uint8_t* buffer, size_t n) {
    for (;;) {
        ssize_t got = ::read(fd_, buffer, n);
        if (got >= 0) return static_cast<size_t>(got);
        if (errno != EINTR) return 0;
    }
}

bool InputFile::seek(uint64_t position) {
    return lseek(fd_, static_cast<off_t>(position), SEEK_SET) == static_cast<off_t>(position);
}

uint64_t InputFile::size() const {
    struct stat st {};
    if (fstat(fd_, &st) != 0 || st.st_size < 0) return 0;
    return static_cast<uint64_t>(st.st_size);
}

std::unique_ptr<OutputFile> OutputFile::create(const std::string& path) {
    int fd = open_retrying(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return nullptr;
    return std::unique_ptr<OutputFile>(new OutputFile(fd));
}

std::unique_ptr<OutputFile> OutputFile::append(const std::string& path) {
    const int fd = open_retrying(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK, 0644);
    if (fd < 0) return nullptr;
    struct stat st {};
    const int status = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || status < 0 ||
        fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    auto file = std::unique_ptr<OutputFile>(new OutputFile(fd));
    file->cut_back_to_ = st.st_size;
    return file;
}

std::unique_ptr<OutputFile> OutputFile::create_unique(std::string& path, int suffix_length) {
    const int fd = ::mkostemps(path.data(), suffix_length, O_CLOEXEC);
    if (fd < 0) return nullptr;
    // Held until closed: a copy whose lock is free was left by a program that is gone.
    ::flock(fd, LOCK_EX | LOCK_NB);
    return std::unique_ptr<OutputFile>(new OutputFile(fd));
}

bool OutputFile::set_mode(unsigned mode) {
    return fd_ >= 0 && ::fchmod(fd_, static_cast<mode_t>(mode)) == 0;
}

bool OutputFile::set_owner(unsigned user, unsigned group) {
    return fd_ >= 0 && ::fchown(fd_, static_cast<uid_t>(user), static_cast<gid_t>(group)) == 0;
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
}

void OutputFile::write(const void* data, size_t n) {
    if (failed_) return;
    buffer_.append(static_cast<const char*>(data), n);
    if (buffer_.size() >= output_buffer_size) flush_buffer();
}

bool OutputFile::flush_buffer() {
    size_t done = 0;
    while (!failed_ && done < buffer_.size()) {
        ssize_t put = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (put > 0)
            done += static_cast<size_t>(put);
        else if (put < 0 && errno == EINTR)
            continue;
        else
            failed_ = true;
    }
    buffer_.clear();
    return !failed_;
}

bool OutputFile::finish() {
    if (fd_ < 0) return false;
    flush_buffer();
    // A rename that follows must never publish a copy the disk does not hold yet.
    if (!failed_ && fsync(fd_) != 0) failed_ = true;
    // An append that did not reach the disk whole leaves none of itself behind.
    if (failed_ && cut_back_to_ >= 0 && ftruncate(fd_, cut_back_to_) == 0) fsync(fd_);
    if (::close(fd_) != 0) failed_ = true;
    fd_ = -1;
    return !failed_;
}

bool remove_file(const std::string& path) { return ::unlink(path.c_str()) == 0; }

}  // namespace platform
