// The mail list menu's duplicate search driven as the person does it: exact copies removed only
// on Y, a record of a group kept (the others deleted) only after its question is answered Y, a
// group tagged; then the list file as it was left, and the tagged records as the print menu's
// item T prints them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "common/program_run.h"
#include "common/table_rows.h"

namespace {

using table_rows::PrintTo;

// Records 1, 3 and 6 are one person at one address, 4 and 7 another; 5 is an exact copy of 2.
const std::vector<std::vector<std::string>> records = {
    {"JOHN SMITH", "12 OAK STREET", "SPRINGFIELD IL 62701"},
    {"ANN LEE", "1 ELM ST", "AUSTIN TX 78701"},
    {"Dr. J. Smith", "12 Oak St.", "Springfield, IL 62701-1234"},
    {"BOB CHAN", "5 ELM ST", "SPRINGFIELD IL 62702"},
    {"ANN LEE", "1 ELM ST", "AUSTIN TX 78701"},
    {"J SMITH JR", "12 OAK ST", "SPRINGFIELD IL 62701"},
    {"B. CHAN", "5 ELM STREET", "SPRINGFIELD IL 62702"},
};

std::string list_bytes() {
    std::string list;
    for (const auto& record : records) {
        list += "*\r\n*\r\n";
        for (const std::string& line : record) list += line + "\r\n";
    }
    return list;
}

// The records of a list file, each as its lines joined by " / ".
std::vector<std::string> records_in(const std::string& list) {
    std::vector<std::string> found;
    std::string record;
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find("\r\n", at);
        if (end == std::string::npos) end = list.size();
        const std::string line = list.substr(at, end - at);
        at = end + 2;
        if (line == "*") {
            if (!record.empty()) found.push_back(record);
            record.clear();
        } else {
            record += (record.empty() ? "" : " / ") + line;
        }
    }
    if (!record.empty()) found.push_back(record);
    return found;
}

// The records of the fixture numbered (from 1), as records_in gives them.
std::vector<std::string> numbered(const std::vector<int>& numbers) {
    std::vector<std::string> out;
    for (const int n : numbers) {
        std::string record;
        for (const std::string& line : records[n - 1])
            record += (record.empty() ? "" : " / ") + line;
        out.push_back(record);
    }
    return out;
}

struct DuplicatesRow {
    const char* name;
    const char* keys;         // from the exact copies' question on
    std::vector<int> left;    // the fixture's records the list holds afterwards, in order
    std::vector<int> tagged;  // the fixture's records the print menu's T prints
};

class DuplicatesJourney : public testing::TestWithParam<DuplicatesRow> {};

TEST_P(DuplicatesJourney, TheListHoldsWhatThePersonKept) {
    const DuplicatesRow& row = GetParam();
    ProgramDir dir;
    std::ofstream(dir.path() / "TVL.ML", std::ios::binary) << list_bytes();
    // The tagged records print without the address check's question.
    std::ofstream(dir.path() / "TVL.INI", std::ios::binary) << "CHECK_BEFORE_PRINTING=0\r\n";
    const std::string script = std::string("wait 100\nkey x\nwait 100\nkey m\nkey d\nwait 100\n") +
                               row.keys +
                               "wait 3000\nkey p\nkey t\nwait 3000\nkey y\nwait 60000\nkey q\n";
    ASSERT_EQ(dir.run(script), 0) << dir.err();
    const std::vector<uint8_t> list = dir.read("TVL.ML");
    EXPECT_EQ(records_in(std::string(list.begin(), list.end())), numbered(row.left));

    const std::vector<uint8_t> bytes = dir.read("LPT1.PCL");
    const std::string printed(bytes.begin(), bytes.end());
    for (size_t n = 1; n <= records.size(); ++n) {
        const bool tagged = std::find(row.tagged.begin(), row.tagged.end(), static_cast<int>(n)) !=
                            row.tagged.end();
        EXPECT_EQ(printed.find(records[n - 1][0]) != std::string::npos, tagged)
            << "record " << n << ", " << records[n - 1][0];
    }
}

// After the exact copy is removed the list's records 1, 3 and 5 are the first group, 4 and 6 the
// second.
INSTANTIATE_TEST_SUITE_P(
    Keys, DuplicatesJourney,
    testing::Values(
        DuplicatesRow{
            "ExactCopiesRemovedOnY", "key y\nwait 3000\nkey Esc\n", {1, 2, 3, 4, 6, 7}, {}},
        DuplicatesRow{
            "ExactCopiesKeptOnN", "key n\nwait 100\nkey Esc\n", {1, 2, 3, 4, 5, 6, 7}, {}},
        DuplicatesRow{
            "ExactCopiesKeptOnEsc", "key Esc\nwait 100\nkey Esc\n", {1, 2, 3, 4, 5, 6, 7}, {}},
        // 2 keeps the group's second record, Dr. J. Smith; the group's others go.
        DuplicatesRow{"KeepAfterYes",
                      "key y\nwait 3000\nkey 2\nwait 100\nkey y\nwait 3000\nkey Esc\n",
                      {2, 3, 4, 7},
                      {}},
        DuplicatesRow{"KeepRefusedDeletesNothing",
                      "key y\nwait 3000\nkey 2\nwait 100\nkey n\nwait 100\nkey Esc\n",
                      {1, 2, 3, 4, 6, 7},
                      {}},
        DuplicatesRow{"KeepQuestionLeftWithEsc",
                      "key y\nwait 3000\nkey 1\nwait 100\nkey Esc\nwait 100\nkey Esc\n",
                      {1, 2, 3, 4, 6, 7},
                      {}},
        // A group of two has no third record to keep: 3 does nothing, and Y alone is no answer.
        DuplicatesRow{"KeyPastTheGroupDoesNothing",
                      "key y\nwait 3000\nkey PgDn\nkey 3\nkey y\nwait 100\nkey Esc\n",
                      {1, 2, 3, 4, 6, 7},
                      {}},
        DuplicatesRow{"GroupTagged",
                      "key y\nwait 3000\nkey t\nwait 100\nkey Esc\n",
                      {1, 2, 3, 4, 6, 7},
                      {1, 3, 6}},
        // The second group tagged, then the first group's third record kept: the tags stay on
        // the Chans, now records 2 and 4.
        DuplicatesRow{"TagsFollowTheirRecords",
                      "key y\nwait 3000\nkey PgDn\nkey t\nkey PgUp\nkey 3\nwait 100\nkey y\n"
                      "wait 3000\nkey Esc\n",
                      {2, 4, 6, 7},
                      {4, 7}},
        // A tagged record deleted takes its tag with it.
        DuplicatesRow{"DeletedRecordsLoseTheirTags",
                      "key y\nwait 3000\nkey t\nkey 1\nwait 100\nkey y\nwait 3000\nkey Esc\n",
                      {1, 2, 4, 7},
                      {1}},
        // The last group settled ends the search by itself.
        DuplicatesRow{"LastGroupSettled",
                      "key y\nwait 3000\nkey 1\nwait 100\nkey y\nwait 3000\nkey 2\nwait 100\n"
                      "key y\n",
                      {1, 2, 7},
                      {}}),
    table_rows::name_of<DuplicatesRow>);

}  // namespace
