/*
 * Tests for the whole envelope job: the reset, font and picture downloads, text placement, the bar
 * code and FIM marks, and the rule for when the printer is reset and loaded again. The fixture
 * writes small soft fonts into the home directory before each test, and job_output replaces each
 * downloaded file's bytes with a short token so outputs can be compared as readable text.
 * printer_resources_loaded, the font ids and the command count are shared state. The tests reset
 * them with reset_setup_to_defaults and forget_printer_resources whenever a job must start from a
 * fresh printer. The capture tests check that capture_envelope_job builds the job's bytes without
 * sending them or changing that state.
 */
#include "print/envelope_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "common/pcx_file.h"
#include "common/print_fixture.h"
#include "fonts/soft_fonts.h"
#include "pictures/pictures.h"
#include "platform/backend_impl.h"
#include "platform/input.h"
#include "print/barcode_font.h"

namespace {

// A small landscape soft font: a descriptor with the given baseline and cell height and one
// glyph, so that each file's bytes are its own.
std::string fixture_font(int baseline, int cell_height) {
    // Only the low byte of baseline and cell height is stored, so both must stay below 256.
    std::string d(64, '\0');
    d[1] = 64;
    d[3] = 2;
    d[7] = static_cast<char>(baseline);
    d[11] = static_cast<char>(cell_height);
    d[12] = 1;
    d[13] = 1;
    d[17] = 60;
    d[19] = static_cast<char>(200);
    std::string glyph(16, '\0');
    glyph[0] = 4;
    glyph[2] = 14;
    glyph[3] = 1;
    glyph[4] = 1;
    glyph[11] = 8;
    glyph[13] = 2;
    glyph[15] = 40;
    glyph += "\xFF\x81";
    // The descriptor and one character record, each behind its own command. Fonts with different
    // baselines or cell heights differ in bytes, which replace_all needs to tell them apart.
    return "\x1b)s64W" + d + "\x1b*c65E\x1b(s18W" + glyph;
}

struct FixtureFont {
    const char* name;
    int baseline;
    int cell_height;
};
// The four default fonts: ascent and leading of each group are these values.
const FixtureFont default_fonts[] = {
    {"TVLTB12.SFL", 40, 52},
    {"TVLTB10.SFL", 33, 43},
    {"TVLHB12.SFL", 41, 54},
    {"TVLHB10.SFL", 34, 45},
};

std::string barcode_font_bytes() {
    std::string bytes;
    // expand_barcode_font hands over one byte at a time; they are gathered into a string so they
    // can be replaced like the other fonts.
    expand_barcode_font([&](uint8_t b) { bytes += static_cast<char>(b); });
    return bytes;
}

void replace_all(std::string& s, const std::string& what, const std::string& with) {
    // The search resumes past the inserted text, so a replacement that contains what it replaces
    // is never matched again.
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
}

class EnvelopeJob : public PrintFixture {
protected:
    void SetUp() override {
        PrintFixture::SetUp();
        // Every test starts with the four default font files present; single tests then remove or
        // damage one of them.
        for (const FixtureFont& f : default_fonts)
            write_home_file(f.name, fixture_font(f.baseline, f.cell_height));
    }

