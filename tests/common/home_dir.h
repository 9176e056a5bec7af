// A fresh, empty program directory for one test, removed afterwards; the messages a test saw
// shown; and the permission bits of a file.
#pragma once
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/disk.h"
#include "platform/program_dir.h"
#include "ui/graphics.h"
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

// Every message shown since record_message_colours(), with the toolkit's colours it was
// drawn in (the messages are also kept in shown_messages()).
struct ColouredMessage {
    std::string text;
    int text_colour;
    int window_colour;
};
inline std::vector<ColouredMessage>& coloured_messages() {
    static std::vector<ColouredMessage> messages;
    return messages;
}
inline void record_message_colours() {
    shown_messages().clear();
    coloured_messages().clear();
    set_message_listener([](const char* text) {
        shown_messages().push_back(text);
        coloured_messages().push_back({text, ui_style.text_colour, ui_style.window_colour});
    });
}

// The permission bits of the file path names (links followed); 0 when there is none.
inline unsigned mode_of(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}
