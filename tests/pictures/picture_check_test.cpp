/*
 * Runs check_picture_header over a table of PCX headers and checks both the status it returns and
 * the text picture_status_message gives for that status. A last test covers the messages of the
 * cancelled and path-too-long statuses. Each row becomes its own named test through PrintTo and
 * the name generator at the end.
 */
#include "pictures/picture_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "common/pcx_file.h"

namespace {

// A header with the given fields; the rest as a plain one-plane PCX file.
std::string header(int lines, int bytes_per_line, int planes = 1, int manufacturer = 10,
                   int encoding = 1, int bits_per_pixel = 1) {
    // lines sets ymax to lines - 1, so 0 wraps to 65535 and means 65536 lines. The encoding and
    // bits-per-pixel bytes are written over after pcx_file builds the header.
    std::string h = pcx_file(8, bytes_per_line, {}, planes, manufacturer, lines);
    h[2] = static_cast<char>(encoding);
    h[3] = static_cast<char>(bits_per_pixel);
    return h;
}

// Lines 20 to 9.
std::string ending_before_start() {
    std::string h = header(10, 2);
    h[6] = 20;
    return h;
}

struct HeaderRow {
    const char* name;
    std::string bytes;
    int status;
    const char* message;
};
// A row shows as its name in the test list.
void PrintTo(const HeaderRow& row, std::ostream* os) { *os << row.name; }

class PictureHeaderCheck : public testing::TestWithParam<HeaderRow> {};

TEST_P(PictureHeaderCheck, StatusAndMessage) {
    const HeaderRow& r = GetParam();
    const auto* data = reinterpret_cast<const uint8_t*>(r.bytes.data());
    // Only the first 70 bytes reach the check, so anything a row builds past them has no effect on
    // it.
    const size_t size = std::min<size_t>(r.bytes.size(), 70);
    const PictureCheck check = check_picture_header(data, size);
    EXPECT_EQ(check.status, r.status);
    EXPECT_EQ(picture_status_message(check), r.message);
}

// The rows pin down the order and the limits. The black-and-white test (one plane of one bit) wins
// over the format test. bytes per line × lines may be at most 65534 and is checked before the line
// count, so 65536 lines of 2 bytes report 131072 bytes. Lines may be at most 32767, and bytes per
// line × 8 dots at most 32767, so 4096 bytes give 32768 dots.
INSTANTIATE_TEST_SUITE_P(
    PictureChecks, PictureHeaderCheck,
    testing::Values(
        HeaderRow{"PlainPicture", header(100, 17), 0, " YOUR .PCX FILE WILL BE PRINTED "},
        HeaderRow{"Exactly65534Bytes", header(32767, 2), 0, " YOUR .PCX FILE WILL BE PRINTED "},
        HeaderRow{"Bytes65535", header(13107, 5), 4,
                  " ERROR: YOUR 65535 BYTE .PCX IS TOO LARGE - 65534 max "},
        HeaderRow{"NotMadeByZSoft", header(10, 2, 1, 9), 1,
                  " ERROR: FILE IS NOT IN PROPER .PCX FORMAT "},
        HeaderRow{"NotRunLengthEncoded", header(10, 2, 1, 10, 0), 1,
                  " ERROR: FILE IS NOT IN PROPER .PCX FORMAT "},
        HeaderRow{"EndBeforeItsStart", ending_before_start(), 1,
                  " ERROR: FILE IS NOT IN PROPER .PCX FORMAT "},
        HeaderRow{"YmaxOf65535From0", header(0, 2), 4,
                  " ERROR: YOUR 131072 BYTE .PCX IS TOO LARGE - 65534 max "},
        HeaderRow{"NoBytesPerLine", header(10, 0), 1, " ERROR: FILE IS NOT IN PROPER .PCX FORMAT "},
        HeaderRow{"PlanesTestWins", header(10, 2, 3, 9), 2,
                  " ERROR: .PCX MUST BE A BLACK & WHITE IMAGE "},
        HeaderRow{"ThreePlanes", header(10, 2, 3), 2,
                  " ERROR: .PCX MUST BE A BLACK & WHITE IMAGE "},
        HeaderRow{"NoPlane", header(10, 2, 0), 2, " ERROR: .PCX MUST BE A BLACK & WHITE IMAGE "},
        HeaderRow{"OnePlaneOf8BitsPerPixel", header(10, 16, 1, 10, 1, 8), 2,
                  " ERROR: .PCX MUST BE A BLACK & WHITE IMAGE "},
        HeaderRow{"HeightTheSizeFieldCannotHold", header(40000, 1), 6,
                  " ERROR: YOUR .PCX HAS 40000 ROWS - 32767 max "},
        HeaderRow{"WidthTheSizeFieldCannotHold", header(1, 4096), 7,
                  " ERROR: YOUR .PCX IS 32768 DOTS WIDE - 32767 max "},
        HeaderRow{"Bytes65534In65534Rows", header(65534, 1), 6,
                  " ERROR: YOUR .PCX HAS 65534 ROWS - 32767 max "},
        HeaderRow{"OneRowMoreThanAHeightHolds", header(32768, 1), 6,
                  " ERROR: YOUR .PCX HAS 32768 ROWS - 32767 max "},
        HeaderRow{"TheMostRows", header(32767, 1), 0, " YOUR .PCX FILE WILL BE PRINTED "},
        HeaderRow{"TheWidest", header(8, 4095), 0, " YOUR .PCX FILE WILL BE PRINTED "},
        // Missing bytes read as zero: no planes, and the planes test wins.
        HeaderRow{"ShortFile", std::string("\x0a\x05\x01\x01", 4), 2,
                  " ERROR: .PCX MUST BE A BLACK & WHITE IMAGE "},
        HeaderRow{"EmptyFile", std::string(), 2, " ERROR: .PCX MUST BE A BLACK & WHITE IMAGE "}),
    [](const auto& row) { return std::string(row.param.name); });

// These two statuses are set by hand, with no header behind them.
TEST(PictureChecks, CancelledAndOverlongPathMessages) {
    PictureCheck check;
    check.status = picture_cancelled;
    EXPECT_EQ(picture_status_message(check), " NO .PCX FILE WILL BE PRINTED ");
    check.status = picture_path_too_long;
    EXPECT_EQ(picture_status_message(check), " ERROR: THE PATH OF THIS .PCX FILE IS TOO LONG ");
}

}  // namespace
