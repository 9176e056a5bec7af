// A fresh, empty program directory for one test, removed afterwards; and the messages a test
// saw shown.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/disk.h"
#include "platform/program_dir.h"
#include "ui/windows.h"

class HomeDir {
public:
    HomeDir() {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/tvlhomeXXXXXX";
        path_ = ::mkdtemp(pattern.data());
        path_ += '/';
        ::setenv("TARVINEL_HOME", path_.c_str(), 1);
        set_program_directory("tarvinel");
    }
    ~HomeDir() {
        ::unsetenv("TARVINEL_HOME");
        platform::inject_disk_fault("", false, false);
        std::filesystem::remove_all(path_);
    }
    HomeDir(const HomeDir&) = delete;
    HomeDir& operator=(const HomeDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Every message shown since record_messages().
inline std::vector<std::string>& shown_messages() {
    static std::vector<std::string> messages;
    return messages;
}
inline void record_messages() {
    shown_messages().clear();
    set_message_listener([](const char* text) { shown_messages().push_back(text); });
}
