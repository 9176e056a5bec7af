#include "tools/picture_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/headless_screen.h"
#include "common/home_dir.h"
#include "common/pcx_file.h"
#include "fonts/soft_fonts.h"
#include "pictures/pictures.h"
#include "platform/disk.h"
#include "printer/printer.h"
#include "setup/placement.h"
#include "setup/setup.h"
#include "tools/layout_editor.h"

namespace {

// Choosing through the selector (which starts in the working directory) and removing: what
// the slot, its position, the download flag and the message end up as.
TEST(PictureChoice, SlotPositionDownloadFlagAndMessage) {
    HomeDir home;
    const std::string kept_directory = platform::current_directory();
    const std::string deep = home.path() + std::string(100, 'd') + "/";
    std::filesystem::create_directory(deep);
    const std::string logo =
        pcx_file(64, 8, std::vector<std::vector<uint8_t>>(40, std::vector<uint8_t>(8, 0xF0)));
    for (const std::string& dir : {home.path(), deep}) {
        std::ofstream(dir + "LOGO.PCX", std::ios::binary) << logo;
        std::ofstream(dir + "BAD.PCX", std::ios::binary) << pcx_file(8, 2, {}, 1, 9, 10);
    }
    struct Case {
        const char* what;
        std::string directory;
        std::string script;  // empty: remove the picture
        std::string slot;    // after
        int16_t x;           // position after
        uint16_t loaded;     // printer_resources_loaded after, from 1
        const char* message;
    } cases[] = {
        {"accepted", home.path(), "type LOGO.PCX\n", home.path() + "LOGO.PCX", 300, 0,
         " YOUR .PCX FILE WILL BE PRINTED "},
        {"refused: even so downloaded again", home.path(), "type BAD.PCX\n", "", 300, 0,
         " ERROR: FILE IS NOT IN PROPER .PCX FORMAT "},
        {"cancelled: the slot is emptied, its position kept", home.path(), "key Esc\n", "", 300, 1,
         " NO .PCX FILE WILL BE PRINTED "},
        {"a path the field cannot hold", deep, "type LOGO.PCX\n", "", 300, 0,
         " ERROR: THE PATH OF THIS .PCX FILE IS TOO LONG "},
        {"removed: no new download", home.path(), "", "", 0, 1, nullptr},
    };
    for (const Case& c : cases) {
        reset_setup_to_defaults();
        std::strcpy(setup.picture_file[0], "/old/OLD.PCX");
        setup.picture_x[0] = 300;
        printer_resources_loaded = 1;
        platform::change_directory(c.directory);
        record_messages();
        shown_messages().clear();
        open_screen(c.script);
        if (c.script.empty())
            remove_picture(0);
        else
            choose_picture(0);
        set_message_listener(nullptr);
        platform::change_directory(kept_directory);
        EXPECT_EQ(std::string(setup.picture_file[0]), c.slot) << c.what;
        EXPECT_EQ(setup.picture_x[0], c.x) << c.what;
        EXPECT_EQ(printer_resources_loaded, c.loaded) << c.what;
        if (c.message != nullptr) {
            EXPECT_EQ(shown_messages(), std::vector<std::string>{c.message}) << c.what;
        }
        EXPECT_EQ(picture_height[0], c.slot.empty() ? 0 : 40) << c.what;
    }
}

// A picture new to its slot is put where it overlaps no other item of the envelope (as the
// layout editor shows them); one that replaces a picture keeps a free place the user gave it.
TEST(PictureChoice, ANewPictureGoesWhereItOverlapsNothing) {
    HomeDir home;
    const std::string kept_directory = platform::current_directory();
    for (const char* name : {"TVLTB12.SFL", "TVLTB10.SFL", "TVLHB12.SFL", "TVLHB10.SFL"})
        std::filesystem::copy_file(std::string(TARVINEL_BUILD_HOME) + "/" + name,
                                   home.path() + name);
    const auto picture = [](int bytes_per_line, int lines) {
        return pcx_file(bytes_per_line * 8, bytes_per_line,
                        std::vector<std::vector<uint8_t>>(
                            static_cast<size_t>(lines),
                            std::vector<uint8_t>(static_cast<size_t>(bytes_per_line), 0)));
    };
    std::ofstream(home.path() + "LOGO.PCX", std::ios::binary) << picture(38, 300);  // 1 inch
    std::ofstream(home.path() + "SEAL.PCX", std::ios::binary) << picture(50, 400);
    std::ofstream(home.path() + "BANNER.PCX", std::ios::binary) << picture(354, 150);  // too wide
    struct Case {
        const char* what;
        int slot;
        std::string script;
        void (*before)(const std::string& home);
        bool stays;  // at the slot's place before, (1500, 90) or (100, 100)
    };
    const Case cases[] = {
        {"1 into an empty slot, off the return address", 0, "type LOGO.PCX\n",
         [](const std::string&) {}, false},
        {"2 beside an earlier picture", 1, "type SEAL.PCX\n",
         [](const std::string& h) {
             std::strcpy(setup.picture_file[0], (h + "LOGO.PCX").c_str());
             setup.picture_x[0] = 75;
             setup.picture_y[0] = 400;
         },
         false},
        {"3 replacing a picture placed clear of the rest", 0, "type LOGO.PCX\n",
         [](const std::string& h) {
             std::strcpy(setup.picture_file[0], (h + "SEAL.PCX").c_str());
             setup.picture_x[0] = 1500;
             setup.picture_y[0] = 90;
         },
         true},
        {"4 replacing one that now lies on the return address", 0, "type SEAL.PCX\n",
         [](const std::string& h) { std::strcpy(setup.picture_file[0], (h + "LOGO.PCX").c_str()); },
         false},
        {"5 no free place: where it was", 0, "type BANNER.PCX\n", [](const std::string&) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_setup_to_defaults();  // every picture at (100, 100)
        c.before(home.path());
        const int16_t x_before = setup.picture_x[c.slot];
        const int16_t y_before = setup.picture_y[c.slot];
        platform::change_directory(home.path());
        open_screen(c.script);
        choose_picture(c.slot);
        platform::change_directory(kept_directory);
        ASSERT_NE(setup.picture_file[c.slot][0], '\0');
        if (c.stays) {
            EXPECT_EQ(setup.picture_x[c.slot], x_before);
            EXPECT_EQ(setup.picture_y[c.slot], y_before);
            continue;
        }
        compute_line_metrics();
        const ItemBox own = item_dot_box(3 + c.slot);
        std::vector<ItemBox> others;
        for (int i = 0; i < 7; ++i)
            if (i != 3 + c.slot) others.push_back(item_dot_box(i));
        EXPECT_GT(others[0].h, 0) << "the return address has its size";
        EXPECT_FALSE(overlaps(own, others)) << own.x << ", " << own.y;
        const Placement p = place_envelope(setup);
        EXPECT_GE(own.x, 0);
        EXPECT_GE(own.y, 0);
        EXPECT_LE(own.x + own.w, p.current_envelope_width);
        EXPECT_LE(own.y + own.h, p.current_envelope_height);
    }
}

}  // namespace
