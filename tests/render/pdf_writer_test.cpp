#include "render/pdf_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>

#include "common/home_dir.h"
#include "common/pdf_info.h"

namespace {

using render::Bitmap;
using render::Document;
using render::Mark;
using render::Page;

// A bitmap from rows of '#' (ink) and '.' (paper).
std::shared_ptr<const Bitmap> picture(const std::vector<std::string>& rows) {
    auto b = std::make_shared<Bitmap>();
    b->width = static_cast<int>(rows[0].size());
    b->height = static_cast<int>(rows.size());
    b->stride = (b->width + 7) / 8;
    b->bits.assign(static_cast<size_t>(b->stride) * b->height, 0);
    for (int y = 0; y < b->height; ++y)
        for (int x = 0; x < b->width; ++x)
            if (rows[y][x] == '#') b->bits[y * b->stride + x / 8] |= 0x80 >> (x % 8);
    return b;
}

Page page(int width, int height, int copies = 1) {
    Page p;
    p.width = width;
    p.height = height;
    p.copies = copies;
    return p;
}

Mark image_at(int x, int y, std::shared_ptr<const Bitmap> image) {
    Mark m;
    m.kind = Mark::Kind::image;
    m.x = x;
    m.y = y;
    m.image = std::move(image);
    return m;
}

Mark rectangle(int x, int y, int width, int height, int shade) {
    Mark m;
    m.x = x;
    m.y = y;
    m.width = width;
    m.height = height;
    m.shade_percent = shade;
    return m;
}

class PdfWriter : public ::testing::Test {
protected:
    HomeDir home;
    std::string path(const char* name) const { return home.path() + name; }
};

struct PaperSizeRow {
    const char* name;
    const char* what;
    std::vector<Page> pages;
    std::vector<std::pair<int, int>> sizes;  // points; empty: no PDF at all
};

// A failing row is shown by its name, not its bytes.
void PrintTo(const PaperSizeRow& row, std::ostream* out) { *out << row.name; }

class PdfWriterPages : public PdfWriter, public ::testing::WithParamInterface<PaperSizeRow> {};

TEST_P(PdfWriterPages, PagesAtTheirPaperSizeRepeatedForCopies) {
    const PaperSizeRow& row = GetParam();
    SCOPED_TRACE(row.what);
    Document doc;
    doc.pages = row.pages;
    const std::string file = path("out.pdf");
    std::filesystem::remove(file);
    const bool written = render::write_pdf(doc, file);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(render::pdf_bytes(doc, bytes), !row.sizes.empty());
    if (row.sizes.empty()) {
        EXPECT_FALSE(written);
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_TRUE(bytes.empty());
        return;
    }
    ASSERT_TRUE(written);
    const PdfInfo info = pdf_info(file);
    EXPECT_TRUE(info.opened);
    EXPECT_EQ(info.pages, static_cast<int>(row.sizes.size()));
    EXPECT_EQ(info.sizes, row.sizes);
    ASSERT_GT(bytes.size(), 5u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), "%PDF-");
}

std::vector<PaperSizeRow> paper_size_rows() {
    return {
        {"Com10Landscape", "a landscape Com-10 envelope", {page(2850, 1237)}, {{684, 297}}},
        {"LandscapeThenPortrait",
         "letter landscape, then portrait",
         {page(3300, 2550), page(2550, 3300)},
         {{792, 612}, {612, 792}}},
        {"ThreeCopiesThenOne",
         "three copies of one page, then one",
         {page(2550, 3300, 3), page(2850, 1237)},
         {{612, 792}, {612, 792}, {612, 792}, {684, 297}}},
        {"CopiesBeyond999",
         "copies beyond the printer's 999 are 999",
         {page(300, 300, 5000)},
         std::vector<std::pair<int, int>>(999, {72, 72})},
        {"SheetWithoutASizeLeftOut",
         "a sheet without a size is left out",
         {page(0, 3300), page(300, 600)},
         {{72, 144}}},
        {"NoPage", "no page", {}, {}},
        {"NoPageWithASize", "no page with a size", {page(0, 0), page(-5, 100)}, {}},
    };
}

