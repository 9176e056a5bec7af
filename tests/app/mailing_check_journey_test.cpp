// The question before an envelope run or a label job over addresses with problems: each answer
// as the person gives it, and what reaches the printer.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "common/program_run.h"

namespace {

// Record 2 has no ZIP code, record 3 a state that is no postal abbreviation.
const char* const list =
    "*\r\n*\r\nANNA BERG\r\n12 HARBOUR ROAD\r\nBAYVIEW ME 04101\r\n"
    "*\r\n*\r\nBOB CHAN\r\n5 ELM ST\r\nSPRINGFIELD\r\n"
    "*\r\n*\r\nCARL DIAZ\r\n9 OAK AVE\r\nAUSTIN TEXAS 78701";

struct AnswerRow {
    const char* name;
    const char* settings;  // TVL.INI; null: none
    const char* keys;      // after the print menu's item
    const char* job;       // the print menu's key: e the run, m the labels
    bool printed;
    bool report_kept;
};

class RunQuestion : public testing::TestWithParam<AnswerRow> {};

TEST_P(RunQuestion, PrintsOnlyOnP) {
    const AnswerRow& row = GetParam();
    ProgramDir dir;
    std::ofstream(dir.path() / "TVL.ML", std::ios::binary) << list;
    if (row.settings) std::ofstream(dir.path() / "TVL.INI", std::ios::binary) << row.settings;
    const std::string script = std::string("wait 100\nkey x\nwait 100\nkey p\nkey ") + row.job +
                               "\nwait 100\n" + row.keys + "wait 60000\nkey q\n";
    ASSERT_EQ(dir.run(script), 0) << dir.err();
    const std::vector<uint8_t> bytes = dir.read("LPT1.PCL");
    const std::string out(bytes.begin(), bytes.end());
    EXPECT_EQ(out.find("CARL DIAZ") != std::string::npos, row.printed) << dir.err();
    EXPECT_EQ(out.find("BOB CHAN") != std::string::npos, row.printed);
    const std::vector<uint8_t> report = dir.read("TVL.CHK");
    const std::string text(report.begin(), report.end());
    if (row.report_kept) {
        EXPECT_EQ(text.rfind("RECORD 2: NO ZIP CODE - NO BAR CODE WILL PRINT\r\nRECORD 3: LINE 3 "
                             "\"AUSTIN TEXAS 78701\": STATE TEXAS IS NOT A POSTAL ABBREVIATION\r\n",
                             0),
                  0u)
            << text;
    } else {
        EXPECT_TRUE(text.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RunQuestion,
    testing::Values(
        AnswerRow{"print_anyway", nullptr, "key p\nwait 100\nkey y\n", "e", true, false},
        AnswerRow{"cancel", nullptr, "key c\n", "e", false, false},
        AnswerRow{"esc_cancels", nullptr, "key Esc\n", "e", false, false},
        // The list, then the question again: C still prints nothing.
        AnswerRow{"list_then_cancel", nullptr, "key l\nwait 500\nkey Esc\nwait 100\nkey c\n", "e",
                  false, true},
        AnswerRow{"list_then_print", nullptr,
                  "key l\nwait 500\nkey Esc\nwait 100\nkey p\nwait 100\nkey y\n", "e", true, true},
        // Switched off, the run goes straight to its own confirmation.
        AnswerRow{"switched_off", "CHECK_BEFORE_PRINTING=0\r\n", "key y\n", "e", true, false},
        AnswerRow{"labels_cancel", nullptr, "key c\n", "m", false, false},
        AnswerRow{"labels_print_anyway", nullptr, "key p\nwait 100\nkey Enter\n", "m", true,
                  false}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
