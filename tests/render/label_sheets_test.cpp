// Label sheets rendered: long, six-line addresses on the program's own sheet, on a US letter
// stock of 30 and on an A4 stock of 21 stay inside their labels; a job started part way down a
// used sheet begins at that label.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/headless_screen.h"
#include "common/label_templates.h"
#include "maillist/mail_list.h"
#include "print/label_library.h"
#include "print/label_run.h"
#include "print/label_stock.h"
#include "render_fixture.h"
#include "setup/settings_file.h"

namespace {

// A label on the sheet, dots from the sheet's top left corner.
struct Rect {
    double left, top, right, bottom;
    bool holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The labels of a sheet in the order the job fills them, worked out from the stock's own
// figures.
std::vector<Rect> label_rectangles(const std::string& stock) {
    std::vector<Rect> labels;
    constexpr double pt = 300.0 / 72;
    if (stock.empty()) {
        // 849 by 300 dots from (30, 250) of the printer's page, which starts 75 dots in.
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 10; ++r)
                labels.push_back({105.0 + 849 * c, 250.0 + 300 * r, 105.0 + 849 * (c + 1),
                                  250.0 + 300 * (r + 1)});
    } else if (stock == "Avery 5160") {
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 3; ++c)
                labels.push_back({46.875 + 834.375 * c, 150.0 + 300 * r,
                                  46.875 + 834.375 * c + 787.5, 150.0 + 300 * (r + 1)});
    } else {
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 3; ++c)
                labels.push_back({(21.2 + 187.2 * c) * pt, (43.9 + 108 * r) * pt,
                                  (21.2 + 187.2 * c + 181.4) * pt, (43.9 + 108 * (r + 1)) * pt});
    }
    return labels;
}

// The labels less the margin the print keeps from their edges: the template's, at least
// 1/16 in; on the program's own sheet, whose text starts where it always did, at the right and
// the bottom.
std::vector<Rect> sheet_labels(const std::string& stock) {
    std::vector<Rect> labels = label_rectangles(stock);
    const double margin = stock.empty() ? 0 : stock == "Avery 5160" ? 18.75 : 5 * 300.0 / 72;
    for (Rect& r : labels) {
        r.left += margin;
        r.top += margin;
        r.right -= stock.empty() ? 19 : margin;
        r.bottom -= stock.empty() ? 19 : margin;
    }
    return labels;
}

// Ink outside every label, and which labels hold ink.
struct InkCheck {
    long outside = 0;
    std::vector<bool> inked;
};
InkCheck check_ink(const render::Bitmap& page, const std::vector<Rect>& labels) {
    InkCheck check;
    check.inked.assign(labels.size(), false);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            if (!page.ink(x, y)) continue;
            bool inside = false;
            for (size_t i = 0; i < labels.size() && !inside; ++i)
                if (labels[i].holds(x, y)) {
                    inside = true;
                    check.inked[i] = true;
                }
            check.outside += !inside;
        }
    return check;
}

// Records of six lines of 39 characters, with capitals, descenders and punctuation.
std::string long_records(int count) {
    const std::string fill = "WMQJG,YPgjpqy";
    std::string list;
    for (int n = 1; n <= count; ++n) {
        list += "*\r\n*\r\n";
        for (int line = 1; line <= 6; ++line) {
            std::string text =
                "RECORD " + std::to_string(n) + " LINE " + std::to_string(line) + " ";
            for (size_t i = 0; text.size() < 39; ++i) text += fill[i % fill.size()];
            list += text + "\r\n";
        }
    }
    return list;
}

class LabelSheets : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        set_default_internal_fonts(true);
        use_label_templates(home() + "templates");
    }
    void TearDown() override {
        stop_using_label_templates();
        forget_settings_file();
        close_mail_list_file();
        RenderFixture::TearDown();
    }

    // The label job of `records` long records on the stock, with these answers.
    render::Document print_on(const std::string& stock, int records, const std::string& keys) {
        // The address check's question (on the long records) has tests of its own.
        write_home_file("TVL.INI", "LABEL_STOCK=" + stock + "\r\nCHECK_BEFORE_PRINTING=0\r\n");
        load_settings_file();
        write_home_file("TVL.ML", long_records(records));
        std::strcpy(setup.mail_list_name, "TVL.ML");
        open_screen(keys);
        record_messages();
        print_mail_list_labels();
        return render_output();
    }
};