    // The printer output with each downloaded file's bytes shown as a short token.
    std::string job_output() {
        std::string out = take_printer_output();
        for (const FixtureFont& f : default_fonts)
            replace_all(out, fixture_font(f.baseline, f.cell_height),
                        std::string("<font ") + f.name + ">");
        // The bar-code font is replaced after the soft fonts; it is compared through its own
        // expanded bytes.
        replace_all(out, barcode_font_bytes(), "<barcode font>");
        return out;
    }
};

std::string golden(const char* name) {
    std::string bytes;
    auto file = platform::InputFile::open(std::string(TARVINEL_TEST_DATA) + "/" + name);
    // A file that cannot be opened leaves the result empty, which the caller's check on empty
    // catches.
    if (file) {
        bytes.resize(file->size());
        // The size is cut back to the bytes actually read, so a short read cannot leave trailing
        // zeros.
        bytes.resize(file->read(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()));
    }
    return bytes;
}

TEST_F(EnvelopeJob, FactoryFirstEnvelopeSendsTheKnownSequence) {
    ASSERT_TRUE(print_envelope(false));
    const std::string expected = golden("factory_envelope.pcl");
    ASSERT_FALSE(expected.empty());
    const std::string out = job_output();
    EXPECT_EQ(readable(out), readable(expected));
    // Five resources: the four fonts and the bar-code font.
    EXPECT_EQ(printer_resources_loaded, 5);  // four fonts and the bar-code font
    EXPECT_TRUE(message_shown(" DOWNLOADING FONT:   TVLTB12.SFL "));
    EXPECT_TRUE(message_shown(" PRINTING ENVELOPE DATA "));
    // Every message pushed during the job must have been taken down again.
    EXPECT_EQ(message_stack_depth(), 0);
}

TEST_F(EnvelopeJob, LoadedPrinterGetsNoResetNorDownloads) {
    ASSERT_TRUE(print_envelope(false));
    job_output();
    // The first job left the fonts and the bar-code font loaded, so the second must neither reset
    // nor download.
    ASSERT_TRUE(print_envelope(false));
    const std::string out = job_output();
    // The job opens directly with tray, copies and margins, then the first text line's font and
    // position.
    const std::string start = "\x1b&l2H\x1b&l1X\x1b&l0E\x1b&a0l0M\x1b(200X\x1b*p550x766Y";
    EXPECT_EQ(out.substr(0, start.size()), start) << readable(out);
    EXPECT_EQ(count_of(out,
                       "\x1b"
                       "E"),
              0);
    EXPECT_EQ(count_of(out, "*c1F"), 0);
    EXPECT_EQ(count_of(out, "<font"), 0);
    EXPECT_EQ(count_of(out, "<barcode font>"), 0);
    EXPECT_EQ(out.back(), '\f');
}

TEST_F(EnvelopeJob, SharedPrinterIsResetAndLoadedForEveryEnvelope) {
    // A shared printer is reset before and after each job and loaded from scratch every time, so
    // two jobs in a row give the same shape.
    setup.printer_shared = 1;
    for (int job = 1; job <= 2; ++job) {
        ASSERT_TRUE(print_envelope(false));
        const std::string out = job_output();
        EXPECT_EQ(out.substr(0, 2),
                  "\x1b"
                  "E")
            << "job " << job;
        EXPECT_EQ(out.substr(out.size() - 2),
                  "\x1b"
                  "E")
            << "job " << job;
        // No form feed: the closing reset ejects the envelope.
        EXPECT_EQ(count_of(out, "\f"), 0) << "job " << job;
        EXPECT_EQ(count_of(out, "\x1b*c1F"), 1) << "job " << job;
        EXPECT_EQ(count_of(out, "<font "), 4) << "job " << job;
        EXPECT_EQ(count_of(out, "<barcode font>"), 1) << "job " << job;
    }
}

TEST_F(EnvelopeJob, DownloadsAndSelectionsFollowTheFontGroups) {
    struct Row {
        int number;
        const char* what;
        void (*change)();
        std::vector<std::string> present;  // in the output
        std::vector<std::string> absent;
    };
    // Row 1: the second line lies one leading lower, 766 + 52 = 818, in group 1's font with id
    // 200. Because the name differs only in letter case, id 201 is never downloaded or selected.
    const Row rows[] = {
        {1,
         "same file in another letter case downloads once",
         [] {
             std::strcpy(setup.soft_font_name[1], "tvltb12.sfl");
             std::strcpy(setup.return_addresses[0][1], "12 MAIN ST");
         },
         {"\x1b*c200D<font TVLTB12.SFL>", "\x1b(200X\x1b*p550x766YRETURN ADDRESS 1",
          // the second line selects the first group's font, one leading further down
          "\x1b(200X\x1b*p550x818Y12 MAIN ST"},
         {"*c201D", "(201X"}},
        {2,
         "empty attention line: group 4 neither downloaded nor selected",
         [] {},
         {"\x1b*c203D"},
         {"*c204D", "(204X"}},
        {3,
         "attention line prints in group 4's font, the same file as group 2's",
         [] { std::strcpy(setup.attention_line, "ATTN: BILLING"); },
         {"\x1b(202X\x1b*p550x1784YATTN: BILLING"},
         {"*c204D", "(204X"}},
        {4,
         "attention line in a font of its own, group 3 sharing group 1's",
         [] {
             std::strcpy(setup.attention_line, "ATTN: BILLING");
             std::strcpy(setup.soft_font_name[4], "TVLHB10.SFL");
             std::strcpy(setup.soft_font_name[3], "TVLTB10.SFL");
         },
         {"\x1b*c204D<font TVLHB10.SFL>", "\x1b(201X\x1b*p1725x1319YOAKWOOD",
          "\x1b(204X\x1b*p550x1777YATTN: BILLING"},
         {"*c203D", "(203X"}},
        {5,
         "block ends at its first empty line",
         [] { setup.dest_address[1][0] = '\0'; },
         {"\x1b(202X\x1b*p1725x1265YMS. HARRIET OAKWOOD\x1b(205X"},
         {"4127 ELM HOLLOW ROAD"}},
        {6,
         "bar code below the destination block",
         [] { setup.barcode_position = 3; },
         {"\x1b(205X\x1b*p1661x1434YA4321012340B"},
         {}},
        {7,
         "bar code below the return block when it lies further right",
         [] {
             setup.barcode_position = 3;
             setup.return_x = 1400;
             std::strcpy(setup.return_addresses[0][1], "DAYTON OH 45402");
         },
         {"\x1b(205X\x1b*p1786x842YA454025B"},
         {}},
        {8,
         "no bar code: no bar-code font",
         [] { setup.barcode_position = 0; },
         {},
         {"<barcode font>", "(205X", "*c9a188B"}},
        {9,
         "internal font of one group is sent as its text",
         [] { setup.font_is_soft[0] = 0; },
         {"\x1b(10U\x1b(s0p10.00h12.0v0s3b3T\x1b*p550x760YRETURN ADDRESS 1"},
         {"*c200D"}},
    };
    for (const Row& row : rows) {
        // Each row starts from the default setup and a printer holding nothing, so every row sees
        // its own downloads.
        reset_setup_to_defaults();
        forget_printer_resources();
        row.change();
        ASSERT_TRUE(print_envelope(false)) << "row " << row.number;
        const std::string out = job_output();
        for (const std::string& s : row.present)
            EXPECT_NE(out.find(s), std::string::npos)
                << "row " << row.number << ": " << row.what << "\n  missing " << readable(s)
                << "\n  in " << readable(out);
        for (const std::string& s : row.absent)
            EXPECT_EQ(out.find(s), std::string::npos)
                << "row " << row.number << ": " << row.what << "\n  found " << readable(s);
    }
}

TEST_F(EnvelopeJob, InternalFontsEverywhereNeverLoadAnything) {
    set_default_internal_fonts(true);
    setup.barcode_position = 0;
    for (int job = 1; job <= 2; ++job) {
        // Zeroed before each job, so a value of 34 proves that the job measured it again.
        group_ascent[0] = 0;  // recomputed by every job
        ASSERT_TRUE(print_envelope(false));
        const std::string out = job_output();
        EXPECT_EQ(out.substr(0, 2),
                  "\x1b"
                  "E")
            << "job " << job;
        // Only one "*c" command appears, and no font or bar-code download is sent.
        EXPECT_EQ(count_of(out, "*c"), 1) << "job " << job << ": only *c1F";
        EXPECT_EQ(printer_resources_loaded, 0) << "job " << job;
        EXPECT_EQ(group_ascent[0], 34) << "job " << job;
        EXPECT_EQ(group_leading[3], 49) << "job " << job;
        EXPECT_NE(
            out.find("\x1b(10U\x1b(s0p10.00h12.0v0s0b3T\x1b*p1725x1307YOAKWOOD BINDERY SUPPLY"),
            std::string::npos)
            << readable(out);
    }
}

TEST_F(EnvelopeJob, TestSheetComesFromTheMainTrayWithTheOutline) {
    ASSERT_TRUE(print_envelope(true));
    const std::string out = job_output();
    // Position 2 is just after the opening two-byte reset; the test sheet uses this tray
    // selection.
    EXPECT_EQ(out.find("\x1b&l2H\x1b&l1X\x1b&l0E\x1b&a0l0M\x1b&l1h1X\x1b*c1F"), 2u)
        << readable(out);
    // The outline starts at (450, 656) and is 2790 by 1237 dots, so the right edge lies at 450 +
    // 2790 - 1 = 3239 and the bottom edge at 656 + 1237 - 1 = 1892.
    const std::string outline =
        "\x1b*p450x656Y\x1b*c2790a1b100g2P"   // top
        "\x1b*p450x656Y\x1b*c1237b1a100g2P"   // left
        "\x1b*p3239x656Y\x1b*c1237b1a100g2P"  // right
        "\x1b*p450x1892Y\x1b*c2790a1b100g2P"  // bottom
        "\f";
    ASSERT_GE(out.size(), outline.size());
    EXPECT_EQ(readable(out.substr(out.size() - outline.size())), readable(outline));
}

// Text placed within a column of the page's left edge would be cut to its first letter by a
// right margin at column 0's right edge: such a job clears the margins instead.
TEST_F(EnvelopeJob, TextNearTheLeftEdgeClearsTheMargins) {
    struct Row {
        const char* what;
        void (*change)();
        const char* margins;
    };
    const Row rows[] = {
        {"factory layout, envelope feeder", [] {}, "\x1b&a0l0M"},
        {"return address 99 dots in", [] { setup.return_x = 99; },
         "\x1b"
         "9"},
        {"attention line at the edge", [] { setup.attention_x = 0; },
         "\x1b"
         "9"},
        {"an empty attention line at the edge",
         [] {
             setup.attention_x = 0;
             setup.attention_line[0] = '\0';
         },
         "\x1b&a0l0M"},
        {"destination moved off the page's left edge", [] { setup.dest_x = -40; },
         "\x1b"
         "9"},
    };
    // Every row starts from the factory setup on tray 3 with a non-empty attention line, so only
    // the row's change decides which margins are used.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        setup = factory_setup();
        setup.tray = 3;
        std::strcpy(setup.attention_line, "ATTN: ACCOUNTS");
        row.change();
        printer_job_setup();
        const std::string out = job_output();
        // printer_job_setup ends with the margin command, so the tail of its output is compared.
        ASSERT_GE(out.size(), std::strlen(row.margins));
        EXPECT_EQ(readable(out.substr(out.size() - std::strlen(row.margins))),
                  readable(row.margins));
    }
}

