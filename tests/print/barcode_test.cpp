/*
 * Tests for the POSTNET bar code: finding a ZIP code in an address block and turning it into
 * bar-code text, checking the bars against data from an independent encoder, placing the code and
 * the FIM marks on the page, and downloading the bar-code font. postnet_text works on a fixed
 * Block of address lines, which fill() builds from a list of strings. The printing tests point
 * port 1 at a separate output file for each case and read back what was written.
 */
#include "print/barcode.h"

#include <cstring>
#include <sstream>

#include "common/printer_fixture.h"
#include "font_glyphs.h"
#include "printer/printer.h"
#include "setup/placement.h"

namespace {

using Block = char[address_line_count][address_line_size];

// The block is zeroed first, so lines past the list are empty and every copied line is terminated.
void fill(Block& block, const std::vector<std::string>& lines) {
    std::memset(block, 0, sizeof(Block));
    for (size_t l = 0; l < lines.size(); ++l) std::strcpy(block[l], lines[l].c_str());
}

std::string text_for(const std::vector<std::string>& lines) {
    Block block;
    fill(block, lines);
    return postnet_text(block);
}

// The text is "A", the digits, a correction digit and "B". The correction brings the digit sum to
// a multiple of 10: 4+3+6+0+4+1+2+3+4 = 27, so 43604-1234 gets 3. A search that fails gives "".
TEST(PostnetText, ZipSearch) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        const char* expected;
    };
    const Case cases[] = {
        {"1: five digits, correction 5 (sum 15)",
         {"JANE DOE", "1 MAIN ST", "ANYTOWN ST 12345"},
         "A123455B"},
        {"2: ZIP+4, correction 5 (sum 45)",
         {"JANE DOE", "1 MAIN ST", "ANYTOWN ST 12345-6789"},
         "A1234567895B"},
        {"3: nine digits without the hyphen are a ZIP+4",
         {"JANE DOE", "TOLEDO OH 436041234"},
         "A4360412343B"},
        {"4: a ZIP code on the first line is never found", {"12345"}, ""},
        {"5: last digit at position 3", {"JANE DOE", "X123"}, ""},
        {"6: last digit at position 4 with five digits", {"JANE DOE", "12345"}, "A123455B"},
        {"7: a room number below the city line is taken, its window has two digits",
         {"JANE DOE", "ANYTOWN ST 12345", "ROOM 12"},
         ""},
        {"8: a line below the city line with five digits in its window",
         {"JANE DOE", "ANYTOWN ST 12345", "BOX 98765"},
         "A987655B"},
        {"9: ZIP+4 window holding 7 digits", {"JANE DOE", "CITY 1--34-5678"}, ""},
        {"10: empty lines below are skipped", {"JANE DOE", "ANYTOWN 54321", "", ""}, "A543215B"},
        {"11: a digit at position 0 is never examined",
         {"JANE DOE", "ANYTOWN 00000", "7"},
         "A000000B"},
        {"12: text after the ZIP code", {"JANE DOE", "ANYTOWN 99999 USA"}, "A999995B"},
        {"13: no digit at all", {"JANE DOE", "NOWHERE"}, ""},
        {"14: seven digits after a hyphen are no ZIP code", {"JANE DOE", "1-3456789"}, ""},
        {"15: five digits after the hyphen are no ZIP+4",
         {"JANE DOE", "TOLEDO OH 43604-12345"},
         ""},
        {"16: eleven digits are no ZIP code", {"JANE DOE", "TOLEDO OH 43604123456"}, ""},
        {"17: six digits are no ZIP code", {"JANE DOE", "TOLEDO OH 436041"}, ""},
        {"18: four digits after a hyphen need five before it", {"JANE DOE", "CITY 3604-1234"}, ""},
        {"19: a ZIP+4 that continues another number is none",
         {"JANE DOE", "CITY 1-43604-1234"},
         ""},
        {"20: ZIP+4 with its hyphen, text after it",
         {"JANE DOE", "TOLEDO OH 43604-1234 USA"},
         "A4360412343B"},
        {"21: nine digits at the start of the line", {"JANE DOE", "436041234"}, "A4360412343B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(text_for(c.lines), c.expected);
    }
}