TEST_F(LabelSheets, LongAddressesStayOnTheirLabels) {
    struct Row {
        const char* stock;
        const char* keys;  // start at label 1; answer the cut question where there is one
        const char* paper;
        int width, height;
    };
    const Row rows[] = {
        // The program's own sheet ends at the printer's page edge, so its third column cuts.
        {"", "key Enter\nkey y\n", "Letter", 2550, 3300},
        {"Avery 5160", "key Enter\n", "Letter", 2550, 3300},
        {"Avery L7160", "key Enter\n", "A4", 2480, 3507},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stock);
        const std::vector<Rect> labels = sheet_labels(r.stock);
        const render::Document doc = print_on(r.stock, static_cast<int>(labels.size()), r.keys);
        EXPECT_EQ(doc.skipped_commands, 0);
        EXPECT_EQ(doc.clipped_marks, 0);
        ASSERT_EQ(doc.pages.size(), 1u);
        EXPECT_EQ(doc.pages[0].paper, r.paper);
        EXPECT_EQ(doc.pages[0].width, r.width);
        EXPECT_EQ(doc.pages[0].height, r.height);
        const InkCheck ink = check_ink(render::rasterize(doc.pages[0]), labels);
        EXPECT_EQ(ink.outside, 0);
        for (size_t i = 0; i < labels.size(); ++i) EXPECT_TRUE(ink.inked[i]) << "label " << i + 1;
        EXPECT_EQ(message_shown(" 10 LABELS WILL BE CUT - PRINT ANYWAY? [Y]es [N]o "),
                  std::string(r.stock).empty());
    }
}

TEST_F(LabelSheets, StartingPartWayDownASheet) {
    struct Row {
        const char* what;
        int records;
        size_t pages;
        int first_page_labels;  // from the 7th on
    };
    const Row rows[] = {
        {"1 one record lands on the seventh label", 1, 1, 1},
        {"2 31 records from the seventh take two pages", 31, 2, 24},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Short records: nothing is cut.
        write_home_file("TVL.ML", "");
        std::string list;
        for (int n = 1; n <= r.records; ++n)
            list += "*\r\n*\r\nNAME " + std::to_string(n) + "\r\n" + std::to_string(n) +
                    " MAIN ST\r\nTOWN ST 10001\r\n";
        write_home_file("TVL.INI", "CHECK_BEFORE_PRINTING=0\r\n");
        load_settings_file();
        write_home_file("TVL.ML", list);
        std::strcpy(setup.mail_list_name, "TVL.ML");
        open_screen("type 7\nkey Enter\n");
        print_mail_list_labels();
        const render::Document doc = render_output();
        ASSERT_EQ(doc.pages.size(), r.pages);
        const std::vector<Rect> labels = sheet_labels("");
        const InkCheck first = check_ink(render::rasterize(doc.pages[0]), labels);
        EXPECT_EQ(first.outside, 0);
        for (int i = 0; i < 30; ++i)
            EXPECT_EQ(first.inked[static_cast<size_t>(i)], i >= 6 && i < 6 + r.first_page_labels)
                << "label " << i + 1;
        if (r.pages == 2) {
            const InkCheck second = check_ink(render::rasterize(doc.pages[1]), labels);
            for (int i = 0; i < 30; ++i)
                EXPECT_EQ(second.inked[static_cast<size_t>(i)], i < 7) << "page 2 label " << i + 1;
        }
    }
}

}  // namespace

