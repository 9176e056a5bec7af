// Menus that no dialog of the program opens yet, drawn by the toolkit over the main screen
// with item 1 highlighted, kept as tests/data/screens/menus/menu_NN.png. A menu leaves this
// list once a row of the screen table shows it through the program.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/main_loop.h"
#include "common/headless_screen.h"
#include "common/home_dir.h"
#include "screens/screen_pictures.h"
#include "setup/setups_file.h"
#include "ui/menus.h"

namespace {

// Menu 0 and menu two have their own rows; menu 10 is a spare without items.
const int unreached_menus[] = {2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16, 17, 19, 20, 21};

std::string menu_name(int m) {
    char name[16];
    std::snprintf(name, sizeof name, "menu_%02d", m);
    return name;
}

class MenuPicture : public ::testing::TestWithParam<int> {};

TEST_P(MenuPicture, MatchesKeptPicture) {
    const int m = GetParam();
    const std::string name = menu_name(m);
    HomeDir home;
    const fs::path got = screen_output_dir() / (name + ".got.png");
    open_screen("wait 100\nshot " + got.string() + "\nkey Esc\n");
    load_setups_file();
    enter_main_screen();
    EXPECT_EQ(run_menu(m, 1), menu_escape);
    check_picture(name, read_shot(got),
                  fs::path(TARVINEL_TEST_DATA) / "screens" / "menus" / (name + ".png"));
}

INSTANTIATE_TEST_SUITE_P(Menus, MenuPicture, ::testing::ValuesIn(unreached_menus),
                         [](const ::testing::TestParamInfo<int>& row) {
                             return menu_name(row.param);
                         });

}  // namespace
