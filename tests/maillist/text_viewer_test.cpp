/*
 * Tests the plain-text viewer in layers: the scroll rule viewer_scroll, line expansion by
 * expand_viewer_text, the line index built by index_viewer_lines and read back by
 * read_viewer_line, and view_text_file run against a scripted headless screen. The index numbers
 * lines from 1, with slot 0 unused. Its last line T is either an end marker just past the file's
 * bytes or, once the line cap is reached, a real line of the file. The screen tests check that the
 * viewer restores the shared UI style and help colour, and which messages it shows and pops.
 */
#include "maillist/text_viewer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "common/headless_screen.h"
#include "common/home_dir.h"
#include "platform/input.h"
#include "ui/help.h"
#include "ui/keys.h"

namespace {

// Each case gives the top line shown, a key, the screen rows and the last line T, and expects the
// new top line, or -1 where the key closes the viewer. Page moves go by rows - 1, keeping one line
// of overlap, so 1 becomes 32 and then 63. The top line never passes last - rows + 1: with 101 and
// 32 rows it stops at 70, and with last 1 it stays at 1.
TEST(TextViewer, ScrollRule) {
    struct Case {
        const char* what;
        int first;
        uint16_t key;
        int rows;
        int last;
        int expected;
    } cases[] = {
        // 100 lines in 32 rows: line 101 is the end marker.
        {"PgDn from the top", 1, KEY_PGDN, 32, 101, 32},
        {"PgDn again", 32, KEY_PGDN, 32, 101, 63},
        {"PgDn to the last page", 63, KEY_PGDN, 32, 101, 70},
        {"PgDn on the last page", 70, KEY_PGDN, 32, 101, 70},
        {"End", 1, KEY_END, 32, 101, 70},
        {"PgUp keeps one line of overlap", 70, KEY_PGUP, 32, 101, 39},
        {"PgUp stops at line 1", 20, KEY_PGUP, 32, 101, 1},
        {"PgUp at line 1", 1, KEY_PGUP, 32, 101, 1},
        {"Home", 63, KEY_HOME, 32, 101, 1},
        {"Up", 63, KEY_UP, 32, 101, 62},
        {"Up at line 1", 1, KEY_UP, 32, 101, 1},
        // Exactly 45 lines in 45 rows: Down once shows the marker in the last row.
        {"Down with the marker below", 1, KEY_DOWN, 45, 46, 2},
        {"Down with the marker shown", 2, KEY_DOWN, 45, 46, 2},
        // An empty file: only the marker.
        {"empty: Down", 1, KEY_DOWN, 45, 1, 1},
        {"empty: PgDn", 1, KEY_PGDN, 45, 1, 1},
        {"empty: End", 1, KEY_END, 45, 1, 1},
        {"Enter closes", 5, KEY_ENTER, 45, 100, -1},
        {"a letter closes", 5, 'q', 45, 100, -1},
        {"Esc closes", 5, KEY_ESC, 45, 100, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(viewer_scroll(c.first, c.key, c.rows, c.last), c.expected) << c.what;
    }
}

// Tabs run to the next multiple of 8 columns, so column 3 gets five spaces and column 7 one. CR
// before LF and the LF itself are dropped, and any other control byte, DEL included, becomes one
// space. The result is cut at 88 cells, which can shorten a tab: from column 85 only three spaces
// fit and the z is lost.
TEST(TextViewer, Expansion) {
    struct Case {
        const char* what;
        std::string raw;
        std::string shown;
    } cases[] = {
        {"tab at column 3", "abc\tdef\n", "abc     def"},
        {"tab at column 7 is one space", "abcdefg\th", "abcdefg h"},
        {"tab at column 8", "abcdefgh\ti", "abcdefgh        i"},
        {"form feed", "x\fy\n", "x [PAGE BREAK]y"},
        {"CR LF", "JOHN SMITH\r\n", "JOHN SMITH"},
        {"a lone CR and other controls",
         "a\rb\x01"
         "c\x7f"
         "d",
         "a b c d"},
        {"cut at 88 cells", std::string(100, 'x') + "\n", std::string(88, 'x')},
        {"tabs cut at 88 cells", std::string(85, 'x') + "\tz",
         std::string(88, 'x').replace(85, 3, "   ")},
        {"empty line", "\n", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(expand_viewer_text(c.raw), c.shown) << c.what;
}

TEST(TextViewer, LineIndex) {
    const std::string long_line(700, 'x');
    const std::string line_of_344 = std::string(343, 'x') + "\n";
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<uint64_t> starts;  // lines 1..T
        int last;
    } cases[] = {
        {"empty file", "", {0}, 1},
        {"two lines", "a\nbc\n", {0, 2, 5}, 3},
        {"no LF at the end", "a\nbc", {0, 2, 4}, 3},
        {"CR LF", "a\r\nb\r\n", {0, 3, 6}, 3},
        {"a long line is several", long_line, {0, 344, 688, 700}, 4},
        {"exactly 344 bytes with its LF", line_of_344, {0, 344}, 2},
    };
    for (const Case& c : cases) {
        MemoryInput input(c.bytes);
        const ViewerIndex index = index_viewer_lines(input);
        EXPECT_EQ(index.last, c.last) << c.what;
        EXPECT_FALSE(index.limited) << c.what;
        ASSERT_EQ(index.starts.size(), c.starts.size() + 1) << c.what;
        for (size_t k = 0; k < c.starts.size(); ++k) {
            EXPECT_EQ(index.starts[k + 1], c.starts[k]) << c.what << " line " << k + 1;
        }
    }
}

TEST(TextViewer, LineLimit) {
    auto lines_of = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += "x\n";
        return text;
    };
    struct Case {
        const char* what;
        std::string bytes;
        int last;            // T
        bool limited;        // line T is a line of the file; false: the end marker stands there
        uint64_t start_t;    // where line T starts
        std::string line_t;  // what is read there
    } cases[] = {
        {"1 9997 lines", lines_of(9997), 9998, false, 19994, ""},
        {"2 exactly 9998 lines", lines_of(9998), 9999, false, 19996, ""},
        {"3 9998 lines, the last without its LF", lines_of(9997) + "y", 9999, false, 19995, ""},
        {"4 exactly 9999 lines", lines_of(9999), 9999, true, 19996, "x\n"},
        {"5 9999 lines, the last without its LF", lines_of(9998) + "y", 9999, true, 19996, "y"},
        {"6 10005 lines", lines_of(10005), 9999, true, 19996, "x\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryInput input(c.bytes);
        const ViewerIndex index = index_viewer_lines(input);
        EXPECT_EQ(index.last, c.last);
        EXPECT_EQ(index.limited, c.limited);
        ASSERT_EQ(index.starts.size(), static_cast<size_t>(c.last) + 1);
        EXPECT_EQ(index.starts[c.last], c.start_t);
        MemoryInput line_again(c.bytes);
        EXPECT_EQ(read_viewer_line(line_again, index.starts[c.last]), c.line_t);
    }
}

// Each test writes its files into its own home directory. SetUp starts recording shown messages,
// and TearDown removes any listener a test installed so it cannot fire in a later test.
class ViewerScreen : public ::testing::Test {
protected:
    void SetUp() override { record_messages(); }
    void TearDown() override { set_message_listener(nullptr); }
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = home_.path() + name;
        // Binary mode keeps the CR LF pairs in the bytes unchanged on their way to the file.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    HomeDir home_;
};

// The script presses PgDn, Down and Esc over a 60-line file. Afterwards the UI style must match
// byte for byte, the help colour must be back, window 1 must carry the file's title, and the
// message stack must be empty again.
TEST_F(ViewerScreen, ScrollsAndPutsTheStyleBack) {
    std::string text;
    for (int i = 1; i <= 60; ++i) text += "LINE " + std::to_string(i) + "\r\n";
    const std::string path = write("LONG.ML", text);
    open_screen("key PgDn\nkey Down\nkey Esc\n");
    const UiStyle before = ui_style;
    const int help_text = help_text_colour;
    view_text_file(path.c_str());
    EXPECT_EQ(std::memcmp(&before, &ui_style, sizeof before), 0);
    EXPECT_EQ(help_text_colour, help_text);
    EXPECT_EQ(window_table[1].title, " FILE: " + path + " ");
    // More lines than rows: the wait message was shown while the file was read.
    ASSERT_FALSE(shown_messages().empty());
    EXPECT_EQ(shown_messages().front(), " WAIT - READING FILE ");
    EXPECT_EQ(message_stack_depth(), 0);
}

// A function-local static gives the listener lambda, which captures nothing, a place to store the
// screen. It outlives each test, so the test clears it before use.
std::vector<uint8_t>& screen_at_wait_message() {
    static std::vector<uint8_t> screen;
    return screen;
}

// The listener copies the screen when the wait message appears, and that copy is compared with the
// screen left after Esc.
TEST_F(ViewerScreen, TheFirstScreenfulIsShownWhileTheRestIsRead) {
    std::string text;
    for (int i = 1; i <= 60; ++i) text += "LINE " + std::to_string(i) + "\r\n";
    const std::string path = write("LONG.ML", text);
    open_screen("key Esc\n");
    screen_at_wait_message().clear();
    set_message_listener([](const char* shown) {
        if (std::string(shown) == " WAIT - READING FILE ") screen_at_wait_message() = screen_copy();
    });
    view_text_file(path.c_str());
    // The message came up over the first page as it stays once the file is read.
    ASSERT_FALSE(screen_at_wait_message().empty());
    EXPECT_TRUE(screen_at_wait_message() == screen_copy());
}

// A break in the script makes view_text_file throw BreakRequested, and the style must be restored
// on that path too.
TEST_F(ViewerScreen, CtrlBreakPutsTheStyleBack) {
    const std::string path = write("SHORT.TXT", "one\ntwo\n");
    open_screen("break\n");
    const UiStyle before = ui_style;
    EXPECT_THROW(view_text_file(path.c_str()), platform::BreakRequested);
    EXPECT_EQ(std::memcmp(&before, &ui_style, sizeof before), 0);
}

// The 60-character directory makes the path too long for the message, so the message keeps the
// path's end, marks the cut with an ellipsis and stays within 76 characters.
TEST_F(ViewerScreen, AFileThatCannotBeOpenedIsReported) {
    open_screen("");
    const std::string missing = home_.path() + std::string(60, 'd') + "/NOFILE.ML";
    view_text_file(missing.c_str());
    ASSERT_EQ(shown_messages().size(), 1u);
    const std::string& text = shown_messages()[0];
    EXPECT_EQ(text.rfind(" ERROR: CAN'T OPEN FILE: ...", 0), 0u) << text;
    EXPECT_NE(text.find("/NOFILE.ML "), std::string::npos) << text;
    EXPECT_LE(text.size(), 76u);
    view_text_file(nullptr);  // returns at once, no input read
}

}  // namespace