INSTANTIATE_TEST_SUITE_P(PdfWriter, PdfWriterPages, ::testing::ValuesIn(paper_size_rows()),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(PdfWriter, InkLandsOnTheDotsThePageNames) {
    // An image whose rows and columns all differ, at an odd place and with a width that is
    // not a whole number of bytes; a solid rule; a grey block; marks partly off the sheet.
    const auto shape = picture({
        "#..........#",
        ".##.......#.",
        "..###...##..",
        "#.#.#.#.#.#.",
        "############",
        "...#...#....",
    });
    Page p = page(300, 150);
    p.marks = {image_at(37, 11, shape), image_at(290, 146, shape), rectangle(100, 60, 41, 7, 100),
               rectangle(-20, 120, 30, 5, 100), rectangle(200, 20, 50, 50, 40)};
    Document doc;
    doc.pages = {p};
    ASSERT_TRUE(render::write_pdf(doc, path("ink.pdf")));
    const render::Bitmap s = pdf_page_dots(path("ink.pdf"), 1, home.path());
    ASSERT_EQ(s.width, 300);
    ASSERT_EQ(s.height, 150);
    std::vector<bool> expected(300 * 150, false);
    auto put = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < 300 && y < 150) expected[y * 300 + x] = true;
    };
    for (auto [x0, y0] : {std::pair{37, 11}, std::pair{290, 146}})
        for (int y = 0; y < shape->height; ++y)
            for (int x = 0; x < shape->width; ++x)
                if (shape->bits[y * shape->stride + x / 8] & (0x80 >> (x % 8))) put(x0 + x, y0 + y);
    for (int y = 60; y < 67; ++y)
        for (int x = 100; x < 141; ++x) put(x, y);
    for (int y = 120; y < 125; ++y)
        for (int x = -20; x < 10; ++x) put(x, y);
    int wrong = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 300; ++x) {
            if (x >= 200 && x < 250 && y >= 20 && y < 70) continue;  // the grey, dithered
            wrong += s.ink(x, y) != expected[y * 300 + x];
        }
    EXPECT_EQ(wrong, 0);
    // The 40 % grey is partly inked: neither paper nor solid.
    int grey_ink = 0;
    for (int y = 20; y < 70; ++y)
        for (int x = 200; x < 250; ++x) grey_ink += s.ink(x, y);
    EXPECT_GT(grey_ink, 2500 / 5);
    EXPECT_LT(grey_ink, 2500 * 4 / 5);
}

TEST_F(PdfWriter, EachDistinctImageIsStoredOnceAsAStencilMask) {
    const auto a = picture({"##..", "#.#.", "..##"});
    const auto b = picture({"#", "#"});
    Document doc;
    for (int n = 0; n < 200; ++n) {
        Page p = page(600, 300, n % 2 + 1);
        for (int k = 0; k < 20; ++k) p.marks.push_back(image_at(10 * k, 5 * k, k % 3 ? a : b));
        doc.pages.push_back(std::move(p));
    }
    ASSERT_TRUE(render::write_pdf(doc, path("shared.pdf")));
    const PdfImages images = pdf_images(path("shared.pdf"));
    EXPECT_EQ(images.draws, 300 * 20);
    EXPECT_EQ(images.objects.size(), 2u);
    EXPECT_EQ(images.stencils, 2);
    EXPECT_LT(std::filesystem::file_size(path("shared.pdf")), 300u * 1024);
}

TEST_F(PdfWriter, AFileThatCannotBeWrittenIsLeftAsItWas) {
    Document doc;
    doc.pages = {page(300, 300)};
    { std::ofstream(path("kept.pdf")) << "old"; }
    platform::inject_disk_fault(path("kept.pdf"), false, true);
    EXPECT_FALSE(render::write_pdf(doc, path("kept.pdf")));
    platform::inject_disk_fault("", false, false);
    std::ifstream in(path("kept.pdf"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    EXPECT_FALSE(render::write_pdf(doc, path("missing/dir.pdf")));
    // Nothing but the kept file is left behind.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(home.path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

// Characters of downloaded fonts: a letter font's read back as text; a font named as a picture
// font (a bar-code font) is drawn as its images but left out of the text, whatever characters
// its codes stand for.
struct PictureFontRow {
    const char* name;
    std::vector<int> picture_fonts;
    const char* text;  // what pdftotext reads, spaces and line ends left out
};

class PdfPictureFonts : public PdfWriter, public testing::WithParamInterface<PictureFontRow> {};

TEST_P(PdfPictureFonts, OnlyLetterFontsGoIntoTheText) {
    const PictureFontRow& row = GetParam();
    const auto glyph = picture({"####", "#..#", "####"});
    Page p = page(1200, 600);
    // "BERG" in font 200 and "A12B" in font 205 after it on the same line.
    const char* const runs[][2] = {{"BERG", "200"}, {"A12B", "205"}};
    int pen = 100;
    for (const auto& run : runs) {
        for (const char* c = run[0]; *c; ++c) {
            Mark m = image_at(pen, 97, glyph);
            m.character = static_cast<unsigned char>(*c);
            m.pen_x = pen;
            m.pen_y = 100;
            m.advance = 30;
            m.em_y = 50;
            m.soft_font = std::stoi(run[1]);
            p.marks.push_back(m);
            pen += 30;
        }
    }
    const std::string file = path("fonts.pdf");
    {
        std::ofstream out(file, std::ios::binary);
        render::PdfWriter writer(
            [&](const uint8_t* data, size_t n) {
                out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(n));
            },
            row.picture_fonts);
        writer.add(p);
        ASSERT_TRUE(writer.finish());
    }
    std::string text;
    for (char c : command_output("pdftotext '" + file + "' - 2>/dev/null"))
        if (c != ' ' && c != '\n' && c != '\f') text += c;
    EXPECT_EQ(text, row.text);
    EXPECT_EQ(pdf_images(file).draws, 8) << "every character is drawn";
}

INSTANTIATE_TEST_SUITE_P(PdfWriter, PdfPictureFonts,
                         testing::Values(PictureFontRow{"NoPictureFont", {}, "BERGA12B"},
                                         PictureFontRow{"BarCodeFont", {205}, "BERG"},
                                         PictureFontRow{"AnotherFontNamed", {201, 207}, "BERGA12B"},
                                         PictureFontRow{"LetterFontNamed", {200}, "A12B"}),
                         [](const testing::TestParamInfo<PictureFontRow>& r) {
                             return r.param.name;
                         });

}  // namespace