TEST_F(EnvelopeJob, JobSetUpFollowsTrayAndCopies) {
    struct Row {
        int number;
        int tray;
        int copies;
        std::string expected;
    };
    // Trays 1 and 2 send their number in one command; trays 3 to 6 each send their own command.
    // The copy count always follows in "&l<n>X".
    const Row rows[] = {
        {1, 1, 1, "\x1b&l1H\x1b&l1X\x1b&l0E\x1b&a0l0M"},
        {2, 2, 99, "\x1b&l2H\x1b&l99X\x1b&l0E\x1b&a0l0M"},
        {3, 3, 2, "\x1b&l1h81a1O\x1b&l2X\x1b&l0E\x1b&a0l0M"},
        {4, 4, 1, "\x1b&l1h80a1O\x1b&l1X\x1b&l0E\x1b&a0l0M"},
        {5, 5, 1, "\x1b&l1h91a1O\x1b&l1X\x1b&l0E\x1b&a0l0M"},
        {6, 6, 1, "\x1b&l1h90a1O\x1b&l1X\x1b&l0E\x1b&a0l0M"},
    };
    for (const Row& row : rows) {
        setup.tray = static_cast<int16_t>(row.tray);
        copies = row.copies;
        printer_job_setup();
        EXPECT_EQ(readable(job_output()), readable(row.expected)) << "row " << row.number;
    }
}

