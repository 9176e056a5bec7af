#include "tools/file_selector.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/headless_screen.h"
#include "common/home_dir.h"
#include "platform/input.h"
#include "ui/keys.h"

namespace fs = std::filesystem;

namespace {

using platform::DirEntry;

std::vector<std::string> names(const std::vector<FileEntry>& entries) {
    std::vector<std::string> out;
    for (const FileEntry& e : entries) out.push_back(e.name);
    return out;
}

TEST(FileSelectorListing, EntriesInOrder) {
    const std::vector<DirEntry> everything = {
        {"#notes", true, 0},
        {"..", true, 0},
        {".git", true, 0},
        {"zeta", true, 0},
        {"Alpha", true, 0},
        {"x.pcx.txt", false, 9},
        {".hidden.pcx", false, 1},
        {"logo.pcx", false, 1},
        {"A.PCX", false, 1},
        {"dir.pcx", true, 0},
        {"a_very_long_picture_name.pcx", false, 1},
    };
    struct Case {
        const char* what;
        const char* pattern;
        bool files_only;
        bool show_home;
        bool at_root;
        std::vector<std::string> expected;
    } cases[] = {
        {"everything",
         "*.PCX",
         false,
         true,
         false,
         {"~/", "../", "#notes/", "Alpha/", "dir.pcx/", "zeta/", "A.PCX",
          "a_very_long_picture_name.pcx", "logo.pcx"}},
        {"at the root, at home",
         "*.pcx",
         false,
         false,
         true,
         {"#notes/", "Alpha/", "dir.pcx/", "zeta/", "A.PCX", "a_very_long_picture_name.pcx",
          "logo.pcx"}},
        {"files only: bare names that fit", "*.pcx", true, true, false, {"A.PCX", "logo.pcx"}},
        {"nothing matches",
         "*.ML",
         false,
         false,
         false,
         {"../", "#notes/", "Alpha/", "dir.pcx/", "zeta/"}},
        {"files only, nothing matches", "*.ML", true, false, false, {}},
        {"several patterns", "*.ml;*.TXT;LOGO.*", true, false, false, {"logo.pcx", "x.pcx.txt"}},
        {"an empty pattern among them matches nothing more",
         "*.ML;;A.PCX",
         true,
         false,
         false,
         {"A.PCX"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            names(listing_entries(everything, c.pattern, c.files_only, c.show_home, c.at_root)),
            c.expected)
            << c.what;
    }
}

TEST(FileSelectorListing, FilesOnlyRefusesPathsAndOverlongNames) {
    const std::vector<DirEntry> everything = {
        {"MYLIST.ML", false, 1}, {"TWELVECHAR.M", false, 1}, {"THIRTEEN1.MLX", false, 1},
        {"A\\B.ML", false, 1},   {"C:D.ML", false, 1},
    };
    EXPECT_EQ(names(listing_entries(everything, "*.M*", true, false, false)),
              (std::vector<std::string>{"MYLIST.ML", "TWELVECHAR.M"}));
}

TEST(FileSelectorListing, CellTextCutsLongNamesWithAMark) {
    EXPECT_EQ(entry_cell_text("MYLIST.ML"), "MYLIST.ML");
    EXPECT_EQ(entry_cell_text("TWELVECHAR.M"), "TWELVECHAR.M");
    EXPECT_EQ(entry_cell_text("THIRTEEN1.MLX"), std::string("THIRTEEN1.M") + '\xAF');
}

TEST(FileSelectorListing, UnicodeNamesShowInTheCodePage) {
    auto ae = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "\xC3\xA4";
        return s;
    };
    struct Row {
        const char* what;
        std::string name;  // as the disk has it
        std::string cell;
    };
    const std::string six_cells = std::string(6, '\x84') + ".pcx";
    const std::string cut_cells = std::string(9, '\x84') + ".p" + '\xAF';
    const Row rows[] = {
        {"1 a umlaut",
         "b\xC3\xA4"
         "d.pcx",
         "b\x84"
         "d.pcx"},
        {"2 capital E acute", "\xC3\x89T\xC3\x89.ML", "\x90T\x90.ML"},
        {"3 a character the code page lacks", "\xE6\x97\xA5.pcx", "?.pcx"},
        {"4 bytes that are not UTF-8", "\xE9t\xE9.pcx", "?t?.pcx"},
        {"5 ten cells from sixteen bytes: not cut", ae(6) + ".pcx", six_cells},
        {"6 thirteen cells: cut", ae(9) + ".pcx", cut_cells},
    };
    for (const Row& row : rows) EXPECT_EQ(entry_cell_text(row.name), row.cell) << row.what;
}

TEST(FileSelectorListing, TypingMatchesTheShownName) {
    const std::vector<FileEntry> entries = {
        {"bad.pcx", EntryKind::file},
        {"b\xC3\xA4"
         "d.pcx",
         EntryKind::file},
        {"\xC3\xA9t\xC3\xA9.pcx", EntryKind::file},
    };
    struct Row {
        const char* what;
        std::string typed;  // code page 437
        int found;          // -1: none
    } rows[] = {
        {"1 a umlaut", "b\x84", 1},
        {"2 A umlaut folds to a umlaut",
         "B\x8E"
         "D",
         1},
        {"3 plain a is another letter", "ba", 0},
        {"4 E acute folds to e acute", "\x90T", 2},
        {"5 the disk's bytes do not match", "b\xC3", -1},
    };
    for (const Row& row : rows) {
        ListingPosition at;
        const bool found = find_entry_from_cursor(at, entries, row.typed);
        EXPECT_EQ(found, row.found >= 0) << row.what;
        EXPECT_EQ(at.cursor, std::max(row.found, 0)) << row.what;
    }
}

TEST(FileSelectorListing, StartSkipsHomeAndParent) {
    const std::vector<FileEntry> entries = {{"~/", EntryKind::home},
                                            {"../", EntryKind::directory},
                                            {"sub/", EntryKind::directory},
                                            {"a.ml", EntryKind::file}};
    const ListingPosition at = start_position(entries);
    EXPECT_EQ(at.cursor, 2);
    EXPECT_EQ(at.column, 2);
    EXPECT_EQ(at.row, 0);
    EXPECT_EQ(start_position({}).cursor, 0);
}

TEST(FileSelectorListing, MovementTable) {
    struct Case {
        const char* what;
        int count;
        ListingPosition from;
        uint16_t key;
        ListingPosition to;
        bool redraw;
    } cases[] = {
        {"30: PgDn moves the top to entry 25", 30, {0, 5, 1, 1}, KEY_PGDN, {24, 24, 0, 0}, true},
        {"30: End does the same", 30, {0, 5, 1, 1}, KEY_END, {24, 24, 0, 0}, true},
        {"30: PgDn at the end does nothing", 30, {24, 25, 0, 1}, KEY_PGDN, {24, 25, 0, 1}, false},
        {"24: PgDn does nothing", 24, {0, 5, 1, 1}, KEY_PGDN, {0, 5, 1, 1}, false},
        {"24: End only puts the cursor on entry 1", 24, {0, 5, 1, 1}, KEY_END, {0, 0, 0, 0}, true},
        {"100: End", 100, {0, 0, 0, 0}, KEY_END, {96, 96, 0, 0}, true},
        {"PgUp never passes the first entry", 100, {20, 21, 0, 1}, KEY_PGUP, {0, 0, 0, 0}, true},
        {"PgUp by 24", 100, {48, 50, 0, 2}, KEY_PGUP, {24, 24, 0, 0}, true},
        {"Home", 100, {48, 50, 0, 2}, KEY_HOME, {0, 0, 0, 0}, true},
        {"Up in row 0 at the first entry", 30, {0, 2, 0, 2}, KEY_UP, {0, 2, 0, 2}, false},
        {"Up in row 0 scrolls", 80, {8, 10, 0, 2}, KEY_UP, {4, 6, 0, 2}, true},
        {"Up in another row", 30, {0, 6, 1, 2}, KEY_UP, {0, 2, 0, 2}, false},
        {"Down in a row", 30, {0, 2, 0, 2}, KEY_DOWN, {0, 6, 1, 2}, false},
        {"Down with fewer than 5 left", 30, {0, 26, 6, 2}, KEY_DOWN, {0, 26, 6, 2}, false},
        {"Down in row 12 scrolls", 57, {0, 51, 12, 3}, KEY_DOWN, {4, 55, 12, 3}, true},
        {"Down in row 12 steps left onto the last",
         54,
         {0, 51, 12, 3},
         KEY_DOWN,
         {4, 53, 12, 1},
         true},
        {"Down in row 12 with no row after", 52, {0, 49, 12, 1}, KEY_DOWN, {0, 49, 12, 1}, false},
        {"Left in column 0", 30, {0, 4, 1, 0}, KEY_LEFT, {0, 4, 1, 0}, false},
        {"Left", 30, {0, 5, 1, 1}, KEY_LEFT, {0, 4, 1, 0}, false},
        {"Right in column 3", 30, {0, 3, 0, 3}, KEY_RIGHT, {0, 3, 0, 3}, false},
        {"Right at the last entry", 30, {24, 29, 1, 1}, KEY_RIGHT, {24, 29, 1, 1}, false},
        {"Right", 30, {0, 1, 0, 1}, KEY_RIGHT, {0, 2, 0, 2}, false},
        {"empty listing: Down", 0, {}, KEY_DOWN, {}, false},
        {"empty listing: Right", 0, {}, KEY_RIGHT, {}, false},
    };
    for (const Case& c : cases) {
        ListingPosition at = c.from;
        const bool redraw = move_in_listing(at, c.key, c.count);
        EXPECT_EQ(redraw, c.redraw) << c.what;
        EXPECT_EQ(at.top, c.to.top) << c.what;
        EXPECT_EQ(at.cursor, c.to.cursor) << c.what;
        EXPECT_EQ(at.row, c.to.row) << c.what;
        EXPECT_EQ(at.column, c.to.column) << c.what;
    }
}

TEST(FileSelectorListing, QuickSearchWalksPagesAndWrapsToTheStart) {
    std::vector<FileEntry> entries;
    for (int i = 0; i < 70; ++i)
        entries.push_back({"F" + std::to_string(100 + i), EntryKind::file});
    entries.push_back({"mylist.ml", EntryKind::file});

    ListingPosition at{0, 3, 0, 3};
    ASSERT_TRUE(find_entry_from_cursor(at, entries, "MYL"));
    EXPECT_EQ(at.cursor, 70);
    EXPECT_EQ(at.column, 2);  // 70 = 17 rows of four, then two
    EXPECT_EQ(at.row, 12);
    EXPECT_EQ(at.top, 20);  // the page moved on a row at a time

    ListingPosition same{0, 5, 1, 1};
    ASSERT_TRUE(find_entry_from_cursor(same, entries, "f105"));
    EXPECT_EQ(same.cursor, 5);  // the search starts at the cursor entry itself

    ListingPosition none{0, 5, 1, 1};
    EXPECT_FALSE(find_entry_from_cursor(none, entries, "Q"));
    EXPECT_EQ(none.cursor, 0);
    EXPECT_EQ(none.top, 0);
    EXPECT_EQ(none.row, 0);
    EXPECT_EQ(none.column, 0);
}

// A made-up tree: start/ (where the program stands), pics/ with pictures and a sub-directory,
// and a program directory with mail lists.
class SelectorJourney : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = home_.path();
        fs::create_directories(root_ + "start");
        fs::create_directories(root_ + "pics/deeper");
        fs::create_directories(root_ + "pics/locked");
        touch(root_ + "pics/deeper/inner.pcx");
        touch(root_ + "pics/logo.pcx");
        touch(root_ + "MYLIST.ML");
        touch(root_ + "MYLISTS.ML");
        touch(root_ + "OTHER.ML");
        kept_home_ = std::getenv("HOME") ? std::getenv("HOME") : "";
        ::setenv("HOME", root_.c_str(), 1);
        kept_cwd_ = fs::current_path();
        fs::current_path(root_ + "start");
        record_messages();
    }
    void TearDown() override {
        fs::current_path(kept_cwd_);
        ::setenv("HOME", kept_home_.c_str(), 1);
        set_message_listener(nullptr);
    }
    static void touch(const std::string& path) { std::ofstream(path) << "x"; }
    std::string cwd() const { return fs::current_path().string() + "/"; }

    HomeDir home_;
    std::string root_;
    std::string kept_home_;
    fs::path kept_cwd_;
};

