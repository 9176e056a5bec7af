// Shared by the printer tests: a scratch directory, ports pointed at files in it, the live setup
// at its factory values and the messages shown meanwhile.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/run_state.h"
#include "common/home_dir.h"
#include "platform/file_io.h"
#include "platform/printer_port.h"
#include "setup/setup.h"
#include "ui/graphics.h"
#include "ui/windows.h"

inline std::string read_bytes(const std::string& path) {
    auto in = platform::InputFile::open(path);
    if (!in) return "<missing>";
    std::string bytes(in->size(), '\0');
    if (!bytes.empty())
        bytes.resize(in->read(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()));
    return bytes;
}

class PrinterTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("tarvinel_print_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        for (int port = 1; port <= 3; ++port)
            point_port(port, "LPT" + std::to_string(port) + ".OUT");
        reset_run_state();
        record_messages();
    }
    void TearDown() override {
        platform::printer_close_all();
        set_message_listener(nullptr);
        for (int port = 1; port <= 3; ++port) ::unsetenv(env_name(port).c_str());
        std::filesystem::remove_all(dir_);
    }
    static std::string env_name(int port) { return "TARVINEL_LPT" + std::to_string(port); }
    // TARVINEL_LPTn set to a file in the scratch directory.
    void point_port(int port, const std::string& file) { set_port(port, path(file)); }
    static void set_port(int port, const std::string& value) {
        ::setenv(env_name(port).c_str(), value.c_str(), 1);
    }
    std::string path(const std::string& file) const { return (dir_ / file).string(); }
    std::string output(const std::string& file) {
        platform::printer_flush_all();
        return read_bytes(path(file));
    }

    std::filesystem::path dir_;
};