TEST_F(EnvelopeJob, MissingFontIsReportedAndKeepsItsId) {
    platform::remove_file(home() + "TVLTB10.SFL");
    std::strcpy(setup.return_addresses[0][1], "12 MAIN ST");
    ASSERT_TRUE(print_envelope(false));
    const std::string out = job_output();
    // The missing file is reported by its full path under home().
    EXPECT_TRUE(message_shown(" ERROR: CANNOT FIND FONT " + home() + "TVLTB10.SFL "));
    // The missing font is never downloaded, yet its line still selects id 201.
    EXPECT_EQ(count_of(out, "*c201D"), 0);
    EXPECT_NE(out.find("\x1b(201X\x1b*p550x818Y12 MAIN ST"), std::string::npos) << readable(out);
    EXPECT_EQ(out.back(), '\f');
}

TEST_F(EnvelopeJob, ADamagedFontIsReportedNeverSentAndTheRestPrints) {
    // The font cut short inside a character record: its last record claims more bytes than the
    // file holds.
    std::vector<uint8_t> font;
    ASSERT_TRUE(platform::read_file(home() + "TVLTB10.SFL", font));
    // Cutting 7 bytes leaves the last character record shorter than its header claims.
    font.resize(font.size() - 7);
    ASSERT_TRUE(platform::write_file_replacing(home() + "TVLTB10.SFL", font));
    std::strcpy(setup.return_addresses[0][1], "12 MAIN ST");
    ASSERT_TRUE(print_envelope(false));
    const std::string out = job_output();
    EXPECT_TRUE(message_shown(" ERROR: FONT " + home() + "TVLTB10.SFL IS CORRUPTED "));
    EXPECT_EQ(count_of(out, "*c201D"), 0);
    EXPECT_EQ(count_of(out, "*c200D"), 2);  // the other fonts are sent as before
    EXPECT_NE(out.find("\x1b(201X\x1b*p550x818Y12 MAIN ST"), std::string::npos) << readable(out);
    EXPECT_EQ(out.back(), '\f');
}

