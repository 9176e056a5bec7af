// The setup record's byte layout, factory defaults, default positions and the making safe of
// records read from disk.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "setup/placement.h"
#include "setup/setup.h"

namespace {

// The buffer is exactly setup_record_size bytes, because serialize_setup receives only a pointer.
std::vector<uint8_t> bytes_of(const Setup& s) {
    std::vector<uint8_t> bytes(setup_record_size);
    serialize_setup(s, bytes.data());
    return bytes;
}

// Reads a little-endian 16-bit word and sign-extends it through int16_t. Bytes 0x4C 0x04 give
// 1100, and 0xFF 0xFF give -1.
int word_at(const std::vector<uint8_t>& b, int offset) {
    return static_cast<int16_t>(b[offset] | (b[offset + 1] << 8));
}

// A field of the factory record: a word (text == nullptr) or a text padded with zeros.
struct FactoryField {
    const char* what;
    int offset;
    int width;
    int word;
    const char* text;
};

// The two code texts differ in one character only. The factory groups alternate them, starting and
// ending with the first.
const char bold_usa[] = "\x1B(10U\x1B(s0p10.00h12.0v0s3b3T";
const char medium_usa[] = "\x1B(10U\x1B(s0p10.00h12.0v0s0b3T";

const FactoryField factory_fields[] = {
    /*  1 */ {"text_colour", 0, 2, 14, nullptr},
    /*  2 */ {"text_background_colour", 2, 2, 0, nullptr},
    /*  3 */ {"screen_fill_colour", 4, 2, 1, nullptr},
    /*  4 */ {"screen_fill_pattern", 6, 2, 10, nullptr},
    /*  5 */ {"envelope_size", 8, 2, 6, nullptr},
    /*  6 */ {"custom_height_inches", 10, 2, 4, nullptr},
    /*  7 */ {"custom_height_eighths", 12, 2, 1, nullptr},
    /*  8 */ {"custom_width_inches", 14, 2, 9, nullptr},
    /*  9 */ {"custom_width_eighths", 16, 2, 4, nullptr},
    /* 10 */ {"return_top_spacing", 18, 2, 100, nullptr},
    /* 11 */ {"return_next_spacing", 20, 2, 100, nullptr},
    /* 12 */ {"dest_top_spacing", 22, 2, 100, nullptr},
    /* 13 */ {"dest_next_spacing", 24, 2, 100, nullptr},
    /* 14 */ {"envelope_height", 26, 2, 1237, nullptr},
    /* 15 */ {"envelope_width", 28, 2, 2850, nullptr},
    /* 16 */ {"return_x", 30, 2, 100, nullptr},
    /* 17 */ {"return_y", 32, 2, 70, nullptr},
    /* 18 */ {"dest_x", 34, 2, 1275, nullptr},
    /* 19 */ {"dest_y", 36, 2, 568, nullptr},
    /* 20 */ {"attention_x", 38, 2, 100, nullptr},
    /* 21 */ {"attention_y", 40, 2, 1087, nullptr},
    /* 22 */ {"picture_x[0]", 42, 2, 100, nullptr},
    /* 23 */ {"picture_y[0]", 44, 2, 100, nullptr},
    /* 24 */ {"picture_x[1]", 46, 2, 100, nullptr},
    /* 25 */ {"picture_y[1]", 48, 2, 100, nullptr},
    /* 26 */ {"picture_x[2]", 50, 2, 100, nullptr},
    /* 27 */ {"picture_y[2]", 52, 2, 100, nullptr},
    /* 28 */ {"picture_x[3]", 54, 2, 100, nullptr},
    /* 29 */ {"picture_y[3]", 56, 2, 100, nullptr},
    /* 30 */ {"tray", 58, 2, 2, nullptr},
    /* 31 */ {"printer_port", 60, 2, 0, nullptr},
    /* 32 */ {"printer_type", 62, 2, 1, nullptr},
    /* 33 */ {"soft_font_name[0]", 64, 13, 0, "TVLTB12.SFL"},
    /* 34 */ {"soft_font_name[1]", 77, 13, 0, "TVLTB10.SFL"},
    /* 35 */ {"soft_font_name[2]", 90, 13, 0, "TVLHB12.SFL"},
    /* 36 */ {"soft_font_name[3]", 103, 13, 0, "TVLHB10.SFL"},
    /* 37 */ {"soft_font_name[4]", 116, 13, 0, "TVLHB12.SFL"},
    /* 38 */ {"internal_font_codes[0]", 129, 60, 0, bold_usa},
    /* 39 */ {"internal_font_codes[1]", 189, 60, 0, medium_usa},
    /* 40 */ {"internal_font_codes[2]", 249, 60, 0, bold_usa},
    /* 41 */ {"internal_font_codes[3]", 309, 60, 0, medium_usa},
    /* 42 */ {"internal_font_codes[4]", 369, 60, 0, bold_usa},
    /* 43 */ {"font_is_soft[0]", 429, 2, 1, nullptr},
    /* 44 */ {"font_is_soft[1]", 431, 2, 1, nullptr},
    /* 45 */ {"font_is_soft[2]", 433, 2, 1, nullptr},
    /* 46 */ {"font_is_soft[3]", 435, 2, 1, nullptr},
    /* 47 */ {"font_is_soft[4]", 437, 2, 1, nullptr},
    /* 48 */ {"mail_list_name", 439, 13, 0, "TVL.ML"},
    /* 49 */ {"mail_list_insert_order", 452, 1, 0, nullptr},
    /* 50 */ {"mail_list_search_key", 453, 1, 1, nullptr},
    /* 51 */ {"return_address_choice", 454, 2, 0, nullptr},
    /* 52 */ {"return_addresses[0][0]", 456, 40, 0, "RETURN ADDRESS 1"},
    /* 53 */ {"return_addresses[1][0]", 696, 40, 0, "RETURN ADDRESS 2"},
    /* 54 */ {"return_addresses[2][0]", 936, 40, 0, "RETURN ADDRESS 3"},
    /* 55 */ {"return_addresses[3][0]", 1176, 40, 0, "RETURN ADDRESS 4"},
    /* 56 */ {"return_addresses[4][0]", 1416, 40, 0, "RETURN ADDRESS 5"},
    /* 57 */ {"return_addresses[5][0]", 1656, 40, 0, "RETURN ADDRESS 6"},
    /* 58 */ {"return_addresses[0][1]", 496, 40, 0, ""},
    /* 59 */ {"dest_address[4]", 2056, 40, 0, ""},
    /* 60 */ {"dest_address[5]", 2096, 40, 0, ""},
    /* 61 */ {"attention_line", 2136, 40, 0, ""},
    /* 62 */ {"barcode_position", 2176, 2, 1, nullptr},
    /* 63 */ {"fim_codes", 2178, 2, 1, nullptr},
    /* 64 */ {"printer_shared", 2180, 2, 0, nullptr},
    /* 65 */ {"horizontal_adjust", 2182, 2, 0, nullptr},
    /* 66 */ {"vertical_adjust", 2184, 2, 0, nullptr},
    /* 67 */ {"picture_file[0]", 2186, 100, 0, ""},
    /* 68 */ {"picture_file[1]", 2286, 100, 0, ""},
    /* 69 */ {"picture_file[2]", 2386, 100, 0, ""},
    /* 70 */ {"picture_file[3]", 2486, 100, 0, ""},
};

// Every listed field marks its bytes as covered, and the four sample lines are marked below. Any
// uncovered byte must then be zero, so a stray write outside a known field fails this test.
TEST(SetupRecord, FactoryRecordBytesMatchTheLayout) {
    const std::vector<uint8_t> b = bytes_of(factory_setup());
    std::vector<bool> covered(setup_record_size, false);
    for (const FactoryField& f : factory_fields) {
        SCOPED_TRACE(f.what);
        for (int i = 0; i < f.width; ++i) covered[f.offset + i] = true;
        if (f.text == nullptr && f.width == 2) {
            EXPECT_EQ(word_at(b, f.offset), f.word);
        } else if (f.text == nullptr) {
            EXPECT_EQ(b[f.offset], f.word);
        } else {
            std::vector<uint8_t> expected(f.width, 0);
            std::memcpy(expected.data(), f.text, std::strlen(f.text));
            EXPECT_EQ(std::vector<uint8_t>(b.begin() + f.offset, b.begin() + f.offset + f.width),
                      expected);
        }
    }
    // The sample destination: four lines, each terminated and zero after it; the last ends
    // in a ZIP+4 code so the factory envelope carries a bar code.
    for (int l = 0; l < 4; ++l) {
        const int offset = 1896 + 40 * l;
        const size_t length = std::strlen(reinterpret_cast<const char*>(&b[offset]));
        EXPECT_GT(length, 0u) << "line " << l;
        EXPECT_LT(length, 40u) << "line " << l;
        for (int i = 0; i < 40; ++i) covered[offset + i] = true;
        for (size_t i = length; i < 40; ++i) EXPECT_EQ(b[offset + i], 0) << "line " << l;
    }
    // The fourth line starts at 1896 + 120 = 2016. Its last ten characters must be five digits, a
    // '-' and four digits.
    const std::string last(reinterpret_cast<const char*>(&b[1896 + 120]));
    ASSERT_GE(last.size(), 10u);
    const std::string zip = last.substr(last.size() - 10);
    for (int i = 0; i < 10; ++i) {
        if (i == 5) {
            EXPECT_EQ(zip[i], '-');
        } else {
            EXPECT_TRUE(zip[i] >= '0' && zip[i] <= '9') << zip;
        }
    }
    for (int i = 0; i < setup_record_size; ++i) {
        EXPECT_TRUE(covered[i] || b[i] == 0) << "byte " << i;
    }
}

// Every byte different: a field read from or written to the wrong place shows.
std::vector<uint8_t> patterned_record() {
    // Each byte is i * 7 + i / 251 + 3, kept to its low eight bits. Byte 0 is 3 and byte 1 is 10.
    // Byte 251 is 1757 + 1 + 3 = 1761, which becomes 225.
    std::vector<uint8_t> b(setup_record_size);
    for (int i = 0; i < setup_record_size; ++i) b[i] = static_cast<uint8_t>(i * 7 + i / 251 + 3);
    return b;
}

// The bytes must come back identical, including any bytes after a text's zero, so reading and
// writing must move every byte of every field.
TEST(SetupRecord, EveryByteSurvivesARoundTrip) {
    const std::vector<uint8_t> b = patterned_record();
    ::Setup s;
    deserialize_setup(b.data(), s);
    EXPECT_EQ(bytes_of(s), b);
}

TEST(SetupRecord, FieldsAreReadFromTheirOffsets) {
    const std::vector<uint8_t> b = patterned_record();
    ::Setup s;
    deserialize_setup(b.data(), s);
    struct Row {
        const char* what;
        int offset;
        int value;
    };
    const Row rows[] = {
        /* 1 */ {"picture_x[1]", 46, s.picture_x[1]},
        /* 2 */ {"picture_y[1]", 48, s.picture_y[1]},
        /* 3 */ {"printer_type", 62, s.printer_type},
        /* 4 */ {"font_is_soft[2]", 433, s.font_is_soft[2]},
        /* 5 */ {"return_address_choice", 454, s.return_address_choice},
        /* 6 */ {"vertical_adjust", 2184, s.vertical_adjust},
    };
    // For example, printer_type must equal the word at 62, made from bytes 62 and 63 of the
    // pattern.
    for (const Row& r : rows) EXPECT_EQ(r.value, word_at(b, r.offset)) << r.what;
    EXPECT_EQ(s.mail_list_search_key, b[453]);
    EXPECT_EQ(static_cast<uint8_t>(s.return_addresses[5][5][39]), b[456 + 240 * 5 + 200 + 39]);
    EXPECT_EQ(static_cast<uint8_t>(s.internal_font_codes[4][0]), b[369]);
    // picture_file[3] starts at 2486, so index 99 is byte 2585.
    EXPECT_EQ(static_cast<uint8_t>(s.picture_file[3][99]), b[2585]);
}

// setup is the shared record. Reset must bring back the full factory bytes but leave
// current_setup_number and copies as they were, since they live outside the record. Both are put
// back to 0 and 1 afterwards for later tests.
TEST(SetupRecord, ResetGivesTheFactoryRecordAndKeepsTheLiveValues) {
    setup.tray = 5;
    setup.attention_line[0] = 'X';
    current_setup_number = 7;
    copies = 4;
    reset_setup_to_defaults();
    EXPECT_EQ(bytes_of(setup), bytes_of(factory_setup()));
    EXPECT_EQ(current_setup_number, 7);
    EXPECT_EQ(copies, 4);
    current_setup_number = 0;
    copies = 1;
}

// Return, attention x and picture positions always go to 100, 70 and 100, whatever the size. The
// destination and the attention y follow the size index. Custom size 12 uses the factory custom
// fields of 4 1/8 by 9 4/8 and lands one unit below the #10 values of 568 and 1087.
TEST(SetupRecord, DefaultPositionsFollowTheEnvelope) {
    struct Row {
        const char* what;
        int size;
        int dest_x, dest_y, attention_y;
    };
    const Row rows[] = {
        /* 1 */ {"#10: centred", 6, 1275, 568, 1087},
        /* 2 */ {"#6 1/2", 0, 787, 475, 900},
        /* 3 */ {"C5: moved down to 825 above the bottom", 11, 1204, 1095, 1770},
        /* 4 */ {"custom 4 1/8 x 9 4/8 from the custom fields", 12, 1275, 569, 1088},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ::Setup s = factory_setup();
        s.envelope_size = static_cast<int16_t>(r.size);
        s.return_x = s.return_y = s.attention_x = 5;
        for (int k = 0; k < picture_count; ++k) s.picture_x[k] = s.picture_y[k] = 7;
        set_default_positions(s);
        EXPECT_EQ(s.return_x, 100);
        EXPECT_EQ(s.return_y, 70);
        EXPECT_EQ(s.dest_x, r.dest_x);
        EXPECT_EQ(s.dest_y, r.dest_y);
        EXPECT_EQ(s.attention_x, 100);
        EXPECT_EQ(s.attention_y, r.attention_y);
        for (int k = 0; k < picture_count; ++k) {
            EXPECT_EQ(s.picture_x[k], 100);
            EXPECT_EQ(s.picture_y[k], 100);
        }
    }
}

// Passing false to set_default_internal_fonts clears every soft flag and restores a spacing of 80
// to 100. set_default_soft_fonts then sets every flag and resets spacing again, but keeps the code
// texts just written. The shorter European text must replace the old one entirely, with nothing of
// it left after the terminator.
TEST(SetupRecord, SoftFontsAfterEuropeanInternalFontsKeepTheCodes) {
    ::Setup s = factory_setup();
    s.return_top_spacing = 80;
    set_default_internal_fonts(s, false);
    for (int g = 0; g < font_group_count; ++g) EXPECT_EQ(s.font_is_soft[g], 0);
    EXPECT_EQ(s.return_top_spacing, 100);
    s.dest_next_spacing = 120;
    set_default_soft_fonts(s);
    EXPECT_STREQ(s.internal_font_codes[0], "\x1B(8U\x1B(s0p10.00h12.0v0s3b3T");
    EXPECT_STREQ(s.internal_font_codes[3], "\x1B(8U\x1B(s0p10.00h12.0v0s0b3T");
    EXPECT_EQ(s.internal_font_codes[0][27], 0);  // the old, longer USA text leaves nothing behind
    for (int g = 0; g < font_group_count; ++g) EXPECT_EQ(s.font_is_soft[g], 1);
    EXPECT_STREQ(s.soft_font_name[4], "TVLHB12.SFL");
    EXPECT_EQ(s.dest_next_spacing, 100);
}

TEST(SetupRecord, CountDestLinesCountsNonEmptyLines) {
    ::Setup s;
    EXPECT_EQ(count_dest_lines(s), 0);
    std::strcpy(s.dest_address[0], "A");
    std::strcpy(s.dest_address[2], "B");
    std::strcpy(s.dest_address[5], "C");
    EXPECT_EQ(count_dest_lines(s), 3);
    EXPECT_EQ(count_dest_lines(factory_setup()), 4);
}

// A bad record and how it must come out of sanitize_setup.
struct BadRecord {
    // spoil damages one field of a factory record, and mended checks the value sanitize_setup must
    // put there instead.
    const char* what;
    void (*spoil)(Setup&);
    bool (*mended)(const Setup&);
};

// Out-of-range numbers fall back to factory values, so size 13 (one past 0 to 12) gives 6 with its
// width. Tray 5 forces size 11 with height 1920, and a size whose height does not match gets its
// table dimensions. Overlong or path-bearing names return to the factory name instead of being
// shortened. Unterminated lines and codes are cut to 39 and 59 characters, and an overlong picture
// path is emptied.
const BadRecord bad_records[] = {
    /*  1 */ {"envelope size past the table", [](Setup& s) { s.envelope_size = 13; },
              [](const Setup& s) { return s.envelope_size == 6 && s.envelope_width == 2850; }},
    /*  2 */
    {"negative envelope size", [](Setup& s) { s.envelope_size = -1; },
     [](const Setup& s) { return s.envelope_size == 6; }},
    /*  3 */ {"tray 7", [](Setup& s) { s.tray = 7; }, [](const Setup& s) { return s.tray == 2; }},
    /*  4 */ {"tray 0", [](Setup& s) { s.tray = 0; }, [](const Setup& s) { return s.tray == 2; }},
    /*  5 */
    {"printer port 3", [](Setup& s) { s.printer_port = 3; },
     [](const Setup& s) { return s.printer_port == 0; }},
    /*  6 */
    {"printer type 6", [](Setup& s) { s.printer_type = 6; },
     [](const Setup& s) { return s.printer_type == 1; }},
    /*  7 */
    {"return address choice 6", [](Setup& s) { s.return_address_choice = 6; },
     [](const Setup& s) { return s.return_address_choice == 0; }},
    /*  8 */
    {"spacing 95", [](Setup& s) { s.dest_top_spacing = 95; },
     [](const Setup& s) { return s.dest_top_spacing == 100; }},
    /*  9 */
    {"text colour 16", [](Setup& s) { s.text_colour = 16; },
     [](const Setup& s) { return s.text_colour == 14; }},
    /* 10 */
    {"fill pattern 13", [](Setup& s) { s.screen_fill_pattern = 13; },
     [](const Setup& s) { return s.screen_fill_pattern == 10; }},
    /* 11 */
    {"font flag 2", [](Setup& s) { s.font_is_soft[2] = 2; },
     [](const Setup& s) { return s.font_is_soft[2] == 1; }},
    /* 12 */
    {"adjustment 121", [](Setup& s) { s.horizontal_adjust = 121; },
     [](const Setup& s) { return s.horizontal_adjust == 0; }},
    /* 13 */
    {"bar code position 4", [](Setup& s) { s.barcode_position = 4; },
     [](const Setup& s) { return s.barcode_position == 1; }},
    /* 14 */
    {"custom eighths 8", [](Setup& s) { s.custom_width_eighths = 8; },
     [](const Setup& s) { return s.custom_width_eighths == 4; }},
    /* 15 */
    {"mail list name with a path", [](Setup& s) { std::strcpy(s.mail_list_name, "../a.ML"); },
     [](const Setup& s) { return std::strcmp(s.mail_list_name, "TVL.ML") == 0; }},
    /* 16 */
    {"soft font name with a path", [](Setup& s) { std::strcpy(s.soft_font_name[3], "/etc/x.SFL"); },
     [](const Setup& s) { return std::strcmp(s.soft_font_name[3], "TVLHB10.SFL") == 0; }},
    /* 17 */
    {"soft font name with a drive", [](Setup& s) { std::strcpy(s.soft_font_name[0], "C:X.SFL"); },
     [](const Setup& s) { return std::strcmp(s.soft_font_name[0], "TVLTB12.SFL") == 0; }},
    /* 18 */
    {"mail list name longer than its field: refused, not cut",
     [](Setup& s) { std::memset(s.mail_list_name, 'A', file_name_size); },
     [](const Setup& s) { return std::strcmp(s.mail_list_name, "TVL.ML") == 0; }},
    /* 19 */
    {"destination line without terminator",
     [](Setup& s) { std::memset(s.dest_address[5], 'Z', address_line_size); },
     [](const Setup& s) { return std::strlen(s.dest_address[5]) == 39; }},
    /* 20 */
    {"picture path longer than its field: no picture, not a cut path",
     [](Setup& s) { std::memset(s.picture_file[2], 'P', picture_path_size); },
     [](const Setup& s) { return s.picture_file[2][0] == 0; }},
    /* 21 */
    {"font codes without terminator",
     [](Setup& s) { std::memset(s.internal_font_codes[1], 'c', font_codes_size); },
     [](const Setup& s) { return std::strlen(s.internal_font_codes[1]) == 59; }},
    /* 22 */
    {"C5 tray with the #10 size", [](Setup& s) { s.tray = 5; },
     [](const Setup& s) { return s.envelope_size == 11 && s.envelope_height == 1920; }},
    /* 23 */
    {"table size with a foreign height", [](Setup& s) { s.envelope_size = 3; },
     [](const Setup& s) { return s.envelope_height == 1162 && s.envelope_width == 2250; }},
    /* 24 */
    {"custom size with zero width",
     [](Setup& s) {
         // Custom size with a zero width must get the factory width 2850 back.
         s.envelope_size = 12;
         s.envelope_width = 0;
     },
     [](const Setup& s) { return s.envelope_width == 2850; }},
    /* 25 */
    {"search key 2", [](Setup& s) { s.mail_list_search_key = 2; },
     [](const Setup& s) { return s.mail_list_search_key == 1; }},
    /* 26 */
    {"soft font name longer than its field: refused, not cut",
     [](Setup& s) { std::memcpy(s.soft_font_name[4], "TVLTB12.SFLXX", file_name_size); },
     [](const Setup& s) { return std::strcmp(s.soft_font_name[4], "TVLHB12.SFL") == 0; }},
};

TEST(SetupRecord, NamesThatDoNotFitTheirFieldAreRefusedNeverCut) {
    // The 99-character path holds one slash and 98 letters. Adding "x" makes 100, one too many for
    // a 100-byte field that keeps its terminator.
    const std::string long_path = "/" + std::string(98, 'p');
    const std::string with_nul("AB\0CD", 5);
    const struct {
        const char* what;
        std::string name;
        int field_size;
        bool fits;
    } cases[] = {
        /* 1 */ {"12 characters in a name field", "ABCDEFGH.XYZ", file_name_size, true},
        /* 2 */ {"13 characters in a name field", "ABCDEFGHI.XYZ", file_name_size, false},
        /* 3 */ {"empty", "", file_name_size, true},
        /* 4 */ {"99 characters in a picture path", long_path, picture_path_size, true},
        /* 5 */ {"100 characters in a picture path", long_path + "x", picture_path_size, false},
        /* 6 */ {"a NUL would cut it", with_nul, file_name_size, false},
    };
    // A name fits when it is at most field_size - 1 characters and has no embedded NUL. store_name
    // writes it and zero-fills the rest, and on refusal it touches nothing. The extra '#' byte
    // past the field catches any write beyond field_size.
    for (const auto& c : cases) {
        EXPECT_EQ(fits_field(c.name, c.field_size), c.fits) << c.what;
        char field[picture_path_size + 1];  // one byte more, to see that nothing goes past
        std::memset(field, '#', sizeof field);
        EXPECT_EQ(store_name(field, c.field_size, c.name), c.fits) << c.what;
        if (c.fits) {
            EXPECT_EQ(std::string(field), c.name) << c.what;
            for (int i = static_cast<int>(c.name.size()); i < c.field_size; ++i)
                EXPECT_EQ(field[i], 0) << c.what << " byte " << i;
        } else {
            for (int i = 0; i < c.field_size; ++i) EXPECT_EQ(field[i], '#') << c.what;
        }
        EXPECT_EQ(field[c.field_size], '#') << "nothing past the field: " << c.what;
    }
}

// The first pass must report more than zero repairs and give the mended value. A second pass must
// find nothing, so a mended record is always one that sanitize_setup accepts.
TEST(SetupRecord, SanitizeMendsBadRecords) {
    for (const BadRecord& r : bad_records) {
        SCOPED_TRACE(r.what);
        ::Setup s = factory_setup();
        r.spoil(s);
        EXPECT_GT(sanitize_setup(s), 0);
        EXPECT_TRUE(r.mended(s));
        EXPECT_EQ(sanitize_setup(s), 0);
    }
}

// Values that are in range but differ from the factory ones must pass untouched. These include
// tray 4, size 3 with its own dimensions, adjust -120 (while 121 is refused), spacing 80, printer
// type 5, a hard font and an absolute picture path.
TEST(SetupRecord, SanitizeLeavesSoundRecordsAlone) {
    ::Setup s = factory_setup();
    s.tray = 4;
    s.envelope_size = 3;
    s.envelope_height = 1162;
    s.envelope_width = 2250;
    s.horizontal_adjust = -120;
    s.return_next_spacing = 80;
    s.printer_type = 5;
    s.font_is_soft[1] = 0;
    std::strcpy(s.picture_file[0], "/home/ann/logo.pcx");  // pictures may live anywhere
    const std::vector<uint8_t> before = bytes_of(s);
    EXPECT_EQ(sanitize_setup(s), 0);
    EXPECT_EQ(bytes_of(s), before);
}

TEST(SetupRecord, RandomRecordsBecomeSafe) {
    // The fixed seed makes the 300 rounds repeat exactly. Even rounds use fully random bytes, and
    // odd rounds use the factory record with damage.
    std::mt19937 rng(2586);
    std::vector<uint8_t> b(setup_record_size);
    for (int round = 0; round < 300; ++round) {
        // Half the rounds start from the factory record with a few bytes spoilt, so that the
        // texts and names are mostly sound and the ranges are what gets tested.
        if (round % 2 == 0) {
            for (auto& byte : b) byte = static_cast<uint8_t>(rng());
        } else {
            b = bytes_of(factory_setup());
            // Eight random positions get random bytes, and one position may be hit twice.
            for (int e = 0; e < 8; ++e) b[rng() % b.size()] = static_cast<uint8_t>(rng());
        }
        deserialize_setup(b.data(), setup);
        sanitize_setup(setup);
        // One sanitize pass must be enough. The envelope size and return choice must be in range,
        // the attention line must be terminated, and placing the envelope must give non-negative
        // origins and a bar code y of at most 2400.
        ASSERT_EQ(sanitize_setup(setup), 0) << "round " << round;
        ASSERT_GE(setup.envelope_size, 0);
        ASSERT_LE(setup.envelope_size, 12);
        ASSERT_GE(setup.return_address_choice, 0);
        ASSERT_LE(setup.return_address_choice, 5);
        ASSERT_LT(std::strlen(setup.attention_line), 40u);
        const Placement p = place_envelope(setup);
        set_default_positions();
        EXPECT_GE(p.page_origin_x, 0);
        EXPECT_GE(p.page_origin_y, 0);
        EXPECT_LE(p.barcode_page_y, 2400);
    }
    // The shared setup was filled with random records, so it is reset for the tests after this
    // one.
    reset_setup_to_defaults();
}

}  // namespace

namespace {

// The eighths texts are n/8 inch written to three decimals; any other number has no text.
TEST(SetupRecord, EighthsTexts) {
    for (int n = 0; n < 8; ++n) {
        char expected[16];
        // Integer division gives n * 1000 / 8, so n = 3 gives 375 and ".375", n = 1 gives ".125",
        // and n = 0 gives ".000".
        std::snprintf(expected, sizeof expected, ".%03d", n * 1000 / 8);
        EXPECT_STREQ(eighths_text(n), expected) << n;
    }
    // Values outside 0 to 7 give the empty text instead.
    for (int n : {-1, 8, 32767}) EXPECT_STREQ(eighths_text(n), "") << n;
}

}  // namespace
