// A program directory of its own for each print test: the live setup at its factory values,
// LPT1 going to the file LPT1.PCL there, the headless screen (delays take no time), and the
// messages the job shows recorded.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/run_state.h"
#include "common/home_dir.h"
#include "common/raw_printer.h"
#include "platform/backend.h"
#include "platform/disk.h"
#include "platform/file_io.h"
#include "platform/printer_port.h"
#include "platform/program_dir.h"
#include "printer/printer.h"
#include "setup/placement.h"
#include "setup/setup.h"
#include "ui/graphics.h"
#include "ui/windows.h"

class PrintFixture : public ::testing::Test {
protected:
    void SetUp() override {
        home_dir_ = std::make_unique<HomeDir>();
        home_ = home_dir_->path();
        ::setenv("TARVINEL_LPT1", (home_ + "LPT1.PCL").c_str(), 1);
        if (!platform::display_open()) {
            platform::BackendOptions options;
            options.headless = true;
            start_graphics(options);
        }
        reset_run_state();
        record_messages();
    }

    void TearDown() override {
        set_message_listener(nullptr);
        while (message_stack_depth() > 0) close_message();
        platform::printer_close_all();
        ::unsetenv("TARVINEL_LPT1");
        home_dir_.reset();
    }

    const std::string& home() const { return home_; }

    // The default soft fonts made in the build tree, copied into the program directory.
    void copy_default_soft_fonts() {
        for (const char* name : {"TVLTB12.SFL", "TVLTB10.SFL", "TVLHB12.SFL", "TVLHB10.SFL"})
            std::filesystem::copy_file(std::string(TARVINEL_BUILD_HOME) + "/" + name, home_ + name);
    }

    void write_home_file(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(platform::write_file_replacing(home_ + name, {bytes.begin(), bytes.end()}));
    }

    // Everything sent to the printer since the last call.
    std::string take_printer_output() {
        platform::printer_flush_all();
        platform::printer_close_all();
        RawPrinter::settle_all();  // a network printer of the test has what the port sent
        std::string bytes;
        const std::string path = home_ + "LPT1.PCL";
        if (auto file = platform::InputFile::open(path)) {
            bytes.resize(file->size());
            bytes.resize(file->read(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()));
        }
        platform::remove_file(path);
        return bytes;
    }

    bool message_shown(const std::string& text) const {
        for (const std::string& m : shown_messages())
            if (m == text) return true;
        return false;
    }

private:
    std::unique_ptr<HomeDir> home_dir_;
    std::string home_;
};

// Occurrences of needle in haystack.
inline int count_of(const std::string& haystack, const std::string& needle) {
    int n = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + needle.size()))
        ++n;
    return n;
}

// The stream with ESC shown as "\e" and the form feed as "\f", for failure messages.
inline std::string readable(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c == 27)
            out += "\\e";
        else if (c == 12)
            out += "\\f";
        else if (c < 32 || c > 126)
            out += "?";
        else
            out += static_cast<char>(c);
    }
    return out;
}
