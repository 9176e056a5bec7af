// The checks of one record's text, the folding of its lines and the counts of a mailing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maillist/address_check.h"

namespace {

// imb is passed to check_address and switches on the extra routing-code check. expected holds the
// lines that problem_line produces.
struct CheckRow {
    const char* name;
    std::vector<std::string> lines;
    bool imb;
    // The report's lines for record 7, in order; none for a clean record.
    std::vector<std::string> expected;
};

class AddressChecks : public testing::TestWithParam<CheckRow> {};

// problem_line takes the record's lines, so problems tied to one line quote that line's text and
// number, while record-wide problems do not.
TEST_P(AddressChecks, ReportEachProblemAtItsLine) {
    const CheckRow& row = GetParam();
    AddressRecord record{7, row.lines};
    std::vector<std::string> got;
    for (const AddressProblem& p : check_address(record, row.imb))
        got.push_back(problem_line(p, record.lines));
    EXPECT_EQ(got, row.expected);
}

// A ZIP of 5 digits, or of 9 digits with or without the hyphen, passes; only a hyphen after the
// fifth digit is accepted. With imb on, a 7-digit ZIP gets two reports, but an 11-digit one gets
// only the ZIP report, because the routing check accepts 11 digits. State words are read without
// trailing punctuation ("ILL." is reported as ILL) and regardless of case. A last line with no
// state word skips the state check entirely.
INSTANTIATE_TEST_SUITE_P(
    Records, AddressChecks,
    testing::Values(
        CheckRow{"clean", {"ANNA BERG", "12 HARBOUR RD", "BAYVIEW ME 04101"}, false, {}},
        CheckRow{"clean_zip4", {"BOB CHAN", "5 ELM ST", "SPRINGFIELD, IL. 62701-1234"}, true, {}},
        CheckRow{
            "clean_nine_digits", {"BOB CHAN", "5 ELM ST", "SPRINGFIELD IL 627011234"}, false, {}},
        CheckRow{"empty_record", {"", "  "}, false, {"RECORD 7: EMPTY RECORD"}},
        CheckRow{"one_line", {"ANNA BERG"}, false, {"RECORD 7: ONE LINE ONLY - NO ADDRESS"}},
        CheckRow{"one_line_and_blanks",
                 {"ANNA BERG", "", " "},
                 false,
                 {"RECORD 7: ONE LINE ONLY - NO ADDRESS"}},
        CheckRow{"no_zip",
                 {"ANNA BERG", "12 HARBOUR RD", "BAYVIEW ME"},
                 false,
                 {"RECORD 7: NO ZIP CODE - NO BAR CODE WILL PRINT"}},
        CheckRow{"zip_four_digits",
                 {"ANNA BERG", "12 HARBOUR RD", "BAYVIEW ME 0410"},
                 false,
                 {"RECORD 7: LINE 3 \"BAYVIEW ME 0410\": ZIP CODE 0410 IS NOT 5 OR 9 DIGITS"}},
        CheckRow{"zip_hyphen_misplaced",
                 {"A B", "1 ELM ST", "AUSTIN TX 7870-11234"},
                 false,
                 {"RECORD 7: LINE 3 \"AUSTIN TX 7870-11234\": ZIP CODE 7870-11234 IS NOT 5 OR 9 "
                  "DIGITS"}},
        CheckRow{"zip_not_on_last_line",
                 {"CARL DIAZ", "AUSTIN TX 78701", "9 OAK AVE"},
                 false,
                 {"RECORD 7: LINE 2 \"AUSTIN TX 78701\": THE ZIP CODE IS NOT ON THE LAST LINE"}},
        CheckRow{"state_not_abbreviation",
                 {"BOB CHAN", "5 ELM ST", "SPRINGFIELD ILL. 62701"},
                 false,
                 {"RECORD 7: LINE 3 \"SPRINGFIELD ILL. 62701\": STATE ILL IS NOT A POSTAL "
                  "ABBREVIATION"}},
        CheckRow{"zip_of_another_state",
                 {"BOB CHAN", "5 ELM ST", "SPRINGFIELD NY 62701"},
                 false,
                 {"RECORD 7: LINE 3 \"SPRINGFIELD NY 62701\": ZIP CODE 62701 IS NOT IN NY (627 IS "
                  "IL)"}},
        CheckRow{
            "state_in_lower_case", {"Bob Chan", "5 Elm St", "Springfield, Il 62701"}, false, {}},
        CheckRow{"no_state_word_no_state_check", {"BOB CHAN", "5 ELM ST", "62701"}, false, {}},
        CheckRow{"imb_routing_cannot_be_carried",
                 {"A B", "1 ELM ST", "AUSTIN TX 7870112"},
                 true,
                 {"RECORD 7: LINE 3 \"AUSTIN TX 7870112\": ZIP CODE 7870112 IS NOT 5 OR 9 DIGITS",
                  "RECORD 7: LINE 3 \"AUSTIN TX 7870112\": IMB: ROUTING CODE MUST BE NONE OR 5, 9 "
                  "OR 11 DIGITS"}},
        CheckRow{"imb_carries_eleven_digits",
                 {"A B", "1 ELM ST", "AUSTIN TX 78701123456"},
                 true,
                 {"RECORD 7: LINE 3 \"AUSTIN TX 78701123456\": ZIP CODE 78701123456 IS NOT 5 OR "
                  "9 DIGITS"}}),
    [](const auto& row) { return std::string(row.param.name); });

// With true, standard street words are shortened (Street to ST, Apartment to APT, North to N,
// Boulevard to BLVD). In every case, punctuation such as "." and "#" is dropped and runs of spaces
// collapse to one.
TEST(FoldLine, CaseAccentsPunctuationAndStandardWords) {
    EXPECT_EQ(fold_line("12 Oak Street, Apt. 4", true), "12 OAK ST APT 4");
    EXPECT_EQ(fold_line("12  OAK ST  APARTMENT #4", true), "12 OAK ST APT 4");
    EXPECT_EQ(fold_line("100 North Main Boulevard", true), "100 N MAIN BLVD");
    // Code page 437: e acute (0x82), n tilde (0xA4).
    EXPECT_EQ(fold_line("Jos\x82 Nu\xA4"
                        "ez",
                        false),
              "JOSE NUNEZ");
    // The apostrophe is removed with no gap, while the hyphen becomes a space.
    EXPECT_EQ(fold_line("O'Neil-Smith", false), "ONEIL SMITH");
    // Without the standard words a name keeps its words as written.
    EXPECT_EQ(fold_line("Dr. Court North", false), "DR COURT NORTH");
}

// Record E has no ZIP, so it counts only in without_zip. full_zip4 counts a 9-digit ZIP whether or
// not it has a hyphen. The summary prints the problem count passed in (3), then the 3-digit areas
// and then the 5-digit areas, each in rising order. A count of 1 still says "PIECES".
TEST(MailingCounts, PiecesPerAreaAndFullZipPlusFour) {
    MailingCounts counts;
    counts.add({"A", "1 ELM ST", "SPRINGFIELD IL 62701-1234"});
    counts.add({"B", "2 ELM ST", "SPRINGFIELD IL 62701"});
    counts.add({"C", "3 ELM ST", "SPRINGFIELD IL 62704"});
    counts.add({"D", "4 OAK AVE", "AUSTIN TX 787011234"});
    counts.add({"E", "NOWHERE"});
    EXPECT_EQ(counts.pieces, 4u);
    EXPECT_EQ(counts.full_zip4, 2u);
    EXPECT_EQ(counts.without_zip, 1u);
    const std::vector<std::string> expected = {
        "SUMMARY: 3 PROBLEMS; 4 PIECES WITH A ZIP CODE, 2 WITH A FULL ZIP+4, 1 WITHOUT A ZIP CODE",
        "3-DIGIT ZIP AREA 627: 3 PIECES",
        "3-DIGIT ZIP AREA 787: 1 PIECES",
        "5-DIGIT ZIP AREA 62701: 2 PIECES",
        "5-DIGIT ZIP AREA 62704: 1 PIECES",
        "5-DIGIT ZIP AREA 78701: 1 PIECES",
    };
    EXPECT_EQ(summary_lines(counts, 3), expected);
}

// Records are numbered from 1. The three separator lines before BOB still make a single boundary.
// A blank line inside a record is kept as an empty line. Text that does not start with separator
// lines, like empty text, yields no records.
TEST(ReadAddressRecords, NumbersLinesAndNonLists) {
    const std::vector<AddressRecord> records =
        read_address_records("*\r\n*\r\nANNA\r\n1 ELM\r\n*\r\n*\r\n*\r\nBOB\r\n\r\nX");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].number, 2u);
    EXPECT_EQ(records[1].lines, (std::vector<std::string>{"BOB", "", "X"}));
    EXPECT_TRUE(read_address_records("ANNA\r\n").empty());
    EXPECT_TRUE(read_address_records("").empty());
}

}  // namespace
