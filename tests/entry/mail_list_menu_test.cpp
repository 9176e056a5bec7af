#include "entry/mail_list_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/headless_screen.h"
#include "common/home_dir.h"
#include "maillist/mail_list.h"
#include "platform/input.h"
#include "setup/setup.h"
#include "tools/file_selector.h"

namespace {

TEST(NewListName, Table) {
    struct Case {
        const char* typed;
        const char* file;  // empty: refused
    } cases[] = {
        {"SOUTHERN", "SOUTHERN.ML"},  {"southern", "SOUTHERN.ML"}, {"A_B-1$~", "A_B-1$~.ML"},
        {"(X){Y}", "(X){Y}.ML"},      {"!#%&'^@", "!#%&'^@.ML"},   {"../X", ""},
        {"A B", ""},                  {"*", ""},                   {"A?", ""},
        {"", ""},                     {"NINECHARS", ""},           {"A.B", ""},
        {"A\\B", ""},                 {"A:B", ""},                 {"TAB\t", ""},
        {"\x82", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(new_list_file_name(c.typed), c.file) << c.typed;
}

class ListMenu : public ::testing::Test {
protected:
    void SetUp() override {
        reset_setup_to_defaults();
        std::strcpy(setup.mail_list_name, "TVL.ML");
        clear_tags();
        record_messages();
    }
    void TearDown() override {
        close_mail_list_file();
        set_message_listener(nullptr);
        while (message_stack_depth() > 0) close_message();
    }
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(home_.path() + name, std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(home_.path() + name, std::ios::binary);
        if (!in) return "(missing)";
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool shown(const std::string& text) const {
        return std::find(shown_messages().begin(), shown_messages().end(), text) !=
               shown_messages().end();
    }
    void tag_two() {
        tagged_records[0] = 1;
        tagged_records[1] = 2;
        tagged_count = 2;
    }
    HomeDir home_;
};

TEST_F(ListMenu, CreatingANewList) {
    tag_two();
    open_screen("key 5\ntype southern\nkey Enter\n");
    EXPECT_EQ(mail_list_menu(1), 0);
    EXPECT_EQ(read("SOUTHERN.ML"), "*\r\n*\r\n");
    EXPECT_STREQ(setup.mail_list_name, "SOUTHERN.ML");
    EXPECT_TRUE(shown(" NEW MAIL LIST FILE: SOUTHERN.ML WAS CREATED "));
    EXPECT_EQ(tagged_count, 0) << "another list: the tags go";
    EXPECT_EQ(message_stack_depth(), 0);
}

TEST_F(ListMenu, AnEmptyFileCountsAsAbsent) {
    write("SOUTHERN.ML", "");
    open_screen("key 5\ntype SOUTHERN\nkey Enter\n");
    mail_list_menu(1);
    EXPECT_EQ(read("SOUTHERN.ML"), "*\r\n*\r\n");
    EXPECT_STREQ(setup.mail_list_name, "SOUTHERN.ML");
}

TEST_F(ListMenu, AnExistingListIsKept) {
    tag_two();
    write("SOUTHERN.ML", "*\r\n*\r\nAMY\r\n");
    open_screen("key 5\ntype SOUTHERN\nkey Enter\n");
    mail_list_menu(1);
    EXPECT_TRUE(shown(" THAT FILE ALREADY EXISTS! - NO PROBLEM "));
    EXPECT_EQ(read("SOUTHERN.ML"), "*\r\n*\r\nAMY\r\n");
    EXPECT_STREQ(setup.mail_list_name, "TVL.ML");
    EXPECT_EQ(tagged_count, 2);
}

TEST_F(ListMenu, RefusedNamesCreateNothing) {
    for (const char* typed : {"../X", "A B", "*"}) {
        shown_messages().clear();
        open_screen(std::string("key 5\ntype ") + typed + "\nkey Enter\n");
        mail_list_menu(1);
        EXPECT_TRUE(shown(" NOT A VALID NAME: UP TO 8 LETTERS AND DIGITS ")) << typed;
        EXPECT_STREQ(setup.mail_list_name, "TVL.ML") << typed;
        size_t files = 0;
        for (const auto& e : std::filesystem::directory_iterator(home_.path())) {
            (void)e;
            ++files;
        }
        EXPECT_EQ(files, 0u) << typed;
        EXPECT_FALSE(std::filesystem::exists(home_.path() + "../X.ML")) << typed;
    }
}

TEST_F(ListMenu, AFullDiskIsReported) {
    platform::inject_disk_fault(home_.path() + "NEW.ML", false, true);
    open_screen("key 5\ntype NEW\nkey Enter\n");
    mail_list_menu(1);
    EXPECT_TRUE(shown(" UNABLE TO CREATE THIS FILE -- DISK FULL? "));
    EXPECT_FALSE(shown(" NEW MAIL LIST FILE: NEW.ML WAS CREATED "));
    EXPECT_STREQ(setup.mail_list_name, "TVL.ML");
    EXPECT_EQ(read("NEW.ML"), "(missing)");
}

TEST_F(ListMenu, ChangingTheList) {
    write("TVL.ML", "*\r\n");
    write("OTHER.ML", "*\r\n");
    struct Case {
        const char* what;
        std::string script;
        const char* name;
        uint16_t tags;
    } cases[] = {
        {"Esc in the selector keeps the list and its tags", "key 4\nkey Esc\n", "TVL.ML", 2},
        {"the same list again keeps the tags", "key 4\ntype TVL.ML\n", "TVL.ML", 2},
        {"another list clears them", "key 4\ntype OTHER.ML\n", "OTHER.ML", 0},
    };
    for (const Case& c : cases) {
        std::strcpy(setup.mail_list_name, "TVL.ML");
        tag_two();
        open_screen(c.script);
        mail_list_menu(1);
        EXPECT_STREQ(setup.mail_list_name, c.name) << c.what;
        EXPECT_EQ(tagged_count, c.tags) << c.what;
        EXPECT_EQ(files_only_listing, 0) << c.what;
    }
}

TEST_F(ListMenu, CtrlBreakInTheSelectorPutsTheListingModeBack) {
    open_screen("key 4\nbreak\n");
    EXPECT_THROW(mail_list_menu(1), platform::BreakRequested);
    EXPECT_EQ(files_only_listing, 0);
    EXPECT_STREQ(setup.mail_list_name, "TVL.ML");
}

TEST_F(ListMenu, AddOrderAndAdding) {
    std::memset(setup.dest_address, 0, sizeof setup.dest_address);
    std::strcpy(setup.dest_address[0], "ZED ZULU");
    std::strcpy(setup.dest_address[1], "9 Z ST");
    write("TVL.ML", "*\r\n*\r\nAMY STONE\r\n*\r\n*\r\nBOB SMITH\r\n");
    tag_two();

    open_screen("key 7\n");  // alphabetically
    mail_list_menu(6);
    EXPECT_EQ(setup.mail_list_insert_order, 1);
    open_screen("key 6\n");  // by date
    mail_list_menu(1);
    EXPECT_EQ(setup.mail_list_insert_order, 0);

    open_screen("key 1\n");
    EXPECT_EQ(mail_list_menu(1), 0);
    EXPECT_EQ(read("TVL.ML"),
              "*\r\n*\r\nAMY STONE\r\n*\r\n*\r\nBOB SMITH\r\n*\r\n*\r\nZED ZULU\r\n9 Z ST");
    EXPECT_EQ(tagged_count, 2);
}

TEST_F(ListMenu, TheRawViewAsksForARedraw) {
    write("TVL.ML", "*\r\n*\r\nAMY STONE\r\n");
    open_screen("key 3\nkey Esc\n");
    EXPECT_EQ(mail_list_menu(1), 1);
    EXPECT_EQ(window_table[1].title, " FILE: " + home_.path() + "TVL.ML ");
}

}  // namespace
