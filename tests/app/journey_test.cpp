// Whole journeys through the program, driven headless by scripts.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/program_run.h"

namespace {

constexpr size_t setups_size = 52269;
constexpr size_t slot0 = 549;  // the first setup record
constexpr size_t dest_offset = 1896;
constexpr size_t list_name_offset = 439;
constexpr size_t return_offset = 456;
constexpr size_t return_choice_offset = 454;
constexpr size_t attention_offset = 2136;

std::string text_at(const std::vector<uint8_t>& file, size_t offset) {
    std::string s;
    while (offset < file.size() && file[offset] != 0 && s.size() < 40) s += char(file[offset++]);
    return s;
}

std::string dest_line(const std::vector<uint8_t>& file, int line) {
    return text_at(file, slot0 + dest_offset + 40 * line);
}

// Past the title screen: any key.
const char* const start = "wait 100\nkey x\n";
const char* const quit = "key q\n";

TEST(Journey, FirstStartCreatesTheSetupsFileAndQuitSendsNothing) {
    ProgramDir dir;
    EXPECT_EQ(dir.run(std::string(start) + quit), 0) << dir.read("out.txt").data();
    ASSERT_TRUE(dir.exists("TVL.OVL"));
    EXPECT_EQ(dir.read("TVL.OVL").size(), setups_size);
    EXPECT_TRUE(dir.read("LPT1.PCL").empty());
}

TEST(Journey, AReadOnlySetupsFileIsNotOverwrittenAtQuit) {
    ProgramDir dir;
    ASSERT_EQ(dir.run(std::string(start) + quit), 0);
    const auto before = dir.read("TVL.OVL");
    ASSERT_EQ(before.size(), setups_size);
    const auto file = dir.path() / "TVL.OVL";
    const auto read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const std::string change =
        std::string(start) + "key d\nkey Delete\ntype NEW NAME\nkey Enter\nkey Enter\n" + quit;
    fs::permissions(file, read_only);
    EXPECT_EQ(dir.run(change), 0);
    EXPECT_EQ(dir.read("TVL.OVL"), before);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, read_only);
    // Writable again, the same run saves the change.
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(dir.run(change), 0);
    EXPECT_EQ(dest_line(dir.read("TVL.OVL"), 0), "NEW NAME");
}

TEST(Journey, DestinationAddressSurvivesARestart) {
    ProgramDir dir;
    const std::string script = std::string(start) +
                               "key d\n"
                               "key Delete\n"
                               "type ANNA BERG\nkey Enter\n"
                               "type 12 HARBOUR ROAD\nkey Enter\n"
                               "type SUITE 5\nkey Enter\n"
                               "type PO BOX 9\nkey Enter\n"
                               "type BAYVIEW, ME 04101-2233\nkey Enter\n"
                               "type USA\nkey Enter\n" +
                               quit;
    ASSERT_EQ(dir.run(script), 0);
    const auto file = dir.read("TVL.OVL");
    ASSERT_EQ(file.size(), setups_size);
    const char* expected[6] = {"ANNA BERG", "12 HARBOUR ROAD",        "SUITE 5",
                               "PO BOX 9",  "BAYVIEW, ME 04101-2233", "USA"};
    for (int l = 0; l < 6; ++l) EXPECT_EQ(dest_line(file, l), expected[l]) << "line " << l + 1;

    // The next start shows the address in the destination window (window 6, client area from
    // column 48, row 19 in 7 x 18 cells): text pixels on its first and sixth rows.
    ASSERT_EQ(dir.run(std::string(start) + "wait 100\nshot main.png\n" + quit), 0);
    const Shot shot = read_shot(dir.path() / "main.png");
    ASSERT_EQ(shot.width, 640);
    const uint32_t text = vga_yellow;  // the factory text colour
    EXPECT_GT(shot.count(text, 336, 342, 615, 359), 20);
    EXPECT_GT(shot.count(text, 336, 432, 615, 449), 5);

    // The settings panel: eleven rows from text row 3 in 14-pixel rows, each with its red
    // indicator field (x 277..281); the twelfth row is desktop.
    for (int row = 0; row < 11; ++row)
        EXPECT_EQ(shot.count(vga_lightred, 277, 43 + 14 * row, 281, 54 + 14 * row), 5 * 12)
            << "panel row " << row;
    EXPECT_EQ(shot.count(vga_lightred, 277, 43 + 14 * 11, 281, 54 + 14 * 11), 0);
}

