/*
 * These tests check the font-file readers. They cover the ascent and leading read from a soft
 * font's descriptor head, the point size and metrics parsed from internal font command text, the
 * full preview parse of a descriptor and its glyphs with the notes it raises, and the header and
 * record lengths that a download sends. The helpers build soft-font bytes by hand: descriptor puts
 * fields at fixed offsets, descriptor_command wraps them in ESC ) s count W, and character adds
 * ESC * c code E plus ESC ( s count W around a 16-byte character descriptor and its raster. Each
 * table test runs its rows in turn and tags every failure with the row's number and text.
 */
#include "fonts/font_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A font descriptor with the fields the program reads; the rest zero.
std::string descriptor(size_t size, int baseline, int cell_height, int orientation = 1,
                       int spacing = 1, int pitch_quarter_dots = 40,
                       int height_quarter_dots = 200) {
    std::string d(size, '\0');
    // Writes only inside the string, so a descriptor shorter than 20 bytes (size 9 in the
    // one-digit row) keeps its given length.
    auto put = [&](size_t i, int v) {
        if (i < d.size()) d[i] = static_cast<char>(v);
    };
    // The size goes in big-endian over bytes 0 and 1: 600 becomes 0x02, 0x58.
    put(0, static_cast<int>(size >> 8));
    put(1, static_cast<int>(size & 0xFF));
    put(7, baseline);
    put(11, cell_height);
    put(12, orientation);
    put(13, spacing);
    // The preview reads the pitch as this value divided by four, so 70 gives 17.
    put(17, pitch_quarter_dots);
    // Height is a big-endian pair; the preview divides it by 16, so 200 gives point size 12.
    put(18, height_quarter_dots >> 8);
    put(19, height_quarter_dots & 0xFF);
    return d;
}

std::string descriptor_command(const std::string& d, const std::string& count) {
    // The count is passed apart from the descriptor, so a test can write digits that differ in
    // length from it, such as "0064" or "9".
    return "\x1b)s" + count + "W" + d;
}

// One character: code, descriptor (left 2, top 30, width 12, height 3, delta X 48) and raster.
std::string character(int code, const std::string& raster, int delta_x = 48) {
    std::string d(16, '\0');
    d[0] = 4;
    d[2] = 14;
    d[3] = 1;
    d[4] = 1;
    d[7] = 2;
    d[9] = 30;
    d[11] = 12;
    d[13] = 3;
    // The preview reads delta X divided by four: the default 48 gives advance 12, and 36 gives 9.
    d[15] = static_cast<char>(delta_x);
    std::string body = d + raster;
    // The W count covers the 16 descriptor bytes plus the raster, so raster_a (6 bytes) gives 22.
    return "\x1b*c" + std::to_string(code) + "E\x1b(s" + std::to_string(body.size()) + "W" + body;
}

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

FontMetrics metrics_of(const std::string& file) {
    // Only the first font_metrics_head_size bytes are handed over; substr clamps, so a shorter
    // file passes all it has.
    std::vector<uint8_t> head = bytes(file.substr(0, font_metrics_head_size));
    return font_metrics_from_head(head.data(), head.size());
}

TEST(SoftFontMetrics, DescriptorCountDigitsDecideWhereTheFieldsLie) {
    struct Row {
        int number;
        const char* what;
        std::string file;
        int ascent;
        int leading;
    };
    // Only two- and three-digit counts find the fields; four or one digit give zeros. Row 5's
    // expected 45 and 58 come from the low byte of each field alone. Row 6 keeps 16 bytes: the
    // 6-byte command plus 10 descriptor bytes. That reaches the baseline at offset 7 but not the
    // cell height at offset 11.
    const Row rows[] = {
        {1, "two-digit count", descriptor_command(descriptor(64, 45, 58), "64"), 45, 58},
        {2, "three-digit count", descriptor_command(descriptor(100, 47, 61), "100"), 47, 61},
        {3, "four-digit count", descriptor_command(descriptor(64, 45, 58), "0064"), 0, 0},
        {4, "one-digit count", descriptor_command(descriptor(9, 45, 58), "9"), 0, 0},
        {5, "high bytes of the fields ignored",
         descriptor_command(std::string(6, '\x01') + std::string("\x01\x2d\x00\x00\x01\x3a", 6) +
                                std::string(58, '\0'),
                            "64"),
         45, 58},
        {6, "file cut before the cell height",
         descriptor_command(descriptor(64, 45, 58), "64").substr(0, 16), 45, 0},
        {7, "not a font at all", "hello, world", 0, 0},
    };
    for (const Row& row : rows) {
        FontMetrics m = metrics_of(row.file);
        EXPECT_EQ(m.ascent, row.ascent) << "row " << row.number << ": " << row.what;
        EXPECT_EQ(m.leading, row.leading) << "row " << row.number << ": " << row.what;
    }
}

