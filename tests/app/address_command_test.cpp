// "--import" and "--export" on lists in the program directory: one rewrite or nothing, a
// one-line summary, and exit status 0 or 1.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/address_command.h"
#include "common/command_test.h"

namespace {

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

using AddressCommand = CommandTest;

TEST_F(AddressCommand, ImportWritesTheListAndSummarises) {
    const std::string list = "*\r\n*\r\nOld One";
    write_text(path("TEST.ML"), list);
    write_text(path("in.csv"), "Name,City\nNew One,Rome\nold one,\n\xC3\x98ye,Oslo\n");
    EXPECT_EQ(run_import(path("in.csv"), "TEST.ML", {}, out, err), 0);
    EXPECT_EQ(read_text(path("TEST.ML")),
              list + "\r\n*\r\n*\r\nNew One\r\nRome\r\n*\r\n*\r\nOye\r\nOslo");
    EXPECT_EQ(stream_text(out),
              "TEST.ML: 2 addresses imported, 1 duplicates skipped, 1 reported\n");
    EXPECT_NE(stream_text(err).find("line 4: characters replaced"), std::string::npos);
}

TEST_F(AddressCommand, ErrorsLeaveTheListUntouched) {
    const std::string list = "*\r\n*\r\nKeep Me";
    write_text(path("TEST.ML"), list);
    write_text(path("bad.csv"), "Name\n\"open\n");
    write_text(path("long.csv"), "Name\n1234567890123456789012345678901234567890\n");
    write_text(path("card.vcf"), "BEGIN:VCARD\nFN:A\n");
    write_text(path("NOTLIST.ML"), "Hello");
    write_text(path("ok.csv"), "Name\nNew\n");
    const struct {
        const char* file;
        const char* list;
        const char* error;
    } cases[] = {
        {"bad.csv", "TEST.ML", "line 2: unterminated quote"},
        {"long.csv", "TEST.ML", "line 2: line 1 has 40 characters"},
        {"card.vcf", "TEST.ML", "card 1: no END:VCARD"},
        {"missing.csv", "TEST.ML", "cannot be read"},
        {"ok.csv", "NOTLIST.ML", "not a mail list"},
        {"ok.csv", "../TEST.ML", "bare file name"},
    };
    for (const auto& c : cases) {
        std::FILE* e = std::tmpfile();
        EXPECT_EQ(run_import(path(c.file), c.list, {}, out, e), 1) << c.file;
        EXPECT_NE(stream_text(e).find(c.error), std::string::npos) << c.file;
        std::fclose(e);
    }
    EXPECT_EQ(read_text(path("TEST.ML")), list);
    EXPECT_EQ(read_text(path("NOTLIST.ML")), "Hello");
    EXPECT_EQ(stream_text(out), "");
}

TEST_F(AddressCommand, ExportThenImportIntoANewListGivesTheSameList) {
    const std::string list = "*\r\n*\r\nA \x81, \"q\"\r\nB\r\n*\r\n*\r\nC";
    write_text(path("ONE.ML"), list);
    EXPECT_EQ(run_export("ONE.ML", path("out.csv"), out, err), 0);
    EXPECT_EQ(run_import(path("out.csv"), "TWO.ML", {}, out, err), 0);
    EXPECT_EQ(read_text(path("TWO.ML")), list);
    EXPECT_EQ(stream_text(out),
              "ONE.ML: 2 records exported to " + path("out.csv") +
                  "\nTWO.ML: 2 addresses imported, 0 duplicates skipped, 0 reported\n");
    EXPECT_EQ(run_export("NONE.ML", path("none.csv"), out, err), 1);
    EXPECT_FALSE(std::ifstream(path("none.csv")).good());
}

// The program itself: options, exit status and what it says.
TEST_F(AddressCommand, CommandLineOptions) {
    write_text(path("in.csv"), "Name\nAl\n");
    const struct {
        std::string args;
        int status;
        const char* says;
    } cases[] = {
        {"--help", 0, "TARVINEL_LPT1..3"},
        {"--version", 0, "tarvinel 1."},
        {"--version", 0, "program version: tarvinel 1.0\n"},
        {"--version", 0, "setups-file version: 2.01 (TVL.OVL"},
        {"--frobnicate", 2, "unknown option --frobnicate"},
        {"--import in.csv", 2, "usage:"},
        {"--export A.ML out.csv --sorted", 2, "usage:"},
        {"--import in.csv NEW.ML --sorted", 0, "NEW.ML: 1 addresses imported"},
        {"--export NEW.ML out.csv", 0, "NEW.ML: 1 records exported"},
        {"--export NONE.ML out2.csv", 1, "NONE.ML: no such mail list"},
        {"--render in.csv", 2, "usage:"},
        {"--help", 0, "pdf:FILE, each job's"},
        {"--help", 0, "--render JOB.pcl OUT.pdf"},
        {"--help", 0, "--envelope           each page cut to the envelope"},
        {"--export NEW.ML out3.csv --envelope", 2, "usage:"},
    };
    for (const auto& c : cases) {
        const std::string log = path("log.txt");
        const std::string command = "cd '" + home.path() + "' && TARVINEL_HOME='" + home.path() +
                                    "' '" + TARVINEL_EXE + "' " + c.args + " >'" + log + "' 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << c.args;
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.args;
        EXPECT_NE(read_text(log).find(c.says), std::string::npos)
            << c.args << ": " << read_text(log);
    }
    EXPECT_EQ(read_text(path("out.csv")),
              "Line 1,Line 2,Line 3,Line 4,Line 5,Line 6\r\nAl,,,,,\r\n");
}

}  // namespace
