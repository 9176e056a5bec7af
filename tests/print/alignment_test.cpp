/*
 * Tests for the printer alignment feature: the raw and adjusted alignment sheets, the text form of
 * a correction value, and the menu that prints sheets and edits the stored corrections. The sheet
 * tests run print_alignment_sheet against the fixture's captured printer output and compare escape
 * sequences and cursor positions. The menu tests feed a key script through open_screen, run
 * alignment_menu until the script's final Esc or a reset ends it, and then check
 * setup.horizontal_adjust, setup.vertical_adjust, the messages shown and what was printed. Setup
 * values carry over between runs unless a test sets them again, so most rows start by restoring
 * known values.
 */
#include "print/alignment.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "common/headless_screen.h"
#include "common/print_fixture.h"

namespace {

// The cursor moves of a stream, in order.
std::vector<std::pair<int, int>> cursor_moves(const std::string& out) {
    // Each match yields the signed x and y of one cursor-position command, in stream order. A
    // command that sets only x or only y does not match and is left out.
    std::vector<std::pair<int, int>> moves;
    // Built once because building a std::regex is costly. The two capture groups accept a leading
    // minus, so moves pushed off the page by a negative correction still parse.
    static const std::regex move("\033\\*p(-?\\d+)x(-?\\d+)Y");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), move); it != std::sregex_iterator();
         ++it)
        moves.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
    return moves;
}

class AlignmentSheet : public PrintFixture {
protected:
    // Stores the two corrections as int16_t before printing, so the adjusted sheet reads them from
    // setup just as the menu would leave them.
    std::string sheet(bool adjusted, int h, int v) {
        setup.horizontal_adjust = static_cast<int16_t>(h);
        setup.vertical_adjust = static_cast<int16_t>(v);
        print_alignment_sheet(adjusted);
        return take_printer_output();
    }
};

TEST_F(AlignmentSheet, RawSheetBytes) {
    // A nonzero count stands for fonts already loaded on the printer. The raw sheet must clear it,
    // because its opening reset drops whatever the printer held.
    printer_resources_loaded = 5;
    const std::string out = sheet(false, 0, 0);
    // The prefix covers the printer reset, the page set-up and font selection, and the first two
    // instruction lines. Only a prefix is compared exactly; the scales are checked by fragment
    // below.
    const std::string head =
        "\033E\033&l1o8d0e01h1X\033&a0l0M\033(10U\033(s0p16.67h8.5v0s0b0T"
        "\033*p410x700Y    ====== FOLLOW THESE INSTRUCTIONS TO ALIGN YOUR PRINTER ====== "
        "\033*p410x740Y1 - USE AN 8.5 by 11 inch piece of paper, NOT an envelope.";
    EXPECT_EQ(out.substr(0, head.size()), head) << readable(out);
    EXPECT_EQ(printer_resources_loaded, 0);  // the reset dropped the envelope fonts
    const char* const present[] = {
        "\033*p410x1020Y    ** It is NORMAL for about a 20 dot variance in the HZ alignment.",
        // above the centre line: VT-000 .. VT-120
        "\033*p300x1275Y\033*c1350a1b100g2P\033*p190x1280YVT-000",
        "\033*p1200x1155Y\033*c450a1b100g2P\033*p1090x1160YVT-120",
        // right of the centre: +000 .. +120
        "\033*p1650x300Y\033*c975b1a100g2P\033*p1645x265YHZ\033*p1645x295Y+000",
        "\033*p1770x780Y\033*c495b1a100g2P\033*p1765x745YHZ\033*p1765x775Y+120",
        // left of the centre: -000 .. -120
        "\033*p1650x1275Y\033*c975b1a100g2P\033*p1617x2272YHZ\033*p1585x2300Y-000",
        "\033*p1530x1275Y\033*c495b1a100g2P\033*p1497x1792YHZ\033*p1465x1820Y-120",
        // below the centre line: VT+000 .. VT+120
        "\033*p1650x1275Y\033*c1350a1b100g2P\033*p3005x1290YVT+000",
        "\033*p1650x1395Y\033*c450a1b100g2P\033*p2105x1410YVT+120",
    };
    // Each fragment pairs a scale's first rule with its label, so a rule drawn at the wrong place
    // or with the wrong label fails here.
    for (const char* s : present) EXPECT_NE(out.find(s), std::string::npos) << readable(s);
    // Four scales, each marked 000 to 120 in steps of 20, give 7 rules apiece: 4 x 7 = 28.
    EXPECT_EQ(count_of(out, "100g2P"), 28);
    // Each intermediate label occurs once; a repeated or skipped step changes the count.
    for (const char* label : {"YVT-020", "YVT-100", "Y+040", "Y-080", "YVT+060"})
        EXPECT_EQ(count_of(out, label), 1) << label;
    // One form feed, at the very end, so the sheet ejects as a single page.
    EXPECT_EQ(out.back(), '\f');
    EXPECT_EQ(count_of(out, "\f"), 1);

    // The raw sheet ignores stored corrections.
    EXPECT_EQ(readable(sheet(false, 40, -60)), readable(out));
}

