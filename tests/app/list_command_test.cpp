// "--sort LIST.ML --by zip|surname|name" and "--find TEXT LIST.ML": the list rewritten or its
// matching record numbers printed, the exit status, and a sort killed at any moment leaving the
// old or the new list whole.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/list_command.h"
#include "common/command_test.h"
#include "common/spawned_program.h"
#include "platform/disk.h"

namespace {

// The second name holds byte 0x81; both the UTF-8 search "M\xC3\xBCLLER" and the plain "muller"
// find it. The last record has no closing CRLF, and the sorted lists keep it that way.
const std::string three =
    "*\r\n*\r\nTOM YOUNG\r\nSPRINGFIELD IL 62701\r\n*\r\n*\r\nANN M\x81LLER\r\nAUSTIN TX "
    "73301\r\n*\r\n*\r\nDR BOB KING JR\r\nDECATUR IL 62521";

// `out` must match standard output exactly, while `err_part` need only occur in standard error. An
// empty `err_part` always matches, because find("") returns 0.
struct CommandRow {
    const char* name;
    bool sort;  // else find
    std::string text_or_by;
    const char* list;  // the list named; TEST.ML holds `three`
    int status;
    std::string out;
    // Every row checks TEST.ML, so the rows naming NONE.ML or NOTLIST.ML also prove that TEST.ML
    // was left alone.
    std::string list_after;  // empty: unchanged
    std::string err_part;
};

class ListCommandTable : public CommandTest, public ::testing::WithParamInterface<CommandRow> {};

TEST_P(ListCommandTable, OutputStatusAndList) {
    const CommandRow& row = GetParam();
    write_text(path("TEST.ML"), three);
    // "TOM\r\n" has no "*" lines and is the file the not-a-list rows name.
    write_text(path("NOTLIST.ML"), "TOM\r\n");
    // For a sort row `text_or_by` is dereferenced as an order name, so it must be one that
    // sort_order_named knows; for a find row it is the search text.
    const int status = row.sort ? run_sort(row.list, *sort_order_named(row.text_or_by), out, err)
                                : run_find(row.text_or_by, row.list, out, err);
    EXPECT_EQ(status, row.status);
    EXPECT_EQ(stream_text(out), row.out);
    EXPECT_EQ(read_text(path("TEST.ML")), row.list_after.empty() ? three : row.list_after);
    EXPECT_NE(stream_text(err).find(row.err_part), std::string::npos) << stream_text(err);
}

// Find ignores case: "il 62" matches records 1 and 3, printed one number a line. A find that
// matches nothing gives 1, and a find error gives 2. Sort errors give 1. By ZIP the order is
// 62521, 62701, 73301; by surname it is KING, M\x81LLER, YOUNG.
INSTANTIATE_TEST_SUITE_P(
    Rows, ListCommandTable,
    ::testing::Values(
        CommandRow{"FindPrintsNumbersOneALine", false, "il 62", "TEST.ML", 0, "1\n3\n", "", ""},
        CommandRow{"FindUtf8AccentFindsPlainAndAccented", false, "M\xC3\xBCLLER", "TEST.ML", 0,
                   "2\n", "", ""},
        CommandRow{"FindPlainFindsAccented", false, "muller", "TEST.ML", 0, "2\n", "", ""},
        CommandRow{"FindNothingIsStatusOne", false, "zanzibar", "TEST.ML", 1, "", "", ""},
        CommandRow{"FindMissingListIsStatusTwo", false, "tom", "NONE.ML", 2, "", "",
                   "NONE.ML: no such mail list"},
        CommandRow{"FindNotAListIsStatusTwo", false, "tom", "NOTLIST.ML", 2, "", "",
                   "not a mail list"},
        CommandRow{"FindPathIsRefused", false, "tom", "../TEST.ML", 2, "", "", "bare file name"},
        CommandRow{"SortByZip", true, "zip", "TEST.ML", 0, "TEST.ML: 3 records sorted\n",
                   "*\r\n*\r\nDR BOB KING JR\r\nDECATUR IL 62521\r\n*\r\n*\r\nTOM "
                   "YOUNG\r\nSPRINGFIELD IL 62701\r\n*\r\n*\r\nANN M\x81LLER\r\nAUSTIN TX 73301",
                   ""},
        CommandRow{"SortBySurname", true, "surname", "TEST.ML", 0, "TEST.ML: 3 records sorted\n",
                   "*\r\n*\r\nDR BOB KING JR\r\nDECATUR IL 62521\r\n*\r\n*\r\nANN "
                   "M\x81LLER\r\nAUSTIN TX 73301\r\n*\r\n*\r\nTOM YOUNG\r\nSPRINGFIELD IL 62701",
                   ""},
        CommandRow{"SortByName", true, "name", "TEST.ML", 0, "TEST.ML: 3 records sorted\n",
                   "*\r\n*\r\nANN M\x81LLER\r\nAUSTIN TX 73301\r\n*\r\n*\r\nDR BOB KING "
                   "JR\r\nDECATUR IL 62521\r\n*\r\n*\r\nTOM YOUNG\r\nSPRINGFIELD IL 62701",
                   ""},
        CommandRow{"SortMissingList", true, "zip", "NONE.ML", 1, "", "", "NONE.ML: no such"},
        CommandRow{"SortNotAList", true, "zip", "NOTLIST.ML", 1, "", "", "not a mail list"}),
    [](const auto& row) { return std::string(row.param.name); });

// The command line as a user types it: the program started as a process of its own.
struct ArgsRow {
    const char* name;
    std::vector<std::string> args;
    int status;
};

class ListCommandLine : public CommandTest, public ::testing::WithParamInterface<ArgsRow> {};

// Only the exit status is checked. The program is started in the test's home with the given
// arguments.
TEST_P(ListCommandLine, ExitStatus) {
    write_text(path("TEST.ML"), three);
    const pid_t pid = spawn_program(home.path(), "none", GetParam().args, "");
    EXPECT_EQ(wait_program(pid), GetParam().status);
}

// Status 2 marks a malformed command line; --by may come before --sort.
INSTANTIATE_TEST_SUITE_P(
    Rows, ListCommandLine,
    ::testing::Values(ArgsRow{"FindFound", {"--find", "king", "TEST.ML"}, 0},
                      ArgsRow{"FindNone", {"--find", "queen", "TEST.ML"}, 1},
                      ArgsRow{"FindWithoutList", {"--find", "king"}, 2},
                      ArgsRow{"SortByZip", {"--sort", "TEST.ML", "--by", "zip"}, 0},
                      ArgsRow{"SortByBeforeList", {"--by", "surname", "--sort", "TEST.ML"}, 0},
                      ArgsRow{"SortWithoutBy", {"--sort", "TEST.ML"}, 2},
                      ArgsRow{"SortByUnknown", {"--sort", "TEST.ML", "--by", "town"}, 2},
                      ArgsRow{"ByWithoutSort", {"--find", "king", "TEST.ML", "--by", "zip"}, 2}),
    [](const auto& row) { return std::string(row.param.name); });

// A list large enough that its rewrite takes a while: 20000 records in reverse ZIP order.
std::string big_list() {
    // Record i is "NAME i" with ZIP 99999 - i, so the ZIP codes run down from 99999 to 80000 and a
    // ZIP sort reverses the whole list. "\r\n" goes before every record but the first.
    std::string list;
    char record[96];
    for (int i = 0; i < 20000; ++i) {
        std::snprintf(record, sizeof record,
                      "%s*\r\n*\r\nNAME %05d\r\n%d LONG STREET\r\nSPRINGFIELD IL %05d",
                      i ? "\r\n" : "", i, i, 99999 - i);
        list += record;
    }
    return list;
}

// Where the sort is killed: at once, or as its new copy reaches a share of the list's size.
struct KillRow {
    const char* name;
    int share;
};

class SortKilled : public CommandTest, public ::testing::WithParamInterface<KillRow> {};

// An in-process sort first produces the expected new list; the old list is then restored for the
// spawned sort to rewrite.
TEST_P(SortKilled, LeavesTheOldOrTheNewListWhole) {
    const std::string old_list = big_list();
    write_text(path("BIG.ML"), old_list);
    ASSERT_EQ(run_sort("BIG.ML", SortOrder::zip, out, err), 0);
    const std::string new_list = read_text(path("BIG.ML"));
    ASSERT_NE(new_list, old_list);
    write_text(path("BIG.ML"), old_list);

    // The size of the first TVL*.TMP copy in the home directory, or 0 while no copy exists yet.
    const auto copy_size = [&] {
        const auto copies = platform::find_files(home.path(), "TVL*.TMP");
        return copies.empty() ? 0 : static_cast<long long>(copies[0].size);
    };
    const pid_t pid = spawn_program(home.path(), "none", {"--sort", "BIG.ML", "--by", "zip"}, "");
    ASSERT_GT(pid, 0);
    // With share 50 and a new list of N bytes, the goal is N / 2. Multiplying before dividing
    // keeps share 1 from rounding to 0 on a large list.
    const long long goal = static_cast<long long>(new_list.size()) * GetParam().share / 100;
    int status = 0;
    // The polling stops when the share is 0 (kill at once), when the child has already exited, or
    // when the copy has reached the goal.
    while (GetParam().share > 0 && ::waitpid(pid, &status, WNOHANG) == 0 && copy_size() < goal)
        ::usleep(50);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    const std::string now = read_text(path("BIG.ML"));
    // Anything other than the whole old list or the whole new list fails, and the size is shown.
    EXPECT_TRUE(now == old_list || now == new_list) << now.size() << " bytes";
    // A copy a killed sort left behind does not hinder the next sort.
    EXPECT_EQ(run_sort("BIG.ML", SortOrder::zip, out, err), 0);
    EXPECT_EQ(read_text(path("BIG.ML")), new_list);
}

// The shares run from 0 (before any copy) to 100 (a copy as large as the new list).
INSTANTIATE_TEST_SUITE_P(Rows, SortKilled,
                         ::testing::Values(KillRow{"AtOnce", 0}, KillRow{"CopyStarted", 1},
                                           KillRow{"CopyHalfWritten", 50},
                                           KillRow{"CopyNearlyWhole", 99},
                                           KillRow{"CopyWhole", 100}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
