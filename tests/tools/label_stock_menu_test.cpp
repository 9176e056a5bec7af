#include "tools/label_stock_menu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/headless_screen.h"
#include "common/home_dir.h"
#include "common/label_templates.h"
#include "platform/input.h"
#include "print/label_templates.h"
#include "setup/settings_file.h"

namespace {

const char* const templates = R"(<?xml version="1.0"?>
<Glabels-templates>
  <Template brand="Avery" part="15160" equiv="5160"/>
  <Template brand="Avery" part="5160" size="US-Letter" _description="Address Labels">
    <Label-rectangle id="0" width="2.625in" height="1in" round="0.0625in">
      <Markup-margin size="0.0625in"/>
      <Layout nx="3" ny="10" x0="0.15625in" y0="0.5in" dx="2.78125in" dy="1in"/>
    </Label-rectangle>
  </Template>
  <Template brand="Avery" part="7160" size="A4" _description="Mailing labels">
    <Label-rectangle id="0" width="181.4" height="108.0" round="5">
      <Markup-margin size="5"/>
      <Layout nx="3" ny="7" x0="21.2" y0="43.9" dx="187.2" dy="108.0"/>
    </Label-rectangle>
  </Template>
  <Template brand="Avery" part="L7160" equiv="7160"/>
  <Template brand="Herma" part="4360" size="A4" _description="Labels for 5160 users">
    <Label-rectangle id="0" width="70mm" height="36mm">
      <Layout nx="3" ny="8" x0="0" y0="4.5mm" dx="70mm" dy="36mm"/>
    </Label-rectangle>
  </Template>
</Glabels-templates>
)";

std::vector<LabelStock> fixture_stocks() {
    std::vector<LabelStock> stocks{built_in_label_stock()};
    for (LabelStock& s : resolve_equivalents({read_label_templates(templates)}))
        stocks.push_back(std::move(s));
    return stocks;
}

TEST(LabelStockChooser, TypingFindsAPart) {
    const std::vector<LabelStock> stocks = fixture_stocks();
    struct Row {
        const char* typed;
        const char* found;  // "BRAND PART"; null: none
    };
    const Row rows[] = {
        {"5160", "Avery 5160"},      // the part itself before 15160 and a description
        {"516", "Avery 5160"},       // a part's start
        {"L7160", "Avery L7160"},    // not 7160, which it holds
        {"l71", "Avery L7160"},      // small letters
        {"herma", "Herma 4360"},     // the brand
        {"for 5160", "Herma 4360"},  // the description
        {"1516", "Avery 15160"},    {"9999", nullptr}, {"", nullptr},
    };
    for (const Row& r : rows) {
        const int i = find_label_stock_typed(stocks, r.typed);
        if (!r.found) {
            EXPECT_EQ(i, -1) << r.typed;
        } else {
            ASSERT_GE(i, 0) << r.typed;
            EXPECT_EQ(stocks[static_cast<size_t>(i)].name(), r.found) << r.typed;
        }
    }
}

TEST(LabelStockChooser, RowsShowSizeAndCount) {
    const std::vector<LabelStock> stocks = fixture_stocks();
    const LabelStock& avery = stocks[static_cast<size_t>(find_label_stock_typed(stocks, "5160"))];
    const std::string row = label_stock_row(avery, 74);
    EXPECT_EQ(row.size(), 74u);
    EXPECT_EQ(row, " Avery       5160           Address Labels               2.62x 1.00in   30");
    const LabelStock& a4 = stocks[static_cast<size_t>(find_label_stock_typed(stocks, "L7160"))];
    EXPECT_TRUE(label_stock_row(a4, 74).ends_with(" 64.0x 38.1mm   21")) << label_stock_row(a4, 74);
    EXPECT_EQ(label_stock_details(a4),
              " LABEL 2.519 x 1.500 in (64.0 x 38.1 mm), 21 PER SHEET, A4");
}

// Each way out of the chooser: what TVL.INI holds afterwards, and the screen as it was.
TEST(LabelStockChooser, EachWayOut) {
    struct Row {
        const char* what;
        const char* keys;
        bool breaks;
        const char* file;  // TVL.INI afterwards; it starts as "; labels\n"
    };
    const Row rows[] = {
        {"typing a part and Enter", "type 5160\nkey Enter\n", false,
         "; labels\nLABEL_STOCK=Avery 5160\n"},
        {"moving and Enter", "key Home\nkey Down\nkey Enter\n", false,
         "; labels\nLABEL_STOCK=Avery 5160\n"},
        {"a letter nothing has is not taken", "type L7x160\nkey Enter\n", false,
         "; labels\nLABEL_STOCK=Avery L7160\n"},
        {"Backspace takes a letter back",
         "type 7160\nkey Backspace\nkey Backspace\nkey Backspace\n"
         "key Backspace\ntype L\nkey Enter\n",
         false, "; labels\nLABEL_STOCK=Avery L7160\n"},
        {"the built-in sheet", "key End\nkey Home\nkey Enter\n", false, "; labels\nLABEL_STOCK=\n"},
        {"F2 turns bar codes on, Esc keeps the stock", "key F2\nkey Esc\n", false,
         "; labels\nLABEL_BARCODE=1\n"},
        {"Esc", "type 5160\nkey Esc\n", false, "; labels\n"},
        {"a right click", "type 5160\nrclick\n", false, "; labels\n"},
        {"Ctrl-Break", "type 5160\nbreak\n", true, "; labels\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        HomeDir home;
        use_label_templates(home.path() + "templates", templates);
        const std::string path = home.path() + "TVL.INI";
        std::ofstream(path, std::ios::binary) << "; labels\n";
        load_settings_file();
        open_screen(r.keys);
        const std::vector<uint8_t> before = screen_copy();
        bool broke = false;
        try {
            label_stock_menu();
        } catch (const platform::BreakRequested&) {
            broke = true;
        }
        EXPECT_EQ(broke, r.breaks);
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), r.file);
        const std::vector<uint8_t> after = screen_copy();
        int differing = 0, first = -1;
        for (size_t i = 0; i < after.size(); ++i)
            if (after[i] != before[i]) {
                if (first < 0) first = static_cast<int>(i);
                ++differing;
            }
        EXPECT_EQ(differing, 0) << "first at x " << first % 640 << " y " << first / 640;
        EXPECT_EQ(window_table[WINDOW_LABEL_STOCK].saved.top_half, nullptr);
        stop_using_label_templates();
        forget_settings_file();
    }
}

}  // namespace