TEST_F(AlignmentSheet, AdjustedSheetShiftsTheScalesNotTheText) {
    // The raw sheet with no corrections is the baseline that every adjusted move is compared with.
    const std::string raw = sheet(false, 0, 0);
    const std::string out = sheet(true, 20, -40);
    const std::string head =
        "\033E\033&l1o8d0e01h1X\033&a0l0M\033(10U\033(s0p16.67h8.5v0s0b0T"
        "\033*p410x700Y  ===== ALIGNMENT VERIFICATION SHEET ===== "
        "\033*p410x740Y (USE 8.5 x 11 INCH PAPER, NOT AN ENVELOPE)"
        "\033*p410x780Y FOLD THIS PAPER IN HALF TO VERIFY THAT YOU HAVE SET YOUR"
        "\033*p410x820Y HORIZONTAL AND VERTICAL ALIGNMENT VALUES PROPERLY."
        // the zero marks cross at (1670, 1235)
        "\033*p320x1235Y\033*c1350a1b100g2P";
    // The adjusted sheet's first rule sits at (320, 1235) where the raw sheet's sits at (300,
    // 1275): 300 + 20 = 320 and 1275 - 40 = 1235.
    EXPECT_EQ(out.substr(0, head.size()), head) << readable(out);
    // The horizontal zero rule moves from (1650, 300) to (1650 + 20, 300 - 40) = (1670, 260).
    EXPECT_NE(out.find("\033*p1670x260Y\033*c975b1a100g2P"), std::string::npos);
    EXPECT_NE(out.find("\033*p1670x1235Y\033*c975b1a100g2P"), std::string::npos);

    // Every scale move is the raw sheet's, shifted by the corrections.
    const auto raw_moves = cursor_moves(raw);
    // The moves are paired by index once the leading text moves are skipped. A scale emitted in a
    // different order would fail even if its positions were right.
    const auto moves = cursor_moves(out);
    // These are the counts of leading cursor moves that position text lines rather than scale
    // parts: 9 on the raw sheet, 4 on the adjusted one.
    const size_t raw_text = 9, adjusted_text = 4;  // instruction lines
    // Both sheets must then have the same number of scale moves. Without this check the loop below
    // could index past the end of raw_moves.
    ASSERT_EQ(moves.size() - adjusted_text, raw_moves.size() - raw_text);
    for (size_t k = 0; k + adjusted_text < moves.size(); ++k) {
        // Horizontal moves shift by +20 and vertical moves by -40, the values passed to
        // sheet(true, 20, -40).
        EXPECT_EQ(moves[adjusted_text + k].first, raw_moves[raw_text + k].first + 20) << k;
        EXPECT_EQ(moves[adjusted_text + k].second, raw_moves[raw_text + k].second - 40) << k;
    }
}

TEST_F(AlignmentSheet, BusyPrinterGetsNothing) {
    ::setenv("TARVINEL_LPT1", "none", 1);
    // With LPT1 set to "none" the port counts as unavailable, so the job must cancel before
    // writing anything.
    print_alignment_sheet(true);
    ::setenv("TARVINEL_LPT1", (home() + "LPT1.PCL").c_str(), 1);
    // The port variable is pointed back at home()+"LPT1.PCL" before this read, so the read uses
    // the fixture's output file.
    EXPECT_EQ(take_printer_output(), "");
    EXPECT_TRUE(message_shown(" PRINTER BUSY OR OFFLINE - JOB CANCELLED "));
}

