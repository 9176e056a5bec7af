// A program directory of its own for each mail list test: the live setup at its factory values
// with the list "TEST.ML", the headless screen with the keys a case needs, the help file, and
// the messages shown recorded.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/run_state.h"
#include "common/home_dir.h"
#include "maillist/mail_list.h"
#include "platform/backend.h"
#include "platform/disk.h"
#include "platform/file_io.h"
#include "platform/input.h"
#include "platform/program_dir.h"
#include "setup/setup.h"
#include "ui/graphics.h"
#include "ui/windows.h"

class ListFixture : public ::testing::Test {
protected:
    void SetUp() override {
        home_dir_ = std::make_unique<HomeDir>();
        home_ = home_dir_->path();
        std::filesystem::copy_file(std::string(TARVINEL_BUILD_HOME) + "/TVL.HLP",
                                   home_ + "TVL.HLP");
        open_screen("");
        reset_run_state();
        std::strcpy(setup.mail_list_name, "TEST.ML");
        set_address({});
        record_messages();
    }

    void TearDown() override {
        close_mail_list_file();
        set_message_listener(nullptr);
        while (message_stack_depth() > 0) close_message();
        home_dir_.reset();
    }

    // The headless screen afresh, with script lines as the input still to come.
    static void open_screen(const std::string& script) {
        stop_graphics();
        platform::BackendOptions options;
        options.headless = true;
        options.script_text = script;
        start_graphics(options);
    }

    const std::string& home() const { return home_; }
    std::string list_path() const { return home_ + "TEST.ML"; }

    void write_list(const std::string& bytes) { write_file("TEST.ML", bytes); }
    void write_file(const std::string& name, const std::string& bytes) {
        auto out = platform::OutputFile::create(home_ + name);
        ASSERT_TRUE(out);
        out->write(bytes.data(), bytes.size());
        ASSERT_TRUE(out->finish());
    }
    // The list's bytes; "(missing)" when there is no list.
    std::string read_list() const { return read_file(list_path()); }
    static std::string read_file(const std::string& path) {
        std::vector<uint8_t> bytes;
        if (!platform::read_file(path, bytes)) return "(missing)";
        return std::string(bytes.begin(), bytes.end());
    }

    static void set_address(const std::vector<std::string>& lines) {
        std::memset(setup.dest_address, 0, sizeof setup.dest_address);
        for (size_t i = 0; i < lines.size(); ++i)
            std::strcpy(setup.dest_address[i], lines[i].c_str());
    }
    static std::vector<std::string> address() {
        std::vector<std::string> lines;
        for (const auto& line : setup.dest_address) lines.emplace_back(line);
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        return lines;
    }
    static std::vector<uint16_t> tags() {
        return std::vector<uint16_t>(tagged_records, tagged_records + tagged_count);
    }
    // The names in the program directory, sorted, each followed by a space: shows any copy a
    // rewrite left behind.
    std::string names_in_home() const {
        std::string names;
        for (const auto& entry : platform::find_files(home_, "*"))
            if (entry.name != "..") names += entry.name + " ";
        return names;
    }
    static bool message_shown(const std::string& text) {
        for (const std::string& m : shown_messages())
            if (m == text) return true;
        return false;
    }

private:
    std::unique_ptr<HomeDir> home_dir_;
    std::string home_;
};
