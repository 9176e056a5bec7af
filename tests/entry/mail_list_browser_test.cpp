/*
 * Tests the mail list browser at three levels: browser_key's mapping of a key, the shown record
 * and the record count to a step; quick_search's letter walk over a model list; and whole
 * browse_mail_list sessions. The sessions are driven by scripted keys and clicks on a list written
 * to disk. The Browser fixture writes the list, opens a headless screen on the script and runs the
 * browser until it returns or throws. Each session test then reads back the record copied into
 * setup.dest_address, the tags and the file's bytes. Sessions run through browse() must end with
 * mail_list_file closed.
 */
#include "entry/mail_list_browser.h"

#include "maillist/list_fixture.h"
#include "platform/canvas.h"
#include "ui/keys.h"
#include "ui/mouse.h"

namespace {

// Each row gives browser_key the key, the 1-based record now shown and the record count, and
// expects an action, the record to show next and whether the letter walk starts afresh. Movement
// clamps: Down from 5 of 5 stays at 5, and Up from 1 stays at 1. Only End and Right set the reset
// flag. On an empty list, with current and count both 0, the movement, Tab and Del rows all give
// none with record 0. Enter still leaves and 2 still switches to last names.
TEST(BrowserKeys, KeyTable) {
    struct Case {
        const char* what;
        uint16_t key;
        uint16_t current;
        uint16_t count;
        BrowserAction action;
        uint16_t record;
        bool reset;
    } cases[] = {
        {"Down", KEY_DOWN, 2, 5, BrowserAction::none, 3, false},
        {"Down at the last", KEY_DOWN, 5, 5, BrowserAction::none, 5, false},
        {"Up", KEY_UP, 2, 5, BrowserAction::none, 1, false},
        {"Up at the first", KEY_UP, 1, 5, BrowserAction::none, 1, false},
        {"Home", KEY_HOME, 4, 5, BrowserAction::none, 1, false},
        {"Left", KEY_LEFT, 4, 5, BrowserAction::none, 1, false},
        {"End", KEY_END, 2, 5, BrowserAction::none, 5, true},
        {"Right", KEY_RIGHT, 2, 5, BrowserAction::none, 5, true},
        {"Del", KEY_DELETE, 2, 5, BrowserAction::remove, 2, false},
        {"Tab", 0x0F09, 2, 5, BrowserAction::tag, 2, false},
        {"Enter", 0x1C0D, 2, 5, BrowserAction::leave, 2, false},
        {"Esc", 0x011B, 2, 5, BrowserAction::leave, 2, false},
        {"F1", KEY_F1, 2, 5, BrowserAction::help, 2, false},
        {"F2", KEY_F2, 2, 5, BrowserAction::list_view, 2, false},
        {"F3", KEY_F3, 2, 5, BrowserAction::find, 2, false},
        {"F4", KEY_F4, 2, 5, BrowserAction::find_next, 2, false},
        {"F5", KEY_F5, 2, 5, BrowserAction::find_previous, 2, false},
        {"1", '1', 2, 5, BrowserAction::first_name, 2, false},
        {"2", '2', 2, 5, BrowserAction::last_name, 2, false},
        {"lower-case letter", 's', 2, 5, BrowserAction::letter, 2, false},
        {"upper-case letter", 'S', 2, 5, BrowserAction::letter, 2, false},
        {"a key without a meaning", '9', 2, 5, BrowserAction::none, 2, false},
        {"empty: Tab", '\t', 0, 0, BrowserAction::none, 0, false},
        {"empty: Del", KEY_DELETE, 0, 0, BrowserAction::none, 0, false},
        {"empty: Up", KEY_UP, 0, 0, BrowserAction::none, 0, false},
        {"empty: Down", KEY_DOWN, 0, 0, BrowserAction::none, 0, false},
        {"empty: End", KEY_END, 0, 0, BrowserAction::none, 0, false},
        {"empty: Home", KEY_HOME, 0, 0, BrowserAction::none, 0, false},
        {"empty: Enter", KEY_ENTER, 0, 0, BrowserAction::leave, 0, false},
        {"empty: 2", '2', 0, 0, BrowserAction::last_name, 0, false},
    };
    // The row's description is streamed into each expectation, so a failure names the row it came
    // from.
    for (const Case& c : cases) {
        const BrowserStep step = browser_key(c.key, c.current, c.count);
        EXPECT_EQ(step.action, c.action) << c.what;
        EXPECT_EQ(step.record, c.record) << c.what;
        EXPECT_EQ(step.reset_letter_walk, c.reset) << c.what;
    }
}

// The quick search over a model list whose records have the key letters of `letters`.
std::vector<uint16_t> walk(const std::string& letters, const std::string& presses) {
    // first[i] holds the 1-based number of the first record whose key letter is the i-th letter of
    // the alphabet, or 0 when there is none; for ABSDTFGSTJKS, S gives 3 and T gives 5. next
    // starts all zero and is handed to quick_search together with first.
    uint16_t first[26] = {};
    uint16_t next[26] = {};
    for (size_t r = 0; r < letters.size(); ++r) {
        const int i = letters[r] - 'A';
        // The first[i] == 0 test keeps the earliest record, so the later S records at 8 and 12 do
        // not overwrite 3. Characters outside A to Z are skipped and leave no entry.
        if (i >= 0 && i < 26 && first[i] == 0) first[i] = uint16_t(r + 1);
    }
    const auto count = uint16_t(letters.size());
    // find scans the 1-based records from `from` through `to` inclusive and returns the first
    // whose letter matches, or 0. The r != 0 condition makes a `from` of 0 return 0 at once, and
    // ends the loop if r wraps past 65535.
    auto find = [&](uint16_t from, uint16_t to, char letter) -> uint16_t {
        for (uint16_t r = from; r != 0 && r <= to; ++r) {
            if (letters[r - 1] == letter) return r;
        }
        return 0;
    };
    std::vector<uint16_t> shown;
    // The presses are upper-case letters, so press - 'A' is the letter index 0 to 25 that
    // quick_search takes. Each entry of shown is the record shown after that press.
    for (char press : presses) shown.push_back(quick_search(press - 'A', count, first, next, find));
    return shown;
}

// In the SSSSSS row the walk goes 3, 8, 12, wraps to 3, and the following press shows 3 once more
// before moving on to 8. In STS the second S goes on to 8 rather than back to 3, so a T press in
// between does not restart the S walk.
TEST(BrowserKeys, LetterWalks) {
    // Records 3, 8 and 12 have S, 5 and 9 have T.
    const std::string letters = "ABSDTFGSTJKS";
    struct Case {
        const char* what;
        std::string presses;
        std::vector<uint16_t> shown;
    } cases[] = {
        {"S walks in file order, wraps, shows the first again", "SSSSSS", {3, 8, 12, 3, 3, 8}},
        {"S T S continues the S walk", "STS", {3, 5, 8}},
        {"a letter without records", "Z", {0}},
        {"one record with the letter", "AAA", {1, 1, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(walk(letters, c.presses), c.shown) << c.what;
}

// Five records, each opened by two star lines and followed by a name line and a street line, with
// every line ending in CRLF. The tests compare the files against these exact bytes.
const char five_records[] =
    "*\r\n*\r\nAMY STONE\r\n1 A ST\r\n*\r\n*\r\nBOB SMITH\r\n2 B ST\r\n*\r\n*\r\n"
    "CAL TUCKER\r\n3 C ST\r\n*\r\n*\r\nDAN SCOTT\r\n4 D ST\r\n*\r\n*\r\nEVE WEST\r\n5 E ST\r\n";

class Browser : public ListFixture {
protected:
    // Opens the browser on the list with the keys of script; returns when the browser ends.
    void browse(const std::string& list, const std::string& script) {
        write_list(list);
        open_screen(script);
        // browse_mail_list runs until the script makes it leave; the check after it must hold
        // whichever key ended the session.
        browse_mail_list();
        EXPECT_FALSE(mail_list_file) << "the list is closed when the browser ends";
    }
    std::string first_line() const { return setup.dest_address[0]; }
};

// Each case clears the tags and sets search key 1, which walks letters by last name, because
// fixture state carries over between iterations. In the middle-deletion case, Tab tags records 2
// and 3, Up goes back to 2, and Delete removes BOB SMITH. CAL TUCKER moves into place 2 and the
// tags end as {2}: the tag on the deleted record goes, and the tag on record 3 follows its record
// down to 2.
TEST_F(Browser, Journeys) {
    struct Case {
        const char* what;
        std::string script;
        std::string shown;  // dest_address's first line afterwards
        std::vector<uint16_t> tags;
        std::string bytes;  // the list afterwards; empty: unchanged
    } cases[] = {
        {"Esc keeps the record shown", "key Down\nkey Down\nkey Esc\n", "CAL TUCKER", {}, ""},
        {"Enter keeps it too", "key End\nkey Up\nkey Enter\n", "DAN SCOTT", {}, ""},
        {"tags", "key Tab\nkey Down\nkey Down\nkey Tab\nkey Esc\n", "CAL TUCKER", {1, 3}, ""},
        {"S by last name walks STONE, SMITH, SCOTT",
         "key s\nkey s\nkey s\nkey Esc\n",
         "DAN SCOTT",
         {},
         ""},
        {"first names: 1 then A", "key 1\nkey d\nkey Esc\n", "DAN SCOTT", {}, ""},
        {"deleting the last record shows the one before",
         "key End\nkey Delete\nkey Esc\n",
         "DAN SCOTT",
         {},
         "*\r\n*\r\nAMY STONE\r\n1 A ST\r\n*\r\n*\r\nBOB SMITH\r\n2 B ST\r\n*\r\n*\r\n"
         "CAL TUCKER\r\n3 C ST\r\n*\r\n*\r\nDAN SCOTT\r\n4 D ST\r\n"},
        {"deleting a middle record shows the next in its place",
         "key Down\nkey Tab\nkey Down\nkey Tab\nkey Up\nkey Delete\nkey Esc\n",
         "CAL TUCKER",
         {2},
         "*\r\n*\r\nAMY STONE\r\n1 A ST\r\n*\r\n*\r\n"
         "CAL TUCKER\r\n3 C ST\r\n*\r\n*\r\nDAN SCOTT\r\n4 D ST\r\n*\r\n*\r\nEVE WEST\r\n5 E "
         "ST\r\n"},
    };
    for (const Case& c : cases) {
        clear_tags();
        setup.mail_list_search_key = 1;
        browse(five_records, c.script);
        EXPECT_EQ(first_line(), c.shown) << c.what;
        EXPECT_EQ(tags(), c.tags) << c.what;
        // An empty bytes field means the file must still equal five_records byte for byte.
        EXPECT_EQ(read_list(), c.bytes.empty() ? std::string(five_records) : c.bytes) << c.what;
    }
}

// With search key 0 the letter walk runs over first-name initials, and the accented initial is
// expected to count as E, so two e presses never reach ZED.
TEST_F(Browser, AnAccentedInitialIsWalkedWithItsLetter) {
    // EVE, then \x90MILE (E acute in the code page), then ZED: the second E goes to \x90MILE.
    setup.mail_list_search_key = 0;
    browse("*\r\n*\r\nEVE\r\n*\r\n*\r\n\x90MILE\r\n*\r\n*\r\nZED\r\n", "key e\nkey e\nkey Esc\n");
    EXPECT_EQ(first_line(), "\x90MILE");
}

// Tab tags the only record, and Delete removes it together with its tag. The Tab, Delete, Up, End
// and letter presses after that find no record to act on, and only Enter ends the session. The
// file is left as a lone star line, and dest_address is emptied.
TEST_F(Browser, TheLastRecordGoneLeavesAnEmptyListThatNothingButEnterChanges) {
    const std::string one = "*\r\n*\r\nAMY STONE\r\n1 A ST\r\n";
    browse(one, "key Tab\nkey Delete\nkey Tab\nkey Delete\nkey Up\nkey End\nkey a\nkey Enter\n");
    EXPECT_EQ(record_count, 0);
    EXPECT_EQ(tagged_count, 0);
    EXPECT_EQ(address(), std::vector<std::string>{});
    EXPECT_EQ(read_list(), "*\r\n");
}

// A file of just two star lines holds no record. browse_mail_list reports this and returns with
// the file closed. The message colours are recorded so the report can be checked against the
// setup's text and background colours.
TEST_F(Browser, AnEmptyListIsReportedAndNothingChanges) {
    set_address({"KEEP ME"});
    setup.text_colour = platform::YELLOW;
    setup.text_background_colour = platform::BLUE;
    write_list("*\r\n*\r\n");
    open_screen("");
    record_message_colours();
    browse_mail_list();
    ASSERT_FALSE(coloured_messages().empty());
    const ColouredMessage& shown = coloured_messages().back();
    EXPECT_EQ(shown.text, " MAIL LIST FILE IS EMPTY - ADD A NAME ");
    // In the setup's colours, as every message after the list's own.
    EXPECT_EQ(shown.text_colour, platform::YELLOW);
    EXPECT_EQ(shown.window_colour, platform::BLUE);
    EXPECT_FALSE(mail_list_file);
}

// The break line in the script makes browse_mail_list throw BreakRequested, and the list must be
// closed on that path as well.
TEST_F(Browser, CtrlBreakClosesTheList) {
    write_list(five_records);
    open_screen("key Down\nbreak\n");
    EXPECT_THROW(browse_mail_list(), platform::BreakRequested);
    EXPECT_FALSE(mail_list_file);
    // The search panel is no longer redrawn by a deletion: its click regions stay empty.
    for (int k = 2; k <= 5; ++k) {
        EXPECT_EQ(click_regions[k].right, 0) << k;
    }
}

// The end and up buttons are clicked at x = 391 + 35 and x = 251 + 35, on y = 195. letter_a clicks
// x = 125 in the middle of text row 13. Each script ends with a right click, after which
// browse_mail_list returns and the shown record is read.
TEST_F(Browser, ButtonsAndLetterPanelsByMouse) {
    const std::string end_button = "click " + std::to_string(391 + 35) + " 195\n";
    const std::string up_button = "click " + std::to_string(251 + 35) + " 195\n";
    const std::string letter_a =
        "click 125 " + std::to_string(13 * ui_style.line_height + ui_style.line_height / 2) + "\n";
    struct Case {
        const char* what;
        uint8_t search_key;
        std::string script;
        std::string shown;
    } cases[] = {
        {"GOTO END", 0, end_button + "rclick\n", "EVE WEST"},
        {"GOTO END, UP ONE", 0, end_button + up_button + "rclick\n", "DAN SCOTT"},
        {"GOTO END, then the letter A", 0, end_button + letter_a + "rclick\n", "AMY STONE"},
        // By last name S: STONE, SMITH, SCOTT. The End key starts the walk afresh, the GOTO END
        // button does not.
        {"S, End key, S", 1, "key s\nkey End\nkey s\nrclick\n", "AMY STONE"},
        {"S, GOTO END button, S", 1, "key s\n" + end_button + "key s\nrclick\n", "BOB SMITH"},
    };
    for (const Case& c : cases) {
        setup.mail_list_search_key = c.search_key;
        write_list(five_records);
        open_screen(c.script);
        browse_mail_list();
        EXPECT_EQ(first_line(), c.shown) << c.what;
    }
}

}  // namespace