TEST(AdjustmentText, FormatAndParse) {
    struct Row {
        int value;
        const char* text;
    };
    // Non-negative values are padded to three digits ("007"); negatives keep the minus and their
    // own digits ("-20", "-120"). Every row must also parse back to its value.
    for (const Row& r : {Row{0, "000"}, Row{20, "020"}, Row{-20, "-20"}, Row{120, "120"},
                         Row{-120, "-120"}, Row{7, "007"}}) {
        // Eight bytes hold the longest text, "-120", and its terminator with room to spare.
        char field[8];
        format_adjustment(r.value, field);
        EXPECT_STREQ(field, r.text);
        EXPECT_EQ(parse_adjustment(field), r.value) << r.text;
    }
    struct Parse {
        const char* text;
        std::optional<int> value;
    };
    // Values outside -120..120, an empty text or a lone sign give nullopt. A single leading sign,
    // leading or trailing spaces and leading zeros are accepted; anything else around the digits
    // is refused.
    const Parse rows[] = {
        {"121", std::nullopt},
        {"-121", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"-", std::nullopt},
        {"-120", -120},
        {"+15", 15},
        {" 9", 9},
        // The whole text must be the number: "000-" is what typing -40 after 000 once left.
        {"12a", std::nullopt},
        {"000-", std::nullopt},
        {"1 2", std::nullopt},
        {"- 5", std::nullopt},
        {"+-5", std::nullopt},
        {"20 ", 20},
        {"0002", 2},
    };
    for (const Parse& r : rows) EXPECT_EQ(parse_adjustment(r.text), r.value) << r.text;
}

class AlignmentMenu : public PrintFixture {};

TEST_F(AlignmentMenu, CorrectionFieldEntries) {
    struct Row {
        const char* what;
        const char* keys;  // after the menu opened
        int horizontal, vertical;
    };
    // Both corrections start at 30 and -30.
    const Row rows[] = {
        {"1 121 is out of range", "key 3\nkey Ctrl-Y\ntype 121\nkey Enter\n", 30, -30},
        {"2 -121 is out of range", "key 3\nkey Ctrl-Y\ntype -121\nkey Enter\n", 30, -30},
        {"3 an emptied field", "key 3\nkey Ctrl-Y\nkey Enter\n", 30, -30},
        {"4 not a number", "key 3\nkey Ctrl-Y\ntype abc\nkey Enter\n", 30, -30},
        {"5 -120 is stored", "key 3\nkey Ctrl-Y\ntype -120\nkey Enter\n", -120, -30},
        {"6 Esc changes nothing", "key 3\nkey Ctrl-Y\ntype 50\nkey Esc\n", 30, -30},
        {"7 the vertical value", "key 4\nkey Ctrl-Y\ntype 45\nkey Enter\n", 30, 45},
        {"8 a right click changes nothing", "key 4\nkey Ctrl-Y\ntype 45\nrclick\n", 30, -30},
    };
    // Each row starts from horizontal 30 and vertical -30. Unchanged values prove that a refused,
    // empty or cancelled entry stores nothing.
    for (const Row& row : rows) {
        setup.horizontal_adjust = 30;
        setup.vertical_adjust = -30;
        // The trailing Esc closes the menu, so alignment_menu returns once the row's keys are used
        // up.
        open_screen(std::string(row.keys) + "key Esc\n");
        alignment_menu();
        EXPECT_EQ(setup.horizontal_adjust, row.horizontal) << row.what;
        EXPECT_EQ(setup.vertical_adjust, row.vertical) << row.what;
        // After every row, window 8 must carry the copies prompt as its title.
        EXPECT_EQ(window_table[8].title, " ENTER NUMBER OF COPIES (DIGITS ONLY) ") << row.what;
    }
    // No row chooses a sheet, so the whole loop prints nothing.
    EXPECT_EQ(take_printer_output(), "");
}

