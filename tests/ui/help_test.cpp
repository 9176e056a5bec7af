/*
 * Tests the help viewer in four layers: cutting pages out of a help file's text, scrolling a page,
 * the viewer window on the headless screen, and the help file shipped with the program. help_file
 * builds small files with known page lengths, so each expected line and scroll position can be
 * worked out. The HelpViewer fixture records the messages shown during each test and writes its
 * file to help_file_path() inside a fresh home directory. Screen tests feed keys and clicks
 * through open_screen before the viewer runs. They compare screen copies or shots taken before and
 * after, to show that the viewer puts back what it covered.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/headless_screen.h"
#include "common/home_dir.h"
#include "platform/backend.h"
#include "platform/canvas.h"
#include "platform/disk.h"
#include "platform/input.h"
#include "platform/program_dir.h"
#include "ui/graphics.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/menus.h"
#include "ui/windows.h"

namespace {

// A help file of pages with n numbered lines each ("L1" ...), separated by lines of '~'.
std::string help_file(const std::vector<int>& page_lengths) {
    // The first byte of the file is the separator, and the rest of that first line is a note that
    // is not part of any page. For example, help_file({2, 3}) gives "~
    // ...\nL1\nL2\n~\nL1\nL2\nL3\n~\n".
    std::string text = "~ first separator, a note for the author\n";
    for (int length : page_lengths) {
        // Appended piece by piece: "L" + std::to_string(i) draws a false -Wrestrict from GCC 12
        // at -O3.
        for (int i = 1; i <= length; ++i) text.append("L").append(std::to_string(i)).append("\n");
        // The '~' line closes this page and also opens the next one, so page n is the text after
        // the separator line number n.
        text += "~\n";
    }
    return text;
}

// Each case gives a file and a page number, and expects the exact lines of that page with the line
// ends stripped, including CR from DOS files.
TEST(HelpPage, LinesOfAPage) {
    struct Case {
        int row;
        const char* stands_for;
        std::string file;
        int page;
        std::vector<std::string> lines;
    };
    // Pages of 2, 3 and 1 lines, so page 3 and beyond lie after the last separator line and come
    // back empty.
    const std::string three_pages = help_file({2, 3, 1});
    const Case cases[] = {
        {1, "page 0 follows the first separator line", three_pages, 0, {"L1", "L2"}},
        {2, "page 1", three_pages, 1, {"L1", "L2", "L3"}},
        {3, "the last page", three_pages, 2, {"L1"}},
        {4, "past the last separator line: empty", three_pages, 3, {}},
        {5, "far past the end: empty", three_pages, 30000, {}},
        {6, "a negative page: empty", three_pages, -1, {}},
        {7, "an empty file", "", 0, {}},
        {8, "DOS line ends", "*\r\nONE\r\nTWO\r\n*\r\n", 0, {"ONE", "TWO"}},
        {9, "an empty line stays a line", "*\nA\n\nB\n*\n", 0, {"A", "", "B"}},
        {10, "the last line without its line end keeps its text", "*\nA\nBC", 0, {"A", "BC"}},
        {11, "the separator is the file's first character", "#\n*A\n#\n", 0, {"*A"}},
        {12, "a separator line's note is ignored", "=\nA\n= note\nB\n=\n", 1, {"B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + ": " + c.stands_for);
        // Rows 11 and 12 show that the separator is whatever character starts the file. Any line
        // starting with it ends a page, and text after it on that line is ignored. A line that
        // starts with a different character, such as "*A", stays text.
        EXPECT_EQ(help_page_lines(c.file, c.page), c.lines);
    }
}

// help_file({45, 2}) builds a 45-line page 0: only L1 to L40 come back. Page 1 is still found with
// its 2 lines, so the cut does not lose track of the separators that follow.
TEST(HelpPage, ALongPageStopsAfterFortyLines) {
    const std::vector<std::string> lines = help_page_lines(help_file({45, 2}), 0);
    ASSERT_EQ(lines.size(), 40u);
    EXPECT_EQ(lines.back(), "L40");
    EXPECT_EQ(help_page_lines(help_file({45, 2}), 1).size(), 2u);
}

// help_scroll(first, lines, key) returns the new first visible line. The window shows 14 rows, so
// the last first line is lines - 14: 1 for 15 lines, 26 for 40. PgDn and PgUp move by 10 and are
// held to that range, e.g. 0, 10, 20, then 26 rather than 30.
TEST(HelpScroll, KeysMoveTheFirstVisibleLine) {
    struct Case {
        int row;
        const char* stands_for;
        int lines;
        std::vector<uint16_t> keys;
        std::vector<int> firsts;  // after each key
    };
    const Case cases[] = {
        {1, "3 lines: arrows do nothing", 3, {KEY_DOWN, KEY_UP}, {0, 0}},
        {2, "14 lines fill the window and do not scroll", 14, {KEY_DOWN, KEY_PGDN}, {0, 0}},
        {3, "15 lines scroll by one", 15, {KEY_DOWN, KEY_DOWN, KEY_UP, KEY_UP}, {1, 1, 0, 0}},
        {4, "15 lines: PgDn jumps to 1", 15, {KEY_PGDN, KEY_PGUP}, {1, 0}},
        {5,
         "40 lines: PgDn shows 11-24, 21-34, then 27-40",
         40,
         {KEY_PGDN, KEY_PGDN, KEY_PGDN, KEY_PGDN},
         {10, 20, 26, 26}},
        {6, "40 lines: PgUp back", 40, {KEY_PGDN, KEY_PGDN, KEY_PGUP, KEY_PGUP}, {10, 20, 10, 0}},
        {7, "an empty page", 0, {KEY_DOWN}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + ": " + c.stands_for);
        // The result of one key is the start for the next, as it is in the viewer.
        int first = 0;
        for (size_t i = 0; i < c.keys.size(); ++i) {
            first = help_scroll(first, c.lines, c.keys[i]);
            EXPECT_EQ(first, c.firsts[i]) << "after key " << i + 1;
        }
    }
}

// Any key that does not scroll, including Home and F1, gives -1, which the viewer takes as the
// signal to close.
TEST(HelpScroll, OtherKeysClose) {
    for (uint16_t key : {KEY_ESC, KEY_ENTER, uint16_t{'a'}, KEY_HOME, KEY_F1}) {
        EXPECT_EQ(help_scroll(3, 40, key), -1) << key;
    }
}

class HelpViewer : public ::testing::Test {
protected:
    // Messages are recorded from the start of each test so shown_messages() holds only this test's
    // warnings. The listener is cleared afterwards so later tests see none.
    void SetUp() override { record_messages(); }
    void TearDown() override { set_message_listener(nullptr); }
    // An ASSERT failing here returns only from this helper; the test body goes on.
    void write_help(const std::string& text) {
        ASSERT_TRUE(platform::write_file_replacing(help_file_path(),
                                                   std::vector<uint8_t>(text.begin(), text.end())));
    }
    static void open(const std::string& script) { open_screen(script); }
    static std::vector<uint8_t> screen() { return screen_copy(); }
    // A fresh home directory for each test, so files written in one test are not seen by the next.
    HomeDir home_;
};

// The window holds as many rows as the page has lines (14 at most), closes on the keys and
// buttons that close it, and leaves the screen as it found it.
TEST_F(HelpViewer, PagesOpenCloseAndLeaveTheScreenAsItWas) {
    struct Case {
        int row;
        const char* stands_for;
        int page;
        std::string script;
        // Computed below as bottom - top - 1 of window 0, i.e. the height less the frame.
        int rows;   // client rows of the help window
        bool tags;  // paging hints on the frame
    };
    const Case cases[] = {
        {1, "3 lines, any other key closes", 0, "key Down\nkey Enter\n", 3, false},
        {2, "14 lines", 1, "key PgDn\nkey Esc\n", 14, false},
        {3, "15 lines", 2, "key Down\nkey PgDn\nkey Esc\n", 14, true},
        {4, "40 lines", 3, "key PgDn\nkey PgDn\nkey PgDn\nkey PgDn\nkey Esc\n", 14, true},
        {5, "the right button closes", 0, "wait 100\nrclick\n", 3, false},
        {6, "the left button does nothing", 2, "wait 100\nclick 5 5\nkey Down\nkey Esc\n", 14,
         true},
        {7, "a page past the end is empty and a key closes it", 9, "key Esc\n", 0, false},
    };
    // Pages 0 to 3 have 3, 14, 15 and 40 lines. Row 7's page 9 lies past the end and opens with no
    // rows.
    write_help(help_file({3, 14, 15, 40}));
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + ": " + c.stands_for);
        open(c.script);
        // Taken after the script is queued but before the viewer draws, so equality afterwards
        // shows the viewer restored every pixel it covered.
        const std::vector<uint8_t> before = screen();
        show_help(c.page);
        EXPECT_EQ(window_table[0].bottom - window_table[0].top - 1, c.rows);
        // The window is 77 cells wide for every page, matching the 77-cell field that lines are
        // checked against below.
        EXPECT_EQ(window_table[0].right - window_table[0].left, 77);
        EXPECT_EQ(screen(), before);
        // Every scripted event must be consumed. In row 6, for example, the left click must be
        // read and ignored, or Down and Esc would be left waiting.
        EXPECT_FALSE(platform::key_waiting()) << "keys left over";
        EXPECT_TRUE(shown_messages().empty());
    }
}

// Esc closes the page while X and Y are already queued. X, the key waiting as it closes, is
// dropped, and only Y is left.
TEST_F(HelpViewer, KeyWaitingAsThePageClosesIsDropped) {
    write_help(help_file({3}));
    open("key Esc\nkey X\nkey Y\n");
    show_help(0);
    ASSERT_TRUE(platform::key_waiting());
    EXPECT_EQ(key_char(platform::read_key()), 'Y');
}

TEST_F(HelpViewer, TheShownLinesFollowTheKeys) {
    // Page 0: 40 lines. After PgDn the first visible row shows line 11: the screen while the
    // page waits equals a screen where line 11 was first from the start.
    std::string text = "~\n";
    for (int i = 1; i <= 40; ++i) text += "LINE NUMBER " + std::to_string(i) + "\n";
    text += "~\n";
    for (int i = 11; i <= 40; ++i) text += "LINE NUMBER " + std::to_string(i) + "\n";
    text += "~\n";
    write_help(text);
    const std::string shot_a = (std::filesystem::path(home_.path()) / "a.png").string();
    const std::string shot_b = (std::filesystem::path(home_.path()) / "b.png").string();
    // Each shot is taken while the viewer waits for its next key, so it shows the page as
    // displayed.
    open("key PgDn\nshot " + shot_a + "\nkey Esc\n");
    show_help(0);
    open("shot " + shot_b + "\nkey Esc\n");
    show_help(1);
    std::vector<uint8_t> a, b;
    ASSERT_TRUE(platform::read_file(shot_a, a));
    ASSERT_TRUE(platform::read_file(shot_b, b));
    EXPECT_EQ(a, b);
}

// No help file is written in this test, so the viewer finds none and shows exactly one warning.
TEST_F(HelpViewer, MissingFileShowsTheWarning) {
    open("");
    show_help(3);
    ASSERT_EQ(shown_messages().size(), 1u);
    EXPECT_EQ(shown_messages()[0], " CANNOT FIND HELP FILE ");
}

TEST_F(HelpViewer, DisplayInformationClosesOnAKeyOrClickAndPutsWindow0Back) {
    // One script closes with a key and the other with a left click; both must leave nothing
    // queued.
    for (const char* script : {"key Esc\n", "wait 100\nclick 3 3\n"}) {
        SCOPED_TRACE(script);
        open(script);
        // A place that differs from the default, so the check below shows the box put back the
        // place it found rather than a fixed one.
        window_table[0].left = 7;
        const std::vector<uint8_t> before = screen();
        show_display_info();
        EXPECT_EQ(window_table[0].left, 7);
        // The display box borrows window 0 and must leave its help title as it was.
        EXPECT_EQ(window_table[0].title, "   HELP   ");
        EXPECT_EQ(screen(), before);
        EXPECT_FALSE(platform::key_waiting());
    }
}

// A break while the help page or the display box waits puts back what they borrowed: the
// screen under window 0, its place and title, and the style's colours; the next help page looks
// as it does when no break came before.
TEST_F(HelpViewer, ABreakPutsBackWhatTheBoxesBorrowed) {
    struct Case {
        int row;
        const char* stands_for;
        void (*open_box)();
        // The help viewer gives window 0 a fresh place for each page, so its place is compared
        // only for the display box.
        bool borrows_place;  // the help viewer places window 0 anew for each page
    };
    const Case cases[] = {
        {1, "a break in the help viewer", [] { show_help(1); }, false},
        {2, "a break in the display box", show_display_info, true},
    };
    // Page 1 has 20 lines, more than the 14 rows, so the break comes while a scrolling page waits.
    write_help(help_file({3, 20}));
    const std::string first = (std::filesystem::path(home_.path()) / "first.png").string();
    const std::string next = (std::filesystem::path(home_.path()) / "next.png").string();
    // A shot of page 0 with no break before it, used as the reference for the same page after each
    // break.
    open("shot " + first + "\nkey Esc\n");
    show_help(0);
    std::vector<uint8_t> unbroken;
    ASSERT_TRUE(platform::read_file(first, unbroken));

    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + ": " + c.stands_for);
        // The break arrives while the box waits. The shot and Esc after it stay queued for the
        // show_help(0) call at the end of the iteration.
        open("wait 100\nbreak\nshot " + next + "\nkey Esc\n");
        const std::vector<uint8_t> before = screen();
        const PixelRect place = {window_table[0].left, window_table[0].top, window_table[0].right,
                                 window_table[0].bottom};
        const UiStyle style = ui_style;
        // The break reaches the caller as a platform::BreakRequested exception thrown out of the
        // box.
        EXPECT_THROW(c.open_box(), platform::BreakRequested);
        EXPECT_EQ(screen(), before);
        EXPECT_EQ(window_table[0].title, "   HELP   ");
        if (c.borrows_place) {
            EXPECT_EQ(window_table[0].left, place.left);
            EXPECT_EQ(window_table[0].top, place.top);
            EXPECT_EQ(window_table[0].right, place.right);
            EXPECT_EQ(window_table[0].bottom, place.bottom);
        }
        // A saved top half left set would mean the background under window 0 was taken but never
        // put back.
        EXPECT_FALSE(window_table[0].saved.top_half) << "a saved background left behind";
        EXPECT_EQ(ui_style.text_colour, style.text_colour);
        EXPECT_EQ(ui_style.window_colour, style.window_colour);
        EXPECT_EQ(ui_style.title_text_colour, style.title_text_colour);
        EXPECT_EQ(ui_style.title_bar_colour, style.title_bar_colour);
        EXPECT_EQ(ui_style.title_bar_pattern, style.title_bar_pattern);

        // Shown after the break, page 0 must match the unbroken shot byte for byte: no colour,
        // place or saved screen from the broken box carries over.
        show_help(0);
        std::vector<uint8_t> after;
        ASSERT_TRUE(platform::read_file(next, after));
        EXPECT_EQ(after, unbroken) << "the next help page differs";
    }
}

// Every help topic that a menu or window carries, and every page a dialog opens by number,
// has a page in the help file shipped with the program, and every page fits the window.
TEST(ShippedHelpFile, EveryTopicHasAPage) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(platform::read_file(std::string(TARVINEL_BUILD_HOME) + "/TVL.HLP", bytes));
    const std::string file(bytes.begin(), bytes.end());
    // Pages opened by number from dialogs are listed by hand. Menu and window topics are added
    // below from the program's own tables, and the set drops duplicates.
    std::set<int> topics = {HELP_PRINTER_TYPES,   HELP_NEW_FONTS,         HELP_MAIL_LIST_MISSING,
                            HELP_NOT_A_MAIL_LIST, HELP_MAIL_LIST_BROWSER, HELP_MAIL_LIST_VIEW,
                            HELP_MAIL_LIST_FIND};
    // The menu and window tables are filled here so that their help topics can be read.
    define_program_menus();
    define_program_windows();
    for (const MenuDescriptor& m : menu_table) topics.insert(m.help_topic);
    for (const WindowDescriptor& w : window_table) {
        // Topic 0 is taken as no topic and left out.
        if (w.help_topic != 0) topics.insert(w.help_topic);
    }
    for (int topic : topics) {
        SCOPED_TRACE("page " + std::to_string(topic));
        const std::vector<std::string> lines = help_page_lines(file, topic);
        ASSERT_FALSE(lines.empty());
        bool has_text = false;
        for (const std::string& line : lines) {
            // Lines are compared as bytes, so each byte counts as one cell.
            EXPECT_LE(line.size(), 77u) << line;  // the viewer's field is 77 cells wide
            // A page made only of blank lines counts as missing.
            has_text = has_text || line.find_first_not_of(' ') != std::string::npos;
        }
        EXPECT_TRUE(has_text);
    }
    // No page runs past 40 lines (the viewer would cut it).
    int run = 0;
    // The file is walked line by line from its second byte. A line whose first byte equals the
    // file's first byte resets the run, and any other line adds one. A 41-line page therefore
    // reaches 41 and fails. When no '\n' is left, end becomes the file size and the loop stops.
    for (size_t at = 1, end; at < file.size(); at = end + 1) {
        end = file.find('\n', at);
        if (end == std::string::npos) end = file.size();
        run = file[at] == file[0] ? 0 : run + 1;
        EXPECT_LE(run, 40) << "near byte " << at;
    }
}

// The mail list menu's page names each of its items by its key, at the start of a line, as
// " 8  IMPORT ...": an item added to the menu is added to its page.
TEST(ShippedHelpFile, MailListMenuPageNamesEveryItem) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(platform::read_file(std::string(TARVINEL_BUILD_HOME) + "/TVL.HLP", bytes));
    const std::vector<std::string> lines =
        help_page_lines(std::string(bytes.begin(), bytes.end()), HELP_MAIL_LIST_MENU);
    define_program_menus();
    // The check needs one hot key for each menu item, asserted below, so that each key stands for
    // an item.
    const MenuDescriptor& menu = menu_table[MENU_MAIL_LIST];
    ASSERT_EQ(menu.help_topic, HELP_MAIL_LIST_MENU);
    ASSERT_EQ(menu.hot_keys.size(), menu.items.size());
    for (const char key : menu.hot_keys) {
        // For hot key '8' this is " 8  ".
        const std::string start = std::string(" ") + key + "  ";
        const bool named = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            // The character right after the two blanks must not be a blank, so a line with more
            // blanks before the name, or ending after them, does not count.
            return line.compare(0, start.size(), start) == 0 && line.size() > start.size() &&
                   line[start.size()] != ' ';
        });
        EXPECT_TRUE(named) << "no line of the page starts with \"" << start << "\"";
    }
}

}  // namespace
