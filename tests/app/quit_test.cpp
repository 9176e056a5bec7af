// Quit resets the printer only when this run sent it commands and it is not shared.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/main_loop.h"
#include "platform/backend.h"
#include "platform/program_dir.h"
#include "print/printer.h"
#include "setup/setup.h"
#include "setup/setups_file.h"
#include "ui/graphics.h"

namespace {

namespace fs = std::filesystem;

std::string run_quit(int commands_sent, int shared, const char* port_target) {
    char pattern[] = "/tmp/tarvinel-quit-XXXXXX";
    const fs::path home = mkdtemp(pattern);
    std::string printed;
    EXPECT_EXIT(
        {
            ::setenv("TARVINEL_HOME", home.c_str(), 1);
            if (port_target) ::setenv("TARVINEL_LPT1", port_target, 1);
            else ::unsetenv("TARVINEL_LPT1");
            set_program_directory("tarvinel");
            platform::BackendOptions options;
            options.headless = true;
            start_graphics(options);
            load_setups_file();
            setup.printer_shared = static_cast<int16_t>(shared);
            printer_command_count = static_cast<uint16_t>(commands_sent);
            quit_program();
        },
        ::testing::ExitedWithCode(0), "");
    std::ifstream in(home / "LPT1.PCL", std::ios::binary);
    printed.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    EXPECT_TRUE(fs::exists(home / "TVL.OVL")) << "quit saves the live setup";
    fs::remove_all(home);
    return printed;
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
        {"2 printed, not shared: ESC E", 3, 0, nullptr, "\x1b" "E"},
        {"3 printed, shared: no reset", 3, 1, nullptr, ""},
        {"4 printer busy: no reset, nothing reported", 3, 0, "none", ""},
    };
    for (const Row& r : rows) EXPECT_EQ(run_quit(r.commands_sent, r.shared, r.port), r.printed) << r.what;
}

}  // namespace