TEST_F(EnvelopeJob, BusyPrinterGetsNothing) {
    ::setenv("TARVINEL_LPT1", "none", 1);
    // A busy port makes print_envelope return false and send nothing.
    EXPECT_FALSE(print_envelope(false));
    ::setenv("TARVINEL_LPT1", (home() + "LPT1.PCL").c_str(), 1);
    EXPECT_EQ(take_printer_output(), "");
    EXPECT_TRUE(message_shown(" PRINTER BUSY OR OFFLINE - JOB CANCELLED "));
}

// Where each part of the output starts; npos when it is missing.
size_t at(const std::string& out, const std::string& part) { return out.find(part); }

TEST_F(EnvelopeJob, PicturesAreLoadedAfterTheFontsAndPrintedAfterTheBarCode) {
    // Slots 2 and 0 hold pictures, slots 1 and 3 none; an attention line follows the pictures.
    write_home_file("ONE.PCX", pcx_file(8, 1, {{0x00}, {0xFF}}));
    write_home_file("THREE.PCX", pcx_file(16, 2, {{0x0F, 0xF0}, {0xFF, 0xFF}, {0x00, 0x00}}));
    std::strcpy(setup.picture_file[2], (home() + "THREE.PCX").c_str());
    std::strcpy(setup.picture_file[0], (home() + "ONE.PCX").c_str());
    // Picture positions are offset by (450, 656): 900 + 450 = 1350 and 300 + 656 = 956.
    setup.picture_x[2] = 900;
    setup.picture_y[2] = 300;
    std::strcpy(setup.attention_line, "ATTN: BILLING");
    ASSERT_TRUE(print_envelope(false));
    const std::string out = job_output();

    // Slot 0's picture is stored under id 207 and slot 2's under id 209.
    const std::string macro_one = "\x1b&f207y0X\x1b*t300R\x1b*r1A";
    const std::string macro_three = "\x1b&f209y0X\x1b*t300R\x1b*r1A";
    // Picture 1 (8 dots wide, 2 lines) at (550, 756); picture 3 (16 wide) at (1350, 956): each
    // run with its right edge at the cursor.
    const std::string shown = "\x1b*p558x756Y\x1b&f207Y\x1b&f2X\x1b*p1366x956Y\x1b&f209Y\x1b&f2X";
    const std::string fim_end = "\x1b*p2623x656Y\x1b*c0P";
    const std::string attention = "\x1b(202X\x1b*p550x1784YATTN: BILLING";
    EXPECT_EQ(count_of(out, "y0X"), 2) << readable(out);
    EXPECT_EQ(count_of(out, "\x1b&f1X"), 2);
    // The parts must appear in this order: downloads, then the text, FIM marks, pictures and
    // attention line, with the form feed last.
    const size_t order[] = {at(out, "<barcode font>"), at(out, macro_one), at(out, macro_three),
                            at(out, "\x1b(200X"),      at(out, fim_end),   at(out, shown),
                            at(out, attention),        out.size() - 1};
    for (size_t i = 0; i < std::size(order); ++i) {
        ASSERT_NE(order[i], std::string::npos) << "part " << i << " missing in " << readable(out);
        if (i > 0) {
            EXPECT_LT(order[i - 1], order[i]) << "part " << i << " in " << readable(out);
        }
    }
    // The pictures follow the last FIM mark with nothing in between.
    EXPECT_EQ(out.substr(at(out, fim_end) + fim_end.size(), shown.size()), shown);
    EXPECT_EQ(out.back(), '\f');
    EXPECT_TRUE(message_shown(" DOWNLOADING 8 x 2 PCX IMAGE: SIZE 2 "));
    EXPECT_TRUE(message_shown(" DOWNLOADING 16 x 3 PCX IMAGE: SIZE 6 "));
}

