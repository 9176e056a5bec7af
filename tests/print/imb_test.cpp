#include "print/imb.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "imb_reader.h"

namespace {

const ImbTracking example_tracking = {"01", "234", "567094", "987654321"};

// The postal service's published worked examples: one tracking code with each length of routing
// code, and the bars it gives for each.
struct ExampleRow {
    const char* name;
    const char* routing;
    const char* bars;
};
// A row shows as its name in the test list.
void PrintTo(const ExampleRow& row, std::ostream* os) { *os << row.name; }

class ImbWorkedExamples : public testing::TestWithParam<ExampleRow> {};

TEST_P(ImbWorkedExamples, GiveThePublishedBars) {
    const ExampleRow& row = GetParam();
    const ImbBars got = imb_bars(example_tracking, row.routing);
    EXPECT_EQ(got.problem, "");
    EXPECT_EQ(got.bars, row.bars);
    // The test's own reader, written from the steps run backwards, agrees.
    const auto fields = imb_reader::read(row.bars);
    ASSERT_TRUE(fields.has_value());
    EXPECT_EQ(fields->tracking, "01234567094987654321");
    EXPECT_EQ(fields->routing, row.routing);
}

INSTANTIATE_TEST_SUITE_P(
    ImbBars, ImbWorkedExamples,
    testing::Values(ExampleRow{"NoRoutingCode", "",
                               "ATTFATTDTTADTAATTDTDTATTDAFDDFADFDFTFFFFFTATFAAAATDFFTDAADFTFDTDT"},
                    ExampleRow{"Zip5", "01234",
                               "DTTAFADDTTFTDTFTFDTDDADADAFADFATDDFTAAAFDTTADFAAATDFDTDFADDDTDFFT"},
                    ExampleRow{"Zip9", "012345678",
                               "ADFTTAFDTTTTFATTADTAAATFTFTATDAAAFDDADATATDTDTTDFDTDATADADTDFFTFA"},
                    ExampleRow{
                        "Zip11", "01234567891",
                        "AADTFFDFTDADTAADAATFDTDDAAADDTDTTDAFADADDDTFFFDDTTTADFAAADFTDAADA"}),
    [](const auto& row) { return std::string(row.param.name); });

// Malformed fields are refused with their reason and never reach the library (which would
// encode a barcode ID whose second digit is 5).
struct FieldRow {
    const char* name;
    ImbTracking t;
    const char* routing;
    const char* problem;  // "" for a good code
};
void PrintTo(const FieldRow& row, std::ostream* os) { *os << row.name; }

class ImbFieldChecks : public testing::TestWithParam<FieldRow> {};

TEST_P(ImbFieldChecks, RefuseMalformedFields) {
    const FieldRow& row = GetParam();
    const ImbBars got = imb_bars(row.t, row.routing);
    EXPECT_EQ(got.problem, row.problem);
    if (row.problem[0] != '\0') {
        EXPECT_EQ(got.bars, "");
        return;
    }
    const auto fields = imb_reader::read(got.bars);
    ASSERT_TRUE(fields.has_value());
    EXPECT_EQ(fields->tracking,
              row.t.barcode_id + row.t.service_type + row.t.mailer_id + row.t.serial);
    EXPECT_EQ(fields->routing, row.routing);
}

INSTANTIATE_TEST_SUITE_P(
    ImbBars, ImbFieldChecks,
    testing::Values(
        FieldRow{"GoodSixDigitMailerId", {"00", "300", "123456", "000000001"}, "12345", ""},
        FieldRow{"GoodNineDigitMailerId", {"04", "040", "912345678", "999999"}, "", ""},
        FieldRow{"BarcodeIdsSecondDigit5",
                 {"15", "234", "567094", "987654321"},
                 "",
                 "BARCODE ID: ITS SECOND DIGIT MUST BE 0 TO 4"},
        FieldRow{"BarcodeIdOfOneDigit",
                 {"1", "234", "567094", "987654321"},
                 "",
                 "BARCODE ID MUST BE 2 DIGITS"},
        FieldRow{"LettersInTheServiceType",
                 {"01", "2X4", "567094", "987654321"},
                 "",
                 "SERVICE TYPE MUST BE 3 DIGITS"},
        FieldRow{"MailerIdOf7Digits",
                 {"01", "234", "5670941", "87654321"},
                 "",
                 "MAILER ID MUST BE 6 OR 9 DIGITS"},
        FieldRow{"LettersInTheMailerId",
                 {"01", "234", "56709A", "987654321"},
                 "",
                 "MAILER ID MUST BE 6 OR 9 DIGITS"},
        FieldRow{"NineDigitMailerIdWithoutItsLeading9",
                 {"01", "234", "812345678", "123456"},
                 "",
                 "A 9-DIGIT MAILER ID STARTS WITH 9"},
        FieldRow{"SixDigitMailerIdWithALeading9",
                 {"01", "234", "912345", "123456789"},
                 "",
                 "A 6-DIGIT MAILER ID NEVER STARTS WITH 9"},
        FieldRow{"SerialOf6DigitsBesideASixDigitMailerId",
                 {"01", "234", "567094", "987654"},
                 "",
                 "SERIAL NUMBER MUST BE 9 DIGITS WITH A 6-DIGIT MAILER ID"},
        FieldRow{"SerialOf9DigitsBesideANineDigitMailerId",
                 {"01", "234", "912345678", "987654321"},
                 "",
                 "SERIAL NUMBER MUST BE 6 DIGITS WITH A 9-DIGIT MAILER ID"},
        FieldRow{"RoutingCodeOf4Digits",
                 {"01", "234", "567094", "987654321"},
                 "1234",
                 "ROUTING CODE MUST BE NONE OR 5, 9 OR 11 DIGITS"},
        FieldRow{"LettersInTheRoutingCode",
                 {"01", "234", "567094", "987654321"},
                 "1234X",
                 "ROUTING CODE MUST BE NONE OR 5, 9 OR 11 DIGITS"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ImbSerialText, PadsAndStartsAgainPastTheLargest) {
    EXPECT_EQ(imb_serial_text(7, 9), "000000007");
    EXPECT_EQ(imb_serial_text(999999, 6), "999999");
    EXPECT_EQ(imb_serial_text(1000000, 6), "000000");
}

}  // namespace
