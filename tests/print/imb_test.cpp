#include "print/imb.h"

#include <gtest/gtest.h>

#include <string>

#include "imb_reader.h"

namespace {

const ImbTracking example_tracking = {"01", "234", "567094", "987654321"};

// The postal service's published worked examples: one tracking code with each length of routing
// code, and the bars it gives for each.
TEST(ImbBars, WorkedExamplesOfThePostalService) {
    struct Row {
        const char* routing;
        const char* bars;
    };
    const Row rows[] = {
        {"", "ATTFATTDTTADTAATTDTDTATTDAFDDFADFDFTFFFFFTATFAAAATDFFTDAADFTFDTDT"},
        {"01234", "DTTAFADDTTFTDTFTFDTDDADADAFADFATDDFTAAAFDTTADFAAATDFDTDFADDDTDFFT"},
        {"012345678", "ADFTTAFDTTTTFATTADTAAATFTFTATDAAAFDDADATATDTDTTDFDTDATADADTDFFTFA"},
        {"01234567891", "AADTFFDFTDADTAADAATFDTDDAAADDTDTTDAFADADDDTFFFDDTTTADFAAADFTDAADA"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("routing ") + row.routing);
        const ImbBars got = imb_bars(example_tracking, row.routing);
        EXPECT_EQ(got.problem, "");
        EXPECT_EQ(got.bars, row.bars);
        // The test's own reader, written from the steps run backwards, agrees.
        const auto fields = imb_reader::read(row.bars);
        ASSERT_TRUE(fields.has_value());
        EXPECT_EQ(fields->tracking, "01234567094987654321");
        EXPECT_EQ(fields->routing, row.routing);
    }
}

// Malformed fields are refused with their reason and never reach the library (which would
// encode a barcode ID whose second digit is 5).
TEST(ImbBars, FieldChecks) {
    struct Row {
        const char* what;
        ImbTracking t;
        const char* routing;
        const char* problem;  // "" for a good code
    };
    const Row rows[] = {
        {"good, 6-digit mailer ID", {"00", "300", "123456", "000000001"}, "12345", ""},
        {"good, 9-digit mailer ID", {"04", "040", "912345678", "999999"}, "", ""},
        {"barcode ID's second digit 5",
         {"15", "234", "567094", "987654321"},
         "",
         "BARCODE ID: ITS SECOND DIGIT MUST BE 0 TO 4"},
        {"barcode ID of one digit",
         {"1", "234", "567094", "987654321"},
         "",
         "BARCODE ID MUST BE 2 DIGITS"},
        {"letters in the service type",
         {"01", "2X4", "567094", "987654321"},
         "",
         "SERVICE TYPE MUST BE 3 DIGITS"},
        {"mailer ID of 7 digits",
         {"01", "234", "5670941", "87654321"},
         "",
         "MAILER ID MUST BE 6 OR 9 DIGITS"},
        {"letters in the mailer ID",
         {"01", "234", "56709A", "987654321"},
         "",
         "MAILER ID MUST BE 6 OR 9 DIGITS"},
        {"9-digit mailer ID without its leading 9",
         {"01", "234", "812345678", "123456"},
         "",
         "A 9-DIGIT MAILER ID STARTS WITH 9"},
        {"6-digit mailer ID with a leading 9",
         {"01", "234", "912345", "123456789"},
         "",
         "A 6-DIGIT MAILER ID NEVER STARTS WITH 9"},
        {"serial of 6 digits beside a 6-digit mailer ID",
         {"01", "234", "567094", "987654"},
         "",
         "SERIAL NUMBER MUST BE 9 DIGITS WITH A 6-DIGIT MAILER ID"},
        {"serial of 9 digits beside a 9-digit mailer ID",
         {"01", "234", "912345678", "987654321"},
         "",
         "SERIAL NUMBER MUST BE 6 DIGITS WITH A 9-DIGIT MAILER ID"},
        {"routing code of 4 digits",
         {"01", "234", "567094", "987654321"},
         "1234",
         "ROUTING CODE MUST BE NONE OR 5, 9 OR 11 DIGITS"},
        {"letters in the routing code",
         {"01", "234", "567094", "987654321"},
         "1234X",
         "ROUTING CODE MUST BE NONE OR 5, 9 OR 11 DIGITS"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ImbBars got = imb_bars(row.t, row.routing);
        EXPECT_EQ(got.problem, row.problem);
        if (row.problem[0] != '\0') {
            EXPECT_EQ(got.bars, "");
            continue;
        }
        const auto fields = imb_reader::read(got.bars);
        ASSERT_TRUE(fields.has_value());
        EXPECT_EQ(fields->tracking,
                  row.t.barcode_id + row.t.service_type + row.t.mailer_id + row.t.serial);
        EXPECT_EQ(fields->routing, row.routing);
    }
}

TEST(ImbSerialText, PadsAndStartsAgainPastTheLargest) {
    EXPECT_EQ(imb_serial_text(7, 9), "000000007");
    EXPECT_EQ(imb_serial_text(999999, 6), "999999");
    EXPECT_EQ(imb_serial_text(1000000, 6), "000000");
}

}  // namespace