TEST_F(SelectorJourney, WalksIntoASubdirectoryAndPutsTheDirectoryBack) {
    // pics/ lists: ~/ ../ deeper/ locked/ logo.pcx; the cursor starts on deeper/, which lists
    // ~/ ../ inner.pcx with the cursor on the first entry.
    open_screen("key Enter\nkey Right\nkey Right\nkey Enter\n");
    const auto chosen = select_file(" SELECT .PCX FILE #1 ", root_ + "pics/*.PCX", true);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, root_ + "pics/deeper/inner.pcx");
    EXPECT_EQ(cwd(), root_ + "start/");
    EXPECT_EQ(window_table[1].title, " SELECT FILE ");
}

TEST_F(SelectorJourney, QuickSearchChoosesAtTheLastKey) {
    files_only_listing = 1;
    open_screen("type MYLIST.ML\n");
    const auto chosen = select_file(" SELECT NEW MAIL LIST ", root_ + "*.ML", false);
    files_only_listing = 0;
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, "MYLIST.ML");
    EXPECT_EQ(cwd(), root_ + "start/");
}

TEST_F(SelectorJourney, AUnicodeNameIsFoundByTypingWhatIsShown) {
    // The code page's a umlaut (0x84) types the a umlaut of the UTF-8 name; the name the disk
    // has comes back, and it opens.
    touch(root_ +
          "b\xC3\xA4"
          "d.ML");
    touch(root_ + "BAD.ML");
    files_only_listing = 1;
    open_screen(
        "type B\x84"
        "D.ML\nkey Esc\n");
    const auto chosen = select_file(nullptr, root_ + "*.ML", false);
    files_only_listing = 0;
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen,
              "b\xC3\xA4"
              "d.ML");
    EXPECT_TRUE(fs::exists(root_ + *chosen));
}

