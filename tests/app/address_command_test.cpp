// "--import" and "--export" on lists in the program directory: one rewrite or nothing, a
// one-line summary, and exit status 0 or 1.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/address_command.h"
#include "common/command_test.h"

namespace {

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

// Files that are not what an import or export can read whole: never waited for, never read
// past the stated size, nothing written.
TEST_F(AddressCommand, InputsThatAreNotRegularFilesOrTooLargeAreRefused) {
    namespace fs = std::filesystem;
    const std::string list = "*\r\n*\r\nKeep Me";
    write_text(path("TEST.ML"), list);
    write_text(path("ok.csv"), "Name\nNew\n");
    ASSERT_EQ(::mkfifo(path("fifo.csv").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo(path("FIFO.ML").c_str(), 0644), 0);
    fs::create_directory(path("dir.csv"));
    fs::create_symlink(path("fifo.csv"), path("link.csv"));
    // Sparse: as long as stated, without the disk space.
    for (const char* name : {"huge.csv", "HUGE.ML"}) {
        write_text(path(name), "Name\n");
        fs::resize_file(path(name), (uint64_t{128} << 20) + 1);
    }
    const std::string too_large = "over 128 MB, too large for an address file or a mail list";
    const struct {
        const char* what;
        bool import;  // else export
        std::string file;
        std::string list;
        std::string error;
    } cases[] = {
        {"1 import from a FIFO", true, path("fifo.csv"), "TEST.ML",
         path("fifo.csv") + ": not a regular file"},
        {"2 import from a link to a FIFO", true, path("link.csv"), "TEST.ML",
         path("link.csv") + ": not a regular file"},
        {"3 import from a directory", true, path("dir.csv"), "TEST.ML",
         path("dir.csv") + ": not a regular file"},
        {"4 import from a device", true, "/dev/zero", "TEST.ML", "/dev/zero: not a regular file"},
        {"5 import from a file over the size", true, path("huge.csv"), "TEST.ML",
         path("huge.csv") + ": " + too_large},
        {"6 import into a list that is a FIFO", true, path("ok.csv"), "FIFO.ML",
         "FIFO.ML: not a regular file"},
        {"7 import into a list over the size", true, path("ok.csv"), "HUGE.ML",
         "HUGE.ML: " + too_large},
        {"8 export of a list that is a FIFO", false, path("out.csv"), "FIFO.ML",
         "FIFO.ML: not a regular file"},
        {"9 export of a list over the size", false, path("out.csv"), "HUGE.ML",
         "HUGE.ML: " + too_large},
    };
    for (const auto& c : cases) {
        std::FILE* e = std::tmpfile();
        const int status =
            c.import ? run_import(c.file, c.list, {}, out, e) : run_export(c.list, c.file, out, e);
        EXPECT_EQ(status, 1) << c.what;
        EXPECT_EQ(stream_text(e), "tarvinel: " + c.error + "\n") << c.what;
        std::fclose(e);
        EXPECT_EQ(fs::status(path("FIFO.ML")).type(), fs::file_type::fifo) << c.what;
        EXPECT_EQ(read_text(path("TEST.ML")), list) << c.what;
        EXPECT_EQ(fs::file_size(path("HUGE.ML")), (uint64_t{128} << 20) + 1) << c.what;
        EXPECT_FALSE(fs::exists(path("out.csv"))) << c.what;
    }
    EXPECT_EQ(stream_text(out), "");
}

// A spreadsheet's "Unicode text": UTF-16 with or without its mark, either byte order, read as
// the text it is; bytes that are neither UTF-8 nor UTF-16 are refused whole.
TEST_F(AddressCommand, Utf16FilesAreReadAsTheirText) {
    const std::u16string text = u"Name\tCity\r\nJos\u00e9 M\u00fcller\tK\u00f6ln\r\n";
    auto encode = [&](bool big_endian, bool mark) {
        std::string bytes;
        auto put = [&](char16_t c) {
            const char high = char(c >> 8), low = char(c & 0xFF);
            bytes += big_endian ? high : low;
            bytes += big_endian ? low : high;
        };
        if (mark) put(u'\uFEFF');
        for (char16_t c : text) put(c);
        return bytes;
    };
    const std::string imported = "*\r\n*\r\nJos\x82 M\x81ller\r\nK\x94ln";
    const struct {
        const char* what;
        std::string bytes;
        int status;
        std::string list_after;  // of an empty list
        const char* error;
    } cases[] = {
        {"1 little endian with its mark", encode(false, true), 0, imported, nullptr},
        {"2 big endian with its mark", encode(true, true), 0, imported, nullptr},
        {"3 little endian without a mark", encode(false, false), 0, imported, nullptr},
        {"4 big endian without a mark", encode(true, false), 0, imported, nullptr},
        {"5 UTF-16 cut in the middle of a character", encode(false, true).substr(0, 21), 1, "",
         "not UTF-8 or UTF-16 text"},
        {"6 a lone surrogate", encode(false, true) + std::string("\x00\xD8\x41\x00", 4), 1, "",
         "not UTF-8 or UTF-16 text"},
        {"7 Latin-1 text", "Name,City\nJos\xE9,K\xF6ln\n", 1, "", "line 2: not UTF-8 text"},
        {"8 UTF-8 with a stray NUL", std::string("Name,City\nAl,Rome\n\0\n", 21), 1, "",
         "not UTF-8 or UTF-16 text"},
    };
    for (const auto& c : cases) {
        write_text(path("in.txt"), c.bytes);
        write_text(path("TEST.ML"), "");
        std::FILE* e = std::tmpfile();
        EXPECT_EQ(run_import(path("in.txt"), "TEST.ML", {}, out, e), c.status) << c.what;
        EXPECT_EQ(read_text(path("TEST.ML")), c.list_after) << c.what;
        if (c.error)
            EXPECT_NE(stream_text(e).find(c.error), std::string::npos)
                << c.what << ": " << stream_text(e);
        else
            EXPECT_EQ(stream_text(e), "") << c.what;
        std::fclose(e);
    }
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
        // An option that takes a value, given none, is named as such, not as unknown.
        {"--print-labels NEW.ML --stock", 2, "tarvinel: --stock needs a value"},
        {"--print-labels NEW.ML --start", 2, "tarvinel: --start needs a value"},
        {"--print-run NEW.ML --tagged", 2, "tarvinel: --tagged needs a value"},
        {"--convert-picture in.svg OUT.PCX --width", 2, "tarvinel: --width needs a value"},
        {"--print-envelope --printer", 2, "tarvinel: --printer needs a value"},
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
    // A copy a killed run left in the program directory goes at start, even when the run then
    // rewrites nothing.
    write_text(path("TVLKILLED.TMP"), "half a list");
    const std::string command = "TARVINEL_HOME='" + home.path() + "' '" + TARVINEL_EXE +
                                "' --export NONE.ML none.csv >/dev/null 2>&1";
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(path("TVLKILLED.TMP")));
}

}  // namespace
