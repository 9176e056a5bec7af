/*
 * Tests the mail list menu: first new_list_file_name's checks on a typed list name, then whole
 * mail_list_menu runs driven by scripted keys against files in a per-test home directory. The
 * scripts pick menu items by digit. 1 adds the destination address, 3 shows the raw file, 4
 * changes the active list through the file selector, 5 creates a list, 6 and 7 set the insert
 * order, and 8 imports addresses. Each test reads back setup.mail_list_name, the tags, the files'
 * bytes and the messages shown. The fixtures put back the message stack, the listener and the
 * working directory that the runs change.
 */
#include "entry/mail_list_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/run_state.h"
#include "common/headless_screen.h"
#include "common/home_dir.h"
#include "maillist/mail_list.h"
#include "platform/disk.h"
#include "platform/input.h"
#include "setup/setup.h"
#include "tools/file_selector.h"

namespace {

// new_list_file_name upper-cases an accepted name and appends .ML, and returns an empty string for
// a refused one. The refused rows cover a path part, a space, wildcards, an empty name, nine
// characters (one over the limit of eight), a dot, a backslash, a colon, a tab and a byte above
// 127.
TEST(NewListName, Table) {
    struct Case {
        const char* typed;
        const char* file;  // empty: refused
    } cases[] = {
        {"SOUTHERN", "SOUTHERN.ML"},
        {"southern", "SOUTHERN.ML"},
        {"A_B-1$~", "A_B-1$~.ML"},
        {"(X){Y}", "(X){Y}.ML"},
        {"!#%&'^@", "!#%&'^@.ML"},
        {"../X", ""},
        {"A B", ""},
        {"*", ""},
        {"A?", ""},
        {"", ""},
        {"NINECHARS", ""},
        {"A.B", ""},
        {"A\\B", ""},
        {"A:B", ""},
        {"TAB\t", ""},
        {"\x82", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(new_list_file_name(c.typed), c.file) << c.typed;
}

class ListMenu : public ::testing::Test {
protected:
    // Every test starts from reset run state, with TVL.ML as the active list and with shown
    // messages recorded so that shown() can search them.
    void SetUp() override {
        reset_run_state();
        std::strcpy(setup.mail_list_name, "TVL.ML");
        record_messages();
    }
    // Closes any list the menu left open, removes the listener and pops every message still on the
    // stack, so a failing test leaves no open file or window to the next one.
    void TearDown() override {
        close_mail_list_file();
        set_message_listener(nullptr);
        while (message_stack_depth() > 0) close_message();
    }
    void write(const std::string& name, const std::string& bytes) {
        // The file is written in binary so that the CRLF bytes reach the disk unchanged.
        std::ofstream(home_.path() + name, std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(home_.path() + name, std::ios::binary);
        // A file that cannot be opened reads as (missing), which no list content in these tests
        // equals.
        if (!in) return "(missing)";
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool shown(const std::string& text) const {
        return std::find(shown_messages().begin(), shown_messages().end(), text) !=
               shown_messages().end();
    }
    // Tags records 1 and 2 so a test can tell whether the menu cleared the tags or kept them.
    void tag_two() {
        tagged_records[0] = 1;
        tagged_records[1] = 2;
        tagged_count = 2;
    }
    HomeDir home_;
};

// Item 5 with a lower-case name creates SOUTHERN.ML holding two star lines, the bytes the browser
// treats as an empty list. The new list becomes active and the old list's tags are dropped.
// mail_list_menu returns 0, and no message stays open.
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

// A zero-byte file of the same name is overwritten as if it were absent, and then becomes the
// active list.
TEST_F(ListMenu, AnEmptyFileCountsAsAbsent) {
    write("SOUTHERN.ML", "");
    open_screen("key 5\ntype SOUTHERN\nkey Enter\n");
    mail_list_menu(1);
    EXPECT_EQ(read("SOUTHERN.ML"), "*\r\n*\r\n");
    EXPECT_STREQ(setup.mail_list_name, "SOUTHERN.ML");
}

// A list with content is neither overwritten nor made active, so TVL.ML stays active and keeps
// both its tags.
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
    // The refusal states the rule new_list_file_name applies: every character it accepts.
    const std::string refusal = " NOT A VALID NAME: UP TO 8 LETTERS, DIGITS AND _-$~!#%&'(){}^@ ";
    // After each refused name the home directory must hold no entry at all, and ../X must not have
    // created X.ML one level up.
    for (const char* typed : {"../X", "A B", "*"}) {
        shown_messages().clear();
        open_screen(std::string("key 5\ntype ") + typed + "\nkey Enter\n");
        mail_list_menu(1);
        EXPECT_TRUE(shown(refusal)) << typed;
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

// The fault injected on NEW.ML makes the create fail. Only the disk-full message is shown, the
// active list stays TVL.ML and no file is left behind.
TEST_F(ListMenu, AFullDiskIsReported) {
    platform::inject_disk_fault(home_.path() + "NEW.ML", false, true);
    open_screen("key 5\ntype NEW\nkey Enter\n");
    mail_list_menu(1);
    EXPECT_TRUE(shown(" UNABLE TO CREATE THIS FILE -- DISK FULL? "));
    EXPECT_FALSE(shown(" NEW MAIL LIST FILE: NEW.ML WAS CREATED "));
    EXPECT_STREQ(setup.mail_list_name, "TVL.ML");
    EXPECT_EQ(read("NEW.ML"), "(missing)");
}

// Runs the four outcomes of item 5 in one home directory, with SOUTHERN.ML already present for row
// 2. Each row checks that the last coloured message uses the setup's text and background colours.
TEST_F(ListMenu, OutcomeMessagesAreInTheSetupsColours) {
    struct Row {
        const char* what;
        const char* typed;
        bool disk_full;
        std::string message;
    };
    const Row rows[] = {
        {"1 created", "NEWONE", false, " NEW MAIL LIST FILE: NEWONE.ML WAS CREATED "},
        {"2 already there", "SOUTHERN", false, " THAT FILE ALREADY EXISTS! - NO PROBLEM "},
        {"3 refused", "A B", false,
         " NOT A VALID NAME: UP TO 8 LETTERS, DIGITS AND _-$~!#%&'(){}^@ "},
        {"4 disk full", "FULL", true, " UNABLE TO CREATE THIS FILE -- DISK FULL? "},
    };
    write("SOUTHERN.ML", "*\r\n*\r\nAMY\r\n");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        setup.text_colour = platform::YELLOW;
        setup.text_background_colour = platform::BLUE;
        if (row.disk_full) platform::inject_disk_fault(home_.path() + "FULL.ML", false, true);
        open_screen(std::string("key 5\ntype ") + row.typed + "\nkey Enter\n");
        record_message_colours();
        mail_list_menu(1);
        // The fault is cleared straight after each run so it cannot affect the later rows.
        platform::inject_disk_fault("", false, false);
        ASSERT_FALSE(coloured_messages().empty());
        const ColouredMessage& outcome = coloured_messages().back();
        EXPECT_EQ(outcome.text, row.message);
        EXPECT_EQ(outcome.text_colour, platform::YELLOW) << outcome.text;
        EXPECT_EQ(outcome.window_colour, platform::BLUE) << outcome.text;
        // Row 1 makes NEWONE.ML active, so the active name is set back before the next row.
        std::strcpy(setup.mail_list_name, "TVL.ML");
    }
}

// Both lists hold a lone star line, so the selector has two files to pick from. Choosing the list
// already active keeps the tags, and another list clears them. In every case files_only_listing
// must be back at 0 afterwards.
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

// A break inside the selector must still set files_only_listing back to 0 and leave the active
// list as it was.
TEST_F(ListMenu, CtrlBreakInTheSelectorPutsTheListingModeBack) {
    open_screen("key 4\nbreak\n");
    EXPECT_THROW(mail_list_menu(1), platform::BreakRequested);
    EXPECT_EQ(files_only_listing, 0);
    EXPECT_STREQ(setup.mail_list_name, "TVL.ML");
}

// Item 7 sets insert order 1 (alphabetical) and item 6 sets order 0 (by date). With order 0, item
// 1 appends the address as a new last record, without a trailing CRLF, and returns 0. The new
// record follows both tagged records, so their numbers and the tag count stay.
TEST_F(ListMenu, AddOrderAndAdding) {
    // The whole address is zeroed first, so only the two lines set below hold text and only they
    // reach the file.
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

// Item 8 chooses a file through the selector, which starts in the working directory.
class ListImport : public ListMenu {
protected:
    // Moves into home_ so the selector finds IN.CSV there, keeping the old directory to return to.
    // TearDown goes back before the base TearDown runs.
    void SetUp() override {
        ListMenu::SetUp();
        kept_directory_ = platform::current_directory();
        platform::change_directory(home_.path());
    }
    void TearDown() override {
        platform::change_directory(kept_directory_);
        ListMenu::TearDown();
    }
    // The import report is shown in window 1, titled with the full path of the imported file.
    bool report_shown() const {
        return window_table[1].title == " IMPORT FROM: " + home_.path() + "IN.CSV ";
    }
    std::string kept_directory_;
};

// The first CSV line is a header. amy stone differs from AMY STONE only in case and is not added.
// City, State and ZIP are joined by spaces on a third line, and the two-byte sequence in Cy's
// surname comes out as a plain l. DON DAY is tagged as record 2. By date the imports go after him,
// so he stays 2. Alphabetically Bob Baker and Cy Zloty go before him and he becomes 4. The tag on
// AMY STONE stays 1, and mail_list_menu returns 1.
TEST_F(ListImport, AddressesGoIntoTheActiveListInItsOrderAndTheTagsFollow) {
    const std::string file =
        "Name,Street,City,State,ZIP\r\n"
        "Bob Baker,2 Elm St,Springfield,IL,62701\r\n"
        "amy stone,,,,\r\n"
        "Cy Z\xC5\x82oty,3 Oak Rd,Dover,DE,19901\r\n";
    const std::string list = "*\r\n*\r\nAMY STONE\r\n*\r\n*\r\nDON DAY";
    struct Case {
        const char* what;
        int insert_order;
        std::string list;
        uint16_t tag_of_don;
    } cases[] = {
        {"by date: appended", 0,
         list + "\r\n*\r\n*\r\nBob Baker\r\n2 Elm St\r\nSpringfield IL 62701"
                "\r\n*\r\n*\r\nCy Zloty\r\n3 Oak Rd\r\nDover DE 19901",
         2},
        {"alphabetically: sorted in", 1,
         "*\r\n*\r\nAMY STONE\r\n*\r\n*\r\nBob Baker\r\n2 Elm St\r\nSpringfield IL 62701"
         "\r\n*\r\n*\r\nCy Zloty\r\n3 Oak Rd\r\nDover DE 19901\r\n*\r\n*\r\nDON DAY",
         4},
    };
    for (const Case& c : cases) {
        write("IN.CSV", file);
        write("TVL.ML", list);
        setup.mail_list_insert_order = c.insert_order;
        tagged_records[0] = 2;  // DON DAY
        tagged_records[1] = 1;
        tagged_count = 2;
        open_screen("key 8\ntype IN.CSV\nkey Esc\n");
        EXPECT_EQ(mail_list_menu(1), 1) << c.what;
        EXPECT_EQ(read("TVL.ML"), c.list) << c.what;
        EXPECT_TRUE(report_shown()) << c.what;
        EXPECT_EQ(tagged_count, 2) << c.what;
        EXPECT_EQ(tagged_records[0], c.tag_of_don) << c.what;
        EXPECT_EQ(tagged_records[1], 1) << c.what;
        EXPECT_EQ(message_stack_depth(), 0) << c.what;
    }
}

// The second field holds 40 digits; when the cut is accepted, only its first 39 are kept. The cut
// question is shown in every case, and n or Esc writes nothing. ui_style's window and text colours
// must be the same afterwards as before the run.
TEST_F(ListImport, LongAddressesAreCutOnlyWhenTheUserSaysSo) {
    const std::string list = "*\r\n*\r\nAMY STONE\r\n";
    const std::string file = "Al\t1234567890123456789012345678901234567890\n";
    struct Case {
        const char* what;
        std::string script;
        std::string list;
    } cases[] = {
        {"no: nothing written", "key 8\ntype IN.CSV\nkey Esc\nkey n\n", list},
        {"Esc: nothing written", "key 8\ntype IN.CSV\nkey Esc\nkey Esc\n", list},
        {"yes: cut and imported", "key 8\ntype IN.CSV\nkey Esc\nkey Y\nkey Esc\n",
         list + "*\r\n*\r\nAl\r\n123456789012345678901234567890123456789"},
    };
    for (const Case& c : cases) {
        shown_messages().clear();
        write("IN.CSV", file);
        write("TVL.ML", list);
        open_screen(c.script);
        const UiStyle kept = ui_style;
        EXPECT_EQ(mail_list_menu(1), 1) << c.what;
        EXPECT_TRUE(shown(" CUT THEM AND IMPORT? [Y]es [N]o ")) << c.what;
        EXPECT_EQ(read("TVL.ML"), c.list) << c.what;
        EXPECT_EQ(message_stack_depth(), 0) << c.what;
        EXPECT_EQ(ui_style.window_colour, kept.window_colour) << c.what;
        EXPECT_EQ(ui_style.text_colour, kept.text_colour) << c.what;
    }
}

// Esc in the selector shows no report. A file with an unclosed quote, or one holding only a name
// already in the list, still shows the report but writes nothing. In every case the tags stay and
// the working directory is home_ again.
TEST_F(ListImport, NothingChangesWithoutAnImport) {
    const std::string list = "*\r\n*\r\nAMY STONE\r\n";
    struct Case {
        const char* what;
        std::string file;
        std::string script;
        bool report;
    } cases[] = {
        {"Esc in the selector", "Al\n", "key 8\nkey Esc\n", false},
        {"a file that is no address file", "Name\n\"Al\n", "key 8\ntype IN.CSV\nkey Esc\n", true},
        {"only duplicates", "Amy Stone\n", "key 8\ntype IN.CSV\nkey Esc\n", true},
    };
    for (const Case& c : cases) {
        window_table[1].title.clear();
        write("IN.CSV", c.file);
        write("TVL.ML", list);
        tag_two();
        open_screen(c.script);
        mail_list_menu(1);
        EXPECT_EQ(read("TVL.ML"), list) << c.what;
        EXPECT_EQ(report_shown(), c.report) << c.what;
        EXPECT_EQ(tagged_count, 2) << c.what;
        EXPECT_EQ(platform::current_directory(), home_.path()) << c.what;
    }
}

// Breaks at three points of item 8 all throw BreakRequested. Afterwards the list is unchanged, no
// message is left open, ui_style's window colour and font kind are as before and the working
// directory is home_.
TEST_F(ListImport, CtrlBreakLeavesTheListAndTheScreenStateAsTheyWere) {
    const std::string list = "*\r\n*\r\nAMY STONE\r\n";
    for (const char* script : {"key 8\nbreak\n", "key 8\ntype IN.CSV\nkey Esc\nbreak\n",
                               "key 8\ntype IN.CSV\nbreak\n"}) {
        write("IN.CSV", "Al\t1234567890123456789012345678901234567890\n");
        write("TVL.ML", list);
        open_screen(script);
        const UiStyle kept = ui_style;
        EXPECT_THROW(mail_list_menu(1), platform::BreakRequested) << script;
        EXPECT_EQ(read("TVL.ML"), list) << script;
        EXPECT_EQ(message_stack_depth(), 0) << script;
        EXPECT_EQ(ui_style.window_colour, kept.window_colour) << script;
        EXPECT_EQ(ui_style.ui_font_kind, kept.ui_font_kind) << script;
        EXPECT_EQ(platform::current_directory(), home_.path()) << script;
    }
}

// Item 3 shows the active list's file in window 1, titled with its full path, and mail_list_menu
// returns 1.
TEST_F(ListMenu, TheRawViewAsksForARedraw) {
    write("TVL.ML", "*\r\n*\r\nAMY STONE\r\n");
    open_screen("key 3\nkey Esc\n");
    EXPECT_EQ(mail_list_menu(1), 1);
    EXPECT_EQ(window_table[1].title, " FILE: " + home_.path() + "TVL.ML ");
}

}  // namespace
