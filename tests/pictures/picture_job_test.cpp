#include "pictures/pictures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/pcx_file.h"
#include "common/print_fixture.h"
#include "pictures/pcx.h"

namespace {

std::vector<std::vector<uint8_t>> white_lines(int count, int bytes_per_line) {
    return std::vector<std::vector<uint8_t>>(count, std::vector<uint8_t>(bytes_per_line, 0xFF));
}

class PictureJob : public PrintFixture {
protected:
    void use_picture(int k, const std::string& name, const std::string& bytes) {
        write_home_file(name, bytes);
        std::strcpy(setup.picture_file[k], (home() + name).c_str());
    }
};

TEST_F(PictureJob, SmallAsymmetricPictureBecomesATurnedMacro) {
    // 10 pixels wide, 2 bytes per line with black (0) padding bits in the file:
    //   X.........
    //   XX........
    //   XXXXXXXXXX
    use_picture(0, "FLAG.PCX", pcx_file(10, 2, {{0x7F, 0xC0}, {0x3F, 0xC0}, {0x00, 0x00}}));
    download_picture(0, 207);
    std::string expected = "\x1b&f207y0X\x1b*t300R\x1b*r1A";
    const uint8_t rows[16] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x20,
                              0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x60, 0xE0};
    for (uint8_t r : rows) expected += std::string("\x1b*b1W") + static_cast<char>(r);
    expected += "\x1b*rB\x1b&f1X";
    EXPECT_EQ(readable(take_printer_output()), readable(expected));
    EXPECT_EQ(picture_height[0], 3);
    EXPECT_EQ(picture_width[0], 16);
    EXPECT_TRUE(message_shown(" DOWNLOADING 16 x 3 PCX IMAGE: SIZE 6 "));
    EXPECT_EQ(message_stack_depth(), 0);

    // Printed with its right edge at the picture's x + width: the raster runs right to left.
    print_picture(place_envelope(setup), 0);
    EXPECT_EQ(readable(take_printer_output()), readable("\x1b*p566x756Y\x1b&f207Y\x1b&f2X"));
}

TEST_F(PictureJob, RasterRowsFollowThePictureSize) {
    struct Row {
        int number;
        const char* what;
        int width;
        int bytes_per_line;
        int lines;
        std::string row_command;
        int rows;
    };
    const Row rows[] = {
        {1, "100 lines give rows of 13 bytes", 16, 2, 100, "\x1b*b13W", 16},
        {2, "17 bytes per line give 136 rows", 136, 17, 5, "\x1b*b1W", 136},
    };
    for (const Row& row : rows) {
        use_picture(
            2, "SIZE.PCX",
            pcx_file(row.width, row.bytes_per_line, white_lines(row.lines, row.bytes_per_line)));
        download_picture(2, 209);
        const std::string out = take_printer_output();
        EXPECT_EQ(count_of(out, row.row_command), row.rows)
            << "row " << row.number << ": " << row.what;
        EXPECT_EQ(count_of(out, "\x1b*b"), row.rows) << "row " << row.number;
        EXPECT_EQ(out.substr(0, 11), "\x1b&f209y0X\x1b*") << "row " << row.number;
    }
}

TEST_F(PictureJob, FileEndingEarlyLeavesTheRestBlank) {
    // Four lines declared, one black line present.
    use_picture(1, "SHORT.PCX", pcx_file(8, 1, {{0x00}}, 1, 10, 4));
    download_picture(1, 208);
    std::string expected = "\x1b&f208y0X\x1b*t300R\x1b*r1A";
    for (int r = 0; r < 8; ++r) expected += std::string("\x1b*b1W") + '\x80';
    expected += "\x1b*rB\x1b&f1X";
    EXPECT_EQ(readable(take_printer_output()), readable(expected));
}

TEST_F(PictureJob, UnusableFilesAreReportedAndSendNothing) {
    struct Row {
        int number;
        const char* what;
        std::string bytes;  // empty: no file at all
        std::string message;
    };
    const Row rows[] = {
        {1, "missing file", "", " ERROR: CANNOT OPEN YOUR .PCX FILE "},
        {2, "not a PCX file", pcx_file(8, 1, white_lines(2, 1), 1, 11),
         " ERROR: YOUR .PCX FILE IS NON-STANDARD "},
        {3, "header cut short", std::string("\x0a\x05\x01", 3),
         " ERROR: YOUR .PCX FILE IS NON-STANDARD "},
        {4, "two colour planes", pcx_file(8, 1, white_lines(2, 1), 2),
         " ERROR: YOUR .PCX FILE MUST BE BLACK & WHITE "},
    };
    for (const Row& row : rows) {
        shown_messages().clear();
        if (row.bytes.empty())
            std::strcpy(setup.picture_file[3], (home() + "NONE.PCX").c_str());
        else
            use_picture(3, "BAD.PCX", row.bytes);
        download_picture(3, 210);
        EXPECT_EQ(take_printer_output(), "") << "row " << row.number << ": " << row.what;
        EXPECT_TRUE(message_shown(row.message)) << "row " << row.number << ": " << row.what;
        refresh_picture_size(3);
        EXPECT_EQ(picture_height[3], 0) << "row " << row.number;
        EXPECT_EQ(picture_width[3], 0) << "row " << row.number;
    }
}

TEST_F(PictureJob, SizesComeFromTheHeader) {
    use_picture(0, "SIZE.PCX", pcx_file(21, 4, white_lines(7, 4)));
    refresh_picture_size(0);
    EXPECT_EQ(picture_height[0], 7);
    EXPECT_EQ(picture_width[0], 32);  // whole bytes per line
    setup.picture_file[0][0] = '\0';
    refresh_picture_size(0);
    EXPECT_EQ(picture_height[0], 0);
    print_picture(place_envelope(setup), 0);
    EXPECT_EQ(take_printer_output(), "");
}

}  // namespace
