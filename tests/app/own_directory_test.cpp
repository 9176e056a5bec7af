// Without TARVINEL_HOME the program keeps its files in the directory of its own executable,
// wherever it is started from.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "common/program_run.h"

namespace {

TEST(OwnDirectory, WithoutTarvinelHomeTheFilesLiveBesideTheProgram) {
    ProgramDir installed;  // a copy of the program with its help file
    ProgramDir elsewhere;  // where it is started
    const fs::path exe = installed.path() / "tarvinel";
    fs::copy_file(TARVINEL_EXE, exe);
    installed.copy_in(fs::path(TARVINEL_BUILD_HOME) / "TVL.HLP");
    {
        std::ofstream script(elsewhere.path() / "script.txt");
        script << "wait 100\nkey x\nkey d\nkey Delete\ntype FOUND ITS HOME\nkey Enter\nkey Enter\n"
                  "key F1\nwait 100\nshot help.png\nkey Esc\nwait 100\nkey q\n";
    }
    ASSERT_EQ(run_program({}, elsewhere.path(), elsewhere.path() / "script.txt",
                          elsewhere.path() / "out.txt", exe),
              0)
        << elsewhere.err();
    ASSERT_TRUE(installed.exists("TVL.OVL"));
    EXPECT_FALSE(elsewhere.exists("TVL.OVL"));
    // The destination address was saved into the copy's setups file (slot 1, line 1).
    const std::vector<uint8_t> file = installed.read("TVL.OVL");
    ASSERT_EQ(file.size(), 52269u);
    const std::string line1(reinterpret_cast<const char*>(&file[549 + 1896]));
    EXPECT_EQ(line1, "FOUND ITS HOME");
    // The help file beside the program was found: window 0's client area shows text.
    const Shot shot = read_shot(elsewhere.path() / "help.png");
    ASSERT_EQ(shot.width, 640);
    EXPECT_GT(shot.count(vga_black, 35, 54, 524, 340), 200);
}

}  // namespace
