// The mouse wheel scrolls where the arrows do: in each list a step of the wheel leaves the
// same screen as the Up or Down key. Each row opens its list as its screen row does, in the
// same program directory, and pictures it after the arrows and after the wheel.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "screens/screen_pictures.h"

namespace {

const fs::path rows_dir = fs::path(TARVINEL_TEST_DATA) / "screens";

struct Row {
    const char* list;
    const char* home;   // the screen row whose program directory files the run takes ("": none)
    std::string opens;  // the keys that open the list, after the title screen
    std::string keys;   // arrows
    std::string wheel;  // the same steps of the wheel
};

// A mail list longer than the text viewer's window.
std::string long_list() {
    std::string text;
    for (int i = 1; i <= 20; ++i)
        text += "*\r\n*\r\nNAME " + std::to_string(i) + "\r\n" + std::to_string(i) + " MAIN ST\r\n";
    return text;
}

// Runs the program on the row's steps in directories prepared afresh for the row (at the same
// paths each time: the file selector and the viewer show them); the picture taken.
Shot picture(const Row& row, const std::string& steps, const ProgramDir& home,
             const ProgramDir& out) {
    for (const ProgramDir* dir : {&home, &out})
        for (const auto& entry : fs::directory_iterator(dir->path())) fs::remove_all(entry.path());
    copy_runtime_files(home.path());
    if (row.home[0] != '\0') {
        for (const auto& entry :
             fs::directory_iterator(rows_dir / (std::string(row.home) + ".home")))
            fs::copy(entry.path(), home.path() / entry.path().filename(),
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    const std::string list = row.list;
    if (list == "text viewer") std::ofstream(home.path() / "TVL.ML") << long_list();
    if (list == "file selector") {  // rows of lists for Down to move through
        for (const char* name : {"ALPHA.ML", "BRAVO.ML", "DELTA.ML", "ECHO.ML", "GOLF.ML"})
            std::ofstream(home.path() / name) << long_list();
    }
    {
        std::ofstream script(out.path() / "script.txt");
        script << "wait 100\nkey x\n" << row.opens << steps << "wait 100\nshot shot.png\n";
    }
    const int status =
        run_program(home.path(), out.path(), out.path() / "script.txt", home.path() / "log.txt");
    EXPECT_EQ(status, 3) << row.list << ": " << steps;  // it waits for more at the end
    return read_shot(out.path() / "shot.png");
}

TEST(Wheel, ScrollsEachListAsTheArrowsDo) {
    const Row rows[] = {
        {"main menu", "", "", "key Down\nkey Down\nkey Down\nkey Up\n", "wheel down 3\nwheel up\n"},
        {"help viewer", "", "key F1\nwait 100\n", "key Down\nkey Down\n", "wheel down 2\n"},
        {"file selector", "file_selector", "key m\nkey 4\n", "key Down\n", "wheel down\n"},
        {"font picker", "font_picker_full", "key f\nkey 4\nkey 1\nkey End\n", "key Up\nkey Up\n",
         "wheel up 2\n"},
        {"text viewer", "", "key m\nkey 3\nwait 100\n", "key Down\nkey Down\nkey Down\n",
         "wheel down 3\n"},
        {"mail list browser", "mail_browser", "key m\nkey 2\n", "key Down\nkey Down\nkey Up\n",
         "wheel down 2\nwheel up\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.list);
        const ProgramDir home;
        const ProgramDir out;
        const Shot before = picture(row, "", home, out);
        const Shot keys = picture(row, row.keys, home, out);
        const Shot wheel = picture(row, row.wheel, home, out);
        ASSERT_EQ(before.width, 640);
        ASSERT_EQ(keys.width, 640);
        EXPECT_NE(keys.rgb, before.rgb) << "the arrows move nothing here";
        EXPECT_TRUE(wheel.rgb == keys.rgb) << "the pictures are left in " << screen_output_dir();
        if (wheel.rgb != keys.rgb) {
            std::string name = row.list;
            std::replace(name.begin(), name.end(), ' ', '_');
            write_shot(screen_output_dir() / ("wheel_" + name + "_keys.png"), keys);
            write_shot(screen_output_dir() / ("wheel_" + name + "_wheel.png"), wheel);
        }
    }
}

}  // namespace