TEST(Journey, EditingKeysOfTheAddressEntry) {
    // Each row starts from an address of six filled lines.
    struct Case {
        const char* what;
        const char* keys;
        const char* lines[6];
    };
    const Case cases[] = {
        {"1 Delete first erases the whole address",
         "key Delete\ntype A\nkey Enter\nkey Enter\n",
         {"A", "", "", "", "", ""}},
        {"2 Delete after a typed key deletes one character",
         "key End\ntype Z\nkey Left\nkey Delete\nkey Esc\n",
         {"ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX"}},
        {"3 Enter on an empty line 3 keeps lines 4 to 6",
         "key Enter\nkey Enter\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\n"
         "key Backspace\nkey Enter\n",
         {"ONE", "TWO", "", "FOUR", "FIVE", "SIX"}},
        {"4 F1 first shows help and keeps the erase hook for the next key",
         "key F1\nwait 100\nkey Esc\nwait 100\nkey Delete\ntype B\nkey Enter\nkey Enter\n",
         {"B", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        ProgramDir dir;
        dir.copy_in(fs::path(TARVINEL_BUILD_HOME) / "TVL.HLP");
        ASSERT_EQ(dir.run(std::string(start) +
                          "key d\nkey Delete\ntype ONE\nkey Enter\ntype TWO\nkey Enter\n"
                          "type THREE\nkey Enter\ntype FOUR\nkey Enter\ntype FIVE\nkey Enter\n"
                          "type SIX\nkey Enter\n" +
                          quit),
                  0);
        ASSERT_EQ(dir.run(std::string(start) + "key d\n" + c.keys + quit), 0) << c.what;
        const auto file = dir.read("TVL.OVL");
        for (int l = 0; l < 6; ++l)
            EXPECT_EQ(dest_line(file, l), c.lines[l]) << c.what << ", line " << l + 1;
    }
}

TEST(Journey, LongLineIsStoredWholeAndShownCut) {
    ProgramDir dir;
    const std::string line39(39, 'W');
    ASSERT_EQ(dir.run(std::string(start) + "key d\nkey Delete\ntype " + line39 +
                      "\nkey Enter\nkey Enter\nwait 100\nshot long.png\n" + quit),
              0);
    EXPECT_EQ(dest_line(dir.read("TVL.OVL"), 0), line39);
    const Shot shot = read_shot(dir.path() / "long.png");
    ASSERT_EQ(shot.width, 640);
    // Window 6's first row: 36 characters from x 336 reach x 587; nothing is drawn after them.
    EXPECT_GT(shot.count(vga_yellow, 336, 342, 587, 359), 100);
    EXPECT_EQ(shot.count(vga_yellow, 589, 342, 615, 359), 0);
}

TEST(Journey, CardChooser) {
    ProgramDir dir;
    // Esc keeps the choice and every return address.
    ASSERT_EQ(dir.run(std::string(start) + "key r\nwait 100\nshot cards.png\nkey Esc\n" + quit), 0);
    auto file = dir.read("TVL.OVL");
    EXPECT_EQ(file[slot0 + return_choice_offset], 0);
    EXPECT_EQ(text_at(file, slot0 + return_offset + 240 * 3), "RETURN ADDRESS 4");
    const Shot cards = read_shot(dir.path() / "cards.png");
    ASSERT_EQ(cards.width, 640);
    // The chosen card (1) has a red disc, the others blue ones.
    EXPECT_GT(cards.count(vga_red, 140, 80, 168, 111), 50);
    EXPECT_EQ(cards.count(vga_red, 140, 129, 168, 160), 0);

    // A click on card 4 chooses it and opens its first line for editing.
    ASSERT_EQ(
        dir.run(std::string(start) +
                "key r\nclick 300 240\nkey Delete\ntype HOME OFFICE\nkey Enter\nkey Esc\n" + quit),
        0);
    file = dir.read("TVL.OVL");
    EXPECT_EQ(file[slot0 + return_choice_offset], 3);
    EXPECT_EQ(text_at(file, slot0 + return_offset + 240 * 3), "HOME OFFICE");
    EXPECT_EQ(text_at(file, slot0 + return_offset), "RETURN ADDRESS 1");
}

TEST(Journey, PanelClickOpensTheAttentionLineAndTheMenuComesBackOnItemOne) {
    ProgramDir dir;
    // The attention line through menu two, then a click on its panel line (line 11, text row
    // 13), then Enter on the main menu: item 1 opens the destination entry.
    const std::string script = std::string(start) +
                               "key 2\nkey a\ntype ATTN: BILLING\nkey Enter\nkey Esc\n"
                               "wait 100\nclick 400 189\nkey End\ntype  DEPT\nkey Enter\n"
                               // The click drops keys typed ahead: wait before the next.
                               "wait 100\nkey Enter\nkey Delete\ntype FIRST\nkey Enter\nkey Esc\n" +
                               "wait 100\nclick 100 460\n" + quit;
    ASSERT_EQ(dir.run(script), 0) << dir.read("out.txt").data();
    const auto file = dir.read("TVL.OVL");
    EXPECT_EQ(text_at(file, slot0 + attention_offset), "ATTN: BILLING DEPT");
    EXPECT_EQ(dest_line(file, 0), "FIRST");
}

TEST(Journey, BreakInTheDestinationEntryKeepsTheLinesEntered) {
    ProgramDir dir;
    const std::string script = std::string(start) +
                               "key d\nkey Delete\ntype KEPT ONE\nkey Enter\ntype KEPT TWO\n"
                               "key Enter\ntype PART\nbreak\n"
                               // Back on item 1: Enter opens the destination entry again.
                               "key Enter\nkey End\ntype !\nkey Enter\nkey Esc\n" +
                               quit;
    ASSERT_EQ(dir.run(script), 0) << dir.read("out.txt").data();
    const auto file = dir.read("TVL.OVL");
    EXPECT_EQ(dest_line(file, 0), "KEPT ONE!");
    EXPECT_EQ(dest_line(file, 1), "KEPT TWO");
}

// The next start opens the setup the user left: a change made after a restart goes into the
// slot recalled before quitting, never into slot A.
TEST(Journey, TheNextStartOpensTheSetupInUseAtQuit) {
    struct Row {
        const char* what;
        std::string first_run;  // after the title screen, before quitting
        int slot;
    };
    const Row rows[] = {
        {"slot C recalled", "key s\nkey 1\nkey c\n", 2},
        {"saved under slot E", "key s\nkey 2\ntype MY FIFTH\nkey Enter\nkey e\n", 4},
        {"nothing recalled: slot A", "", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ProgramDir dir;
        ASSERT_EQ(dir.run(start + r.first_run + quit), 0) << dir.err();
        const auto before = dir.read("TVL.OVL");
        ASSERT_EQ(before.size(), setups_size);
        EXPECT_EQ(before[65], r.slot);
        ASSERT_EQ(dir.run(std::string(start) +
                          "key d\nkey Delete\ntype AFTER RESTART\nkey Enter\nkey Esc\n" + quit),
                  0)
            << dir.err();
        const auto after = dir.read("TVL.OVL");
        for (int slot = 0; slot < 20; ++slot) {
            const std::string line = text_at(after, slot0 + 2586 * slot + dest_offset);
            EXPECT_EQ(line == "AFTER RESTART", slot == r.slot) << "slot " << slot << ": " << line;
        }
    }
}

// The colour dialog has no cancel: whichever way it is left, the setup keeps the colours the
// screen shows, so a restart shows the same main screen.
TEST(Journey, ColoursOnTheScreenAreTheSetupsOnEveryWayOut) {
    const struct {
        const char* way_out;
        const char* script;  // in the dialog, after the window colour was moved down one
    } rows[] = {
        {"Enter", "key Enter\n"},
        {"Esc", "key Esc\n"},
        {"right button", "rclick\n"},
        {"Ctrl-Break", "break\n"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.way_out);
        ProgramDir dir;
        // The dialog drops a key typed while it opens; Esc in the main menu then puts its
        // highlight on item 1, as a start does.
        ASSERT_EQ(dir.run(std::string(start) + "key c\nwait 100\nkey Down\n" + r.script +
                          "wait 100\nkey Esc\nwait 100\nshot left.png\n" + quit),
                  0)
            << dir.err();
        const auto file = dir.read("TVL.OVL");
        ASSERT_EQ(file.size(), setups_size);
        EXPECT_EQ(file[slot0 + 2], 1);  // text_background_colour: black moved down to blue
        ASSERT_EQ(dir.run(std::string(start) + "wait 100\nshot restarted.png\n" + quit), 0)
            << dir.err();
        EXPECT_EQ(dir.read("restarted.png"), dir.read("left.png"));
    }
}

// Start-up runs to its end whatever is pressed: a break before the main screen is ignored, the
// setups file is loaded, and quitting writes back exactly what was read.
TEST(Journey, BreakDuringStartUpIsIgnored) {
    ProgramDir dir;
    ASSERT_EQ(
        dir.run(std::string(start) + "key d\nkey Delete\ntype MY OWN\nkey Enter\nkey Esc\n" + quit),
        0);
    const auto before = dir.read("TVL.OVL");
    ASSERT_EQ(dest_line(before, 0), "MY OWN");
    struct Case {
        int row;
        const char* stands_for;
        std::string script;
    };
    const std::string begin = start, end = quit;
    const Case cases[] = {
        {1, "a break before anything else", "break\n" + begin + end},
        {2, "a break while the title screen waits", "wait 100\nbreak\n" + begin + end},
        {3, "breaks, then the key that begins", "break\nwait 100\nbreak\nkey x\n" + end},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + ": " + c.stands_for);
        ASSERT_EQ(dir.run(c.script), 0) << dir.err();
        EXPECT_EQ(dir.read("TVL.OVL"), before);
    }
}

TEST(Journey, StartedFromAnotherDirectoryFindsItsOwnFiles) {
    ProgramDir dir;
    ProgramDir elsewhere;
    dir.copy_in(fs::path(TARVINEL_BUILD_HOME) / "TVL.HLP");
    ASSERT_EQ(
        dir.run(std::string(start) + "key F1\nwait 100\nshot help.png\nkey Esc\nwait 100\n" + quit,
                elsewhere.path()),
        0);
    EXPECT_TRUE(dir.exists("TVL.OVL"));
    EXPECT_FALSE(elsewhere.exists("TVL.OVL"));
    // The help window shows text from the help file: window 0's client area is not empty.
    const Shot shot = read_shot(elsewhere.path() / "help.png");
    ASSERT_EQ(shot.width, 640);
    EXPECT_GT(shot.count(vga_black, 35, 54, 524, 340), 200);
}

// Mail lists: a new list, browsing to a record, deleting one, choosing another list.
const char* const three_records =
    "*\r\n*\r\nAMY STONE\r\n1 A ST\r\n*\r\n*\r\nBOB SMITH\r\n2 B ST\r\n*\r\n*\r\n"
    "CAL TUCKER\r\n3 C ST\r\n";

void write(const ProgramDir& dir, const std::string& name, const std::string& bytes) {
    std::ofstream(dir.path() / name, std::ios::binary) << bytes;
}
std::string read_text(const ProgramDir& dir, const std::string& name) {
    const auto bytes = dir.read(name);
    return {bytes.begin(), bytes.end()};
}

TEST(MailListJourney, ANewListBecomesTheActiveOne) {
    ProgramDir dir;
    ASSERT_EQ(dir.run(std::string(start) + "key m\nkey 5\ntype Southern\nkey Enter\nkey q\n"), 0)
        << dir.err();
    EXPECT_EQ(read_text(dir, "SOUTHERN.ML"), "*\r\n*\r\n");
    EXPECT_EQ(text_at(dir.read("TVL.OVL"), slot0 + list_name_offset), "SOUTHERN.ML");
}

TEST(MailListJourney, TheRecordChosenInTheBrowserIsTheDestination) {
    ProgramDir dir;
    write(dir, "TVL.ML", three_records);
    ASSERT_EQ(dir.run(std::string(start) + "key m\nkey 2\nkey Down\nkey Down\nkey Enter\nkey q\n"),
              0)
        << dir.err();
    const auto setups = dir.read("TVL.OVL");
    EXPECT_EQ(text_at(setups, slot0 + dest_offset), "CAL TUCKER");
    EXPECT_EQ(text_at(setups, slot0 + dest_offset + 40), "3 C ST");
    EXPECT_EQ(read_text(dir, "TVL.ML"), three_records);
}

TEST(MailListJourney, DeletingInTheBrowserChangesOnlyThatRecord) {
    ProgramDir dir;
    write(dir, "TVL.ML", three_records);
    ASSERT_EQ(dir.run(std::string(start) + "key m\nkey 2\nkey Down\nkey Delete\nkey Esc\nkey q\n"),
              0)
        << dir.err();
    EXPECT_EQ(read_text(dir, "TVL.ML"),
              "*\r\n*\r\nAMY STONE\r\n1 A ST\r\n*\r\n*\r\nCAL TUCKER\r\n3 C ST\r\n");
    EXPECT_EQ(text_at(dir.read("TVL.OVL"), slot0 + dest_offset), "CAL TUCKER");
}

TEST(MailListJourney, ChoosingAnotherListListsTheProgramDirectory) {
    ProgramDir dir;
    write(dir, "TVL.ML", three_records);
    write(dir, "OTHER.ML", "*\r\n");
    // Started elsewhere: the selector still lists the program directory's lists.
    const auto elsewhere = dir.path() / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    write(dir, "elsewhere/WRONG.ML", "*\r\n");
    ASSERT_EQ(dir.run(std::string(start) + "key m\nkey 4\ntype OTHER.ML\nkey q\n", elsewhere), 0)
        << dir.err();
    EXPECT_EQ(text_at(dir.read("TVL.OVL"), slot0 + list_name_offset), "OTHER.ML");
}

TEST(MailListJourney, TheSettingsPanelsMailListLinesOpenTheMenuOnTheirItems) {
    ProgramDir dir;
    write(dir, "OTHER.ML", "*\r\n");
    // The mail list file line opens the menu on item 4 (another list), the insert order line on
    // item 6 (by date), where Down and Enter choose item 7 (alphabetically).
    const std::string script = std::string(start) +
                               "click 400 163\nwait 100\nkey Enter\ntype OTHER.ML\nwait 100\n"
                               "click 400 177\nwait 100\nkey Down\nkey Enter\nwait 100\nkey q\n";
    ASSERT_EQ(dir.run(script), 0) << dir.err();
    const auto setups = dir.read("TVL.OVL");
    EXPECT_EQ(text_at(setups, slot0 + list_name_offset), "OTHER.ML");
    EXPECT_EQ(setups[slot0 + list_name_offset + 13], 1) << "insert order: alphabetically";
}

}  // namespace