TEST(InternalFontMetrics, PointSizeOfTheLastSizeCommand) {
    struct Row {
        int number;
        const char* what;
        const char* codes;
        int size;
        int leading;
        int ascent;
    };
    // As the rows show, a size outside 7 to 99 counts as 10 with 41 and 29. Text with no size
    // returns 0 and keeps 42 and 30, while a bare or over-long number returns 10 with 42 and 30. A
    // fraction is cut (8.5 gives 8). A bare V after a sized command leaves the earlier size in
    // force (row 15).
    const Row rows[] = {
        {1, "factory bold font", "\x1b(10U\x1b(s0p10.00h12.0v0s3b3T", 12, 49, 34},
        {2, "size text alone", "(s0p10.00h12.0v", 12, 49, 34},
        {3, "no V: keeps 30 and 42", "\x1b(s0p10.00h0s3b3T", 0, 42, 30},
        {4, "size 6 counts as 10", "\x1b(s6v", 10, 41, 29},
        {5, "size 100 counts as 10", "\x1b(s100V", 10, 41, 29},
        {6, "smallest size kept", "\x1b(s7V", 7, 29, 20},
        {7, "largest size kept", "\x1b(s99.9V", 99, 411, 288},
        {8, "fraction truncated", "\x1b(s0p16.67h8.5v", 8, 33, 23},
        {9, "no number before V", "\x1b(sV", 10, 42, 30},
        {10, "number of six characters", "\x1b(s12.000V", 10, 42, 30},
        {11, "number at the very start", "14V", 14, 58, 40},
        {12, "empty text", "", 0, 42, 30},
        // Codes typed after the ones in use: the printer prints in the last height given.
        {13, "a second command after the factory one",
         "\x1b(10U\x1b(s0p10.00h12.0v0s3b3T\x1b(s1p18v0s0b4101T", 18, 74, 52},
        {14, "a height typed after it", "\x1b(s0p10.00h12.0v0s3b3T\x1b(s8V", 8, 33, 23},
        {15, "a V after no number comes after the last size", "\x1b(s14v\x1b(sV", 14, 58, 40},
        {16, "three heights", "\x1b(s9V\x1b(s24V\x1b(s16.5v", 16, 66, 46},
    };
    for (const Row& row : rows) {
        // Starting at -1 shows that both fields are written even when no size is found, as rows 3
        // and 12 expect 42 and 30.
        FontMetrics m{-1, -1};
        EXPECT_EQ(internal_font_metrics(row.codes, m), row.size)
            << "row " << row.number << ": " << row.what;
        EXPECT_EQ(m.leading, row.leading) << "row " << row.number << ": " << row.what;
        EXPECT_EQ(m.ascent, row.ascent) << "row " << row.number << ": " << row.what;
    }
}

// Holds the result, the preview and the notes from one call to parse_font_preview.
struct Parsed {
    bool loaded;
    FontPreview preview;
    std::vector<PreviewNote> notes;
};

Parsed parse(const std::string& file) {
    Parsed p;
    std::vector<uint8_t> b = bytes(file);
    p.loaded = parse_font_preview(b.data(), b.size(), p.preview, p.notes);
    return p;
}

// Twelve bits per row take two bytes, so three rows are six bytes, matching the width 12 and
// height 3 that character() writes.
const std::string raster_a = "\xF0\x00\x0F\x00\xFF\xF0";  // 3 rows of 12 bits