// The field shows the correction in use; the first character typed replaces it, while an
// arrow, End or Backspace first edits it as shown. A text that is not wholly a number in range
// is refused with a message.
TEST_F(AlignmentMenu, TypingReplacesTheShownValue) {
    // The message is expected only for the rows marked refused; clearing the messages each row
    // keeps a refusal from leaking into later rows.
    const char* const refusal = " ERROR: ENTER A NUMBER FROM -120 TO 120 - NOTHING CHANGED ";
    struct Row {
        const char* what;
        const char* keys;  // after the menu opened; the horizontal correction starts at 30
        int horizontal;
        bool refused;
    };
    // The field shows 30 as "030". Row 4: End then Backspace gives "03", and typing 5 gives "035"
    // = 35. Row 5: Left places the cursor before the last 0, so typing 5 gives "0350" = 350, out
    // of range.
    const Row rows[] = {
        {"1 typed over", "key 3\ntype 20\nkey Enter\n", 20, false},
        {"2 a negative one", "key 3\ntype -40\nkey Enter\n", -40, false},
        {"3 kept with Enter", "key 3\nkey Enter\n", 30, false},
        {"4 edited after End", "key 3\nkey End\nkey Backspace\ntype 5\nkey Enter\n", 35, false},
        {"5 edited after Left", "key 3\nkey Left\ntype 5\nkey Enter\n", 30, true},  // 0350
        {"6 not wholly a number", "key 3\ntype 12a\nkey Enter\n", 30, true},
        {"7 sign after digits", "key 3\nkey End\ntype -\nkey Enter\n", 30, true},  // 030-
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        setup.horizontal_adjust = 30;
        setup.vertical_adjust = -30;
        // message_shown looks through every recorded message, so they are cleared to tie each
        // result to its own row.
        shown_messages().clear();
        open_screen(std::string(row.keys) + "key Esc\n");
        alignment_menu();
        EXPECT_EQ(setup.horizontal_adjust, row.horizontal);
        EXPECT_EQ(setup.vertical_adjust, -30);
        EXPECT_EQ(message_shown(refusal), row.refused);
    }
}

TEST_F(AlignmentMenu, HighlightLeadsThroughTheSteps) {
    // Raw sheet; Enter then takes the highlighted item each time: horizontal, vertical, then
    // the adjusted sheet; Esc leaves.
    open_screen(
        "key 1\n"
        "key Enter\nkey Ctrl-Y\ntype 7\nkey Enter\n"
        "key Enter\nkey Ctrl-Y\ntype -8\nkey Enter\n"
        "key Enter\n"
        "key Esc\n");
    alignment_menu();
    EXPECT_EQ(setup.horizontal_adjust, 7);
    EXPECT_EQ(setup.vertical_adjust, -8);
    const std::string out = take_printer_output();
    // Two form feeds mean two sheets: the raw one from key 1 and the adjusted one chosen at the
    // end.
    EXPECT_EQ(count_of(out, "\f"), 2);
    const size_t raw = out.find("FOLLOW THESE INSTRUCTIONS");
    const size_t adjusted = out.find("ALIGNMENT VERIFICATION SHEET");
    ASSERT_NE(raw, std::string::npos);
    ASSERT_NE(adjusted, std::string::npos);
    // The raw sheet must come first, because the menu prints sheets in the order they are chosen.
    EXPECT_LT(raw, adjusted);
    // Searching from the adjusted sheet's start, the first rule sits at (1650 + 7, 1275 - 8) =
    // (1657, 1267).
    EXPECT_NE(out.find("\033*p1657x1267Y\033*c1350a1b100g2P", adjusted), std::string::npos);

    // A failed entry keeps the highlight: Enter asks for the same value again.
    open_screen(
        "key 3\nkey Ctrl-Y\ntype 999\nkey Enter\n"
        "key Enter\nkey Ctrl-Y\ntype 11\nkey Enter\n"
        "key Esc\n");
    // The vertical value keeps -8 from the first script, because setup is not restored between the
    // two runs.
    alignment_menu();
    EXPECT_EQ(setup.horizontal_adjust, 11);
    EXPECT_EQ(setup.vertical_adjust, -8);
}

TEST_F(AlignmentMenu, ResetSetsBothToZeroAndLeaves) {
    setup.horizontal_adjust = 40;
    setup.vertical_adjust = -12;
    // The script has no Esc, so the menu has to end on the reset key alone.
    open_screen("key 5\n");  // nothing more: the menu must have ended
    alignment_menu();
    EXPECT_EQ(setup.horizontal_adjust, 0);
    EXPECT_EQ(setup.vertical_adjust, 0);
    EXPECT_EQ(take_printer_output(), "");
}

}  // namespace
