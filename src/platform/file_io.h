// Streaming file access for the program's text files: a read handle that can seek, and a
// write handle that reports whether every byte reached the disk. POSIX descriptors underneath.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class InputFile {
public:
    // Opens path read-only; null when it cannot be opened or is not a regular file (a FIFO or a
    // device is refused at once, never waited for).
    static std::unique_ptr<InputFile> open(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Up to n bytes at the current position; 0 at the end of the file or on a read error.
    size_t read(uint8_t* buffer, size_t n);
    bool seek(uint64_t position);
    uint64_t size() const;

private:
    explicit InputFile(int fd) : fd_(fd) {}
    int fd_;
};

class OutputFile {
public:
    // Creates path anew (an existing file is emptied); null on failure.
    static std::unique_ptr<OutputFile> create(const std::string& path);
    // Opens path for appending, creating it when missing; null on failure or when it is not a
    // regular file. When finish() fails, the file is cut back to the length it had when opened:
    // an append that did not reach the disk whole leaves no part of itself.
    static std::unique_ptr<OutputFile> append(const std::string& path);
    // Creates a file that did not exist before (exclusively, readable and writable by the owner
    // only): path ends with six 'X' and then suffix_length more characters; the X's are
    // replaced so that the name is new, and path then holds it. The file is locked (flock) for
    // as long as it is open, so that it is never taken for a leftover. Null on failure.
    static std::unique_ptr<OutputFile> create_unique(std::string& path, int suffix_length);
    ~OutputFile();  // closes without the final flush to disk when finish() was not called
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Buffered; a failure is remembered and reported by finish().
    void write(const void* data, size_t n);
    // Writes out the buffer, flushes to the disk and closes. False when any write failed.
    bool finish();
    // The open file's permission bits and owner. False on failure.
    bool set_mode(unsigned mode);
    bool set_owner(unsigned user, unsigned group);

private:
    explicit OutputFile(int fd) : fd_(fd) {}
    bool flush_buffer();
    int fd_;
    bool failed_ = false;
    long long cut_back_to_ = -1;  // an append's length at opening
    std::string buffer_;
};

// A read-only descriptor of a regular file, opened without waiting (a FIFO or a device is refused
// at once); -1 on failure or for anything else.
int open_regular_file(const std::string& path);

// Deletes a file; false when it did not exist or could not be deleted.
bool remove_file(const std::string& path);

}  // namespace platform
