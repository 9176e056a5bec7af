/*
 * Tests the font sample sheet by writing soft font files into the home directory, calling
 * print_font_samples and comparing the printer bytes with PCL rebuilt by the helpers below.
 * font_file makes the files; at, frame and block redraw the sheet's layout with a running y that
 * matches the printer's. The tests cover the heading and blocks, page breaks, skipped files, the
 * 60-font limit, cut-off character records, the job boundary, an empty directory and Esc.
 */
#include "print/font_samples.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/headless_screen.h"
#include "common/print_fixture.h"
#include "platform/disk.h"
#include "platform/scope_guard.h"

namespace {

// A soft font file of `size` bytes (at least 1000 makes a sample) with the given metrics.
std::string font_file(int baseline, int cell_height, size_t size = 1000) {
    // The descriptor is 64 bytes, matching the 64 that the ")s64W" header announces. Baseline and
    // cell height each go into one byte, so values above 255 would wrap.
    std::string d(64, '\0');
    d[1] = 64;
    d[7] = static_cast<char>(baseline);
    d[11] = static_cast<char>(cell_height);
    d[12] = 1;
    std::string file = "\x1b)s64W" + d;
    // Pads with zeros up to `size` but never cuts the 70-byte header and descriptor, so size 999
    // gives a file one byte short of a sample.
    file.resize(std::max(size, file.size()), '\0');
    return file;
}

std::string esc(const std::string& command) { return "\x1b" + command; }

// Four rules as the sheet frames its blocks: top, left, right, bottom.
std::string frame(int x, int y, int w, int h, int t) {
    // Each rule moves the cursor, then fills a rectangle whose size string ends in "100g2P", a
    // solid 100 percent shaded fill.
    auto rule = [](int rx, int ry, const std::string& size) {
        return esc("*p" + std::to_string(rx) + "x" + std::to_string(ry) + "Y") + esc("*c" + size);
    };
    // Across rules are w by t and down rules t by h. The right and bottom rules start t before the
    // far edge, so the frame stays inside w by h; frame(300, y, 2625, 45, 3) puts the right rule
    // at x 2922.
    const std::string across = std::to_string(w) + "a" + std::to_string(t) + "b100g2P";
    const std::string down = std::to_string(h) + "b" + std::to_string(t) + "a100g2P";
    return rule(x, y, across) + rule(x, y, down) + rule(x + w - t, y, down) +
           rule(x, y + h - t, across);
}

std::string at(int x, int y, const std::string& text) {
    return esc("*p" + std::to_string(x) + "x" + std::to_string(y) + "Y") + text;
}

const char* const letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz ";
const char* const figures = "1234567890 ~`!@#$%^&*()_-+=|\\{}[]:;'<>,.?/  ";

// One font's block at running y; returns it and moves y on.
std::string block(const std::string& name, const std::string& file, int id, int ascent, int leading,
                  int& y) {
    // Each block has the name line, an outer frame 2*leading+52 high, a 45-dot heading frame and a
    // 10 percent shaded bar over that heading.
    std::string out = esc("(10U") + esc("(s0p10.00h12.0v0s3b3T") +
                      at(305, y + 30, "FONT NAME: ---> " + name + " ") +
                      frame(300, y - 5, 2625, 2 * leading + 52, 3) +
                      frame(300, y - 5, 2625, 45, 3) + esc("*p300x" + std::to_string(y - 5) + "Y") +
                      esc("*c2625a45b10g2P");
    // A block takes 42 + 2*leading + 25 dots. With leading 52 that is 171, so blocks start at 272
    // and then 443.
    y += 42;
    const std::string idc = esc("*c" + std::to_string(id) + "D");
    // The font ID is given before and after the file. "*c4F" applies to that downloaded font, and
    // "(idX" selects it for the two sample lines.
    out += idc + file + idc + esc("*c4F") + esc("(" + std::to_string(id) + "X");
    // Text is placed `ascent` below the line's top, so each line's baseline sits where the font's
    // ascent puts it.
    out += at(305, y + ascent, letters);
    y += leading;
    out += at(305, y + ascent, figures);
    y += leading + 25;
    return out;
}

using FontSamples = PrintFixture;

TEST_F(FontSamples, TwoFontsUnderOneHeading) {
    // The files are written B first, yet A prints first with ID 1000, so the sheet orders fonts by
    // name and numbers them from 1000 in that order.
    const std::string a = font_file(40, 52), b = font_file(33, 43, 1500);
    write_home_file("B.SFL", b);
    write_home_file("A.USL", a);
    printer_resources_loaded = 3;
    print_font_samples();

    std::string expected =
        esc("E") + esc("&l1o8d1E") + esc("*p300x30Y") + esc("*c2625a220B") + esc("*c15g2P") +
        frame(300, 30, 2625, 220, 7) + esc("(10U") + esc("(s0p10.00h12.0v0s0b3T") +
        at(450, 100, "ALL LANDSCAPE (.SFL) FONTS FOUND IN THE " + home() + " DIRECTORY");
    const std::string sent = take_printer_output();
    ASSERT_EQ(readable(sent.substr(0, expected.size())), readable(expected));
    // The two product lines, then the blocks.
    const size_t first = sent.find(esc("(10U") + esc("(s0p10.00h12.0v0s3b3T"));
    ASSERT_NE(first, std::string::npos);
    // Only the count of the two lines at x 450 is checked, not their wording.
    EXPECT_EQ(count_of(sent.substr(expected.size(), first - expected.size()), esc("*p450x")), 2);
    int y = 272;
    std::string rest = block("A.USL", a, 1000, 40, 52, y);
    rest += block("B.SFL", b, 1001, 33, 43, y);
    rest += "\f" + esc("E");
    EXPECT_EQ(readable(sent.substr(first)), readable(rest));
    // The sheet clears the count of resources already downloaded.
    EXPECT_EQ(printer_resources_loaded, 0);  // the next envelope downloads everything again
    EXPECT_TRUE(message_shown(" PRINTING FONT 02 OF 02  -->         B.SFL "));
    EXPECT_EQ(message_stack_depth(), 0);
}

// Blocks start at 272, 739, 1206, 1673 and 2140. Both runs have two form feeds, and font 1005, the
// sixth, appears only after the page break.
TEST_F(FontSamples, APageBreaksOnlyAfterItsBottomLineIsPassed) {
    // Blocks of 467 dots (leading 200) from 272: the fifth ends at 2607, so the sixth font
    // starts page two. With six fonts that is the last one and gets no heading; with seven it
    // does.
    for (int fonts : {6, 7}) {
        for (int i = 0; i < fonts; ++i)
            write_home_file("F" + std::to_string(i) + ".SFL", font_file(150, 200));
        print_font_samples();
        const std::string sent = take_printer_output();
        EXPECT_EQ(count_of(sent, "\f"), 2) << fonts << " fonts";
        const std::string page_two = "\f" + esc("E") + esc("*c1F") + esc("&l1o8d1E");
        const size_t at_break = sent.find(page_two);
        ASSERT_NE(at_break, std::string::npos) << fonts << " fonts";
        EXPECT_EQ(sent.find(esc("*c1005D")), sent.find(esc("*c1005D"), at_break)) << fonts;
        const std::string after = sent.substr(at_break + page_two.size());
        if (fonts == 6) {
            // With six fonts, page two opens straight on the sixth block at y 0, so its frame sits
            // at -5.
            EXPECT_EQ(after.rfind(esc("(10U") + esc("(s0p10.00h12.0v0s3b3T") + at(305, 30, ""), 0),
                      0u);
            EXPECT_NE(after.find(esc("*p300x-5Y")), std::string::npos);
        } else {
            EXPECT_EQ(after.rfind(esc("*p300x30Y") + esc("*c2625a220B"), 0), 0u);
        }
        // The files are removed so the seven-font pass does not also see the six from the first
        // pass.
        for (int i = 0; i < fonts; ++i)
            ASSERT_TRUE(platform::remove_file(home() + "F" + std::to_string(i) + ".SFL"));
    }
}

TEST_F(FontSamples, ShortAndUnreadableFilesLeaveNoTraceButAreCounted) {
    write_home_file("A.SFL", font_file(40, 52));
    write_home_file("B.SFL", font_file(40, 52, 999));
    write_home_file("C.SFL", font_file(40, 52));
    write_home_file("D.SFL", font_file(40, 52));
    // C's read is made to fail, and B is one byte under the minimum. Neither gets a block, but
    // both still count toward the total and the IDs.
    platform::inject_disk_fault(home() + "C.SFL", true, false);
    print_font_samples();
    const std::string sent = take_printer_output();
    EXPECT_EQ(count_of(sent, "FONT NAME: --->"), 2);
    EXPECT_EQ(count_of(sent, "B.SFL"), 0);
    EXPECT_EQ(count_of(sent, "C.SFL"), 0);
    EXPECT_NE(sent.find(esc("*c1003D")), std::string::npos);  // D keeps its place in the list
    EXPECT_TRUE(message_shown(" PRINTING FONT 02 OF 04  -->         B.SFL "));
}

TEST_F(FontSamples, AFullListKeepsTheFontsInUseAndSaysHowManyAreLeftOut) {
    // 61 .SFL files and the .USL file group 0 prints with, last by name.
    for (int i = 0; i < 61; ++i)
        write_home_file("F" + std::to_string(100 + i) + ".SFL", font_file(1, 1));
    // INUSE.USL sorts after every F file, but it is kept because group 0 uses it. The 60-font cap
    // therefore drops F159 and F160.
    write_home_file("INUSE.USL", font_file(1, 1));
    std::strcpy(setup.soft_font_name[0], "INUSE.USL");
    print_font_samples();
    const std::string sent = take_printer_output();
    EXPECT_EQ(count_of(sent, "FONT NAME: --->"), 60);
    EXPECT_EQ(count_of(sent, "FONT NAME: ---> INUSE.USL "), 1);
    EXPECT_EQ(count_of(sent, "FONT NAME: ---> F160.SFL "), 0);
    EXPECT_EQ(count_of(sent, "FONT NAME: ---> F159.SFL "), 0);
    EXPECT_TRUE(message_shown(" 2 FONT FILES NOT PRINTED - 60 AT MOST "));
}

TEST_F(FontSamples, OnlyWholeFontRecordsAreSent) {
    // A character whose data claims 200 bytes more than the file holds, then a file without a
    // font header.
    const std::string whole =
        font_file(40, 52, 1000) + "\x1b*c65E\x1b(s18W" + std::string(18, '\x7F');
    write_home_file("A.SFL", whole + "\x1b*c66E\x1b(s218W" + std::string(18, '\x7F'));
    write_home_file("B.SFL", "\f" + font_file(40, 52, 1000));
    print_font_samples();
    const std::string sent = take_printer_output();
    const std::string id = esc("*c1000D");
    EXPECT_NE(sent.find(id + whole + id + esc("*c4F")), std::string::npos) << readable(sent);
    EXPECT_EQ(count_of(sent, "FONT NAME: --->"), 1);
    EXPECT_EQ(sent.find(esc("*c1001D")), std::string::npos);
}

TEST_F(FontSamples, TheSheetsAreAJobOfTheirOwn) {
    write_home_file("A.SFL", font_file(40, 52));
    // A network printer: each job is a connection of its own.
    RawPrinter printer;
    ::setenv("TARVINEL_LPT1", printer.target().c_str(), 1);
    // The scope guard puts the printer back to attended even if an assertion fails.
    printer_set_unattended(10000);
    const ScopeExit attended([] { printer_set_unattended(0); });
    print_font_samples();
    // All of the sheet's bytes must arrive as one connection ending in a form feed and reset.
    const std::vector<std::string> jobs = printer.jobs();  // before anything closes the port
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_NE(jobs[0].find("FONT NAME: ---> A.SFL "), std::string::npos);
    EXPECT_TRUE(jobs[0].ends_with("\f" + esc("E"))) << readable(jobs[0]);
}

TEST_F(FontSamples, NoFontsNoPrinterBytes) {
    // Only font files count, so a .TXT file gives the message and no printer bytes.
    write_home_file("NOTAFONT.TXT", font_file(40, 52));
    print_font_samples();
    EXPECT_TRUE(message_shown("NO .SFL FONTS WERE FOUND!"));
    EXPECT_EQ(take_printer_output(), "");
}

TEST_F(FontSamples, EscBetweenFontsEndsTheSheet) {
    write_home_file("A.SFL", font_file(40, 52));
    write_home_file("B.SFL", font_file(40, 52));
    // Esc is pressed between fonts, so the second font is never sent, but the page still ends with
    // a form feed and reset.
    open_screen("key Esc\n");
    print_font_samples();
    const std::string sent = take_printer_output();
    EXPECT_NE(sent.find(esc("*c1000D")), std::string::npos);
    EXPECT_EQ(sent.find(esc("*c1001D")), std::string::npos);
    const std::string end = "\f" + esc("E");
    EXPECT_EQ(sent.substr(sent.size() - end.size()), end);
}

}  // namespace
