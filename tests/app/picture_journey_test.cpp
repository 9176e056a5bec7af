// Pictures chosen through the picture menu as a user would, placed with the layout editor, and
// printed where the editor showed them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "common/pcx_file.h"
#include "common/picture_sources.h"
#include "common/program_run.h"

namespace {

constexpr size_t slot0 = 549;  // the first setup record of the setups file
constexpr size_t picture_position_offset = 42;
constexpr size_t picture_file_offset = 2186;
// A #10 envelope of the factory setup has its origin here on the page.
constexpr int origin_x = 450;
constexpr int origin_y = 656;

const char* const start = "wait 100\nkey x\n";

int word_at(const std::vector<uint8_t>& file, size_t offset) {
    return static_cast<int16_t>(file.at(offset) | (file.at(offset + 1) << 8));
}
std::string text_at(const std::vector<uint8_t>& file, size_t offset) {
    std::string s;
    for (size_t i = offset; i < file.size() && file[i] != 0; ++i) s += static_cast<char>(file[i]);
    return s;
}

// A 64 x 40 picture, 8 bytes per line.
void write_logo(const ProgramDir& dir) {
    std::ofstream f(dir.path() / "LOGO.PCX", std::ios::binary);
    f << pcx_file(64, 8, std::vector<std::vector<uint8_t>>(40, std::vector<uint8_t>(8, 0xF0)));
}

TEST(PictureJourney, ChosenPictureDraggedInTheEditorPrintsWhereItWasPut) {
    ProgramDir dir;
    write_logo(dir);
    // Menu two, pictures, first slot: the selector takes the typed name, and the picture is
    // put at 75, 75, its first free place (the run has no soft fonts, so the address blocks
    // take no room). Leaving the picture menu opens the editor, where the picture's box (at
    // 38..82 x 75..89 on a #10 envelope) is dragged 100 pixels right and 40 down; Esc ends the
    // editor. Then one envelope.
    const std::string script = std::string(start) +
                               "key 2\nkey x\nkey 1\nwait 100\ntype LOGO.PCX\nwait 2100\n"
                               "key Esc\nwait 100\n"
                               "move 60 88\npress\nmove 110 108\nmove 160 128\nrelease\n"
                               "wait 100\nkey Esc\nwait 100\n"
                               "key p\nkey p\nwait 5000\nkey q\n";
    ASSERT_EQ(dir.run(script), 0) << dir.err();
    const auto setups = dir.read("TVL.OVL");
    EXPECT_EQ(text_at(setups, slot0 + picture_file_offset), (dir.path() / "LOGO.PCX").string());
    // 100 pixels of 4.8 dots right, 40 down, from 75, 75.
    const int x = word_at(setups, slot0 + picture_position_offset);
    const int y = word_at(setups, slot0 + picture_position_offset + 2);
    EXPECT_EQ(x, 555);
    EXPECT_EQ(y, 267);
    // The other items were not touched.
    EXPECT_EQ(word_at(setups, slot0 + picture_position_offset + 4), 100);

    const auto bytes = dir.read("LPT1.PCL");
    const std::string out(bytes.begin(), bytes.end());
    EXPECT_NE(out.find("\033&f207y0X"), std::string::npos) << "the picture's macro";
    char place[64];
    std::snprintf(place, sizeof place, "\033*p%dx%dY\033&f207Y\033&f2X", origin_x + x + 64,
                  origin_y + y);
    EXPECT_NE(out.find(place), std::string::npos) << "the picture printed at its new place";
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(PictureJourney, AChosenPictureIsDownloadedOnceByTheNextJob) {
    ProgramDir dir;
    write_logo(dir);
    // An envelope, then the picture chosen (the editor left at once), then two envelopes.
    const std::string script = std::string(start) + "key p\nkey p\nwait 5000\n" +
                               "key 2\nkey x\nkey 1\nwait 100\ntype LOGO.PCX\nwait 2100\n"
                               "key Esc\nwait 100\nkey Esc\nwait 100\n"
                               "key p\nkey p\nwait 5000\nkey p\nkey p\nwait 5000\nkey q\n";
    ASSERT_EQ(dir.run(script), 0) << dir.err();
    const auto bytes = dir.read("LPT1.PCL");
    const std::string out(bytes.begin(), bytes.end());
    EXPECT_EQ(count(out, "\033&f207y0X"), 1u) << "downloaded by the second job only";
    EXPECT_EQ(count(out, "\033&f207Y\033&f2X"), 2u) << "printed on the last two envelopes";
    EXPECT_LT(out.find("MS. HARRIET OAKWOOD"), out.find("\033&f207y0X"));
}

TEST(PictureJourney, RemovedAndCancelledPicturesLeaveEmptySlots) {
    ProgramDir dir;
    write_logo(dir);
    // Slot 1 gets the logo then is removed (item 5); slot 2 gets the logo, then the selector is
    // cancelled for it, which empties it again. Nothing new is left, so no editor: the next
    // keys reach the main menu.
    const std::string script = std::string(start) +
                               "key 2\nkey x\nkey 1\nwait 100\ntype LOGO.PCX\nwait 2100\n"
                               "key 5\n"
                               "key 2\nwait 100\ntype LOGO.PCX\nwait 2100\n"
                               "key 2\nwait 100\nkey Esc\nwait 3600\n"
                               "key Esc\nwait 100\nkey Esc\nwait 100\nkey q\n";
    ASSERT_EQ(dir.run(script), 0) << dir.err();
    const auto setups = dir.read("TVL.OVL");
    EXPECT_EQ(text_at(setups, slot0 + picture_file_offset), "");
    EXPECT_EQ(text_at(setups, slot0 + picture_file_offset + 100), "");
    // Removing sets the position to 0; cancelling keeps the place the picture was given.
    EXPECT_EQ(word_at(setups, slot0 + picture_position_offset), 0);
    EXPECT_EQ(word_at(setups, slot0 + picture_position_offset + 2), 0);
    EXPECT_EQ(word_at(setups, slot0 + picture_position_offset + 4), 75);
    EXPECT_EQ(word_at(setups, slot0 + picture_position_offset + 6), 75);
}

TEST(PictureJourney, ThePanelsPictureLineOpensTheMenuOnItsPicture) {
    ProgramDir dir;
    write_logo(dir);
    // The logo goes into slot 2 (the editor is left at once); its panel line, the first after
    // the bar-code line, opens the menu on item 2, whose selector is then cancelled.
    const std::string script = std::string(start) +
                               "key 2\nkey x\nkey 2\nwait 100\ntype LOGO.PCX\nwait 2100\n"
                               "key Esc\nwait 100\nkey Esc\nwait 100\n"
                               "click 400 202\nwait 100\nkey Enter\nwait 100\nkey Esc\nwait 3600\n"
                               "key Esc\nwait 100\nkey q\n";
    ASSERT_EQ(dir.run(script), 0) << dir.err();
    const auto setups = dir.read("TVL.OVL");
    EXPECT_EQ(text_at(setups, slot0 + picture_file_offset + 100), "");
    EXPECT_EQ(word_at(setups, slot0 + picture_position_offset + 4), 75);  // where it was put
}

TEST(PictureJourney, AnSvgLogoIsConvertedOnceAndPrintedLikeAnyPcx) {
    ProgramDir dir;
    {
        std::ofstream f(dir.path() / "LOGO.SVG", std::ios::binary);
        f << svg_logo;
    }
    // The SVG chosen for slot 1 and kept at its own size (Enter on the width offered); the
    // editor opens for it and is left; then one envelope.
    const std::string script = std::string(start) +
                               "key 2\nkey x\nkey 1\nwait 100\ntype LOGO.SVG\nwait 100\n"
                               "key Enter\nwait 2100\nkey Esc\nwait 100\nkey Esc\nwait 100\n"
                               "key p\nkey p\nwait 5000\nkey q\n";
    ASSERT_EQ(dir.run(script), 0) << dir.err();
    const auto setups = dir.read("TVL.OVL");
    EXPECT_EQ(text_at(setups, slot0 + picture_file_offset), (dir.path() / "LOGO.PCX").string());
    const auto pcx = dir.read("LOGO.PCX");
    ASSERT_GE(pcx.size(), 128u);
    EXPECT_EQ(word_at(pcx, 8) + 1, 300);  // one inch at 300 dpi
    EXPECT_EQ(word_at(pcx, 10) + 1, 150);

    const auto bytes = dir.read("LPT1.PCL");
    const std::string out(bytes.begin(), bytes.end());
    EXPECT_NE(out.find("\033&f207y0X"), std::string::npos) << "the picture's macro";
    // 38 bytes per line: 304 rows of 150 lines, 19 bytes each.
    EXPECT_EQ(count(out, "\033*b19W"), 304u);
    char place[64];
    // At its first free place, 75, 75.
    std::snprintf(place, sizeof place, "\033*p%dx%dY\033&f207Y\033&f2X", origin_x + 75 + 304,
                  origin_y + 75);
    EXPECT_NE(out.find(place), std::string::npos) << "the picture printed at its place";
}

}  // namespace
