// The font menu from the main screen, through the whole program: what the user chose is in the
// setups file after quitting.
#include <gtest/gtest.h>

#include <string>

#include "common/program_run.h"
#include "setup/setup.h"

namespace {

constexpr size_t slot0 = 549;  // the first setup record of the setups file

class FontJourney : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"TVLTB12.SFL", "TVLTB10.SFL", "TVLHB12.SFL", "TVLHB10.SFL"})
            dir.copy_in(fs::path(TARVINEL_BUILD_HOME) / name);
    }
    // Runs the script and reads back the saved live setup.
    ::Setup run_and_read(const std::string& script) {
        EXPECT_EQ(dir.run("wait 100\nkey x\n" + script + "key q\n"), 0) << dir.err();
        const std::vector<uint8_t> file = dir.read("TVL.OVL");
        ::Setup s;
        if (file.size() >= slot0 + setup_record_size)
            deserialize_setup(file.data() + slot0, s);
        else
            ADD_FAILURE() << "no setups file";
        return s;
    }
    ProgramDir dir;
};

TEST_F(FontJourney, MainMenuFontPickedFromTheDisk) {
    // Group 3 (destination first line), the last name of the list, then out of the menu.
    const ::Setup s = run_and_read("key f\nkey 3\nkey 1\nkey End\nkey Enter\nkey Esc\n");
    EXPECT_STREQ(s.soft_font_name[2], "TVLTB12.SFL");
    EXPECT_EQ(s.font_is_soft[2], 1);
    EXPECT_STREQ(s.soft_font_name[3], "TVLHB10.SFL");  // the others as they were
}

TEST_F(FontJourney, PanelFontLineOpensTheMenuOnItsGroup) {
    // The attention-line font line (panel row 7): Enter takes item 5, the internal font.
    const ::Setup s = run_and_read(
        "click 400 146\nwait 100\nkey Enter\nkey 2\nkey Ctrl-Y\nkey Esc\n"
        "type (s0p10.00h10.0v0s0b3T\nkey Enter\nwait 100\nkey Esc\nwait 100\n");
    EXPECT_STREQ(s.internal_font_codes[4], "\x1b(s0p10.00h10.0v0s0b3T");
    EXPECT_EQ(s.font_is_soft[4], 0);
    EXPECT_EQ(s.font_is_soft[3], 1);
}

TEST_F(FontJourney, TwoClicksInTheListChooseAFont) {
    // The list (window 16) starts at text row 3 in 18-pixel rows: the third name is on
    // y 90..107. One click selects it, the second chooses it.
    const std::string open = "key f\nkey 1\nkey 1\nwait 100\nclick 60 98\nwait 100\n";
    EXPECT_STREQ(run_and_read(open + "key Esc\nkey Esc\n").soft_font_name[0], "TVLTB12.SFL");
    EXPECT_STREQ(run_and_read(open + "click 60 98\nkey Esc\n").soft_font_name[0], "TVLTB10.SFL");
}

}  // namespace