TEST(PostnetText, UnterminatedLineStaysInside) {
    Block block;
    fill(block, {"JANE DOE"});
    // The line fills all address_line_size bytes with no terminator, so the search must bound
    // itself by the line's size and not by a terminator.
    std::memset(block[5], ' ', address_line_size);  // no terminator: 40 places
    std::memcpy(block[5] + address_line_size - 5, "11111", 5);
    block[4][0] = '\0';
    // The code is the last five places of the line's own 40 bytes.
    EXPECT_EQ(postnet_text(block), "A111115B");
    // 40 digits end in no ZIP code, and the search stays inside the line.
    std::memset(block[5], '1', address_line_size);
    block[4][0] = '\0';
    EXPECT_EQ(postnet_text(block), "");
}

// Bars as an independent encoder drew them, against the bars our text prints in our font.
TEST(PostnetText, BarsMatchAnIndependentEncoder) {
    // The fixture holds a digits line followed by an upper and a lower line of hex bytes; lines
    // that are empty or start with '#' are skipped before the digits line.
    std::istringstream fixture(read_bytes(TARVINEL_TEST_DATA "/postnet_zint.txt"));
    const std::vector<uint8_t> font = expanded_font();
    std::string line;
    int checked = 0;
    while (std::getline(fixture, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::string digits = line;
        std::string upper, lower;
        std::getline(fixture, upper);
        std::getline(fixture, lower);
        SCOPED_TRACE(digits);
        std::string expected;  // F full bar, H half bar
        std::istringstream up(upper), low(lower);
        std::string up_hex, low_hex;
        int bit = 0;
        // Bits are read most significant first and only even bit positions count. A set lower bit
        // marks a bar, which is full when the upper bit is also set and half otherwise.
        while (up >> up_hex && low >> low_hex) {
            const int u = std::stoi(up_hex, nullptr, 16);
            const int l = std::stoi(low_hex, nullptr, 16);
            for (int i = 7; i >= 0; --i, ++bit) {
                if (bit % 2 == 0 && ((l >> i) & 1)) expected += ((u >> i) & 1) ? 'F' : 'H';
            }
        }
        // Nine digits get their hyphen back so the address reads as a ZIP+4 line.
        const std::string zip =
            digits.size() == 9 ? digits.substr(0, 5) + "-" + digits.substr(5) : digits;
        const std::string text = text_for({"JANE DOE", "1 MAIN ST", "ANYTOWN ST " + zip});
        // The text is the digits plus three characters: the leading 'A', the correction digit and
        // the trailing 'B'.
        ASSERT_EQ(text.size(), digits.size() + 3);
        std::string printed;
        // The frame codes 'A' and 'B' each print as one full bar; digits print the bars their
        // glyph holds.
        for (char c : text) printed += c == 'A' || c == 'B' ? "F" : printed_bars(glyph(font, c));
        EXPECT_EQ(printed, expected);
        // Five bars per digit plus two frame bars: (9 + 1) x 5 + 2 = 52 for a ZIP+4 and (5 + 1) x
        // 5 + 2 = 32 for five digits.
        EXPECT_EQ(printed.size(), digits.size() == 9 ? 52u : 32u);
        ++checked;
    }
    // Ten fixture entries must be checked, so a truncated or misread fixture file fails.
    EXPECT_EQ(checked, 10);
}

using BarcodePrintTest = PrinterTest;

// Builds the cursor-position command in the same format the printer code emits.
std::string move(int x, int y) {
    return "\x1b*p" + std::to_string(x) + "x" + std::to_string(y) + "Y";
}

std::string fim_at(int x, int y) {
    std::string s = "\x1b*c9a188B";
    // Five marks at offsets 19 x {0, 1, 4, 7, 8} = 0, 19, 76, 133 and 152 dots right of x, each a
    // move followed by a fill.
    for (int i : {0, 1, 4, 7, 8}) s += move(x + 19 * i, y) + "\x1b*c0P";
    return s;
}

TEST_F(BarcodePrintTest, BarcodeAndFim) {
    struct Case {
        const char* what;
        int position;
        int fim;
        bool return_further_right;
        const char* dest_zip_line;
        const char* return_zip_line;
        std::string expected;
    };
    // Each expected bar code selects font 205 and moves to the placement given below.
    const std::string code = "\x1b(205X" + move(2036, 1781);
    const Case cases[] = {
        {"1: bar code and FIM", 1, 1, false, "ANYTOWN 12345", "",
         code + "A123455B" + fim_at(2531, 656)},
        {"2: FIM switched off", 1, 0, false, "ANYTOWN 12345", "", code + "A123455B"},
        {"3: no bar code position", 0, 1, false, "ANYTOWN 12345", "", ""},
        {"4: no ZIP code: no FIM either", 1, 1, false, "ANYTOWN", "", ""},
        {"5: the return block lies further right", 2, 0, true, "ANYTOWN 12345", "HOMETOWN 54321",
         code + "A543215B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case writes to its own file, named after the first two characters of its label, so
        // one case's output cannot be mistaken for another's.
        const std::string file = std::string(c.what).substr(0, 2) + ".OUT";
        point_port(1, file);
        setup = factory_setup();
        setup.barcode_position = static_cast<int16_t>(c.position);
        setup.fim_codes = static_cast<int16_t>(c.fim);
        // Choice 2 selects return_addresses[2], which is the block that case 5 fills.
        setup.return_address_choice = 2;
        std::memset(setup.dest_address, 0, sizeof setup.dest_address);
        std::strcpy(setup.dest_address[0], "JANE DOE");
        std::strcpy(setup.dest_address[1], c.dest_zip_line);
        std::strcpy(setup.return_addresses[2][1], c.return_zip_line);
        // One dot past dest_x puts the return block further right, so its ZIP code 54321 is the
        // one printed.
        if (c.return_further_right) setup.return_x = static_cast<int16_t>(setup.dest_x + 1);
        Placement at;
        at.barcode_page_x = 2036;
        at.barcode_page_y = 1781;
        at.fim_page_x = 2531;
        at.fim_page_y = 656;
        print_barcode_and_fim(at);
        const std::string out = output(file);
        // output gives "<missing>" when nothing was written; the cases expecting no output read
        // that as empty.
        EXPECT_EQ(out == "<missing>" ? "" : out, c.expected);
    }
}

TEST_F(BarcodePrintTest, FontDownload) {
    const std::vector<uint8_t> font = expanded_font();
    const std::string commands_after = "\x1b*c205D\x1b*c4F";
    struct Case {
        const char* what;
        long memory;
        bool with_font;
        const char* second_message;
    };
    const Case cases[] = {
        {"1: the font between its commands", -1, true, nullptr},
        {"2: no memory: the commands alone, still counted", 1000, false, " NOT ENOUGH MEMORY "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = std::string(c.what).substr(0, 1) + ".OUT";
        point_port(1, file);
        shown_messages().clear();
        // A 1000-byte limit keeps the font from being expanded; -1 lifts the limit again right
        // after the call so later cases and tests are unaffected.
        lzw_set_memory_limit(c.memory);
        const uint16_t loaded = printer_resources_loaded;
        send_embedded_barcode_font();
        lzw_set_memory_limit(-1);
        // The resource count goes up even when only the commands are sent.
        EXPECT_EQ(printer_resources_loaded, loaded + 1);
        // The font is framed by the same commands in both cases; only the font bytes between them
        // drop out without memory.
        std::string expected = "\x1b*c205D";
        if (c.with_font) expected.append(font.begin(), font.end());
        expected += commands_after;
        EXPECT_EQ(output(file), expected);
        ASSERT_GE(shown_messages().size(), 1u);
        EXPECT_EQ(shown_messages()[0], "DOWNLOADING BARCODE FONT  4129 bytes");
        if (c.second_message) {
            ASSERT_EQ(shown_messages().size(), 2u);
            EXPECT_EQ(shown_messages()[1], c.second_message);
        } else {
            EXPECT_EQ(shown_messages().size(), 1u);
        }
    }
}

}  // namespace