TEST_F(SelectorJourney, ALetterMatchingNothingForgetsTheTyping) {
    // "MY" finds MYLIST.ML, "Q" matches nothing and goes back to the first entry, then "O" and
    // Enter choose OTHER.ML.
    files_only_listing = 1;
    open_screen("type MYQO\nkey Enter\n");
    const auto chosen = select_file(nullptr, root_ + "*.ml", false);
    files_only_listing = 0;
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, "OTHER.ML");
}

TEST_F(SelectorJourney, EscAndRightButtonChooseNothing) {
    for (const char* script : {"key Down\nkey Esc\n", "rclick\n"}) {
        open_screen(script);
        EXPECT_FALSE(select_file(nullptr, root_ + "pics/*.pcx", true).has_value()) << script;
        EXPECT_EQ(cwd(), root_ + "start/") << script;
    }
}

TEST_F(SelectorJourney, EnterOnAnEmptyListingChoosesNothing) {
    files_only_listing = 1;
    open_screen("key Enter\n");
    EXPECT_FALSE(select_file(nullptr, root_ + "*.XYZ", false).has_value());
    files_only_listing = 0;
}

TEST_F(SelectorJourney, CtrlBreakPutsEverythingBack) {
    open_screen("key Enter\nbreak\n");
    const auto before = screen_copy();
    const std::string title = window_table[1].title;
    EXPECT_THROW(select_file(" SELECT .PCX FILE #2 ", root_ + "pics/*.pcx", true),
                 platform::BreakRequested);
    EXPECT_EQ(cwd(), root_ + "start/");
    EXPECT_EQ(window_table[1].title, title);
    EXPECT_EQ(screen_copy(), before);
}

