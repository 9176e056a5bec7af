// Journeys through the option, setup, colour and printer-type dialogs: what the user chose is in
// the setups file after quit, and the next envelope prints it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/program_run.h"

namespace {

constexpr size_t slot0 = 549;
constexpr size_t record_size = 2586;

int word(const std::vector<uint8_t>& file, size_t slot, size_t offset) {
    const size_t at = slot0 + record_size * slot + offset;
    return static_cast<int16_t>(file.at(at) | (file.at(at + 1) << 8));
}

const char* const start = "wait 100\nkey x\n";
const char* const quit = "key q\n";

// Offsets of the record's words.
enum : size_t {
    text_colour = 0,
    text_background = 2,
    envelope_size = 8,
    custom_height_inches = 10,
    custom_height_eighths = 12,
    custom_width_inches = 14,
    custom_width_eighths = 16,
    return_top_spacing = 18,
    envelope_height = 26,
    envelope_width = 28,
    tray = 58,
    printer_port = 60,
    printer_type = 62,
    barcode_position = 2176,
    fim_codes = 2178,
    printer_shared = 2180,
};

// The settings panel's rows that are drawn: each has its light red indicator.
int panel_rows(const Shot& shot) {
    int rows = 0;
    while (rows < 19 && shot.count(vga_lightred, 277, 43 + 14 * rows, 281, 54 + 14 * rows) == 60)
        ++rows;
    return rows;
}

TEST(OptionsJourney, EveryChoiceFromTheKeyboardIsSavedAndPrinted) {
    ProgramDir dir;
    const std::string script = std::string(start) +
                               "key e\nkey m\nkey c\nkey d\nkey g\nkey c\n"  // 5 3/8 x 9 1/4
                               "key 2\n"
                               "key t\nkey 1\n"                       // automatic feed
                               "key o\nkey 2\n"                       // LPT2
                               "key l\nkey 1\n"                       // shared
                               "key b\nkey 5\nkey 2\nkey Esc\n"       // below, no FIM codes
                               "key p\nkey 4\n"                       // left feed, stamp last
                               "key c\nkey x\nkey Down\nkey Enter\n"  // background 0 -> 1
                               "key n\nkey Ctrl-Y\ntype 3\nkey Enter\n"
                               "wait 100\nshot panel.png\n" +
                               quit;
    ASSERT_EQ(dir.run(script), 0) << dir.err();
    const auto file = dir.read("TVL.OVL");
    ASSERT_EQ(file.size(), 52269u);
    struct Field {
        const char* name;
        size_t offset;
        int value;
    } fields[] = {
        {"envelope_size", envelope_size, 12},
        {"custom_height_inches", custom_height_inches, 5},
        {"custom_height_eighths", custom_height_eighths, 3},
        {"custom_width_inches", custom_width_inches, 9},
        {"custom_width_eighths", custom_width_eighths, 2},
        {"envelope_height", envelope_height, 1612},
        {"envelope_width", envelope_width, 2775},
        {"tray", tray, 1},
        {"printer_port", printer_port, 1},
        {"printer_shared", printer_shared, 1},
        {"barcode_position", barcode_position, 3},
        {"fim_codes", fim_codes, 0},
        {"printer_type", printer_type, 3},
        {"text_colour", text_colour, 14},
        {"text_background_colour", text_background, 1},
    };
    for (const Field& f : fields) EXPECT_EQ(word(file, 0, f.offset), f.value) << f.name;
    const Shot shot = read_shot(dir.path() / "panel.png");
    ASSERT_EQ(shot.width, 640);
    EXPECT_EQ(panel_rows(shot), 11);

    // The next envelope: to LPT2, from the automatic feed, on a shared printer (reset first
    // and last), without the FIM bars.
    const std::string command = "cd '" + dir.path().string() + "' && TARVINEL_HOME='" +
                                dir.path().string() + "' '" + TARVINEL_EXE +
                                "' --print-envelope >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_FALSE(dir.exists("LPT1.PCL"));
    const auto bytes = dir.read("LPT2.PCL");
    const std::string out(bytes.begin(), bytes.end());
    EXPECT_EQ(out.substr(0, 7),
              "\x1b"
              "E\x1b&l1H");
    EXPECT_EQ(out.substr(out.size() - 2),
              "\x1b"
              "E");
}

TEST(OptionsJourney, EscInEveryDialogChangesNothing) {
    ProgramDir fresh;
    ASSERT_EQ(fresh.run(std::string(start) + quit), 0);
    const auto baseline = fresh.read("TVL.OVL");

    ProgramDir dir;
    const std::string script = std::string(start) +
                               "key e\nkey Esc\n"
                               "key e\nkey m\nkey Esc\n"
                               "key e\nkey m\nkey b\nkey c\nkey Esc\n"
                               "key n\nkey Esc\n"
                               "key s\nkey Esc\n"
                               "key s\nkey 2\nkey Esc\n"
                               "key s\nkey 2\ntype NAME\nkey Enter\nkey Esc\n"
                               "key s\nkey 1\nkey Esc\n"
                               "key 2\nkey b\nkey Esc\nkey t\nkey Esc\nkey o\nkey Esc\n"
                               "key l\nkey Esc\nkey p\nkey Esc\n"
                               "key c\nkey x\nkey Esc\n" +
                               quit;
    ASSERT_EQ(dir.run(script), 0) << dir.err();
    EXPECT_EQ(dir.read("TVL.OVL"), baseline);
}

TEST(OptionsJourney, PanelLinesOpenTheirDialogs) {
    ProgramDir dir;
    // Panel line i is on text row 3 + i, 14 pixels a row from y 42.
    auto line = [](int i) { return "wait 100\nclick 400 " + std::to_string(49 + 14 * i) + "\n"; };
    const std::string script = std::string(start) + line(0) + "key a\n" +  // envelope size #6 1/2
                               line(10) + "key 6\nkey Esc\n" +             // bar codes off
                               line(1) + "key Enter\nkey 6\n" +  // menu two on printer type
                               line(2) + "key Enter\nkey 4\nkey Esc\n" +  // tray: Monarch
                               "wait 100\nmove 10 10\n" + quit;
    ASSERT_EQ(dir.run(script), 0) << dir.err();
    const auto file = dir.read("TVL.OVL");
    EXPECT_EQ(word(file, 0, barcode_position), 0);
    EXPECT_EQ(word(file, 0, fim_codes), 0);
    EXPECT_EQ(word(file, 0, printer_type), 5);
    EXPECT_EQ(word(file, 0, tray), 4);
    EXPECT_EQ(word(file, 0, envelope_size), 3);  // the tray fixed the size after "A" chose 0
}

TEST(OptionsJourney, SpacingAndSetupLinesOpenTheirDialogs) {
    ProgramDir dir;
    ASSERT_EQ(dir.run(std::string(start) + quit), 0);
    // A setup whose return address top line has 80 percent spacing: the panel shows its
    // spacing line after the insert order line.
    auto file = dir.read("TVL.OVL");
    file[slot0 + return_top_spacing] = 80;
    {
        std::ofstream out(dir.path() / "TVL.OVL", std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<long>(file.size()));
    }
    auto line = [](int i) { return "wait 100\nclick 400 " + std::to_string(49 + 14 * i) + "\n"; };
    // A panel dialog ends by dropping keys typed ahead: a pointer move comes first.
    const std::string script = std::string(start) + line(10) + "key 5\n" +  // all to normal
                               "wait 100\nmove 10 10\n"
                               "key s\nkey 2\ntype JOURNEY SETUP\nkey Enter\nkey e\n"
                               "wait 100\nshot saved.png\n" +
                               line(11) + "key 3\n" +  // the setup line: reset the setup
                               "wait 100\nmove 10 10\n" + quit;
    ASSERT_EQ(dir.run(script), 0) << dir.err();
    file = dir.read("TVL.OVL");
    // Slot A was left before anything saved the new spacing into it.
    EXPECT_EQ(word(file, 0, return_top_spacing), 80);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[69 + 24 * 4])), "JOURNEY SETUP");
    // Slot E holds the factory setup after the reset (return spacing 100, factory colours).
    EXPECT_EQ(word(file, 4, return_top_spacing), 100);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + slot0 + record_size * 4,
                                   file.begin() + slot0 + record_size * 5),
              std::vector<uint8_t>(file.begin() + slot0 + record_size * 5,
                                   file.begin() + slot0 + record_size * 6));
    // After the save the panel is drawn anew: the spacing line is gone (all four are normal
    // again) and the setup line is there.
    const Shot shot = read_shot(dir.path() / "saved.png");
    EXPECT_EQ(panel_rows(shot), 12);
}

}  // namespace
