#include "entry/print_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/headless_screen.h"
#include "common/label_templates.h"
#include "common/print_fixture.h"
#include "maillist/mail_list.h"
#include "platform/scope_guard.h"
#include "print/envelope_run.h"
#include "print/label_stock.h"
#include "setup/check_settings.h"
#include "setup/settings_file.h"
#include "ui/menus.h"

namespace {

const char two_records[] =
    "*\r\n*\r\nANNA BERG\r\n12 HARBOUR ROAD\r\n*\r\n*\r\nDORA EVANS\r\n5 ELM ST";

std::string read_home_file(const std::string& path) {
    std::string bytes;
    if (auto file = platform::InputFile::open(path)) {
        bytes.resize(file->size());
        bytes.resize(file->read(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()));
    }
    return bytes;
}

class PrintMenu : public PrintFixture {
protected:
    void SetUp() override {
        PrintFixture::SetUp();
        set_default_internal_fonts(true);
        std::memset(setup.dest_address, 0, sizeof setup.dest_address);
        std::strcpy(setup.dest_address[0], "CARL DIAZ");
        std::strcpy(setup.dest_address[1], "9 OAK AVE");
        write_home_file("TVL.ML", two_records);
        // The menu's items, not the address check's question (its own tests): the records
        // have no ZIP codes.
        ASSERT_TRUE(save_check_before_printing(false));
    }
    void TearDown() override {
        clear_tags();
        PrintFixture::TearDown();
    }
    std::string list() const { return read_home_file(home() + "TVL.ML"); }
};

TEST_F(PrintMenu, EachItem) {
    struct Row {
        const char* what;
        const char* keys;
        void (*prepare)();
        std::vector<std::string> printed;  // in the printer output; {} = nothing printed
        const char* list_ends;             // how the list ends afterwards
        const char* message;
    };
    const Row rows[] = {
        {"1 P prints the envelope shown",
         "key p\n",
         [] {},
         {"CARL DIAZ", "\f"},
         "5 ELM ST",
         " PRINTING ENVELOPE DATA "},
        {"1b V shows the envelope, prints nothing",
         "key v\nwait 100\nkey Esc\n",
         [] {},
         {},
         "5 ELM ST",
         nullptr},
        {"2 A adds the address, then prints it",
         "key a\n",
         [] {},
         {"CARL DIAZ", "\f"},
         "DORA EVANS\r\n5 ELM ST\r\n*\r\n*\r\nCARL DIAZ\r\n9 OAK AVE",
         nullptr},
        {"3 A sorted: the address goes before its place",
         "key a\n",
         [] { setup.mail_list_insert_order = 1; },
         {"CARL DIAZ"},
         "CARL DIAZ\r\n9 OAK AVE\r\n*\r\n*\r\nDORA EVANS\r\n5 ELM ST",
         nullptr},
        {"4 A when adding fails still prints",
         "key a\n",
         [] { std::strcpy(setup.mail_list_name, "../TVL.ML"); },
         {"CARL DIAZ", "\f"},
         "5 ELM ST",
         " CANNOT CREATE DATABASE FILE! DISK FULL? "},
        {"5 D adds the address and prints nothing",
         "key d\n",
         [] {},
         {},
         "5 ELM ST\r\n*\r\n*\r\nCARL DIAZ\r\n9 OAK AVE",
         nullptr},
        {"6 E prints every record",
         "key e\nkey y\n",
         [] {},
         {"ANNA BERG", "DORA EVANS"},
         "5 ELM ST",
         nullptr},
        {"7 T without tags", "key t\n", [] {}, {}, "5 ELM ST", " NO RECORDS WERE TAGGED! "},
        {"8 T prints the tagged record",
         "key t\nkey y\n",
         [] { toggle_tag(2); },
         {"DORA EVANS"},
         "5 ELM ST",
         nullptr},
        {"9 M prints labels",
         "key m\nkey Enter\n",
         [] {},
         {"\033&l0o6d0E", "ANNA BERG", "DORA EVANS"},
         "5 ELM ST",
         " PRINTING 2 LABELS - ESC to STOP "},
        {"10 F prints the test sheet",
         "key f\n",
         [] {},
         {"\033&l1h1X", "CARL DIAZ", "100g2P"},
         "5 ELM ST",
         nullptr},
        {"11 S runs the font sample sheet (no fonts here)",
         "key s\n",
         [] {},
         {},
         "5 ELM ST",
         "NO .SFL FONTS WERE FOUND!"},
        {"12 Esc", "key Esc\n", [] {}, {}, "5 ELM ST", nullptr},
    };
    for (const Row& row : rows) {
        write_home_file("TVL.ML", two_records);
        clear_tags();
        row.prepare();
        open_screen(row.keys);
        record_messages();
        print_menu();
        const std::string out = take_printer_output();
        if (row.printed.empty()) {
            EXPECT_EQ(out, "") << row.what;
        }
        for (const std::string& s : row.printed)
            EXPECT_NE(out.find(s), std::string::npos) << row.what << ": " << s;
        EXPECT_TRUE(list().ends_with(row.list_ends)) << row.what << ": " << list();
        if (row.message) {
            EXPECT_TRUE(message_shown(row.message)) << row.what;
        }
        EXPECT_STREQ(setup.dest_address[0], "CARL DIAZ") << row.what;
        EXPECT_EQ(print_tagged_only, 0) << row.what;
        EXPECT_EQ(mail_list_file, nullptr) << row.what;
        std::strcpy(setup.mail_list_name, "TVL.ML");
        setup.mail_list_insert_order = 0;
    }
}

TEST_F(PrintMenu, SampleSheetWaitsForAReadyPrinter) {
    ::setenv("TARVINEL_LPT1", "none", 1);
    open_screen("key s\n");
    print_menu();
    ::unsetenv("TARVINEL_LPT1");
    EXPECT_EQ(take_printer_output(), "");
    EXPECT_TRUE(message_shown(" PRINTER BUSY OR OFFLINE - JOB CANCELLED "));
}

TEST_F(PrintMenu, TaggedRunFlagIsClearedWhenTheRunIsBroken) {
    toggle_tag(1);
    toggle_tag(2);
    // A paper feed, so that the run pauses after the first envelope: a network printer that
    // puts the job in the file.
    const RawPrinter printer(home() + "LPT1.PCL");
    ::setenv("TARVINEL_LPT1", printer.target().c_str(), 1);
    open_screen("key t\nkey y\nwait 3000\nbreak\n");
    EXPECT_THROW(print_menu(), platform::BreakRequested);
    EXPECT_EQ(print_tagged_only, 0);
    EXPECT_STREQ(setup.dest_address[0], "CARL DIAZ");
    EXPECT_EQ(mail_list_file, nullptr);
    EXPECT_EQ(count_of(take_printer_output(), "ANNA BERG"), 1);
}

// Item M names the stock the label job prints on; the built-in sheet keeps the menu's own text.
TEST(PrintMenuLabelItem, NamesTheChosenStockAndItsCount) {
    LabelStock avery;
    avery.brand = "Avery";
    avery.part = "5160";
    avery.layouts = {{3, 10}};
    LabelStock two_grids = avery;
    two_grids.brand = "Herma";
    two_grids.part = "4xx";
    two_grids.layouts = {{2, 8}, {1, 8}};
    LabelStock long_name = avery;
    long_name.brand = "Sheetlabels.com";
    long_name.part = "SL-1234567890";
    struct Row {
        const char* what;
        const LabelStock* stock;
        const char* name;
        const char* text;
    };
    const Row rows[] = {
        {"built-in sheet", &built_in_label_stock(), "",
         " M - print MAIL LIST TO STANDARD MAILING LABELS (30 per page)    "},
        {"a library stock", &avery, "Avery 5160",
         " M - print MAIL LIST TO Avery 5160 LABELS (30 per page)          "},
        {"labels of every grid counted", &two_grids, "Herma 4xx",
         " M - print MAIL LIST TO Herma 4xx LABELS (24 per page)           "},
        {"a long name cut", &long_name, "Sheetlabels.com SL-1234567890",
         " M - print MAIL LIST TO Sheetlabels.com... LABELS (30 per page)  "},
        {"not installed", nullptr, "Avery 9999",
         " M - print MAIL LIST TO Avery 9999 LABELS (not installed)        "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string text = label_item_text(r.stock, r.name, 65);
        EXPECT_EQ(text, r.text);
        EXPECT_EQ(text.size(), 65u);
    }
}

// The menu as it opens: item M follows the choice in TVL.INI, and back to the built-in sheet.
TEST_F(PrintMenu, LabelItemFollowsTheChosenStock) {
    use_label_templates(home() + "templates");
    const ScopeExit library_back([] { stop_using_label_templates(); });
    struct Row {
        const char* ini;
        const char* item;
    };
    const Row rows[] = {
        {"LABEL_STOCK=Avery L7160\n",
         " M - print MAIL LIST TO Avery L7160 LABELS (21 per page)         "},
        {"LABEL_STOCK=\n", " M - print MAIL LIST TO STANDARD MAILING LABELS (30 per page)    "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.ini);
        write_home_file("TVL.INI", r.ini);
        load_settings_file();
        open_screen("key Esc\n");
        print_menu();
        EXPECT_EQ(menu_table[MENU_PRINT].items[6], r.item);
    }
    forget_settings_file();
}

}  // namespace
