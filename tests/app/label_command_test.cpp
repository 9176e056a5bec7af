// "tarvinel --print-labels LIST.ML [--stock ...] [--start N] [--cut]" and
// "tarvinel --print-run LIST.ML [--tagged ...]", run in-process as the command line runs them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/print_only.h"
#include "common/command_test.h"
#include "common/label_templates.h"
#include "platform/printer_port.h"
#include "print/label_stock.h"
#include "setup/settings_file.h"

namespace {

// Builds `count` records, each two "*" lines, a name line, a street and a town line, all ending in
// CRLF. The name is padded with 'X' to `length` characters: records(2, 10) gives "NAME 1 XXX" and
// "NAME 2 XXX", the fragments the tables look for.
std::string records(int count, size_t length) {
    std::string list;
    for (int n = 1; n <= count; ++n) {
        std::string name = "NAME " + std::to_string(n) + " ";
        // std::max keeps a name longer than `length` whole rather than cutting it.
        name.resize(std::max(length, name.size()), 'X');
        list += "*\r\n*\r\n" + name + "\r\n" + std::to_string(n) + " MAIN ST\r\nTOWN ST 10001\r\n";
    }
    return list;
}

// SetUp points the label templates at this test's directory and TARVINEL_LPT1 at LPT1.PCL, the
// file every test then reads as the printed job.
class ListCommand : public CommandTest {
protected:
    void SetUp() override {
        use_label_templates(path("templates"));
        ::setenv("TARVINEL_LPT1", path("LPT1.PCL").c_str(), 1);
    }
    // TearDown undoes SetUp in reverse: the printer ports are closed before the templates and the
    // environment variable are dropped.
    void TearDown() override {
        platform::printer_close_all();
        stop_using_label_templates();
        ::unsetenv("TARVINEL_LPT1");
        forget_settings_file();
        CommandTest::TearDown();
    }
    // Binary mode keeps the CRLF line ends exactly as the records hold them.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    std::string read(const std::string& name) {
        std::ifstream in(path(name), std::ios::binary);
        // A file that was never written reads as "", so "nothing printed" passes whether LPT1.PCL
        // is missing or empty.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(ListCommand, PrintLabels) {
    struct Row {
        const char* what;
        std::string settings;  // TVL.INI
        // The list name, the stock (empty: none given), the first label and the cut flag, in the
        // order the rows fill them.
        LabelCommand command;
        int records;
        size_t length;  // of each record's first line
        int status;
        // Each string must appear somewhere in the job, in any order.
        std::vector<std::string> printed;  // in LPT1.PCL; empty: nothing printed
        // Each string must appear in the captured error text; an empty list checks nothing, as in
        // row 8.
        std::vector<std::string> said;     // on standard error
    };
    // Rows 4 and 5 differ only in --cut: 21 records with 39-character names are refused with
    // status 1, or printed cut with status 0.
    const Row rows[] = {
        {"1 the built-in sheet",
         "",
         {"TVL.ML", {}, 1, false},
         2,
         10,
         0,
         {"\033E\033&l0o6d0E", "\033*p51x282YNAME 1 XXX\033*p51x332Y1 MAIN ST"},
         {}},
        // Label 7 of three across is the first of the third row: its top (43.9 + 2 x 108) pt,
        // 1083 dots, the first baseline the 5-point margin (21) and the ascent (32) below; across,
        // 21.2 pt (88) and the margin, less A4's 71.
        {"2 a stock and a start",
         "",
         {"TVL.ML", "Avery L7160", 7, false},
         1,
         10,
         0,
         {"\033E\033&l26A\033&l0o6d0E", "\033*p38x1136YNAME 1 XXX"},
         {}},
        {"3 the stock of the settings file",
         "LABEL_STOCK=avery 5160\n",
         {"TVL.ML", {}, 1, false},
         1,
         10,
         0,
         {"\033E\033&l2A\033&l0o6d0E"},
         {}},
        {"4 records that would be cut are refused",
         "",
         {"TVL.ML", {}, 1, false},
         21,
         39,
         1,
         {},
         {"would be cut: RECORD 21: NAME 21 ", "1 labels would be cut"}},
        {"5 --cut prints them cut",
         "",
         {"TVL.ML", {}, 1, true},
         21,
         39,
         0,
         {"(s0p16.67h7.20v0s0b3T\033*p1728x273YNAME 21 " + std::string(29, 'X') + "\033"},
         {"cut: RECORD 21"}},
        {"6 an unknown stock",
         "",
         {"TVL.ML", "Avery 9999", 1, false},
         1,
         10,
         1,
         {},
         {"no label stock \"Avery 9999\""}},
        {"7 a start past the sheet",
         "",
         {"TVL.ML", {}, 31, false},
         1,
         10,
         1,
         {},
         {"labels 1 to 30"}},
        {"8 a list that is not there", "", {"NONE.ML", {}, 1, false}, 1, 10, 1, {}, {}},
        {"9 a list name that is a path",
         "",
         {"../TVL.ML", {}, 1, false},
         1,
         10,
         1,
         {},
         {"a bare file name"}},
        {"10 labels without room for their bar code are counted",
         "LABEL_BARCODE=1\nLABEL_STOCK=Avery 5160\nBARCODE=IMB\nIMB_MAILER_ID=123456\n",
         {"TVL.ML", {}, 1, false},
         2,
         10,
         0,
         {"\033E\033&l2A\033&l0o6d0E"},
         {"2 labels without bar code - no room"}},
    };
    // Each row starts clean: the old job is removed and TVL.INI is rewritten even when empty, so
    // that row 3's LABEL_STOCK cannot reach the rows after it.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::filesystem::remove(path("LPT1.PCL"));
        write("TVL.INI", r.settings);
        write("TVL.ML", records(r.records, r.length));
        // A temporary file stands in for standard error, so what the command said can be read back
        // with stream_text.
        std::FILE* e = std::tmpfile();
        EXPECT_EQ(run_print_labels(r.command, e), r.status);
        // The ports are closed before LPT1.PCL is read.
        platform::printer_close_all();
        const std::string said = stream_text(e);
        std::fclose(e);
        const std::string job = read("LPT1.PCL");
        // An empty `printed` demands an empty job; the status-1 rows use this to show that nothing
        // was sent.
        if (r.printed.empty()) {
            EXPECT_EQ(job, "");
        }
        for (const std::string& s : r.printed)
            EXPECT_NE(job.find(s), std::string::npos) << s << "\n" << job;
        for (const std::string& s : r.said) EXPECT_NE(said.find(s), std::string::npos) << said;
    }
}

