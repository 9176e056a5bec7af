#include "tools/picture_import.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "common/headless_screen.h"
#include "common/home_dir.h"
#include "common/picture_sources.h"
#include "pictures/pcx.h"
#include "pictures/pictures.h"
#include "platform/disk.h"
#include "printer/printer.h"
#include "setup/setup.h"
#include "tools/picture_menu.h"
#include "ui/input.h"
#include "ui/windows.h"

namespace {

TEST(PictureWidth, TypedWidthsInEighths) {
    struct Row {
        const char* text;
        int eighths;  // 0: refused
    } rows[] = {
        {"2", 16},   {"2 3/8", 19},  {"3/8", 3},   {" 1 1/2 ", 12}, {"1 3/4", 14},  {"2.375", 19},
        {"2.5", 20}, {"2.3750", 19}, {"100", 800}, {"2.3", 0},      {"2.37501", 0}, {"0", 0},
        {"0/8", 0},  {"1/3", 0},     {"8/8", 0},   {"100 1/8", 0},  {"2 3/8 x", 0}, {"2 3 /8", 0},
        {"abc", 0},  {"", 0},        {"-2", 0},    {"9999999", 0},  {"2.", 16},     {".5", 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(parse_width_eighths(r.text).value_or(0), r.eighths) << '"' << r.text << '"';
}

TEST(PictureWidth, EighthsShownAndInDots) {
    EXPECT_EQ(format_eighths(16), "2");
    EXPECT_EQ(format_eighths(19), "2 3/8");
    EXPECT_EQ(format_eighths(3), "3/8");
    EXPECT_EQ(format_eighths(12), "1 4/8");
    EXPECT_EQ(eighths_to_dots(1), 38);
    EXPECT_EQ(eighths_to_dots(2), 75);
    EXPECT_EQ(eighths_to_dots(16), 600);
    EXPECT_EQ(eighths_to_dots(19), 713);
}

SourcePicture picture_of(double own_width, double own_height) {
    SourcePicture p;
    p.format = PictureFormat::png;
    p.own_width = p.aspect_width = own_width;
    p.own_height = p.aspect_height = own_height;
    return p;
}

// The factory #10 envelope's size in dots.
constexpr Envelope number_10{2850, 1237};

TEST(PictureWidth, FitOnThePcxLimitsAndTheEnvelope) {
    struct Row {
        const char* what;
        DotSize size;
        Envelope envelope;
        Fit fit;
    } rows[] = {
        {"two inches square", {600, 600}, number_10, Fit::fits},
        {"76 bytes by 862 lines: 65512 bytes", {600, 862}, {}, Fit::fits},
        {"76 bytes by 863 lines: 65588 bytes", {600, 863}, {}, Fit::too_large_for_pcx},
        {"as wide as the envelope in whole bytes", {2848, 10}, number_10, Fit::fits},
        {"one dot more pads two bytes past it", {2849, 10}, number_10, Fit::larger_than_envelope},
        {"taller than the envelope", {40, 1238}, number_10, Fit::larger_than_envelope},
        {"no envelope to fit", {3000, 10}, {}, Fit::fits},
    };
    for (const Row& r : rows) EXPECT_EQ(fit_of(r.size, r.envelope), r.fit) << r.what;
}

TEST(PictureWidth, OfferedAndLargestWidths) {
    struct Row {
        const char* what;
        SourcePicture picture;
        Envelope envelope;
        int offered;  // eighths
        bool own_size;
        int largest;
    };
    SourcePicture view_box_only = picture_of(0, 0);
    view_box_only.aspect_width = 4;
    view_box_only.aspect_height = 1;
    const Row rows[] = {
        {"own size fits: offered, rounded to eighths", picture_of(300, 150), number_10, 8, true,
         27},
        {"own 130 dots, 3.47 eighths: offered as 3/8", picture_of(130, 65), number_10, 3, true, 27},
        {"own size too large: two inches", picture_of(2000, 2000), number_10, 16, false, 19},
        {"tall and thin: the largest that fits", picture_of(300, 3000), number_10, 3, false, 3},
        {"SVG with only a view box: two inches", view_box_only, number_10, 16, false, 38},
        {"fits nowhere", picture_of(1, 100000), number_10, 0, false, 0},
    };
    for (const Row& r : rows) {
        const WidthOffer offer = offered_width(r.picture, r.envelope);
        EXPECT_EQ(offer.eighths, r.offered) << r.what;
        EXPECT_EQ(offer.own_size, r.own_size) << r.what;
        EXPECT_EQ(largest_fitting_eighths(r.picture, r.envelope), r.largest) << r.what;
    }
    // Keeping the offered own size converts at exactly the own width.
    const WidthOffer own = offered_width(picture_of(130, 65), number_10);
    EXPECT_EQ(answered_width(own, 3), 130);
    EXPECT_EQ(answered_width(own, 4), 150);
}

// A refused width names the limit that holds: past both, the one that sets the largest width
// that fits, so the message and its "max" agree.
TEST(PictureWidth, RefusalNamesTheLimitThatHolds) {
    struct Row {
        const char* what;
        SourcePicture picture;
        int eighths;
        Fit reason;
    };
    const Row rows[] = {
        {"square at 2 inches fits", picture_of(1000, 1000), 16, Fit::fits},
        {"square at 4 inches: only the file's bytes", picture_of(1000, 1000), 32,
         Fit::too_large_for_pcx},
        {"square at 40 inches: the file's bytes hold first", picture_of(1000, 1000), 320,
         Fit::too_large_for_pcx},
        {"banner at 10 inches: only the envelope", picture_of(10000, 100), 80,
         Fit::larger_than_envelope},
        {"banner at 40 inches: the envelope holds first", picture_of(10000, 100), 320,
         Fit::larger_than_envelope},
        {"tall and thin at 40 inches: the envelope's height", picture_of(300, 3000), 320,
         Fit::larger_than_envelope},
    };
    for (const Row& r : rows) {
        const DotSize size = size_at_width(r.picture, eighths_to_dots(r.eighths));
        EXPECT_EQ(refusal_reason(r.picture, size, number_10), r.reason) << r.what;
    }
}

TEST(PictureWidth, ConvertedFileNames) {
    std::set<std::string> taken;
    auto is_taken = [&taken](const std::string& n) { return taken.count(n) > 0; };
    EXPECT_EQ(converted_file_name("/home/a/logo.png", is_taken), "LOGO.PCX");
    EXPECT_EQ(converted_file_name("/home/a/My Company Logo.svg", is_taken), "MY_COMPA.PCX");
    EXPECT_EQ(converted_file_name("/home/a/caf\xc3\xa9-2.png", is_taken), "CAF__-2.PCX");
    EXPECT_EQ(converted_file_name("/home/a/.png", is_taken), "_PNG.PCX");
    EXPECT_EQ(converted_file_name("/home/a.b/noext", is_taken), "NOEXT.PCX");
    taken = {"LOGO.PCX"};
    EXPECT_EQ(converted_file_name("logo.png", is_taken), "LOGO1.PCX");
    taken = {"MY_COMPA.PCX"};
    for (int n = 1; n <= 9; ++n) taken.insert("MY_COMP" + std::to_string(n) + ".PCX");
    EXPECT_EQ(converted_file_name("/x/My Company Logo.svg", is_taken), "MY_COM10.PCX");
    EXPECT_EQ(converted_file_name("/x/a.svg", [](const std::string&) { return true; }), "");
}

// ---- Choosing through the picture menu ----

// Every file name in a directory.
std::set<std::string> files_in(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// 24 bits in three planes, 16 x 2 pixels: the left half black, the rest as `right` (0 black,
// 255 white, else a grey).
std::string true_colour_pcx(uint8_t right) {
    std::string f(pcx_header_size, '\0');
    f[0] = 10;
    f[1] = 5;
    f[2] = 1;
    f[3] = 8;
    f[8] = 15;
    f[10] = 1;
    f[65] = 3;
    f[66] = 16;
    for (int y = 0; y < 2; ++y)
        for (int plane = 0; plane < 3; ++plane)
            for (int x = 0; x < 16; ++x) {
                const uint8_t b = x < 8 ? 0 : right;
                if ((b & 0xC0) == 0xC0) f += '\xC1';
                f += static_cast<char>(b);
            }
    return f;
}

uint8_t logo_pixel(int x, int y) { return x < 20 && y < 10 ? 0 : 255; }

class PictureImport : public ::testing::Test {
protected:
    void SetUp() override {
        kept_directory_ = platform::current_directory();
        write("LOGO.PNG", grey_png(60, 30, logo_pixel));
        write("LOGO.SVG", svg_logo);
        write("CUT.PNG", grey_png(60, 30, logo_pixel).substr(0, 60));
        write("BROKEN.SVG", "<svg xmlns='http://www.w3.org/2000/svg'><rect");
        write("BW24.PCX", true_colour_pcx(255));
        write("GREY24.PCX", true_colour_pcx(128));
        reset_setup_to_defaults();
        std::strcpy(setup.picture_file[0], "/old/OLD.PCX");
        printer_resources_loaded = 1;
        pictures_newly_chosen = 0;
        platform::change_directory(home_.path());
    }
    void TearDown() override {
        set_message_listener(nullptr);
        platform::change_directory(kept_directory_);
    }
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(home_.path() + name, std::ios::binary) << bytes;
    }
    // The selector takes the typed name at once; then the width question's keys.
    void choose(const std::string& name, const std::string& answer) {
        record_messages();
        open_screen("type " + name + "\n" + answer);
        choose_picture(0);
        set_message_listener(nullptr);
    }
    std::string slot() const { return setup.picture_file[0]; }

    HomeDir home_;
    std::string kept_directory_;
};

TEST_F(PictureImport, ConvertedPicturesFillTheSlot) {
    struct Case {
        const char* what;
        std::string name;
        std::string answer;
        std::string made;  // the new file
        int width, height;
        const char* message;
    } cases[] = {
        {"PNG at its own size", "LOGO.PNG", "key Enter\n", "LOGO.PCX", 60, 30,
         " YOUR PICTURE IS SAVED AS LOGO.PCX AND WILL BE PRINTED "},
        {"PNG at a typed width: the name is taken now", "LOGO.PNG", "type 1/2\nkey Enter\n",
         "LOGO1.PCX", 150, 75, " YOUR PICTURE IS SAVED AS LOGO1.PCX AND WILL BE PRINTED "},
        {"SVG at its own inch", "LOGO.SVG", "key Enter\n", "LOGO2.PCX", 300, 150,
         " YOUR PICTURE IS SAVED AS LOGO2.PCX AND WILL BE PRINTED "},
        {"24-bit PCX of black and white, offered instead of refused", "BW24.PCX", "key Enter\n",
         "BW241.PCX", 16, 2, " YOUR PICTURE IS SAVED AS BW241.PCX AND WILL BE PRINTED "},
    };
    for (const Case& c : cases) {
        SetUp();
        const std::set<std::string> before = files_in(home_.path());
        choose(c.name, c.answer);
        const std::string made = home_.path() + c.made;
        EXPECT_EQ(slot(), made) << c.what;
        EXPECT_EQ(shown_messages(), std::vector<std::string>{c.message}) << c.what;
        std::set<std::string> after = files_in(home_.path());
        EXPECT_EQ(after.erase(c.made), 1u) << c.what;
        EXPECT_EQ(after, before) << c.what << ": nothing else written or removed";
        const std::string file = read_text(made);
        const PcxHeader h =
            read_pcx_header(reinterpret_cast<const uint8_t*>(file.data()), file.size());
        EXPECT_EQ(pcx_true_width(h), c.width) << c.what;
        EXPECT_EQ(pcx_height(h), c.height) << c.what;
        EXPECT_EQ(picture_height[0], c.height) << c.what;
        EXPECT_EQ(picture_width[0], h.bytes_per_line * 8) << c.what;
        EXPECT_EQ(printer_resources_loaded, 0) << c.what;
        EXPECT_EQ(pictures_newly_chosen, 1) << c.what;
    }
    // Nothing was overwritten on the way: the first conversion is still the own size.
    const std::string first = read_text(home_.path() + "LOGO.PCX");
    EXPECT_EQ(pcx_true_width(
                  read_pcx_header(reinterpret_cast<const uint8_t*>(first.data()), first.size())),
              60);
}

TEST_F(PictureImport, RefusedConversionsChangeNothing) {
    struct Case {
        const char* what;
        std::string name;
        std::string answer;
        const char* message;
    } cases[] = {
        {"damaged PNG", "CUT.PNG", "", " ERROR: YOUR .PNG FILE IS DAMAGED - NOTHING CHANGED "},
        {"damaged SVG", "BROKEN.SVG", "", " ERROR: YOUR .SVG FILE IS DAMAGED - NOTHING CHANGED "},
        // Wider than the envelope too, but the file's bytes are what hold it to 3 3/8 inches.
        {"past both limits", "LOGO.PNG", "type 10\nkey Enter\n",
         " ERROR: AT 10 IN. WIDE IT MAKES A 564000 BYTE .PCX - 3 3/8 IN. max "},
        {"too many bytes for a picture", "LOGO.PNG", "type 4\nkey Enter\n",
         " ERROR: AT 4 IN. WIDE IT MAKES A 90000 BYTE .PCX - 3 3/8 IN. max "},
        {"width question left with Esc", "LOGO.PNG", "key Esc\n", " NO PICTURE WAS CONVERTED "},
        {"a width that is no width", "LOGO.SVG", "type 2 inches\nkey Enter\n",
         " ERROR: TYPE THE WIDTH IN INCHES AND EIGHTHS, LIKE 2 3/8 "},
    };
    for (const Case& c : cases) {
        SetUp();
        const std::set<std::string> before = files_in(home_.path());
        choose(c.name, c.answer);
        EXPECT_EQ(slot(), "/old/OLD.PCX") << c.what;
        EXPECT_EQ(files_in(home_.path()), before) << c.what;
        EXPECT_EQ(shown_messages(), std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(printer_resources_loaded, 1) << c.what;
        EXPECT_EQ(pictures_newly_chosen, 0) << c.what;
    }
}

TEST_F(PictureImport, AFailedWriteChangesNothing) {
    const std::set<std::string> before = files_in(home_.path());
    platform::inject_disk_fault(home_.path(), false, true);
    choose("LOGO.PNG", "key Enter\n");
    platform::inject_disk_fault("", false, false);
    EXPECT_EQ(slot(), "/old/OLD.PCX");
    EXPECT_EQ(files_in(home_.path()), before);
    EXPECT_EQ(shown_messages(),
              std::vector<std::string>{" ERROR: CANNOT WRITE LOGO.PCX - NOTHING CHANGED "});
    EXPECT_EQ(printer_resources_loaded, 1);
}

TEST_F(PictureImport, ABreakAtTheWidthQuestionPutsEverythingBack) {
    const std::set<std::string> before = files_in(home_.path());
    record_messages();
    open_screen("type LOGO.SVG\nwait 100\nbreak\n");
    const WindowDescriptor& window = window_table[WINDOW_NUMBER_ENTRY];
    const int left = window.left, right = window.right;
    const std::string title = window.title;
    const std::vector<uint8_t> screen = screen_copy();
    EXPECT_THROW(choose_picture(0), platform::BreakRequested);
    set_message_listener(nullptr);
    EXPECT_EQ(window.left, left);
    EXPECT_EQ(window.right, right);
    EXPECT_EQ(window.title, title);
    EXPECT_EQ(window.saved.top_half, nullptr);
    EXPECT_EQ(typing_replaces, 0);
    EXPECT_EQ(screen_copy(), screen);
    EXPECT_EQ(slot(), "/old/OLD.PCX");
    EXPECT_EQ(files_in(home_.path()), before);
    EXPECT_EQ(printer_resources_loaded, 1);
}

TEST_F(PictureImport, PcxFilesNotOfferedOrDeclinedAreRefusedAsBefore) {
    struct Case {
        const char* what;
        std::string name;
        std::string answer;
        std::vector<std::string> messages;
    } cases[] = {
        {"grey pixels: no offer",
         "GREY24.PCX",
         "",
         {" ERROR: .PCX MUST BE A BLACK & WHITE IMAGE "}},
        {"black and white, declined",
         "BW24.PCX",
         "key Esc\n",
         {" ERROR: .PCX MUST BE A BLACK & WHITE IMAGE "}},
        {"black and white, too wide",
         "BW24.PCX",
         "type 10\nkey Enter\n",
         {" ERROR: AT 10 IN. WIDE IT MAKES A 141000 BYTE .PCX - 6 6/8 IN. max ",
          " ERROR: .PCX MUST BE A BLACK & WHITE IMAGE "}},
    };
    for (const Case& c : cases) {
        SetUp();
        const std::set<std::string> before = files_in(home_.path());
        choose(c.name, c.answer);
        EXPECT_EQ(slot(), "") << c.what;
        EXPECT_EQ(files_in(home_.path()), before) << c.what;
        EXPECT_EQ(shown_messages(), c.messages) << c.what;
        EXPECT_EQ(printer_resources_loaded, 0) << c.what;
    }
}

}  // namespace
