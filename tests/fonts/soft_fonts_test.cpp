/*
 * Tests soft-font handling on a PrintFixture: downloading a font file to the printer, refusing
 * damaged or unusable files, working out each font group's line metrics, and loading a glyph
 * preview. The helpers font_with and character build small PCL font files in memory: a 64-byte
 * descriptor after ESC )s64W, followed by character records, each an ESC *c<code>E code command
 * and an ESC (s<count>W data block. Each test writes files into the fixture's home and calls the
 * function under test. It then checks the printer output, the shown messages, the message stack
 * depth and the printer_resources_loaded counter.
 */
#include "fonts/soft_fonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/print_fixture.h"

namespace {

// Bytes 0-1 hold the descriptor's own size as a big-endian 64. Bytes 7 and 11 are the low bytes of
// the 16-bit baseline (6-7) and cell height (10-11) fields, so values above 255 would wrap. Byte
// 12 is set to 1, the value the PCL reader in made_font_test checks as landscape.
std::string font_with(int baseline, int cell_height, const std::string& characters = "") {
    std::string d(64, '\0');
    d[1] = 64;
    d[7] = static_cast<char>(baseline);
    d[11] = static_cast<char>(cell_height);
    d[12] = 1;
    return "\x1b)s64W" + d + characters;
}

// A character record of count bytes of data: a bitmap descriptor eight dots wide and as many
// rows high as the rest of the data holds.
std::string character(int code, size_t count) {
    // Because the width is 8 dots, each raster row is one byte, so the 16-byte descriptor leaves
    // count - 16 rows. For example, character('A', 18) gives 2 rows. The height is stored in one
    // byte, so a count above 271 would wrap.
    std::string data(count, '\0');
    data[0] = 4;                               // format
    data[2] = 14;                              // descriptor size
    data[3] = 1;                               // class: bitmap
    data[11] = 8;                              // width
    data[13] = static_cast<char>(count - 16);  // height
    return "\x1b*c" + std::to_string(code) + "E\x1b(s" + std::to_string(count) + "W" + data;
}

using SoftFonts = PrintFixture;

// The file must go out byte for byte, between two ESC *c<id>D commands and a closing ESC *c4F. A
// successful download counts one loaded resource and leaves no message on the stack.
TEST_F(SoftFonts, DownloadSendsTheFileUnchangedUnderItsId) {
    const std::string file = font_with(40, 52, character('A', 18));
    write_home_file("MINE.SFL", file);
    download_soft_font("MINE.SFL", 203);
    EXPECT_EQ(readable(take_printer_output()),
              readable("\x1b*c203D" + file + "\x1b*c203D\x1b*c4F"));
    EXPECT_EQ(printer_resources_loaded, 1);
    EXPECT_TRUE(message_shown(" DOWNLOADING FONT:      MINE.SFL "));
    EXPECT_EQ(message_stack_depth(), 0);
}

// Rows 1-10 must send nothing at all and report the file as corrupted. Rows 11 and 12 show what is
// tolerated: NUL bytes between records are sent as they are, while a trailing CR LF and Ctrl-Z are
// dropped from the bytes sent.
TEST_F(SoftFonts, ADamagedFileIsNeverSent) {
    const std::string a = character('A', 18), b = character('B', 24);
    const std::string head = font_with(40, 52);
    std::string wrong_rows = b;  // its descriptor claims one row more than its data hold
    // b's 24 data bytes sit at the end of its string, so the index adds 13 to reach the height
    // byte. Setting it to 9 claims one row more than the 8 rows that 24 - 16 bytes hold.
    wrong_rows[wrong_rows.size() - 24 + 13] = 9;
    std::string wrong_format = b;  // not a character descriptor
    // The first data byte is the format, which character() sets to 4.
    wrong_format[wrong_format.size() - 24] = 0;
    std::string small_descriptor = head;  // the descriptor's own size under 64
    // The 6-byte ESC )s64W prefix shifts descriptor byte d[1], the low byte of the size field, to
    // index 7.
    small_descriptor[7] = 63;
    struct Row {
        int number;
        const char* what;
        std::string file;
        std::string sent;  // the font's bytes between the ID commands; "-": nothing at all
    };
    // Removing the last 5 bytes makes the (s24W count run past the end of the file.
    const std::string cut_b = b.substr(0, b.size() - 5);  // its data claims 5 bytes more
    // These 40 bytes are the 6 command bytes plus 34 of the 64 descriptor bytes.
    const std::string cut_head = head.substr(0, 40);
    const Row rows[] = {
        {1, "the last character claims more bytes", head + a + cut_b, "-"},
        {2, "a form feed inside the font", head + a + "\f" + b, "-"},
        {3, "a reset after the records",
         head + a +
             "\x1b"
             "E",
         "-"},
        {4, "no font header", "\f\f\fTEXT\f", "-"},
        {5, "a descriptor cut by the file's end", cut_head, "-"},
        {6, "a character's rows not its data's length", head + a + wrong_rows, "-"},
        {7, "character data that is no character", head + a + wrong_format, "-"},
        {8, "a character code without its data", head + a + "\x1b*c66E", "-"},
        {9, "data without a character code", head + a + b.substr(b.find("\x1b(s")), "-"},
        {10, "the descriptor's own size under 64", small_descriptor + a, "-"},
        {11, "NUL padding between records", head + a + std::string(3, '\0') + b,
         head + a + std::string(3, '\0') + b},
        {12, "a DOS end of file after the records", head + a + b + "\r\n\x1a", head + a + b},
    };
    // The error message names the full path, not only the bare file name.
    const std::string path = home() + "HURT.SFL";
    // Every row rewrites the same file, so the messages and the resource counter are reset first
    // to keep one row's results out of the next.
    for (const Row& row : rows) {
        shown_messages().clear();
        printer_resources_loaded = 0;
        write_home_file("HURT.SFL", row.file);
        download_soft_font("HURT.SFL", 202);
        const std::string sent = take_printer_output();
        if (row.sent == "-") {
            EXPECT_EQ(sent, "") << "row " << row.number << ": " << row.what;
            EXPECT_TRUE(message_shown(" ERROR: FONT " + path + " IS CORRUPTED "))
                << "row " << row.number << ": " << row.what;
            EXPECT_EQ(printer_resources_loaded, 0) << "row " << row.number;
        } else {
            EXPECT_EQ(readable(sent), readable("\x1b*c202D" + row.sent + "\x1b*c202D\x1b*c4F"))
                << "row " << row.number << ": " << row.what;
            EXPECT_EQ(printer_resources_loaded, 1) << "row " << row.number;
        }
        EXPECT_EQ(message_stack_depth(), 0) << "row " << row.number;
    }
}

// All three names must fail the same way: the message joins home() and the name as given, and
// nothing is sent or loaded.
TEST_F(SoftFonts, DownloadOfAnUnusableNameSendsNothing) {
    struct Row {
        int number;
        const char* what;
        const char* name;
    };
    const Row rows[] = {
        {1, "missing file", "GONE.SFL"},
        {2, "a path, not a bare name", "../MINE.SFL"},
        {3, "a directory", "FONTDIR.SFL"},
    };
    write_home_file("MINE.SFL", font_with(40, 52));
    // The directory carries a font-like name, so only the kind of entry makes it unusable.
    std::filesystem::create_directory(home() + "FONTDIR.SFL");
    for (const Row& row : rows) {
        shown_messages().clear();
        download_soft_font(row.name, 200);
        EXPECT_EQ(take_printer_output(), "") << "row " << row.number << ": " << row.what;
        EXPECT_TRUE(message_shown(" ERROR: CANNOT FIND FONT " + home() + row.name + " "))
            << "row " << row.number << ": " << row.what;
        EXPECT_EQ(printer_resources_loaded, 0) << "row " << row.number;
    }
}

// Each soft group takes its ascent from the descriptor baseline. Its leading is the cell height
// scaled by that group's spacing percent, with the fraction dropped: 52 × 80% = 41.6 gives 41, 43
// × 120% = 51.6 gives 51, 54 × 90% = 48.6 gives 48, and 45 × 110% = 49.5 gives 49. Group 4 has no
// soft font and takes the fixed values 34 and 49.
TEST_F(SoftFonts, LineMetricsOfTheFiveGroups) {
    write_home_file("TVLTB12.SFL", font_with(40, 52));
    write_home_file("TVLTB10.SFL", font_with(33, 43));
    write_home_file("TVLHB12.SFL", font_with(41, 54));
    write_home_file("TVLHB10.SFL", font_with(34, 45));
    setup.return_top_spacing = 80;
    setup.return_next_spacing = 120;
    setup.dest_top_spacing = 90;
    setup.dest_next_spacing = 110;
    // The file is written as TVLHB10.SFL, so this lower-case name only matches if the lookup
    // ignores letter case.
    std::strcpy(setup.soft_font_name[3], "tvlhb10.sfl");  // found in any letter case
    setup.font_is_soft[4] = 0;
    compute_line_metrics();
    const int ascent[] = {40, 33, 41, 34, 34};
    const int leading[] = {41, 51, 48, 49,
                           49};  // 52 x 80 %, 43 x 120 %, 54 x 90 %, 45 x 110 %, 12 point
    for (int g = 0; g < font_group_count; ++g) {
        EXPECT_EQ(group_ascent[g], ascent[g]) << "group " << g;
        EXPECT_EQ(group_leading[g], leading[g]) << "group " << g;
    }
    // A group whose font file cannot be found gets zero for both ascent and leading.
    std::strcpy(setup.soft_font_name[0], "MISSING.SFL");
    compute_line_metrics();
    EXPECT_EQ(group_ascent[0], 0);
    EXPECT_EQ(group_leading[0], 0);
    // A name that contains a path is refused and yields zero metrics, even though the file exists
    // one level up from it.
    EXPECT_EQ(read_font_metrics("../TVLTB12.SFL").leading, 0);
}

// Row 2 shows that a file with no descriptor still returns an empty store and shows no message.
// Row 3 shows that an oversized descriptor is reported but a store still comes back. In row 4,
// code 300 and the 2000-byte 'B' are each reported and skipped, while 'C', which follows them, is
// still loaded and the descriptor's baseline of 40 is kept.
TEST_F(SoftFonts, PreviewLoadsGlyphsAndReportsOddCharacters) {
    struct Row {
        int number;
        const char* what;
        std::string file;  // empty: no file
        bool store;        // a store comes back
        std::vector<std::string> messages;
    };
    const std::string path = home() + "VIEW.SFL";
    const std::string long_descriptor = "\x1b)s700W" + std::string(700, '\0');
    const std::string odd_characters =
        font_with(40, 52, character(300, 18) + character('B', 2000) + character('C', 18));
    const Row rows[] = {
        {1, "missing file", "", false, {" ERROR: FONT " + path + " IS MISSING! "}},
        {2, "no descriptor: empty store, no message", "plain text", true, {}},
        {3,
         "descriptor too long",
         long_descriptor,
         true,
         {" ERROR: FONT " + path + " IS CORRUPTED "}},
        {4,
         "codes above 254 and data too big",
         odd_characters,
         true,
         {" CHAR CODE 300W IS <0 OR >254 ", " CHAR 66  DATA 2000W IS TOO BIG "}},
    };
    for (const Row& row : rows) {
        shown_messages().clear();
        // The old file is removed first, so row 1 really finds no file and no later row reads an
        // earlier row's file.
        platform::remove_file(path);
        if (!row.file.empty()) write_home_file("VIEW.SFL", row.file);
        const FontPreview* p = load_font_preview(path.c_str());
        EXPECT_EQ(p != nullptr, row.store) << "row " << row.number << ": " << row.what;
        EXPECT_EQ(shown_messages(), row.messages) << "row " << row.number << ": " << row.what;
        if (row.number == 4 && p) {
            EXPECT_TRUE(p->has_glyph('C'));
            EXPECT_FALSE(p->has_glyph('B'));
            EXPECT_EQ(p->baseline, 40);
        }
        // The store is released after every row, before the next load_font_preview call.
        release_font_preview();
    }
}

}  // namespace