TEST(FontPreview, ReadsTheDescriptorAndEachGlyph) {
    std::string file = descriptor_command(descriptor(64, 45, 58, 1, 1, 70, 200), "64") +
                       character('A', raster_a) + character('B', "\x80\x00", 36);
    Parsed p = parse(file);
    ASSERT_TRUE(p.loaded);
    EXPECT_TRUE(p.notes.empty());
    EXPECT_EQ(p.preview.point_size, 12);  // 200 / 16
    EXPECT_EQ(p.preview.pitch, 17);       // 70 / 4
    EXPECT_EQ(p.preview.proportional, 1);
    EXPECT_EQ(p.preview.orientation, 1);
    EXPECT_EQ(p.preview.baseline, 45);
    EXPECT_EQ(p.preview.cell_height, 58);
    // The preview's store holds as many bytes as the whole file.
    EXPECT_EQ(p.preview.store.size(), file.size());

    GlyphView a = p.preview.glyph('A');
    // 48 / 4.
    EXPECT_EQ(a.advance, 12);
    EXPECT_EQ(a.left_offset, 2);
    EXPECT_EQ(a.top_offset, 30);
    EXPECT_EQ(a.width, 12);
    EXPECT_EQ(a.height, 3);
    ASSERT_EQ(a.raster_size, raster_a.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.raster), a.raster_size), raster_a);
    EXPECT_EQ(p.preview.glyph('B').advance, 9);
    EXPECT_EQ(p.preview.glyph('B').raster[0], 0x80);
    // A missing code reports false, and glyph() still returns a view, with a null raster.
    EXPECT_FALSE(p.preview.has_glyph('C'));
    EXPECT_EQ(p.preview.glyph('C').raster, nullptr);
}

TEST(FontPreview, OddFilesLoadWhatTheyCanAndSayWhy) {
    const std::string head = descriptor_command(descriptor(64, 45, 58), "64");
    const std::string huge(2000, '\0');
    struct Row {
        int number;
        const char* what;
        std::string file;
        bool loaded;
        std::vector<int> glyphs;             // codes that must be present
        std::vector<int> absent;             // codes that must not be
        std::vector<PreviewNoteKind> notes;  // in order
    };
    // A count over 600 is rejected as corrupted, while exactly 600 loads. Code 0 stops the
    // reading, so B after it is absent. Code 255 is stored with a note, but 256 and 9999 are
    // dropped. Their absent codes 0 and 15 are those codes mod 256, so a wrap into one byte would
    // show. Data over the limit is skipped with too_big, and reading goes on. Row 11 drops every
    // ESC, yet B is still found.
    const Row rows[] = {
        {1, "no descriptor command", "\x1b*c65E", false, {}, {'A'}, {}},
        {2,
         "descriptor count without digits",
         "\x1b)sW" + character('A', raster_a),
         false,
         {},
         {'A'},
         {}},
        {3,
         "descriptor count above 600",
         descriptor_command(descriptor(601, 45, 58), "601"),
         false,
         {},
         {},
         {PreviewNoteKind::corrupted}},
        {4,
         "descriptor of 600 bytes",
         descriptor_command(descriptor(600, 45, 58), "600") + character('A', raster_a),
         true,
         {'A'},
         {},
         {}},
        {5,
         "code 0 ends the reading",
         head + character('A', raster_a) + character(0, "") + character('B', raster_a),
         true,
         {'A'},
         {'B'},
         {}},
        {6,
         "code 255 is reported but kept",
         head + character(255, raster_a),
         true,
         {255},
         {},
         {PreviewNoteKind::bad_code}},
        {7,
         "code 256 is reported and skipped",
         head + character(256, raster_a) + character('B', raster_a),
         true,
         {'B'},
         {0},
         {PreviewNoteKind::bad_code}},
        {8,
         "code 9999 is reported and skipped",
         head + character(9999, raster_a),
         true,
         {},
         {15},
         {PreviewNoteKind::bad_code}},
        {9,
         "data of 2000 bytes is passed over",
         head + character('A', huge) + character('B', raster_a),
         true,
         {'B'},
         {'A'},
         {PreviewNoteKind::too_big}},
        {10,
         "file ends inside a glyph",
         head + character('A', raster_a).substr(0, 20),
         true,
         {'A'},
         {},
         {}},
        {11,
         "descriptor without escapes",
         head.substr(1) + "*c66E(s18W" + std::string(18, '\0'),
         true,
         {'B'},
         {},
         {}},
    };
    for (const Row& row : rows) {
        Parsed p = parse(row.file);
        EXPECT_EQ(p.loaded, row.loaded) << "row " << row.number << ": " << row.what;
        for (int code : row.glyphs)
            EXPECT_TRUE(p.preview.has_glyph(code)) << "row " << row.number << " code " << code;
        for (int code : row.absent)
            EXPECT_FALSE(p.preview.has_glyph(code)) << "row " << row.number << " code " << code;
        // ASSERT ends the test on a count mismatch, so the index loop below stays within both
        // vectors.
        ASSERT_EQ(p.notes.size(), row.notes.size()) << "row " << row.number << ": " << row.what;
        for (size_t i = 0; i < row.notes.size(); ++i)
            EXPECT_EQ(p.notes[i].kind, row.notes[i]) << "row " << row.number;
    }
}

