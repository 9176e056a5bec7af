// The printer's own fonts as the renderer draws them: each typeface with the face that keeps
// its metrics, so a line ends where the printer ends it. The pen's place after a line (marked by
// a rule drawn at the cursor) is checked against the line's width from the face's own metrics,
// and a kept picture of each font shows its look.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <string>
#include <vector>

#include "render/page.h"
#include "render_fixture.h"

namespace {

const std::string urw = "/usr/share/fonts/opentype/urw-base35/";
const std::string line = "Ms. Harriet Oakwood, 4127 Elm Hollow Road, Anytown, OH 43210-1234";

struct FaceRow {
    const char* name;
    const char* select;  // the font selection, less its height
    const char* file;    // the face that keeps its metrics
    double pitch;        // characters per inch of a fixed-pitch font; 0 proportional
};

const FaceRow faces[] = {
    {"CgTimes", "(s1p%gv0s0b4101T", "NimbusRoman-Regular.otf", 0},
    {"CgTimesBold", "(s1p%gv0s3b4101T", "NimbusRoman-Bold.otf", 0},
    {"CgTimesItalic", "(s1p%gv1s0b4101T", "NimbusRoman-Italic.otf", 0},
    {"TimesNew", "(s1p%gv0s0b16901T", "NimbusRoman-Regular.otf", 0},
    {"Univers", "(s1p%gv0s0b4148T", "NimbusSans-Regular.otf", 0},
    {"UniversBold", "(s1p%gv0s3b4148T", "NimbusSans-Bold.otf", 0},
    {"Arial", "(s1p%gv0s0b16602T", "NimbusSans-Regular.otf", 0},
    {"Courier", "(s0p10h%gv0s0b3T", "NimbusMonoPS-Regular.otf", 10},
    {"CourierBold", "(s0p10h%gv0s3b3T", "NimbusMonoPS-Bold.otf", 10},
    {"Courier12Cpi", "(s0p12h%gv0s0b3T", "NimbusMonoPS-Regular.otf", 12},
    {"LinePrinter", "(s0p16.67h%gv0s0b0T", "NimbusMonoPS-Regular.otf", 16.67},
};

std::string esc(const std::string& rest) { return "\x1b" + rest; }

// The job: PC-8, the font at `points`, the line at (100, 300), and a rule where the pen stops.
std::string line_job(const FaceRow& row, double points) {
    char select[64];
    std::snprintf(select, sizeof select, row.select, points);
    return esc("E") + esc("(10U") + esc(select) + esc("*p100x300Y") + line + esc("*c4a40b0P") +
           "\f";
}

render::Document render_job(const std::string& job) {
    return render::render_pcl({reinterpret_cast<const uint8_t*>(job.data()), job.size()});
}

// Where the pen stops: the left edge of the rule, on the sheet.
int pen_after_line(const render::Document& doc) {
    const render::Bitmap page = render::rasterize(doc.pages.at(0));
    // The rule hangs 40 dots from the baseline row; the text's ink lies above it, so its
    // lowest rows hold only the rule.
    const int y = doc.pages[0].origin_y + 300 + 35;
    for (int x = 0; x < page.width; ++x)
        if (page.ink(x, y)) return x;
    return -1;
}

// The line's width from the face's metrics: the sum of its characters' advances at the size,
// unhinted.
double metric_width(const std::string& file, double points) {
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) return -1;
    FT_Face face;
    double width = -1;
    if (FT_New_Face(library, file.c_str(), 0, &face) == 0) {
        FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(points * 64)), 300, 300);
        width = 0;
        for (unsigned char c : line) {
            if (FT_Load_Char(face, c, FT_LOAD_NO_HINTING) != 0) return -1;
            width += face->glyph->linearHoriAdvance / 65536.0;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return width;
}

class PrinterFonts : public ::testing::TestWithParam<FaceRow> {};

TEST_P(PrinterFonts, ALineEndsWhereTheFacesMetricsEndIt) {
    const FaceRow& row = GetParam();
    for (double points : {8.0, 12.0, 16.0}) {
        SCOPED_TRACE(std::to_string(points) + " points");
        const render::Document doc = render_job(line_job(row, points));
        ASSERT_EQ(doc.pages.size(), 1u);
        const int start = doc.pages[0].origin_x + 100;
        const double width = pen_after_line(doc) - start;
        if (row.pitch > 0) {
            // A fixed pitch is kept exactly, whatever the face.
            EXPECT_NEAR(width, line.size() * 300 / row.pitch, 1.0);
            continue;
        }
        const double expected = metric_width(urw + row.file, points);
        ASSERT_GT(expected, 0) << row.file;
        EXPECT_NEAR(width, expected, expected * 0.01) << row.file;
    }
}

// Each font's look, kept as a picture: a line at 12 points (the fixed ones at their pitch).
TEST_P(PrinterFonts, KeptPicture) {
    const FaceRow& row = GetParam();
    const render::Document doc = render_job(line_job(row, row.pitch == 16.67 ? 8.5 : 12));
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(doc.skipped_commands, 0);
    // The strip of the sheet that holds the line (its baseline 50 dots down).
    const render::Bitmap page = render::rasterize(doc.pages[0]);
    render::Bitmap strip(1750, 70);
    const int left = doc.pages[0].origin_x + 90, top = doc.pages[0].origin_y + 250;
    for (int y = 0; y < strip.height; ++y)
        for (int x = 0; x < strip.width; ++x)
            if (page.ink(left + x, top + y)) strip.set(x, y);
    expect_kept_picture(strip, std::string("printer_font_") + row.name);
}

INSTANTIATE_TEST_SUITE_P(Faces, PrinterFonts, ::testing::ValuesIn(faces),
                         [](const ::testing::TestParamInfo<FaceRow>& r) {
                             return std::string(r.param.name);
                         });

}  // namespace