TEST_F(SelectorJourney, AMouseClickChoosesTheCellUnderThePointer) {
    // pics/ cells: ~/ ../ deeper/ locked/ | logo.pcx in row 1, column 0.
    open_screen("");  // the UI font's cell size places the click
    const int x = 14 * ui_style.char_width + 20;
    const int y = 6 * ui_style.line_height + ui_style.line_height / 2;
    open_screen("click " + std::to_string(x) + " " + std::to_string(y) + "\n");
    const auto chosen = select_file(nullptr, root_ + "pics/*.pcx", false);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, "logo.pcx");
}

TEST_F(SelectorJourney, AnUnreadableDirectoryLeadsBackToTheStart) {
    // Right onto locked/, Enter: the message, a listing of the way home only; Enter goes back
    // to pics/ (also when the pattern named it relative to where the program stands), where the
    // cursor is on the first entry (~/); Down gives logo.pcx.
    for (const std::string& pattern : {root_ + "pics/*.pcx", std::string("../pics/*.pcx")}) {
        shown_messages().clear();
        platform::inject_disk_fault(root_ + "pics/locked/", true, false);
        open_screen("key Right\nkey Enter\nkey Enter\nkey Down\nkey Enter\n");
        const auto chosen = select_file(nullptr, pattern, true);
        platform::inject_disk_fault("", false, false);
        ASSERT_TRUE(chosen.has_value()) << pattern;
        EXPECT_EQ(*chosen, root_ + "pics/logo.pcx") << pattern;
        EXPECT_NE(
            std::find(shown_messages().begin(), shown_messages().end(), " CANNOT READ FLOPPY "),
            shown_messages().end())
            << pattern;
        EXPECT_EQ(cwd(), root_ + "start/") << pattern;
    }
}

}  // namespace