TEST(FontPreview, NotesCarryTheCodeAndCount) {
    std::string file = descriptor_command(descriptor(64, 45, 58), "64") + character(300, raster_a) +
                       character('A', std::string(2100, '\0'));
    Parsed p = parse(file);
    ASSERT_EQ(p.notes.size(), 2u);
    EXPECT_EQ(p.notes[0].code, 300);
    EXPECT_EQ(p.notes[1].code, 'A');
    // The count is the W value: 16 descriptor bytes plus 2100 data bytes.
    EXPECT_EQ(p.notes[1].count, 2116);
}

}  // namespace

namespace {

// font_header_length is the descriptor command's length, or 0 when no whole descriptor starts the
// file. font_records_length adds each whole character record after it and stops at anything else:
// text, a form feed, another command, or a code with no data. NUL padding straight after records
// is counted (row 2), but padding after a bare code is not (row 7).
TEST(SoftFontRecords, OnlyWholeFontRecordsFromAWholeHeader) {
    const std::string head = descriptor_command(descriptor(64, 40, 52), "64");
    const std::string a = character('A', std::string(6, '\xFF'));
    const std::string b = character('B', std::string(4, '\x81'));
    struct Row {
        int number;
        const char* what;
        std::string file;
        size_t header;   // length of the descriptor command, 0: no font
        size_t records;  // bytes a download sends
    };
    // Dropping three bytes leaves b's W count larger than what remains, so b is not counted.
    const std::string cut_b = b.substr(0, b.size() - 3);  // its data claims 3 bytes more
    const std::string nul4(4, '\0'), nul9(9, '\0');
    // A 63-byte descriptor gives no font. A 65-byte one is accepted, and every length grows by one
    // byte.
    const std::string head63 = descriptor_command(descriptor(63, 40, 52), "63");
    const std::string head65 = descriptor_command(descriptor(65, 40, 52), "65");
    // h is the header alone; with_a adds the whole record for A.
    const size_t h = head.size(), with_a = h + a.size();
    const Row rows[] = {
        {1, "a whole font", head + a + b, h, with_a + b.size()},
        {2, "NUL padding after records", head + a + nul9, h, with_a + 9},
        {3, "the last character runs past the end", head + a + cut_b, h, with_a},
        {4, "a form feed after a", head + a + "\f" + b, h, with_a},
        {5, "text after the font",
         head + a +
             "PRINTED\x1b"
             "E",
         h, with_a},
        {6, "a character code without its data", head + a + "\x1b*c66E", h, with_a},
        {7, "a code, padding, then nothing else", head + a + "\x1b*c66E" + nul4, h, with_a},
        {8, "another command between characters", head + a + "\x1b*c201D" + b, h, with_a},
        {9, "no font header", a + b, 0, 0},
        {10, "an empty file", "", 0, 0},
        {11, "a text file named .SFL", "HELLO\fWORLD\f", 0, 0},
        {12, "the descriptor runs past the end", head.substr(0, 50), 0, 0},
        {13, "a descriptor of 63 bytes", head63 + a, 0, 0},
        {14, "no ESC before the command", head.substr(1) + a, 0, 0},
        {15, "a count without digits", "\x1b)sW" + descriptor(64, 40, 52), 0, 0},
        {16, "a descriptor of 65 bytes, then a", head65 + a, h + 1, with_a + 1},
    };
    for (const Row& row : rows) {
        const std::vector<uint8_t> file = bytes(row.file);
        EXPECT_EQ(font_header_length(file.data(), file.size()), row.header)
            << "row " << row.number << ": " << row.what;
        EXPECT_EQ(font_records_length(file.data(), file.size()), row.records)
            << "row " << row.number << ": " << row.what;
    }
}

}  // namespace
