// The program's own jobs rendered: the factory envelope, a custom envelope with a picture and an
// attention line, a label sheet and the test sheet, each against its kept picture; the bar code
// and the FIM read back from the rendered envelope.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "app/render_command.h"
#include "common/headless_screen.h"
#include "common/pcx_file.h"
#include "common/pdf_info.h"
#include "common/picture_sources.h"
#include "entry/options.h"
#include "maillist/mail_list.h"
#include "pictures/pcx.h"
#include "platform/disk.h"
#include "platform/scope_guard.h"
#include "print/alignment.h"
#include "print/barcode.h"
#include "print/envelope_job.h"
#include "print/envelope_run.h"
#include "print/font_samples.h"
#include "print/label_run.h"
#include "printer/printer.h"
#include "render_fixture.h"
#include "setup/placement.h"
#include "tools/picture_menu.h"

namespace {

using render::Bitmap;
using render::Document;

// The logical page of a landscape letter sheet starts 60 dots in from the sheet's left edge.
constexpr int landscape_letter_offset = 60;

// Bars standing in a box of the page, left to right: 'F' for a full bar, 'H' for a half bar.
std::string read_bars(const Bitmap& page, int left, int top, int right, int bottom) {
    std::string bars;
    int x = left;
    while (x <= right) {
        int ink_rows = 0;
        for (int y = top; y <= bottom; ++y) ink_rows += page.ink(x, y);
        if (ink_rows == 0) {
            ++x;
            continue;
        }
        int tallest = 0;
        for (; x <= right; ++x) {
            int rows = 0;
            for (int y = top; y <= bottom; ++y) rows += page.ink(x, y);
            if (rows == 0) break;
            tallest = std::max(tallest, rows);
        }
        bars += tallest > 25 ? 'F' : 'H';
    }
    return bars;
}

// POSTNET: each digit is five bars, two of them full.
const char* const postnet_digits[10] = {"FFHHH", "HHHFF", "HHFHF", "HHFFH", "HFHHF",
                                        "HFHFH", "HFFHH", "FHHHF", "FHHFH", "FHFHH"};

// The digits a bar sequence spells between its frame bars; "?" for a pattern that is none.
std::string decode_postnet(const std::string& bars) {
    if (bars.size() < 2 || bars.front() != 'F' || bars.back() != 'F' || (bars.size() - 2) % 5)
        return "bad frame: " + bars;
    std::string digits;
    for (size_t at = 1; at + 5 < bars.size(); at += 5) {
        char digit = '?';
        for (int d = 0; d < 10; ++d)
            if (bars.compare(at, 5, postnet_digits[d]) == 0) digit = static_cast<char>('0' + d);
        digits += digit;
    }
    return digits;
}

// The factory destination's ZIP+4 code and the correction digit that makes the digits' sum a
// multiple of ten: what its bar code spells.
std::string factory_postnet_digits() {
    const std::string zip = "432101234";
    int sum = 0;
    for (char c : zip) sum += c - '0';
    return zip + static_cast<char>('0' + (10 - sum % 10) % 10);
}

class JobPictures : public RenderFixture {};

TEST_F(JobPictures, FactoryEnvelope) {
    ASSERT_TRUE(print_envelope(false));
    const render::Page page = single_page("factory_envelope");
    EXPECT_TRUE(page.landscape);
    EXPECT_EQ(page.paper, "Letter");
    EXPECT_EQ(page.width, 3300);
    EXPECT_EQ(page.height, 2550);
    EXPECT_EQ(page.origin_x, landscape_letter_offset);
    EXPECT_EQ(page.origin_y, 0);
    const Bitmap sheet = render::rasterize(page);

    // The bar code reads back as the destination's ZIP code and its correction digit.
    const Placement at = place_envelope(setup);
    const int x = at.barcode_page_x + landscape_letter_offset, y = at.barcode_page_y;
    const std::string bars = read_bars(sheet, x - 20, y - 60, x + 1000, y + 60);
    // The ZIP+4 code ends the address's last line; the correction digit makes the digits' sum
    // a multiple of ten.
    const std::string last_line = setup.dest_address[3];
    ASSERT_EQ(last_line.substr(last_line.size() - 10), "43210-1234");
    EXPECT_EQ(bars.size(), 2 + 5 * factory_postnet_digits().size()) << bars;
    EXPECT_EQ(decode_postnet(bars), factory_postnet_digits());
}

// The leftmost and topmost ink in the box from (left, top) to (right, bottom), exclusive;
// (-1, -1) when there is none.
std::pair<int, int> first_ink(const Bitmap& page, int left, int top, int right, int bottom) {
    int x0 = -1, y0 = -1;
    for (int y = std::max(0, top); y < std::min(bottom, page.height); ++y)
        for (int x = std::max(0, left); x < std::min(right, page.width); ++x)
            if (page.ink(x, y)) {
                if (x0 < 0 || x < x0) x0 = x;
                if (y0 < 0) y0 = y;
            }
    return {x0, y0};
}

// The FIM as it lies on an envelope's page: its bars are the only ink near the top edge taller
// than letters. Distances in dots from the page's top and right edges.
struct FimOnPage {
    int bars = 0;
    int right_gap = -1;  // from the rightmost bar's right side to the page's right edge
    int top = -1;        // the rightmost bar's top
    int height = 0;
    int width = 0;
};

FimOnPage measure_fim(const Bitmap& page) {
    constexpr int band = 300, tall = 120;
    const auto bar_column = [&](int x) {
        int ink = 0;
        for (int y = 0; y < band; ++y) ink += page.ink(x, y);
        return ink >= tall;
    };
    FimOnPage fim;
    bool in_bar = false;
    for (int x = page.width - 1; x >= page.width / 3; --x) {
        const bool bar = bar_column(x);
        if (bar && !in_bar) {
            ++fim.bars;
            if (fim.bars == 1) {
                fim.right_gap = page.width - 1 - x;
                for (int y = 0; y < band; ++y)
                    if (page.ink(x, y)) {
                        if (fim.top < 0) fim.top = y;
                        ++fim.height;
                    }
            }
        }
        if (bar && fim.bars == 1) ++fim.width;
        in_bar = bar;
    }
    return fim;
}

// The postal standard's FIM: the rightmost bar 2 inches from the envelope's right edge, give
// or take an eighth; bars 5/8 inch tall (within an eighth), 1/32 inch wide (within 0.008 inch),
// their tops no lower than an eighth below the top edge. Pattern A has five bars.
void expect_standard_fim(const FimOnPage& fim) {
    EXPECT_EQ(fim.bars, 5);
    EXPECT_GE(fim.right_gap, 600 - 37.5) << "the rightmost bar lies too near the right edge";
    EXPECT_LE(fim.right_gap, 600 + 37.5) << "the rightmost bar lies too far from the right edge";
    EXPECT_GE(fim.top, 0);
    EXPECT_LE(fim.top, 37.5);
    EXPECT_GE(fim.height, 187.5 - 37.5);
    EXPECT_LE(fim.height, 187.5 + 37.5);
    EXPECT_GE(fim.width, 300 * (1 / 32.0 - 0.008));
    EXPECT_LE(fim.width, 300 * (1 / 32.0 + 0.008));
}

// The envelope of the size (a row of the size table, or custom inches and eighths) with its
// items where the layout editor puts them first.
void choose_envelope(int size, int tray, int feed, int height_inches = 0, int height_eighths = 0,
                     int width_inches = 0, int width_eighths = 0) {
    setup.envelope_size = static_cast<int16_t>(size);
    if (size == custom_envelope_size) {
        setup.custom_height_inches = static_cast<int16_t>(height_inches);
        setup.custom_height_eighths = static_cast<int16_t>(height_eighths);
        setup.custom_width_inches = static_cast<int16_t>(width_inches);
        setup.custom_width_eighths = static_cast<int16_t>(width_eighths);
        setup.envelope_height =
            static_cast<int16_t>(custom_side_dots(height_inches, height_eighths));
        setup.envelope_width = static_cast<int16_t>(custom_side_dots(width_inches, width_eighths));
    } else {
        setup.envelope_height = envelope_sizes[size].height;
        setup.envelope_width = envelope_sizes[size].width;
    }
    set_default_positions();
    setup.tray = static_cast<int16_t>(tray);
    setup.printer_type = static_cast<int16_t>(feed);
}

struct PdfEnvelopeRow {
    const char* name;
    const char* what;
    int size;                           // row of the size table, 12 custom
    int height_inches, height_eighths;  // custom only
    int width_inches, width_eighths;    // custom only
    int tray;                           // 1 auto, 2 manual, 3..6 envelope trays
    int feed;                           // printer type 0..5
    std::pair<int, int> points;         // the PDF page, whole points
};

// A failing row is shown by its name, not its bytes.
void PrintTo(const PdfEnvelopeRow& row, std::ostream* out) { *out << row.name; }

const PdfEnvelopeRow pdf_envelope_rows[] = {
    {"No10ManualCentred",
     "#10, manual feed, centred (the factory setup)",
     6,
     0,
     0,
     0,
     0,
     2,
     1,
     {684, 297}},
    {"No10AutomaticLeft", "#10, automatic feed, left", 6, 0, 0, 0, 0, 1, 0, {684, 297}},
    {"No10ManualRightStampLast",
     "#10, manual feed, right, stamp last",
     6,
     0,
     0,
     0,
     0,
     2,
     5,
     {684, 297}},
    {"No10OnTheCom10Tray", "#10 on the COM-10 tray", 6, 0, 0, 0, 0, 3, 2, {684, 297}},
    {"MonarchTray", "Monarch tray", 3, 0, 0, 0, 0, 4, 1, {540, 279}},
    {"C5Tray", "C5 tray", 11, 0, 0, 0, 0, 5, 1, {649, 459}},
    {"DlTray", "DL tray", 7, 0, 0, 0, 0, 6, 1, {624, 312}},
    {"No14LongerThanTheSheet", "#14, longer than the sheet", 10, 0, 0, 0, 0, 1, 3, {828, 360}},
    {"CustomLeftStampLast",
     "custom 4 3/8 x 11 7/8, left, stamp last",
     12,
     4,
     3,
     11,
     7,
     2,
     3,
     {855, 315}},
};

class PdfEnvelopePages : public JobPictures, public testing::WithParamInterface<PdfEnvelopeRow> {
protected:
    // The envelope of the row printed to the pdf: port, checked; its page as dots.
    Bitmap print_row(const PdfEnvelopeRow& row) {
        SCOPED_TRACE(row.what);
        const std::string pdf = home() + "env.pdf";
        reset_run_state();
        choose_envelope(row.size, row.tray, row.feed, row.height_inches, row.height_eighths,
                        row.width_inches, row.width_eighths);
        EXPECT_TRUE(print_envelope(false));
        const PdfInfo info = pdf_info(pdf);
        EXPECT_EQ(info.sizes, (std::vector<std::pair<int, int>>{row.points}));
        const Bitmap page = pdf_page_dots(pdf, 1, home());
        EXPECT_GT(page.width, 0);
        if (page.width == 0) return page;
        // The destination's first line starts where the envelope has it: its offsets from the
        // envelope's corner and the printer's 60 dots of logical page offset.
        const auto [x, y] = first_ink(page, setup.dest_x + 50, setup.dest_y - 10,
                                      setup.dest_x + 400, setup.dest_y + 60);
        const int envelope_left = setup.dest_x + landscape_letter_offset;
        EXPECT_GE(x, envelope_left + 4);  // the capital's side bearing, 4 or 5 dots
        EXPECT_LE(x, envelope_left + 5);
        EXPECT_EQ(y, setup.dest_y + 10);  // the block's top lies 10 dots above the capitals
        // The bar code in the envelope's lower right corner reads back from the PDF.
        const Placement at = place_envelope(setup);
        const int bx = at.barcode_page_x - at.sheet_envelope_x + landscape_letter_offset;
        const int by = at.barcode_page_y - at.sheet_envelope_y;
        EXPECT_EQ(decode_postnet(read_bars(page, bx - 20, by - 60, bx + 1000, by + 60)),
                  factory_postnet_digits());
        expect_standard_fim(measure_fim(page));
        return page;
    }
};

// An envelope job sent to a pdf: port: its page is the envelope, whatever sheet the printer
// would have fed it on, with every item where the envelope has it; a #10 envelope's page is
// the same on every feed.
TEST_P(PdfEnvelopePages, APdfPortMakesEachEnvelopeItsOwnPage) {
    install_job_renderer();
    const ScopeExit uninstall([] { platform::set_job_renderer(nullptr); });
    ::setenv("TARVINEL_LPT1", ("pdf:" + home() + "env.pdf").c_str(), 1);
    const PdfEnvelopeRow& row = GetParam();
    const Bitmap page = print_row(row);
    if (row.size != 6 || std::string(row.name) == pdf_envelope_rows[0].name) return;
    const Bitmap first_ten = print_row(pdf_envelope_rows[0]);
    EXPECT_EQ(page.bits, first_ten.bits) << "the same #10 envelope on every feed";
}

INSTANTIATE_TEST_SUITE_P(JobPictures, PdfEnvelopePages, testing::ValuesIn(pdf_envelope_rows),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(JobPictures, FimPatternsReadBackAsTheirBars) {
    struct Row {
        const char* name;
        const char* pattern;
    };
    const Row rows[] = {
        {"A", "YYNNYNNYY"},
        {"B", "YNYYNYYNY"},
        {"C", "YYNYNYNYY"},
    };
    const Placement at = place_envelope(setup);
    for (const Row& row : rows) {
        printer_send_command("&l1o8d0E");  // the envelope job's landscape page
        print_fim_pattern(at, row.pattern);
        const Document doc = render_output();
        ASSERT_EQ(doc.pages.size(), 1u) << row.name;
        const Bitmap sheet = render::rasterize(doc.pages[0]);
        // Each position 19 dots apart: a 9-dot bar hanging 188 dots from the envelope's top
        // edge, or paper.
        std::string read;
        for (int i = 0; i < 9; ++i) {
            const int left = at.fim_page_x + landscape_letter_offset + 19 * i;
            int ink = 0;
            for (int dx = -5; dx < 14; ++dx)
                for (int dy = -4; dy < 192; ++dy) ink += sheet.ink(left + dx, at.fim_page_y + dy);
            read += ink == 9 * 188 ? 'Y' : ink == 0 ? 'N' : '?';
        }
        EXPECT_EQ(read, row.pattern) << "FIM " << row.name;
    }
}

// The FIM on every envelope size, fed every way: on the letter sheet through either tray in
// each of the six feed positions, and on each envelope tray's own page with every size that
// page holds. Measured on the envelope's page as a pdf: port cuts it from the printed sheet.
struct FimPlace {
    std::string name;
    int size;  // row of the size table, 12 custom
    int tray;  // 1 auto, 2 manual, 3..6 the COM-10, Monarch, C5 and DL trays
    int feed;  // printer type 0..5
    int height_inches = 0, height_eighths = 0, width_inches = 0, width_eighths = 0;  // custom
};

std::vector<FimPlace> fim_places() {
    const char* const size_names[] = {"No6_1_2", "No6_3_4", "No7",  "No7_3_4", "No8_5_8", "No9",
                                      "No10",    "DL",      "No11", "No12",    "No14",    "C5"};
    std::vector<FimPlace> places;
    for (int tray = 1; tray <= 2; ++tray)
        for (int feed = 0; feed <= 5; ++feed) {
            const std::string way = "_tray" + std::to_string(tray) + "_feed" + std::to_string(feed);
            for (int size = 0; size < custom_envelope_size; ++size)
                places.push_back({size_names[size] + way, size, tray, feed});
            places.push_back({"Custom6x9" + way, custom_envelope_size, tray, feed, 6, 0, 9, 0});
            places.push_back(
                {"Custom4_3_8x11_7_8" + way, custom_envelope_size, tray, feed, 4, 3, 11, 7});
        }
    // Each envelope tray's page (landscape, dots) and the sizes it holds.
    const struct {
        int tray;
        int width, height;
    } trays[] = {{3, 2850, 1237}, {4, 2250, 1162}, {5, 2704, 1913}, {6, 2598, 1299}};
    for (const auto& t : trays)
        for (int size = 0; size < custom_envelope_size; ++size) {
            const bool iso = size == 7 || size == 11;  // the table's dots pass their millimetres
            if (envelope_sizes[size].width > t.width + (iso ? 10 : 0) ||
                envelope_sizes[size].height > t.height + (iso ? 15 : 0))
                continue;
            places.push_back({std::string(size_names[size]) + "_tray" + std::to_string(t.tray),
                              size, t.tray, 1});
        }
    return places;
}

class FimPlacement : public RenderFixture, public testing::WithParamInterface<FimPlace> {};

TEST_P(FimPlacement, RightmostBarTwoInchesFromTheRightEdge) {
    const FimPlace& row = GetParam();
    choose_envelope(row.size, row.tray, row.feed, row.height_inches, row.height_eighths,
                    row.width_inches, row.width_eighths);
    ASSERT_TRUE(print_envelope(false));
    const Document doc = render_output();
    ASSERT_EQ(doc.pages.size(), 1u);
    const platform::PageCut cut = envelope_page_cut(setup);
    const Bitmap envelope =
        render::rasterize(render::cut_page(doc.pages[0], cut.x, cut.y, cut.width, cut.height));
    expect_standard_fim(measure_fim(envelope));
}

INSTANTIATE_TEST_SUITE_P(JobPictures, FimPlacement, testing::ValuesIn(fim_places()),
                         [](const testing::TestParamInfo<FimPlace>& r) { return r.param.name; });

// The page of an envelope in a PDF is the envelope's true size, also where the size table's
// dots are not (the metric envelopes): what a viewer shows and what the print system matches
// against the media it is asked for.
struct TrueSizeRow {
    const char* name;
    const char* what;
    int size, tray, feed;
    double width_mm, height_mm;
};

void PrintTo(const TrueSizeRow& row, std::ostream* out) { *out << row.name; }

class PdfEnvelopeSizes : public JobPictures, public testing::WithParamInterface<TrueSizeRow> {};

TEST_P(PdfEnvelopeSizes, APdfEnvelopePageIsTheEnvelopesTrueSize) {
    const TrueSizeRow& row = GetParam();
    SCOPED_TRACE(row.what);
    install_job_renderer();
    const ScopeExit uninstall([] { platform::set_job_renderer(nullptr); });
    const std::string pdf = home() + "env.pdf";
    ::setenv("TARVINEL_LPT1", ("pdf:" + pdf).c_str(), 1);
    constexpr double inch = 25.4;
    reset_run_state();
    choose_envelope(row.size, row.tray, row.feed);
    ASSERT_TRUE(print_envelope(false));
    const PdfInfo info = pdf_info(pdf);
    ASSERT_EQ(info.exact_sizes.size(), 1u);
    EXPECT_NEAR(info.exact_sizes[0].first * inch / 72, row.width_mm, 0.05);
    EXPECT_NEAR(info.exact_sizes[0].second * inch / 72, row.height_mm, 0.05);
}

constexpr double inch_mm = 25.4;
const TrueSizeRow true_size_rows[] = {
    {"No6_1_2", "#6 1/2", 0, 2, 1, 6.25 * inch_mm, 3.5 * inch_mm},
    {"No6_3_4", "#6 3/4", 1, 2, 1, 6.5 * inch_mm, 3.625 * inch_mm},
    {"No7", "#7", 2, 2, 1, 6.75 * inch_mm, 3.75 * inch_mm},
    {"MonarchOnItsTray", "#7 3/4 (Monarch) on its tray", 3, 4, 1, 7.5 * inch_mm, 3.875 * inch_mm},
    {"No8_5_8", "#8 5/8", 4, 2, 1, 8.625 * inch_mm, 3.625 * inch_mm},
    {"No9", "#9", 5, 1, 0, 8.875 * inch_mm, 3.875 * inch_mm},
    {"No10OnTheCom10Tray", "#10 on the COM-10 tray", 6, 3, 1, 9.5 * inch_mm, 4.125 * inch_mm},
    {"DlManualCentred", "DL, manual feed, centred", 7, 2, 1, 220, 110},
    {"DlAutomaticLeftStampLast", "DL, automatic feed, left, stamp last", 7, 1, 3, 220, 110},
    {"DlOnTheDlTray", "DL on the DL tray", 7, 6, 1, 220, 110},
    {"No11", "#11", 8, 2, 1, 10.375 * inch_mm, 4.5 * inch_mm},
    {"No12", "#12", 9, 2, 1, 11 * inch_mm, 4.75 * inch_mm},
    {"No14", "#14", 10, 2, 1, 11.5 * inch_mm, 5 * inch_mm},
    {"C5ManualRight", "C5, manual feed, right", 11, 2, 2, 229, 162},
    {"C5OnTheC5Tray", "C5 on the C5 tray", 11, 5, 1, 229, 162},
};

INSTANTIATE_TEST_SUITE_P(JobPictures, PdfEnvelopeSizes, testing::ValuesIn(true_size_rows),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(JobPictures, CustomEnvelopeWithPictureAndAttentionLine) {
    setup.envelope_size = custom_envelope_size;
    setup.custom_height_inches = 6;
    setup.custom_height_eighths = 0;
    setup.custom_width_inches = 9;
    setup.custom_width_eighths = 0;
    setup.envelope_height = 1800;
    setup.envelope_width = 2700;
    setup.printer_type = 0;
    set_default_positions();
    // A 160 x 120 picture of the letter F: a bar along the top, a stem down the left side and a
    // shorter bar across the middle.
    std::vector<std::vector<uint8_t>> lines(120, std::vector<uint8_t>(20, 0xFF));
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            if (y < 20 || x < 32 || (y >= 50 && y < 70 && x < 112))
                lines[y][x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
    write_home_file("LETTERF.PCX", pcx_file(160, 20, lines));
    std::strcpy(setup.picture_file[0], (home() + "LETTERF.PCX").c_str());
    setup.picture_x[0] = 150;
    setup.picture_y[0] = 400;
    std::strcpy(setup.attention_line, "ATTN: ACCOUNTS PAYABLE");
    std::snprintf(setup.internal_font_codes[4], font_codes_size, "%s",
                  "\x1b(10U\x1b(s1p14.0v0s3b4101T");
    setup.font_is_soft[4] = 0;
    ASSERT_TRUE(print_envelope(false));
    const Bitmap sheet = render::rasterize(single_page("custom_envelope"));

    // The picture stands upright with its top left corner at its place.
    const Placement at = place_envelope(setup);
    const int px = at.page_origin_x + setup.picture_x[0] + landscape_letter_offset;
    const int py = at.page_origin_y + setup.picture_y[0];
    // (The raster's first row lies one dot right of the cursor's column, as glyph rows do.)
    const auto ink_at = [&](int x, int y) { return sheet.ink(px + 1 + x, py + y); };
    EXPECT_TRUE(ink_at(0, 0));
    EXPECT_TRUE(ink_at(159, 0));
    EXPECT_FALSE(ink_at(159, 20));
    EXPECT_TRUE(ink_at(100, 60));
    EXPECT_FALSE(ink_at(120, 60));
    EXPECT_TRUE(ink_at(5, 119));
    EXPECT_FALSE(ink_at(100, 119));
    EXPECT_FALSE(ink_at(0, 120));
    EXPECT_FALSE(ink_at(-1, 0));
}

// The raster rows a job sends, in order: the data of every ESC "*b%dW".
std::vector<std::string> raster_rows(const std::string& job) {
    std::vector<std::string> rows;
    for (size_t at = job.find("\x1b*b"); at != std::string::npos; at = job.find("\x1b*b", at)) {
        size_t end = at + 3;
        int length = 0;
        while (std::isdigit(static_cast<unsigned char>(job[end])))
            length = length * 10 + (job[end++] - '0');
        if (job[end] != 'W') {
            at = end;
            continue;
        }
        rows.push_back(job.substr(end + 1, length));
        at = end + 1 + length;
    }
    return rows;
}

TEST_F(JobPictures, LogoConvertedThroughThePictureMenuPrintsAsItsPcx) {
    // An SVG logo chosen for picture 1 and kept at its own size, then placed as the layout
    // editor would.
    write_home_file("LOGO.SVG", svg_logo);
    const std::string kept_directory = platform::current_directory();
    platform::change_directory(home());
    open_screen("type LOGO.SVG\nkey Enter\n");
    choose_picture(0);
    platform::change_directory(kept_directory);
    ASSERT_EQ(std::string(setup.picture_file[0]), home() + "LOGO.PCX");
    // Between the return address and the destination address, clear of both.
    setup.picture_x[0] = 1200;
    setup.picture_y[0] = 380;
    take_printer_output();

    // The converted file, decoded as the picture download reads it.
    std::vector<uint8_t> file;
    ASSERT_TRUE(platform::read_file(home() + "LOGO.PCX", file));
    const PcxHeader h = read_pcx_header(file.data(), file.size());
    const int width = pcx_true_width(h), height = pcx_height(h), bytes = h.bytes_per_line;
    ASSERT_EQ(width, 300);
    ASSERT_EQ(height, 150);
    std::vector<uint8_t> image(static_cast<size_t>(bytes) * height);
    PcxReader reader{file.data() + pcx_header_size, file.size() - pcx_header_size, 0, width};
    for (int y = 0; y < height; ++y)
        ASSERT_TRUE(decode_pcx_line(reader, image.data() + static_cast<size_t>(y) * bytes, bytes));
    auto black = [&](int x, int y) {
        return (image[static_cast<size_t>(y) * bytes + x / 8] >> (7 - x % 8)) & 1;
    };

    ASSERT_TRUE(print_envelope(false));
    const std::string job = take_printer_output();
    const std::vector<uint8_t> turned = turn_pcx_image(image.data(), bytes, height);
    std::vector<std::string> expected;
    for (size_t at = 0; at < turned.size(); at += turned_row_bytes(height))
        expected.emplace_back(turned.begin() + at, turned.begin() + at + turned_row_bytes(height));
    EXPECT_EQ(raster_rows(job), expected) << "the macro holds the converted picture";

    const Document doc =
        render::render_pcl({reinterpret_cast<const uint8_t*>(job.data()), job.size()});
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(doc.skipped_commands, 0);
    const Bitmap sheet = render::rasterize(doc.pages[0]);
    const Placement at = place_envelope(setup);
    const int px = at.page_origin_x + setup.picture_x[0] + landscape_letter_offset;
    const int py = at.page_origin_y + setup.picture_y[0];
    int differing = 0, inked = 0;
    for (int y = -2; y < height + 2; ++y)
        for (int x = -2; x < width + 2; ++x) {
            const bool want = x >= 0 && y >= 0 && x < width && y < height && black(x, y);
            differing += sheet.ink(px + 1 + x, py + y) != want;
            inked += want;
        }
    EXPECT_EQ(differing, 0) << "the envelope shows the picture dot for dot at its place";
    EXPECT_GT(inked, 3000);
}

TEST_F(JobPictures, LabelSheetFirstPage) {
    set_default_internal_fonts(true);
    std::string list;
    const char* const records[][3] = {
        {"ANNA BERG", "12 HARBOUR ROAD", "BAYVIEW ME 04101"},
        {"JOS\x90 M\x82NDEZ", "5 ELM STREET", "SPRINGFIELD IL 62701"},
        {"CARL DIAZ", "9 OAK AVENUE", "AUSTIN TX 78701"},
    };
    for (int copy = 0; copy < 12; ++copy)
        for (const auto& r : records)
            list += std::string("*\r\n*\r\n") + r[0] + "\r\n" + r[1] + "\r\n" + r[2] + "\r\n";
    write_home_file("TVL.ML", list);
    std::strcpy(setup.mail_list_name, "TVL.ML");
    open_screen("key Enter\n");  // start at the first label
    print_mail_list_labels();
    close_mail_list_file();
    const Document doc = render_output();
    EXPECT_EQ(doc.skipped_commands, 0);
    EXPECT_EQ(doc.clipped_marks, 0);
    ASSERT_EQ(doc.pages.size(), 2u);  // 36 labels: a full sheet and 6 on the next
    EXPECT_FALSE(doc.pages[0].landscape);
    EXPECT_EQ(doc.pages[0].width, 2550);
    EXPECT_EQ(doc.pages[0].height, 3300);
    expect_kept_picture(render::rasterize(doc.pages[0]), "label_sheet");
}

TEST_F(JobPictures, TestSheet) {
    ASSERT_TRUE(print_envelope(true));
    // The outline's top and bottom rules reach the sheet's right edge, past the logical page,
    // where the printer cuts them; its right side lies wholly past it and does not print.
    const Bitmap sheet = render::rasterize(single_page("test_sheet", 3));
    // The envelope's outline: its top edge one dot high from the envelope's corner to the
    // logical page's right edge.
    const Placement at = place_envelope(setup);
    const int left = at.page_origin_x + landscape_letter_offset, top = at.page_origin_y;
    const int logical_right = 3300 - landscape_letter_offset;
    EXPECT_TRUE(sheet.ink(left, top));
    EXPECT_TRUE(sheet.ink(left + 1000, top));
    EXPECT_TRUE(sheet.ink(logical_right - 1, top));
    EXPECT_FALSE(sheet.ink(logical_right, top));
    EXPECT_FALSE(sheet.ink(3299, top + 600));
    EXPECT_FALSE(sheet.ink(left + 1000, top + 1));
    EXPECT_TRUE(sheet.ink(left, top + 600));
    EXPECT_TRUE(sheet.ink(left + 1000, top + at.current_envelope_height - 1));
}

struct JobRow {
    const char* name;
    const char* job;
    const char* script;  // the answers the job asks for
    void (*run)();
    size_t pages;
    bool landscape;
};

void PrintTo(const JobRow& row, std::ostream* out) { *out << row.name; }

class EveryJob : public JobPictures, public testing::WithParamInterface<JobRow> {};

// Every job of the program is read without a command skipped or a mark off its sheet.
TEST_P(EveryJob, EveryJobIsUnderstood) {
    const JobRow& row = GetParam();
    SCOPED_TRACE(row.job);
    write_home_file("TVL.ML",
                    "*\r\n*\r\nANNA BERG\r\n12 HARBOUR ROAD\r\nBAYVIEW ME 04101\r\n"
                    "*\r\n*\r\nCARL DIAZ\r\n9 OAK AVENUE\r\nAUSTIN TX 78701-4411\r\n");
    std::strcpy(setup.mail_list_name, "TVL.ML");
    open_screen(row.script);
    row.run();
    close_mail_list_file();
    const Document doc = render_output();
    EXPECT_EQ(doc.pages.size(), row.pages);
    EXPECT_EQ(doc.skipped_commands, 0);
    EXPECT_EQ(doc.clipped_marks, 0);
    for (const render::Page& page : doc.pages) {
        EXPECT_EQ(page.landscape, row.landscape);
        EXPECT_GT(page.marks.size(), 20u);
    }
}

const JobRow job_rows[] = {
    {"MailListRun", "mail-list run of two envelopes", "key y\n", [] { print_mail_list_run(false); },
     2, true},
    {"RawAlignmentSheet", "raw alignment sheet", "", [] { print_alignment_sheet(false); }, 1, true},
    {"AdjustedAlignmentSheet", "adjusted alignment sheet", "",
     [] {
         setup.horizontal_adjust = 20;
         setup.vertical_adjust = -40;
         print_alignment_sheet(true);
     },
     1, true},
    {"FontSampleSheet", "font sample sheet", "", [] { print_font_samples(); }, 1, true},
    {"Com10EnvelopeTray", "envelope on a Com-10 envelope tray", "",
     [] {
         setup.tray = 3;
         print_envelope(false);
     },
     1, true},
    // Every item lands on the envelope-sized page of the other envelope trays too (the tray
    // dialog gives each its envelope size).
    {"MonarchEnvelopeTray", "envelope on a Monarch envelope tray", "",
     [] {
         apply_tray(setup, 4);
         print_envelope(false);
     },
     1, true},
    {"C5EnvelopeTray", "envelope on a C5 envelope tray", "",
     [] {
         apply_tray(setup, 5);
         print_envelope(false);
     },
     1, true},
    {"DlEnvelopeTray", "envelope on a DL envelope tray", "",
     [] {
         apply_tray(setup, 6);
         print_envelope(false);
     },
     1, true},
};

INSTANTIATE_TEST_SUITE_P(JobPictures, EveryJob, testing::ValuesIn(job_rows),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace

// The largest job the program makes renders whole within the renderer's bounds: a run of 65,534
// envelopes (a mail list's most), each with four pictures, full six-line addresses, an
// attention line and 99 copies. The run is sent as the program sends one: the job with its
// downloads, then each further envelope's items and form feed.
TEST_F(JobPictures, TheLargestRunRendersWithinTheBounds) {
    std::vector<std::vector<uint8_t>> lines(600, std::vector<uint8_t>(75, 0));
    for (int y = 0; y < 600; ++y)
        for (int b = 0; b < 75; ++b) lines[y][b] = static_cast<uint8_t>((y * 7 + b * 13) & 0xFF);
    for (int p = 0; p < picture_count; ++p) {
        const std::string name = "LOGO" + std::to_string(p) + ".PCX";
        write_home_file(name, pcx_file(600, 75, lines));
        std::strcpy(setup.picture_file[p], (home() + name).c_str());
        setup.picture_x[p] = static_cast<int16_t>(100 + 650 * p);
        setup.picture_y[p] = 100;
    }
    for (int l = 0; l < address_line_count; ++l) {
        std::snprintf(setup.dest_address[l], address_line_size, "%s",
                      std::string(address_line_size - 1, static_cast<char>('A' + l)).c_str());
        std::snprintf(setup.return_addresses[setup.return_address_choice][l], address_line_size,
                      "%s", std::string(address_line_size - 1, static_cast<char>('a' + l)).c_str());
    }
    std::strcpy(setup.attention_line, std::string(address_line_size - 1, 'Z').c_str());
    const KeepValue most_copies(copies, max_copies);
    const std::vector<uint8_t> first = capture_envelope_job(false);
    const std::string job(first.begin(), first.end());
    const size_t items_at = job.find("\x1b(200X");
    ASSERT_NE(items_at, std::string::npos);
    const std::string items = job.substr(items_at);

    constexpr size_t envelopes = 65'534;
    size_t pages = 0, sheets = 0, pictures = 0;
    render::PclStream stream([&](render::Page&& page) {
        ++pages;
        sheets += static_cast<size_t>(page.copies);
        for (const render::Mark& m : page.marks)
            pictures += m.character == 0 && m.width == 600 && m.height == 600;
    });
    stream.feed({reinterpret_cast<const uint8_t*>(job.data()), job.size()});
    for (size_t n = 1; n < envelopes; ++n)
        stream.feed({reinterpret_cast<const uint8_t*>(items.data()), items.size()});
    const render::Document counts = stream.finish();
    EXPECT_FALSE(counts.limit_reached) << render::describe_bound(counts.bound, {});
    EXPECT_EQ(pages, envelopes);
    EXPECT_EQ(sheets, envelopes * max_copies);
    EXPECT_EQ(pictures, envelopes * picture_count);
    EXPECT_GT(counts.marks, envelopes * address_line_count * (address_line_size - 1));
}
