#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/home_dir.h"
#include "platform/disk.h"
#include "setup/panel.h"
#include "setup/settings_file.h"
#include "setup/setup.h"

namespace {

std::vector<std::string> texts(const std::vector<PanelLine>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.text);
    return out;
}

std::vector<int> actions(const std::vector<PanelLine>& lines) {
    std::vector<int> out;
    for (const auto& l : lines) out.push_back(l.action);
    return out;
}

TEST(PanelLines, FactorySetupShowsElevenLines) {
    const ::Setup s = factory_setup();
    const auto lines = build_panel_lines(s, 1, 0, "");
    const std::vector<std::string> expected = {
        "   ENVELOPE SIZE: #10     4 1/8 x 9 1/2 ",
        "LPT1     PRINTER: CENTER - STAMP FIRST ",
        "   TRAY & COPIES: MANUAL 1 COPY",
        "RETURN ADR FONT1: TVLTB12.SFL",
        "RETURN ADR FONT2: TVLTB10.SFL",
        "  DEST ADR FONT1: TVLHB12.SFL",
        "  DEST ADR FONT2: TVLHB10.SFL",
        " ATTN. LINE FONT: TVLHB12.SFL",
        "  MAIL LIST FILE: TVL.ML",
        "MAIL LIST INSERT: BY DATE ",
        " BARCODES: LOWER RIGHT  - FIMCODES: YES",
    };
    EXPECT_EQ(texts(lines), expected);
    EXPECT_EQ(actions(lines), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13}));
}

// Each row changes the factory setup one way and names the line that must read so.
struct LineCase {
    const char* what;
    void (*change)(::Setup&);
    int copies;
    int line;
    const char* text;
};

const LineCase line_cases[] = {
    {"1 custom size 4 1/8 x 9 4/8", [](::Setup& s) { s.envelope_size = custom_envelope_size; }, 1,
     0, "   ENVELOPE SIZE: CUSTOM 4.125 x 9.500"},
    {"2 two copies", [](::Setup&) {}, 2, 2, "   TRAY & COPIES: MANUAL 2 COPIES"},
    {"3 shared printer on LPT3, right stamp last",
     [](::Setup& s) {
         s.printer_port = 2;
         s.printer_shared = 1;
         s.printer_type = 5;
     },
     1, 1, "LPT3 LAN PRINTER: RIGHT  - STAMP LAST "},
    {"4 internal font for group 2", [](::Setup& s) { s.font_is_soft[2] = 0; }, 1, 5,
     "  DEST ADR FONT1: PRINTER INTERNAL FONT"},
    {"5 alphabetical insert", [](::Setup& s) { s.mail_list_insert_order = 1; }, 1, 9,
     "MAIL LIST INSERT: ALPHABETICAL"},
    {"6 no bar code, no FIM",
     [](::Setup& s) {
         s.barcode_position = 0;
         s.fim_codes = 0;
     },
     1, 10, " BARCODES: NO     - FIMCODES: NONE "},
    {"7 tray COM-10", [](::Setup& s) { s.tray = 3; }, 1, 2,
     "   TRAY & COPIES: ENVELOPE COM-10 1 COPY"},
};

TEST(PanelLines, EachSettingReadsAsItShould) {
    for (const LineCase& c : line_cases) {
        ::Setup s = factory_setup();
        c.change(s);
        const auto lines = build_panel_lines(s, c.copies, 0, "");
        ASSERT_GT(lines.size(), static_cast<size_t>(c.line)) << c.what;
        EXPECT_EQ(lines[c.line].text, c.text) << c.what;
    }
}

TEST(PanelLines, SpacingLinesOnlyWhenTheSumIsNot200) {
    ::Setup s = factory_setup();
    s.return_top_spacing = 90;
    s.return_next_spacing = 110;
    EXPECT_EQ(build_panel_lines(s, 1, 0, "").size(), 11u);

    s.dest_top_spacing = 80;
    const auto lines = build_panel_lines(s, 1, 0, "");
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[10].text, "  DEST INTERLINE: 80 and 100 PERCENT ");
    EXPECT_EQ(lines[10].action, 12);
}

TEST(PanelLines, AttentionLineAndPicturesFollowTheInsertLine) {
    ::Setup s = factory_setup();
    std::strcpy(s.attention_line, "ATTN: ACCOUNTS PAYABLE");
    std::strcpy(s.picture_file[0], "LOGO.PCX");
    std::strcpy(s.picture_file[2], "SEAL.PCX");
    const auto lines = build_panel_lines(s, 1, 0, "");
    ASSERT_EQ(lines.size(), 14u);
    const std::vector<int> codes = actions(lines);
    EXPECT_EQ(std::vector<int>(codes.begin() + 10, codes.end()),
              (std::vector<int>{10, 13, 14, 16}));
    EXPECT_EQ(lines[10].text, "ATTN: ACCOUNTS PAYABLE");
    EXPECT_EQ(lines[12].text, " .PCX PICTURE 1 : LOGO.PCX               ");
    EXPECT_EQ(lines[13].text, " .PCX PICTURE 3 : SEAL.PCX               ");
}

