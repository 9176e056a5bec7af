// TVL.INI's LPT1..LPT3 lines: where a port prints when its TARVINEL_LPTn is unset, the
// environment winning over them, and damaged lines reported at start-up.
#include "setup/printer_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/run_state.h"
#include "common/home_dir.h"
#include "platform/backend.h"
#include "platform/disk.h"
#include "platform/printer_port.h"
#include "ui/graphics.h"

namespace {

TEST(PrinterTarget, FormsTheEnvironmentTakesAreValid) {
    struct Row {
        const char* target;
        bool valid;
    };
    const Row rows[] = {
        {"", true},
        {"/dev/usb/lp0", true},
        {"out.pcl", true},
        {"none", true},
        {"socket://10.0.0.5", true},
        {"socket://printer.local:9100", true},
        {"socket://[fd00::5]:9101", true},
        {"socket://", false},
        {"socket://host:", false},
        {"socket://host:70000", false},
        {"socket://host:91x0", false},
        {"socket://[fd00::5", false},
        {"lp:office", true},
        {"lp:", true},
        {"print:office", true},
        {"print:off ice", false},
        {"pdf:/tmp/envelopes.pdf", true},
        {"pdf:", false},
        {"cups:", true},
        {"cups:Office_Laser", true},
        {"cups:Office_Laser/pcl", true},
        {"cups:Office_Laser/pdf", true},
        {"cups:Office/Laser", false},
        {"cups:Office#1", false},
        {"ipp://printer/ipp/print", false},
        {"out\x01.pcl", false},
        // Found by fuzzing: texts the settings file cannot keep as they are (';' starts its
        // comment, blanks around a value are dropped), and hosts no printer can have.
        {"lp:;u", false},
        {"pdf:/tmp/a;b.pdf", false},
        {" pz8s", false},
        {"out.pcl ", false},
        {"socket://print:/per:65535", false},
        {"socket://printerlp::61536", false},
        {"socket://fd00::5", false},
        {"socket://[fd00::5]", true},
        {"socket://a]:b:1", false},
        {"socket://[a]b]:1", false},
        {"socket://office printer", false},
        {"socket://me@printer", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.target);
        EXPECT_EQ(platform::printer_target_valid(row.target), row.valid);
    }
}

class PortSettings : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::display_open()) {
            platform::BackendOptions options;
            options.headless = true;
            start_graphics(options);
        }
        for (const char* name : {"TARVINEL_LPT1", "TARVINEL_LPT2", "TARVINEL_LPT3"})
            ::unsetenv(name);
        reset_run_state();
        record_messages();
    }
    void TearDown() override {
        platform::printer_close_all();
        set_message_listener(nullptr);
        ::unsetenv("TARVINEL_LPT1");
        reset_run_state();
        platform::printer_close_all();
    }
    void put(const std::string& text) {
        const std::string path = home.path() + "TVL.INI";
        ASSERT_TRUE(platform::write_file_replacing(path, {text.begin(), text.end()}));
    }
    // One job of three bytes on the port; where they went is read from the files.
    void print_job(int port) {
        for (uint8_t b : {'J', 'O', 'B'}) platform::printer_send(port, b);
        platform::printer_end_job(port);
        platform::printer_flush_all();
    }
    std::string file(const std::string& name) {
        std::vector<uint8_t> bytes;
        if (!platform::read_file(home.path() + name, bytes)) return "(none)";
        return {bytes.begin(), bytes.end()};
    }
    HomeDir home;
};

TEST_F(PortSettings, LineChoosesWhereThePortPrints) {
    struct Row {
        const char* what;
        std::string settings;  // TVL.INI, "HOME/" standing for the program directory
        const char* env;       // TARVINEL_LPT1, or null
        int port;
        const char* lands_in;  // the file that gets the job
        std::vector<std::string> messages;
    };
    const std::vector<Row> rows = {
        {"no line: the factory file", "", nullptr, 0, "LPT1.PCL", {}},
        {"a path", "LPT1=HOME/mine.pcl\n", nullptr, 0, "mine.pcl", {}},
        {"each port its own line",
         "LPT1=HOME/one.pcl\nLPT3=HOME/three.pcl\n",
         nullptr,
         2,
         "three.pcl",
         {}},
        {"the environment wins", "LPT1=HOME/mine.pcl\n", "HOME/env.pcl", 0, "env.pcl", {}},
        {"a damaged line: the factory file and a message",
         "; ports\nLPT2=socket://:9100\n",
         nullptr,
         1,
         "LPT2.PCL",
         {" TVL.INI LINE 2: BAD LPT2 - USING LPT2.PCL "}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        reset_run_state();
        record_messages();
        std::string text = row.settings;
        for (size_t at; (at = text.find("HOME/")) != std::string::npos;)
            text.replace(at, 5, home.path());
        put(text);
        if (row.env) {
            std::string env = row.env;
            env.replace(0, 5, home.path());
            ::setenv("TARVINEL_LPT1", env.c_str(), 1);
        } else {
            ::unsetenv("TARVINEL_LPT1");
        }
        load_program_settings();
        EXPECT_EQ(shown_messages(), row.messages);
        print_job(row.port);
        EXPECT_EQ(file(row.lands_in), "JOB");
        EXPECT_EQ(platform::port_set_by_environment(row.port), row.env != nullptr);
        platform::printer_close_all();
        for (const char* name :
             {"LPT1.PCL", "LPT2.PCL", "LPT3.PCL", "mine.pcl", "one.pcl", "three.pcl", "env.pcl"})
            std::remove((home.path() + name).c_str());
    }
}

TEST_F(PortSettings, SavedChoiceIsKeptAndUsedAtOnce) {
    put("; mine\nBARCODE=IMB\n");
    load_program_settings();
    ASSERT_TRUE(save_port_target(0, home.path() + "saved.pcl"));
    print_job(0);
    EXPECT_EQ(file("saved.pcl"), "JOB");
    EXPECT_EQ(file("TVL.INI"), "; mine\nBARCODE=IMB\nLPT1=" + home.path() + "saved.pcl\n");
    EXPECT_FALSE(save_port_target(0, "socket://"));  // a damaged choice is never written
    EXPECT_EQ(port_target_setting(0), home.path() + "saved.pcl");
}

}  // namespace
