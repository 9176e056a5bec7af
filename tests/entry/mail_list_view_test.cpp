// The list view and the browser's find keys on a list of five: moving by keys, wheel and mouse,
// tags, find with next and previous, tag found / all / none, sorting, and what a break puts
// back.
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "common/headless_screen.h"
#include "entry/mail_list_browser.h"
#include "entry/mail_list_view.h"
#include "maillist/list_fixture.h"
#include "setup/colours.h"
#include "ui/mouse.h"
#include "ui/windows.h"

namespace {

// These are the same five records as in the browser test, except that the last line has no CRLF.
// The unchanged-list checks compare against these exact bytes.
const char five_records[] =
    "*\r\n*\r\nAMY STONE\r\n1 A ST\r\n*\r\n*\r\nBOB SMITH\r\n2 B ST\r\n*\r\n*\r\n"
    "CAL TUCKER\r\n3 C ST\r\n*\r\n*\r\nDAN SCOTT\r\n4 D ST\r\n*\r\n*\r\nEVE WEST\r\n5 E ST";

// By surname: SCOTT SMITH STONE TUCKER WEST.
const char by_surname[] =
    "*\r\n*\r\nDAN SCOTT\r\n4 D ST\r\n*\r\n*\r\nBOB SMITH\r\n2 B ST\r\n*\r\n*\r\nAMY STONE\r\n1 A "
    "ST\r\n*\r\n*\r\nCAL TUCKER\r\n3 C ST\r\n*\r\n*\r\nEVE WEST\r\n5 E ST";

// A click on list row `row` (0 = the first shown) of the view.
std::string click_row(int row) {
    // List row 0 is text row 8, and the click lands half a line down into its row. For row 2 this
    // is the middle of text row 10, which holds the third record, CAL TUCKER.
    const int y = (7 + 1 + row) * ui_style.line_height + ui_style.line_height / 2;
    return "click 100 " + std::to_string(y) + "\n";
}

struct ViewRow {
    const char* name;
    bool view_first;  // from the mail list menu's item 9; else the browser first
    std::string script;
    std::string shown;  // dest_address's first line afterwards
    std::vector<uint16_t> tags;
    std::string list;     // the list afterwards; empty: unchanged
    std::string message;  // a message that was shown; empty: none looked for
};

// Each ViewRow is one session, and its name becomes the test's name.
class ListView : public ListFixture, public ::testing::WithParamInterface<ViewRow> {};

// Each row writes the five records and sets the address to KEEP ME, so a session that only leaves
// can be seen not to touch it. Wheel notches move the bar one row each: down 3 and up 1 from
// record 1 ends on 3. Sorting by surname moves CAL TUCKER from record 3 to 4, and both his tag and
// the bar move with him.
TEST_P(ListView, Journey) {
    const ViewRow& row = GetParam();
    write_list(five_records);
    set_address({"KEEP ME"});
    // The script click is expanded here into a click on list row 2 followed by Enter and Esc.
    const std::string script =
        row.script == "click" ? click_row(2) + "key Enter\nkey Esc\n" : row.script;
    open_screen(script);
    browse_mail_list(1, row.view_first);
    EXPECT_FALSE(mail_list_file);
    EXPECT_EQ(std::string(setup.dest_address[0]), row.shown);
    EXPECT_EQ(tags(), row.tags);
    EXPECT_EQ(read_list(), row.list.empty() ? std::string(five_records) : row.list);
    if (!row.message.empty()) {
        EXPECT_TRUE(message_shown(row.message));
    }
    // What the view borrowed is back.
    EXPECT_EQ(click_regions[REGION_FILE_LIST].right, 0);
    EXPECT_EQ(window_table[WINDOW_SPARE].title, " ");
}

// Find goes round the list. From record 1, o matches AMY STONE, BOB SMITH and DAN SCOTT, so f
// finds 1 and each n goes to 2, to 4, then back to 1. p then wraps back to 4, DAN SCOTT, and the
// browser's F3, F4 and F5 row ends on DAN SCOTT the same way. In TagFoundTagsEveryMatch record 2
// is already tagged, so t adds only 1 and 4 after it and reports 2.
INSTANTIATE_TEST_SUITE_P(
    Rows, ListView,
    ::testing::Values(
        ViewRow{"EnterOpensTheBrowserAtTheRecord",
                true,
                "key Down\nkey Down\nkey Enter\nkey Esc\n",
                "CAL TUCKER",
                {},
                "",
                ""},
        ViewRow{"EscLeavesTheAddressAsItWas", true, "key Down\nkey Esc\n", "KEEP ME", {}, "", ""},
        ViewRow{"EndThenPgUp",
                true,
                "key End\nkey PgUp\nkey Enter\nkey Esc\n",
                "AMY STONE",
                {},
                "",
                ""},
        ViewRow{"WheelMoves",
                true,
                "wheel down 3\nwheel up 1\nkey Enter\nkey Esc\n",
                "CAL TUCKER",
                {},
                "",
                ""},
        ViewRow{"ClickMovesTheBar", true, "click", "CAL TUCKER", {}, "", ""},
        ViewRow{"SpaceTagsAndUntags",
                true,
                "key Space\nkey Down\nkey Space\nkey Up\nkey Space\nkey Esc\n",
                "KEEP ME",
                {2},
                "",
                " UN-TAGGING THIS RECORD "},
        ViewRow{"FindStartsAtTheBar",
                true,
                "key Down\nkey f\ntype o\nkey Enter\nkey Enter\nkey Esc\n",
                "BOB SMITH",
                {},
                "",
                ""},
        ViewRow{"FindNextAndPreviousGoRound",
                true,
                "key f\ntype o\nkey Enter\nkey n\nkey n\nkey n\nkey p\nkey Enter\nkey Esc\n",
                "DAN SCOTT",
                {},
                "",
                ""},
        ViewRow{"FindIgnoresCase",
                true,
                "key f\ntype tucker\nkey Enter\nkey Enter\nkey Esc\n",
                "CAL TUCKER",
                {},
                "",
                ""},
        ViewRow{"NotFoundKeepsTheBar",
                true,
                "key Down\nkey f\ntype zzz\nkey Enter\nkey Enter\nkey Esc\n",
                "BOB SMITH",
                {},
                "",
                " NO RECORD HOLDS: zzz "},
        ViewRow{"TagFoundTagsEveryMatch",
                true,
                "key Down\nkey Space\nkey f\ntype o\nkey Enter\nkey t\nkey Esc\n",
                "KEEP ME",
                {2, 1, 4},
                "",
                " 2 FOUND RECORDS TAGGED "},
        ViewRow{"TagAll", true, "key a\nkey Esc\n", "KEEP ME", {1, 2, 3, 4, 5}, "", ""},
        ViewRow{"UntagAll", true, "key a\nkey u\nkey Esc\n", "KEEP ME", {}, "", ""},
        ViewRow{"SortBySurnameKeepsTagsAndTheBar",
                true,
                "key Down\nkey Down\nkey Space\nkey s\nkey s\nkey Enter\nkey Esc\n",
                "CAL TUCKER",
                {4},
                by_surname,
                " THE LIST IS SORTED BY SURNAME "},
        ViewRow{"SortQuestionEscChangesNothing",
                true,
                "key s\nkey Esc\nkey Esc\n",
                "KEEP ME",
                {},
                "",
                " SORT THE LIST BY  [Z]IP CODE  [S]URNAME  [N]AME  -  ESC: NO "},
        ViewRow{"BrowserF2OpensTheViewAtItsRecord",
                false,
                "key Down\nkey F2\nkey Down\nkey Enter\nkey Esc\n",
                "CAL TUCKER",
                {},
                "",
                ""},
        ViewRow{"BrowserF3FindsF4AndF5Move",
                false,
                "key F3\ntype o\nkey Enter\nkey F4\nkey F4\nkey F5\nkey F4\nkey Esc\n",
                "DAN SCOTT",
                {},
                "",
                ""}),
    [](const auto& row) { return std::string(row.param.name); });

using ListViewBreak = ListFixture;
using ListViewEmpty = ListFixture;

// Opening the list reads its records through the destination address: on an empty list the
// view is never shown, and the main screen comes back with the address it had.
TEST_F(ListViewEmpty, LeavesTheMainScreenAsItWas) {
    write_list("*\r\n*\r\n");
    set_address({"KEEP ME", "1 MAIN ST"});
    open_screen("");
    use_setup_colours();
    redraw_main_screen();
    // The main screen is drawn in the setup colours and copied, so the comparison after the run
    // shows that the failed open left no trace on it.
    const std::vector<uint8_t> before = screen_copy();
    browse_mail_list(1, true);
    EXPECT_TRUE(message_shown(" MAIL LIST FILE IS EMPTY - ADD A NAME "));
    EXPECT_EQ(address(), (std::vector<std::string>{"KEEP ME", "1 MAIN ST"}));
    EXPECT_TRUE(same_area(before, screen_copy(), {0, 0, 639, 479}));
    EXPECT_FALSE(mail_list_file);
}

// The break comes while find is asking for its text. Both the spare window the view borrowed and
// the text-entry window's title and help topic must be put back, with the spare window's left edge
// at 20 again.
TEST_F(ListViewBreak, PutsBackWhatTheViewAndItsFindBorrowed) {
    write_list(five_records);
    open_screen("key Down\nkey f\nbreak\n");
    const std::string title = window_table[WINDOW_TEXT_ENTRY].title;
    const int help_topic = window_table[WINDOW_TEXT_ENTRY].help_topic;
    EXPECT_THROW(browse_mail_list(1, true), platform::BreakRequested);
    EXPECT_EQ(window_table[WINDOW_SPARE].left, 20);
    EXPECT_EQ(window_table[WINDOW_SPARE].title, " ");
    EXPECT_EQ(window_table[WINDOW_TEXT_ENTRY].title, title);
    EXPECT_EQ(window_table[WINDOW_TEXT_ENTRY].help_topic, help_topic);
    EXPECT_EQ(click_regions[REGION_FILE_LIST].right, 0);
}

}  // namespace