TEST_F(EnvelopeJob, ChangedSetupResetsAndLoadsThePrinterAgain) {
    write_home_file("OTHER.SFL", fixture_font(30, 40));
    write_home_file("ONE.PCX", pcx_file(8, 1, {{0x00}}));
    // LPT2 leads to the same file as LPT1, so a change of port shows in the same output.
    ::setenv("TARVINEL_LPT2", (home() + "LPT1.PCL").c_str(), 1);
    // Static so the captureless lambdas in the rows can read it.
    static std::string picture;
    picture = home() + "ONE.PCX";
    struct Row {
        int number;
        const char* what;
        void (*before)();  // the setup of the first job
        void (*after)();   // the change before the second
        bool reloads;
    };
    const Row rows[] = {
        {1, "nothing changed", [] {}, [] {}, false},
        {2, "the same font file named in other letters", [] {},
         [] { std::strcpy(setup.soft_font_name[1], "tvltb10.sfl"); }, false},
        {3, "another soft font file", [] {},
         [] { std::strcpy(setup.soft_font_name[1], "OTHER.SFL"); }, true},
        {4, "a group switched to an internal font", [] {}, [] { setup.font_is_soft[3] = 0; }, true},
        {5, "other codes for an internal font", [] { setup.font_is_soft[3] = 0; },
         [] { std::strcpy(setup.internal_font_codes[3], "\x1b(8U"); }, true},
        {6, "a picture file chosen", [] {},
         [] { std::strcpy(setup.picture_file[1], picture.c_str()); }, true},
        {7, "another port", [] {}, [] { setup.printer_port = 1; }, true},
        {8, "bar codes switched on", [] { setup.barcode_position = 0; },
         [] { setup.barcode_position = 1; }, true},
        {9, "bar code moved, its font still loaded", [] {}, [] { setup.barcode_position = 2; },
         false},
        {10, "an attention line needing group 4's font", [] {},
         [] { std::strcpy(setup.attention_line, "ATTN: BILLING"); }, true},
        {11, "a spacing changed: measured, nothing loaded", [] {},
         [] { setup.return_top_spacing = 120; }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("row " + std::to_string(row.number) + ": " + row.what);
        // The first job always loads from scratch, so the second job shows only the effect of the
        // row's change.
        reset_setup_to_defaults();
        forget_printer_resources();
        row.before();
        ASSERT_TRUE(print_envelope(false));
        job_output();
        row.after();
        ASSERT_TRUE(print_envelope(false));
        const std::string out = job_output();
        const bool reset = out.substr(0, 2) ==
                           "\x1b"
                           "E";
        EXPECT_EQ(reset, row.reloads) << readable(out);
        EXPECT_EQ(count_of(out, "\x1b*c1F"), row.reloads ? 1 : 0);
        // When the printer is loaded again, the first download is id 200; otherwise no "*c20"
        // command appears at all.
        EXPECT_EQ(out.find("*c20"), row.reloads ? out.find("*c200D") : std::string::npos);
    }
    ::unsetenv("TARVINEL_LPT2");
}

TEST_F(EnvelopeJob, LineSpacingIsMeasuredForEveryJob) {
    std::strcpy(setup.return_addresses[0][1], "12 MAIN ST");
    ASSERT_TRUE(print_envelope(false));
    EXPECT_NE(job_output().find("\x1b*p550x818Y12 MAIN ST"), std::string::npos);
    // The printer keeps its fonts; the wider spacing moves the second line down all the same.
    setup.return_top_spacing = 120;  // leading 52 x 1.2
    ASSERT_TRUE(print_envelope(false));
    const std::string out = job_output();
    EXPECT_EQ(count_of(out, "<font"), 0);
    EXPECT_NE(out.find("\x1b*p550x828Y12 MAIN ST"), std::string::npos) << readable(out);
}

// "Further right" is strictly greater: on equal x the destination block places the bar code
// and gives its ZIP code; one dot further right and the return block does.
TEST_F(EnvelopeJob, BarCodeTiesGoToTheDestination) {
    struct Row {
        int number;
        const char* what;
        int position;
        int return_x;  // the destination block lies at x 1275
        bool dest_zip;
        const char* expected;  // the bar code as sent; null: none
    };
    const Row rows[] = {
        {1, "tie, above", 2, 1275, true, "\x1b(205X\x1b*p1661x1171YA4321012340B"},
        {2, "tie, below", 3, 1275, true, "\x1b(205X\x1b*p1661x1434YA4321012340B"},
        {3, "tie, only the return block has a ZIP code", 2, 1275, false, nullptr},
        {4, "return one dot further right, above", 2, 1276, true,
         "\x1b(205X\x1b*p1662x673YA454025B"},
        {5, "return one dot further right, below", 3, 1276, true,
         "\x1b(205X\x1b*p1662x842YA454025B"},
        {6, "return one dot further right, no ZIP code in the destination", 2, 1276, false,
         "\x1b(205X\x1b*p1662x673YA454025B"},
        {7, "return one dot further left", 2, 1274, true, "\x1b(205X\x1b*p1661x1171YA4321012340B"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("row " + std::to_string(row.number) + ": " + row.what);
        reset_setup_to_defaults();
        forget_printer_resources();
        setup.barcode_position = static_cast<int16_t>(row.position);
        setup.return_x = static_cast<int16_t>(row.return_x);
        std::strcpy(setup.return_addresses[0][1], "DAYTON OH 45402");
        if (!row.dest_zip) std::strcpy(setup.dest_address[3], "NO CODE HERE");
        ASSERT_TRUE(print_envelope(false));
        const std::string out = job_output();
        if (row.expected) {
            EXPECT_NE(out.find(row.expected), std::string::npos) << readable(out);
        } else {
            EXPECT_EQ(out.find("\x1b(205X"), std::string::npos) << readable(out);
        }
    }
}

// Converts the captured bytes so they can be compared with the printer output string.
std::string as_text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST_F(EnvelopeJob, CaptureHoldsWhatAFreshPrinterGetsAndSendsNothing) {
    write_home_file("ONE.PCX", pcx_file(8, 1, {{0x0F}}));
    static std::string picture;
    picture = home() + "ONE.PCX";
    struct Row {
        const char* what;
        bool test_sheet;
        void (*prepare)();
    };
    // clang-format off
    const Row rows[] = {
        {"1: the factory envelope", false, [] {}},
        {"2: the test sheet", true, [] {}},
        {"3: a shared printer", false, [] { setup.printer_shared = 1; }},
        {"4: a picture and an attention line, envelope tray", false,
         [] {
             std::strcpy(setup.picture_file[1], picture.c_str());
             std::strcpy(setup.attention_line, "ATTN: BILLING");
             setup.tray = 3;
         }},
        {"5: internal fonts, no bar code", false,
         [] {
             set_default_internal_fonts(true);
             setup.barcode_position = 0;
         }},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        reset_setup_to_defaults();
        row.prepare();
        // The printer already holds what this setup needs; the capture downloads all the same.
        forget_printer_resources();
        ASSERT_TRUE(print_envelope(row.test_sheet));
        take_printer_output();
        const uint16_t loaded = printer_resources_loaded;
        ::setenv("TARVINEL_LPT1", "none", 1);  // a busy printer: nothing may ask it
        record_messages();
        const std::string captured = as_text(capture_envelope_job(row.test_sheet));
        ::setenv("TARVINEL_LPT1", (home() + "LPT1.PCL").c_str(), 1);
        EXPECT_FALSE(message_shown(" PRINTER BUSY OR OFFLINE - JOB CANCELLED "));
        EXPECT_FALSE(message_shown(" PRINTING ENVELOPE DATA "));
        EXPECT_EQ(message_stack_depth(), 0);
        // Capturing must not count as loading anything onto the printer.
        EXPECT_EQ(printer_resources_loaded, loaded);
        EXPECT_EQ(take_printer_output(), "");

        forget_printer_resources();
        ASSERT_TRUE(print_envelope(row.test_sheet));
        EXPECT_EQ(readable(captured), readable(take_printer_output()));
        // A capture always starts with the printer reset, as a fresh printer's job does.
        EXPECT_EQ(captured.substr(0, 2), "\033E");
    }
}

// A job run after a capture sends exactly what it would have sent without it, and the quit
// sequence still knows whether anything was ever sent.
TEST_F(EnvelopeJob, JobsAfterACaptureAreAsWithoutIt) {
    write_home_file("OTHER.SFL", fixture_font(30, 40));
    struct Row {
        const char* what;
        void (*before)();  // what happened before the capture
    };
    // clang-format off
    const Row rows[] = {
        {"1: nothing printed yet", [] {}},
        {"2: the printer holds this setup's fonts", [] { print_envelope(false); }},
        {"3: the printer holds fonts of an earlier setup",
         [] {
             print_envelope(false);
             std::strcpy(setup.soft_font_name[1], "OTHER.SFL");
         }},
        {"4: a shared printer",
         [] {
             setup.printer_shared = 1;
             print_envelope(false);
         }},
        {"5: bar codes off, internal fonts: nothing loaded",
         [] {
             set_default_internal_fonts(true);
             setup.barcode_position = 0;
             print_envelope(false);
         }},
    };
    // clang-format on
    struct Outcome {
        std::string next_job;
        uint16_t command_count;
        uint16_t resources_loaded;
        std::vector<int16_t> font_ids;
    };
    // Runs one row from a fresh state, optionally captures a job first, then prints for real and
    // records the output and counters for comparison.
    auto run = [&](const Row& row, bool capture) {
        reset_setup_to_defaults();
        forget_printer_resources();
        printer_command_count = 0;
        // The font ids are cleared so that ids left by an earlier row cannot match by chance.
        std::fill(std::begin(font_ids), std::end(font_ids), int16_t{0});
        row.before();
        take_printer_output();
        Outcome o;
        if (capture) {
            const uint16_t count = printer_command_count;
            EXPECT_FALSE(capture_envelope_job(false).empty());
            // The capture must leave the command count untouched.
            EXPECT_EQ(printer_command_count, count);
        }
        o.command_count = printer_command_count;
        o.font_ids.assign(std::begin(font_ids), std::end(font_ids));
        EXPECT_TRUE(print_envelope(false));
        o.next_job = job_output();
        o.resources_loaded = printer_resources_loaded;
        return o;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Outcome plain = run(row, false);
        // The captured run must match the plain run in output, command count, resources loaded and
        // font ids.
        const Outcome previewed = run(row, true);
        EXPECT_EQ(readable(previewed.next_job), readable(plain.next_job));
        EXPECT_EQ(previewed.command_count, plain.command_count);
        EXPECT_EQ(previewed.resources_loaded, plain.resources_loaded);
        EXPECT_EQ(previewed.font_ids, plain.font_ids);
    }
}

TEST_F(EnvelopeJob, CaptureLeftByCtrlBreakLeavesNoTrace) {
    print_envelope(false);
    take_printer_output();
    const uint16_t count = printer_command_count;
    const uint16_t loaded = printer_resources_loaded;
    // The missing font's message waits, and the break surfaces there.
    std::strcpy(setup.soft_font_name[3], "GONE.SFL");
    // A break is requested in advance and surfaces at the missing font's message, part-way through
    // the capture.
    platform::detail::request_break();
    EXPECT_THROW(capture_envelope_job(false), platform::BreakRequested);
    // Leaving by the break must restore the counters and pop every message that was pushed.
    EXPECT_EQ(printer_command_count, count);
    EXPECT_EQ(printer_resources_loaded, loaded);
    EXPECT_EQ(message_stack_depth(), 0);
    EXPECT_EQ(take_printer_output(), "");
    // The printer holds the factory fonts, not GONE.SFL: the next envelope loads it afresh.
    ASSERT_TRUE(print_envelope(false));
    const std::string out = job_output();
    // The setup names GONE.SFL, which the printer never received, so the next job resets and loads
    // again.
    EXPECT_EQ(out.substr(0, 2), "\033E") << readable(out);
}

}  // namespace
