// Quit resets the printer only when this run sent it commands and it is not shared.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "platform/backend.h"
#include "platform/program_dir.h"
#include "printer/printer.h"
#include "setup/setup.h"
#include "setup/setups_file.h"
#include "ui/graphics.h"

namespace {

namespace fs = std::filesystem;

// The live setup as a run changes it before quitting: slot 5, an attention line of its own.
constexpr int quit_slot = 4;
void change_live_setup(Setup& s, int shared) {
    s.printer_shared = static_cast<int16_t>(shared);
    std::strcpy(s.attention_line, "ATTN: SAVED AT QUIT");
    s.printer_type = 3;
}

std::vector<uint8_t> file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string run_quit(int commands_sent, int shared, const char* port_target) {
    char pattern[] = "/tmp/tarvinel-quit-XXXXXX";
    const fs::path home = mkdtemp(pattern);
    EXPECT_EXIT(
        {
            ::setenv("TARVINEL_HOME", home.c_str(), 1);
            if (port_target)
                ::setenv("TARVINEL_LPT1", port_target, 1);
            else
                ::unsetenv("TARVINEL_LPT1");
            set_program_directory("tarvinel");
            platform::BackendOptions options;
            options.headless = true;
            start_graphics(options);
            load_setups_file();
            current_setup_number = quit_slot;
            change_live_setup(setup, shared);
            printer_command_count = static_cast<uint16_t>(commands_sent);
            quit_program();
        },
        ::testing::ExitedWithCode(0), "");
    const std::vector<uint8_t> printed = file_bytes(home / "LPT1.PCL");

    // Quit writes the live setup into its own slot and that slot's number into the head's
    // start-up byte, and leaves every other byte of the file as the first start made it.
    const std::vector<uint8_t> saved = file_bytes(home / "TVL.OVL");
    std::vector<uint8_t> expected = build_setups_file();
    expected[65] = quit_slot;
    Setup live = factory_setup();
    change_live_setup(live, shared);
    serialize_setup(live, expected.data() + setups_records_offset + setup_record_size * quit_slot);
    EXPECT_EQ(saved.size(), expected.size());
    if (saved.size() == expected.size()) {
        for (size_t i = 0; i < saved.size(); ++i) {
            if (saved[i] != expected[i]) {
                ADD_FAILURE() << "TVL.OVL byte " << i << " (slot "
                              << (static_cast<long>(i) - setups_records_offset) / setup_record_size
                              << "): " << int{saved[i]} << ", expected " << int{expected[i]};
                break;
            }
        }
    }
    fs::remove_all(home);
    return {printed.begin(), printed.end()};
}

TEST(QuitDeathTest, PrinterResetRule) {
    struct Row {
        const char* what;
        int commands_sent;
        int shared;
        const char* port;
        const char* printed;
    };
    const Row rows[] = {
        {"1 nothing printed: nothing sent", 0, 0, nullptr, ""},
        {"2 printed, not shared: ESC E", 3, 0, nullptr,
         "\x1b"
         "E"},
        {"3 printed, shared: no reset", 3, 1, nullptr, ""},
        {"4 printer busy: no reset, nothing reported", 3, 0, "none", ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(run_quit(r.commands_sent, r.shared, r.port), r.printed) << r.what;
}

}  // namespace