// Records are named 3 then 1, yet the job holds 1 before 3 and leaves out 2; the second run, with
// no tag list, prints all three.
TEST_F(ListCommand, PrintRun) {
    write("TVL.ML", records(3, 10));
    // The tag numbers count from 1: tag 1 prints "NAME 1 XXX".
    EXPECT_EQ(run_print_run("TVL.ML", std::vector<uint16_t>{3, 1}, err), 0);
    platform::printer_close_all();
    std::string job = read("LPT1.PCL");
    EXPECT_NE(job.find("NAME 1 XXX"), std::string::npos);
    EXPECT_EQ(job.find("NAME 2 XXX"), std::string::npos);
    EXPECT_LT(job.find("NAME 1 XXX"), job.find("NAME 3 XXX"));  // in file order

    // The first job is removed, so the second run is judged on its own output.
    std::filesystem::remove(path("LPT1.PCL"));
    EXPECT_EQ(run_print_run("TVL.ML", std::nullopt, err), 0);
    platform::printer_close_all();
    job = read("LPT1.PCL");
    for (const char* name : {"NAME 1 XXX", "NAME 2 XXX", "NAME 3 XXX"})
        EXPECT_NE(job.find(name), std::string::npos) << name;
}

// A run the command line cannot print whole is refused before anything is sent.
TEST_F(ListCommand, PrintRunRefusesWhatItCannotPrintWhole) {
    // 65535 numbers, 1 to 65535, one more than the 65534 a run accepts.
    std::vector<uint16_t> every_number;  // one more than the largest list holds
    for (int n = 1; n <= 65535; ++n) every_number.push_back(static_cast<uint16_t>(n));
    struct Row {
        const char* what;
        const char* list;
        std::optional<std::vector<uint16_t>> tagged;
        const char* said;
    };
    // Every row must exit 1, give its message without "SORRY", and leave no record name in
    // LPT1.PCL.
    const Row rows[] = {
        {"more records named than a run's tag table holds", "TVL.ML", every_number,
         "65535 records named; a run prints at most 65534"},
        {"a record past the list's end", "TVL.ML", std::vector<uint16_t>{2, 31},
         "record 31 is past the list's end (30 records)"},
        {"a list that is not there", "NOPE.ML", std::nullopt, "NOPE.ML: no such mail list"},
    };
    // Thirty records, so record 31 is the first one past the end.
    write("TVL.ML", records(30, 10));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::filesystem::remove(path("LPT1.PCL"));
        std::FILE* e = std::tmpfile();
        EXPECT_EQ(run_print_run(r.list, r.tagged, e), 1);
        platform::printer_close_all();
        const std::string said = stream_text(e);
        std::fclose(e);
        EXPECT_NE(said.find(r.said), std::string::npos) << said;
        EXPECT_EQ(said.find("SORRY"), std::string::npos) << said;
        // No "NAME" in the job means no record reached the printer before the refusal.
        EXPECT_EQ(read("LPT1.PCL").find("NAME"), std::string::npos);
    }
    // --print-labels gives the same message for a missing list.
    std::FILE* e = std::tmpfile();
    EXPECT_EQ(run_print_labels({"NOPE.ML", {}, 1, false}, e), 1);
    EXPECT_NE(stream_text(e).find("NOPE.ML: no such mail list"), std::string::npos);
    std::fclose(e);
}

}  // namespace
