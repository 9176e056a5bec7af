// "--duplicates" and "--check" as the command line runs them: what they print on standard
// output and their exit status.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/program_run.h"

namespace {

const char* const list_with_problems =
    "*\r\n*\r\nJOHN SMITH\r\n12 OAK STREET\r\nSPRINGFIELD IL 62701\r\n"
    "*\r\n*\r\nANN LEE\r\n1 ELM ST\r\nAUSTIN TX 78701\r\n"
    "*\r\n*\r\nDr. J. Smith\r\n12 Oak St.\r\nSpringfield, IL 62701-1234\r\n"
    "*\r\n*\r\nBOB CHAN\r\n5 ELM ST\r\nSPRINGFIELD NY 62701\r\n"
    "*\r\n*\r\nAnn Lee\r\n1 Elm Street\r\nAustin TX 78701\r\n";
const char* const clean_list =
    "*\r\n*\r\nANNA BERG\r\n12 HARBOUR ROAD\r\nBAYVIEW ME 04101\r\n"
    "*\r\n*\r\nBOB CHAN\r\n5 ELM ST\r\nSPRINGFIELD IL 62701-1234\r\n";

struct CommandRow {
    const char* name;
    const char* args;
    const char* list;  // TEST.ML; null: none
    int status;
    const char* out;  // the whole standard output; null: only its start is checked
    const char* out_start;
};

class CheckCommand : public testing::TestWithParam<CommandRow> {};

TEST_P(CheckCommand, PrintsAndAnswers) {
    const CommandRow& row = GetParam();
    ProgramDir dir;
    if (row.list) std::ofstream(dir.path() / "TEST.ML", std::ios::binary) << row.list;
    const std::string command = "TARVINEL_HOME='" + dir.path().string() + "' TARVINEL_LPT1=none '" +
                                std::string(TARVINEL_EXE) + "' " + row.args + " >'" +
                                (dir.path() / "stdout.txt").string() + "' 2>'" +
                                (dir.path() / "stderr.txt").string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    const auto bytes = dir.read("stdout.txt");
    const std::string out(bytes.begin(), bytes.end());
    const auto err_bytes = dir.read("stderr.txt");
    EXPECT_EQ(WEXITSTATUS(status), row.status) << std::string(err_bytes.begin(), err_bytes.end());
    if (row.out) {
        EXPECT_EQ(out, row.out);
    }
    if (row.out_start) {
        EXPECT_EQ(out.rfind(row.out_start, 0), 0u) << out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CheckCommand,
    testing::Values(
        CommandRow{"duplicates_found", "--duplicates TEST.ML", list_with_problems, 1, "1 3\n2 5\n",
                   nullptr},
        CommandRow{"duplicates_none", "--duplicates TEST.ML", clean_list, 0, "", nullptr},
        CommandRow{"duplicates_missing_list", "--duplicates NONE.ML", nullptr, 2, "", nullptr},
        CommandRow{"duplicates_not_a_list", "--duplicates TEST.ML", "HELLO\r\n", 2, "", nullptr},
        CommandRow{"duplicates_needs_a_list", "--duplicates", clean_list, 2, "", nullptr},
        CommandRow{"check_clean", "--check TEST.ML", clean_list, 0, nullptr,
                   "CHECKED 2 RECORDS: 0 WITH PROBLEMS\nSUMMARY: 0 PROBLEMS; 2 PIECES WITH A ZIP "
                   "CODE, 1 WITH A FULL ZIP+4, 0 WITHOUT A ZIP CODE\n3-DIGIT ZIP AREA 041: 1 "
                   "PIECES\n"},
        CommandRow{"check_problems", "--check TEST.ML", list_with_problems, 1, nullptr,
                   "RECORD 4: LINE 3 \"SPRINGFIELD NY 62701\": ZIP CODE 62701 IS NOT IN NY (627 "
                   "IS IL)\n\nCHECKED 5 RECORDS: 1 WITH PROBLEMS\n"},
        CommandRow{"check_missing_list", "--check NONE.ML", nullptr, 2, "", nullptr},
        CommandRow{"check_one_list_only", "--check TEST.ML TEST.ML", clean_list, 2, "", nullptr}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