namespace {

// Stocks whose first column starts within a character of the printer's left page edge (5160,
// 5161, our edge stock) and stocks whose text starts further in (the program's own sheet, 7160).
const char* const edge_templates = R"(<?xml version="1.0"?>
<Glabels-templates>
  <Template brand="Avery" part="5160" size="US-Letter" _description="Address Labels">
    <Label-rectangle id="0" width="2.625in" height="1in" round="0.0625in">
      <Markup-margin size="0.0625in"/>
      <Layout nx="3" ny="10" x0="0.15625in" y0="0.5in" dx="2.78125in" dy="1in"/>
    </Label-rectangle>
  </Template>
  <Template brand="Avery" part="5161" size="US-Letter" _description="Address Labels">
    <Label-rectangle id="0" width="4in" height="1in" round="0.0625in">
      <Markup-margin size="0.0625in"/>
      <Layout nx="2" ny="10" x0="0.15625in" y0="0.5in" dx="4.1875in" dy="1in"/>
    </Label-rectangle>
  </Template>
  <Template brand="Test" part="EDGE" size="US-Letter" _description="No margin at the edge">
    <Label-rectangle id="0" width="2in" height="1in">
      <Markup-margin size="0"/>
      <Layout nx="4" ny="10" x0="0.25in" y0="0.5in" dx="2in" dy="1in"/>
    </Label-rectangle>
  </Template>
  <Template brand="Avery" part="7160" size="A4" _description="Mailing labels">
    <Label-rectangle id="0" width="181.4" height="108.0" round="5">
      <Markup-margin size="5"/>
      <Layout nx="3" ny="7" x0="21.2" y0="43.9" dx="187.2" dy="108.0"/>
    </Label-rectangle>
  </Template>
</Glabels-templates>
)";

class LabelLineWidths : public LabelSheets, public ::testing::WithParamInterface<const char*> {};

// Every label of a full sheet prints each line whole: its ink is as wide as its longest line at
// 12 characters per inch (a printer that cut the text at a right margin one column in would
// leave one letter a line).
TEST_P(LabelLineWidths, EachLabelsInkIsAsWideAsItsLongestLine) {
    use_label_templates(home() + "edge-templates", edge_templates);
    const std::string stock_name = GetParam();
    const LabelStock* stock = find_label_stock(label_library(), stock_name);
    ASSERT_NE(stock, nullptr) << stock_name;
    const std::string longest = "BAYVIEW ME 04101 USA";
    std::string list;
    for (int n = 0; n < stock->count(); ++n)
        list += "*\r\n*\r\nANNA BERG\r\n12 HARBOUR RD\r\n" + longest + "\r\n";
    write_home_file("TVL.INI", "LABEL_STOCK=" + stock_name + "\r\nCHECK_BEFORE_PRINTING=0\r\n");
    load_settings_file();
    write_home_file("TVL.ML", list);
    std::strcpy(setup.mail_list_name, "TVL.ML");
    open_screen("key Enter\n");
    print_mail_list_labels();
    const render::Document doc = render_output();
    ASSERT_EQ(doc.pages.size(), 1u);
    const render::Bitmap page = render::rasterize(doc.pages[0]);
    const int logical_left = stock->paper ? stock->paper->logical_left : 75;
    const int least_width = static_cast<int>(longest.size() - 1) * 25;
    for (int i = 0; i < stock->count(); ++i) {
        const LabelSpot spot = label_spot(*stock, static_cast<uint64_t>(i), 0, 0);
        int left = page.width, right = -1;
        for (int y = spot.y; y < spot.y + spot.height; ++y)
            for (int x = std::max(0, spot.x + logical_left); x < spot.x + logical_left + spot.width;
                 ++x)
                if (page.ink(x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        EXPECT_GE(right - left + 1, least_width) << "label " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Stocks, LabelLineWidths,
                         ::testing::Values("", "Avery 5160", "Avery 5161", "Test EDGE",
                                           "Avery 7160"),
                         [](const ::testing::TestParamInfo<const char*>& row) {
                             std::string name = row.param[0] ? row.param : "BuiltIn";
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });

}  // namespace
