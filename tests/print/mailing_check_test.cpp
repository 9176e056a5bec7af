// The address check's room for lines, the whole report of a list, and the question before a
// job.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/table_rows.h"
#include "print/mailing_check.h"
#include "setup/setup.h"
#include "ui/keys.h"

namespace {

const AddressRecord long_record{
    4, {"ANNA BERG", "12345678901234567890 HARBOUR RD", "", "NOT PRINTED"}};

// Every character 10 dots wide, the first line's font twice as wide.
RoomRules envelope_room(int room) {
    RoomRules rules;
    rules.envelope_room = room;
    rules.line_width = [](int group, std::string_view line) {
        return static_cast<int>(line.size()) * (group == 2 ? 20 : 10);
    };
    return rules;
}

TEST(RoomProblems, LinesWiderThanTheEnvelopesBlockUpToTheFirstEmptyLine) {
    // 31 characters at 10 dots: 310; the name, 9 at 20 dots: 180.
    std::vector<std::string> got;
    for (const AddressProblem& p : room_problems(long_record, envelope_room(300)))
        got.push_back(problem_line(p, long_record.lines));
    EXPECT_EQ(got, (std::vector<std::string>{
                       "RECORD 4: LINE 2 \"12345678901234567890 HARBOUR RD\": WIDER THAN THE "
                       "ENVELOPE'S ADDRESS BLOCK (1.03 OF 1.00 INCHES)"}));
    EXPECT_TRUE(room_problems(long_record, envelope_room(310)).empty());
    // The first line is measured in its own font.
    EXPECT_EQ(room_problems(long_record, envelope_room(179)).size(), 2u);
}

// A proportional internal font is measured by the advances of the face the printer draws it
// with, not by 0.6 of its point size (30 dots a character at 12 points): capitals W are far
// wider than that, small i far narrower. Each row's line is as long as the estimate says fits
// (or one character more), and the real widths say the opposite.
struct ProportionalRow {
    const char* name;
    char letter;
    int more;  // characters past what fits by the estimate
    bool fits;
};

class ProportionalRoom : public testing::TestWithParam<ProportionalRow> {};

TEST_P(ProportionalRoom, LinesMeasuredByThePrintersAdvances) {
    const ProportionalRow& row = GetParam();
    reset_setup_to_defaults();
    ::Setup s = setup;
    for (const int g : {2, 3}) {
        std::snprintf(s.internal_font_codes[g], font_codes_size, "%s",
                      "\x1B(10U\x1B(s1p12v0s0b4101T");  // CG Times 12 points
        s.font_is_soft[g] = 0;
    }
    const RoomRules rules = room_rules(s, MailingJob::envelopes, nullptr);
    const int estimate = 30;
    const int count = rules.envelope_room / estimate + row.more;
    const AddressRecord record{1, {"ANNA", std::string(static_cast<size_t>(count), row.letter)}};
    // By the estimate the line fits exactly when no character is added.
    EXPECT_EQ(count * estimate <= rules.envelope_room, row.more == 0);
    EXPECT_EQ(room_problems(record, rules).empty(), row.fits) << count << " x " << row.letter;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ProportionalRoom,
    testing::Values(ProportionalRow{"CapitalsFitByTheEstimateButNotOnPaper", 'W', 0, false},
                    ProportionalRow{"NarrowLettersTooManyByTheEstimateFitOnPaper", 'i', 10, true}),
    table_rows::name_of<ProportionalRow>);

TEST(RoomProblems, LinesTheLabelCutsEvenInItsSmallestPrint) {
    RoomRules rules;
    // One inch across, room for three lines.
    rules.label = LabelBox{10, 32, 0, 300, 150};
    const AddressRecord fits{1, {"ANNA", "12 ELM", "X"}};
    EXPECT_TRUE(room_problems(fits, rules).empty());
    const AddressRecord wide{2, {"ANNA", "1234567890123456789012345", "X", "Y", "Z"}};
    const std::vector<AddressProblem> problems = room_problems(wide, rules);
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems[0].line, 2);
    EXPECT_EQ(problems[0].text.rfind("WIDER THAN THE LABEL (", 0), 0u) << problems[0].text;
    EXPECT_EQ(problems.back().text, "NO ROOM FOR THIS LINE ON THE LABEL");
}

TEST(CheckRecords, OnlyTheRecordsAskedForAndTheSummary) {
    const std::vector<AddressRecord> records = {
        {1, {"ANNA BERG", "12 HARBOUR RD", "BAYVIEW ME 04101-1234"}},
        {2, {"BOB CHAN"}},
        {3, {"CARL DIAZ", "9 OAK AVE", "AUSTIN TEXAS 78701"}},
    };
    const MailingReport all = check_records(records, RoomRules{}, false);
    EXPECT_EQ(all.records, (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(all.problems,
              (std::vector<std::string>{
                  "RECORD 2: ONE LINE ONLY - NO ADDRESS",
                  "RECORD 3: LINE 3 \"AUSTIN TEXAS 78701\": STATE TEXAS IS NOT A POSTAL "
                  "ABBREVIATION"}));
    ASSERT_GE(all.summary.size(), 2u);
    EXPECT_EQ(all.summary[0], "CHECKED 3 RECORDS: 2 WITH PROBLEMS");
    EXPECT_EQ(all.summary[1],
              "SUMMARY: 2 PROBLEMS; 2 PIECES WITH A ZIP CODE, 1 WITH A FULL ZIP+4, 1 WITHOUT A "
              "ZIP CODE");
    EXPECT_EQ(all.text().rfind("RECORD 2: ONE LINE ONLY - NO ADDRESS\r\nRECORD 3:", 0), 0u);

    const MailingReport tagged = check_records(records, RoomRules{}, false, {3, 1});
    EXPECT_EQ(tagged.checked, 2u);
    EXPECT_EQ(tagged.records, (std::vector<uint32_t>{3}));
}

struct AnswerRow {
    const char* name;
    uint16_t key;
    ProblemAnswer answer;
};

class ProblemQuestion : public testing::TestWithParam<AnswerRow> {};

TEST_P(ProblemQuestion, KeyGivesItsAnswer) {
    EXPECT_EQ(problem_answer(GetParam().key), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(Keys, ProblemQuestion,
                         testing::Values(AnswerRow{"list", 'L', ProblemAnswer::list},
                                         AnswerRow{"list_lower", 0x2600 | 'l', ProblemAnswer::list},
                                         AnswerRow{"print", 'P', ProblemAnswer::print},
                                         AnswerRow{"print_lower", 'p', ProblemAnswer::print},
                                         AnswerRow{"cancel", 'C', ProblemAnswer::cancel},
                                         AnswerRow{"esc", KEY_ESC, ProblemAnswer::cancel},
                                         AnswerRow{"yes_is_no_print", 'Y', ProblemAnswer::cancel},
                                         AnswerRow{"click", 0, ProblemAnswer::cancel},
                                         AnswerRow{"enter", KEY_ENTER, ProblemAnswer::cancel}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ProblemQuestion, Text) {
    EXPECT_EQ(problem_question(12),
              " 12 ADDRESSES HAVE PROBLEMS - [L]IST [P]RINT ANYWAY [C]ANCEL ");
}

}  // namespace