TEST(PanelLines, ALongPicturePathShowsItsEnd) {
    struct Row {
        const char* what;
        const char* path;
        const char* text;
    };
    const Row rows[] = {
        {"1 a path that fits is shown whole", "/home/ann/pics/LOGO.PCX",
         " .PCX PICTURE 2 : /home/ann/pics/LOGO.PCX"},
        {"2 one character too long: the end after a mark", "/home/anna/pics/LOGO.PCX",
         " .PCX PICTURE 2 : ...e/anna/pics/LOGO.PCX"},
        {"3 a long path: its file name shows",
         "/home/ann/Documents/letterheads/2024/company-seal.pcx",
         " .PCX PICTURE 2 : ...024/company-seal.pcx"},
    };
    for (const Row& row : rows) {
        ::Setup s = factory_setup();
        std::strcpy(s.picture_file[1], row.path);
        const auto lines = build_panel_lines(s, 1, 0, "");
        ASSERT_EQ(lines.size(), 12u) << row.what;
        EXPECT_EQ(lines.back().text, row.text) << row.what;
        EXPECT_EQ(lines.back().action, 15) << row.what;
    }
}

TEST(PanelLines, SetupLineOnlyForSlotsAfterTheFirst) {
    const ::Setup s = factory_setup();
    EXPECT_EQ(build_panel_lines(s, 1, 0, "DEFAULT SETUP 01       ").size(), 11u);
    const auto lines = build_panel_lines(s, 1, 4, "HOLIDAY CARDS");
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines.back().text, "SETUP NUMBER  5 : HOLIDAY CARDS          ");
    EXPECT_EQ(lines.back().action, 18);
}

TEST(PanelLines, OutOfRangeValuesNeverIndexPastATable) {
    ::Setup s = factory_setup();
    s.printer_port = 7;
    s.printer_type = -3;
    s.tray = 40;
    s.barcode_position = 9;
    s.envelope_size = 99;
    const auto lines = build_panel_lines(s, 1, 0, "");
    EXPECT_EQ(lines[0].text, "   ENVELOPE SIZE: ");
    EXPECT_EQ(lines[1].text, "    PRINTER: ");
}

// A stock of the label library shows on a line of its own after the bar codes, while the panel
// has room; the built-in sheet shows none.
TEST(PanelLines, ALibraryLabelStockShowsWhereThereIsRoom) {
    HomeDir home;
    struct Row {
        const char* what;
        const char* ini;
        bool full;  // every other line of the panel shown
        size_t lines;
        int stock_line;  // -1: none
    };
    const Row rows[] = {
        {"1 the built-in sheet", "LABEL_STOCK=\n", false, 11, -1},
        {"2 a library stock", "LABEL_STOCK=Avery 5160\n", false, 12, 11},
        {"3 a panel of 18 lines takes it", "LABEL_STOCK=Avery 5160\n", true, 19, 14},
        {"4 a full panel has no room", "LABEL_STOCK=Avery 5160\n", true, 19, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(platform::write_file_replacing(home.path() + "TVL.INI",
                                                   {row.ini, row.ini + std::strlen(row.ini)}));
        load_settings_file();
        ::Setup s = factory_setup();
        if (row.full) {
            std::strcpy(s.attention_line, "ATTN: ACCOUNTS PAYABLE");
            s.return_top_spacing = 80;
            s.dest_top_spacing = 80;
            for (int k = 0; k < picture_count; ++k) std::strcpy(s.picture_file[k], "LOGO.PCX");
        }
        const int setup_number = row.stock_line < 0 && row.full ? 4 : 0;
        const auto lines = build_panel_lines(s, 1, setup_number, "HOLIDAY CARDS");
        ASSERT_EQ(lines.size(), row.lines);
        const std::vector<int> codes = actions(lines);
        const auto stock = std::find(codes.begin(), codes.end(), panel_label_stock_action);
        if (row.stock_line < 0) {
            EXPECT_EQ(stock, codes.end());
            continue;
        }
        ASSERT_EQ(stock - codes.begin(), row.stock_line);
        EXPECT_EQ(lines[static_cast<size_t>(row.stock_line)].text, "     LABEL STOCK: Avery 5160");
        EXPECT_EQ(codes[static_cast<size_t>(row.stock_line) - 1], 13) << "after the bar codes";
    }
    forget_settings_file();
}

}  // namespace
