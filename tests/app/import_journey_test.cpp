// Addresses imported from the mail list menu as a user would: a CSV file chosen through the
// selector goes into the active list in its add order, and the report window is shown.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "common/program_run.h"

namespace {

const char* const start = "wait 100\nkey x\n";
const std::string list = "*\r\n*\r\nAMY STONE\r\n1 ASH STREET\r\n*\r\n*\r\nZED ZULU\r\n";

void write(const ProgramDir& dir, const std::string& name, const std::string& bytes) {
    std::ofstream(dir.path() / name, std::ios::binary) << bytes;
}

std::string text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(ImportJourney, ACsvFileGoesIntoTheListAlphabeticallyAndTheReportIsShown) {
    ProgramDir dir;
    write(dir, "TVL.ML", list);
    write(dir, "IN.CSV",
          "Name;Street;City;State;ZIP\r\nBob Baker;2 Elm St;Reno;NV;89501\r\n"
          "Amy Stone;1 Ash Street;;;\r\n");
    // Alphabetical order first (item 7), then item 8: the selector starts in the directory
    // the program was started in, and takes the typed name.
    const std::string script = std::string(start) +
                               "key m\nkey 7\nkey m\nkey 8\nwait 100\ntype IN.CSV\n"
                               "wait 100\nshot report.png\nkey Esc\nwait 100\nkey q\n";
    ASSERT_EQ(dir.run(script), 0) << dir.err();
    EXPECT_EQ(text(dir.read("TVL.ML")),
              "*\r\n*\r\nAMY STONE\r\n1 ASH STREET\r\n*\r\n*\r\nBob Baker\r\n2 Elm St\r\n"
              "Reno NV 89501\r\n*\r\n*\r\nZED ZULU\r\n");
    // The report window: its red title bar across the top of the screen.
    const Shot shot = read_shot(dir.path() / "report.png");
    ASSERT_EQ(shot.width, 640);
    EXPECT_GT(shot.count(vga_red, 100, 10, 540, 18), 3000);
}

TEST(ImportJourney, ARefusedImportLeavesTheListByteForByte) {
    ProgramDir dir;
    write(dir, "TVL.ML", list);
    write(dir, "IN.CSV", "Al\tThe Northern Territories Mapping Company Ltd\n");
    const std::string script = std::string(start) +
                               "key m\nkey 8\nwait 100\ntype IN.CSV\nwait 100\nkey Esc\n"
                               "wait 100\nkey n\nwait 100\nkey q\n";
    ASSERT_EQ(dir.run(script), 0) << dir.err();
    EXPECT_EQ(text(dir.read("TVL.ML")), list);
}

}  // namespace
