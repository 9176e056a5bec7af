// The envelope and printer option dialogs, driven on the headless screen, and their rules.
#include "entry/options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/headless_screen.h"
#include "common/home_dir.h"
#include "platform/disk.h"
#include "printer/printer.h"
#include "setup/barcode_settings.h"
#include "setup/panel.h"
#include "setup/placement.h"
#include "setup/settings_file.h"
#include "setup/setup.h"
#include "ui/input.h"

namespace {

std::vector<uint8_t> bytes_of(const Setup& s) {
    std::vector<uint8_t> b(setup_record_size);
    serialize_setup(s, b.data());
    return b;
}

// Item offsets of a setup: return, destination, attention and the four pictures.
std::vector<int> positions(const Setup& s) {
    std::vector<int> p = {s.return_x, s.return_y, s.dest_x, s.dest_y, s.attention_x, s.attention_y};
    for (int k = 0; k < picture_count; ++k) {
        p.push_back(s.picture_x[k]);
        p.push_back(s.picture_y[k]);
    }
    return p;
}

// The factory setup with the items moved away from their default places.
void start_from_moved_items() {
    reset_setup_to_defaults();
    setup.return_x = 11;
    setup.dest_y = 777;
    setup.picture_x[2] = 55;
    copies = 1;
    printer_resources_loaded = 3;
}

TEST(CustomSize, InchesAndEighthsGiveDots) {
    struct Row {
        int inches, eighths, dots;
    } rows[] = {
        {3, 0, 900},  {5, 3, 1612},  {9, 2, 2775}, {4, 1, 1238},
        {8, 7, 2662}, {11, 7, 3562}, {6, 4, 1950},
    };
    for (const Row& r : rows)
        EXPECT_EQ(custom_side_dots(r.inches, r.eighths), r.dots) << r.inches << " " << r.eighths;
}

TEST(EnvelopeSizeMenu, CustomSizeThroughTheFourQuestions) {
    struct Row {
        const char* keys;  // after M: height inches, eighths, width inches, eighths
        int hi, he, wi, we, height, width;
    } rows[] = {
        {"key C\nkey D\nkey G\nkey C\n", 5, 3, 9, 2, 1612, 2775},
        {"key A\nkey A\nkey A\nkey A\n", 3, 0, 3, 0, 900, 900},
        {"key F\nkey H\nkey I\nkey H\n", 8, 7, 11, 7, 2662, 3562},
        // Menus 5 and 7 have two hot keys more than items: I and J choose nothing.
        {"key B\nkey I\nkey B\nkey G\nkey J\nkey A\n", 4, 1, 9, 0, 1238, 2700},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.keys);
        start_from_moved_items();
        open_screen(std::string("key M\n") + r.keys);
        envelope_size_menu();
        EXPECT_EQ(setup.envelope_size, custom_envelope_size);
        EXPECT_EQ(setup.custom_height_inches, r.hi);
        EXPECT_EQ(setup.custom_height_eighths, r.he);
        EXPECT_EQ(setup.custom_width_inches, r.wi);
        EXPECT_EQ(setup.custom_width_eighths, r.we);
        EXPECT_EQ(setup.envelope_height, r.height);
        EXPECT_EQ(setup.envelope_width, r.width);
        // Every size change puts the items back at their default places for the new size.
        ::Setup expected = setup;
        set_default_positions(expected);
        EXPECT_EQ(positions(setup), positions(expected));
        EXPECT_NE(setup.return_x, 11);
        EXPECT_EQ(place_envelope(setup).current_envelope_height, r.height);
        EXPECT_EQ(panel_line_action[0], 0);
    }
}

TEST(EnvelopeSizeMenu, EscInAnyCustomQuestionChangesNothing) {
    const char* answers[] = {"", "key C\n", "key C\nkey C\n", "key C\nkey C\nkey G\n"};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        start_from_moved_items();
        setup.custom_height_inches = 7;
        setup.custom_width_eighths = 6;
        const ::Setup before = setup;
        open_screen(std::string("key M\n") + answers[k] + "key Esc\n");
        envelope_size_menu();
        EXPECT_EQ(bytes_of(setup), bytes_of(before));
        EXPECT_EQ(place_envelope(setup).current_envelope_height, envelope_sizes[6].height);
    }
}

// A break in any custom-size question leaves the size as it was, whole: size, inch fields,
// height, width, item positions and the placement on the page.
TEST(EnvelopeSizeMenu, BreakInAnyCustomQuestionChangesNothing) {
    // A break is taken at the next poll of the keyboard or mouse: as the menu that got the last
    // answer lets go of the buttons.
    const struct {
        const char* what;
        const char* answers;  // after M, before the break
    } rows[] = {
        {"as M is chosen", ""},
        {"after the height inches", "key C\n"},
        {"after the height", "key C\nkey D\n"},
        {"after the width inches", "key C\nkey D\nkey G\n"},
        {"as the last answer is given", "key C\nkey D\nkey G\nkey C\n"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        start_from_moved_items();
        setup.envelope_size = 11;  // C5, whose numbers differ from the custom row's
        setup.envelope_height = envelope_sizes[11].height;
        setup.envelope_width = envelope_sizes[11].width;
        const ::Setup before = setup;
        open_screen(std::string("key M\n") + r.answers + "break\n");
        EXPECT_THROW(envelope_size_menu(), platform::BreakRequested);
        EXPECT_EQ(bytes_of(setup), bytes_of(before));
        EXPECT_EQ(place_envelope(setup).current_envelope_height, 1920);
        EXPECT_EQ(place_envelope(setup).current_envelope_width, 2709);
    }
}

TEST(EnvelopeSizeMenu, TableSizeAndEsc) {
    start_from_moved_items();
    open_screen("key L\n");
    envelope_size_menu();
    EXPECT_EQ(setup.envelope_size, 11);
    EXPECT_EQ(setup.envelope_height, 1920);
    EXPECT_EQ(setup.envelope_width, 2709);
    ::Setup expected = setup;
    set_default_positions(expected);
    EXPECT_EQ(positions(setup), positions(expected));

    start_from_moved_items();
    const ::Setup before = setup;
    open_screen("key Down\nkey Esc\n");
    envelope_size_menu();
    EXPECT_EQ(bytes_of(setup), bytes_of(before));
}

TEST(TrayMenu, EnvelopeTraysFixTheSizeAndKeepThePositions) {
    struct Row {
        const char* key;
        int tray, size;
        bool fixed;
    } rows[] = {
        {"1", 1, 6, false}, {"2", 2, 6, false}, {"3", 3, 6, true},
        {"4", 4, 3, true},  {"5", 5, 11, true}, {"6", 6, 7, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        start_from_moved_items();
        const std::vector<int> before = positions(setup);
        record_messages();
        open_screen(std::string("key ") + r.key + "\n");
        tray_menu();
        EXPECT_EQ(setup.tray, r.tray);
        EXPECT_EQ(setup.envelope_size, r.size);
        EXPECT_EQ(setup.envelope_height, envelope_sizes[r.size].height);
        EXPECT_EQ(setup.envelope_width, envelope_sizes[r.size].width);
        EXPECT_EQ(positions(setup), before);
        EXPECT_EQ(shown_messages(),
                  r.fixed ? std::vector<std::string>{" FIXED ENVELOPE SIZE IS NOW SET "}
                          : std::vector<std::string>{});
    }
    start_from_moved_items();
    const ::Setup before = setup;
    open_screen("key Esc\n");
    tray_menu();
    EXPECT_EQ(bytes_of(setup), bytes_of(before));
}

TEST(EnvelopeSizeMenu, RefusedWithAnEnvelopeTray) {
    start_from_moved_items();
    apply_tray(setup, 4);
    const ::Setup before = setup;
    record_messages();
    open_screen("");  // no menu opens: nothing is read
    envelope_size_menu();
    EXPECT_EQ(bytes_of(setup), bytes_of(before));
    EXPECT_EQ(setup.envelope_size, 3);
    EXPECT_EQ(shown_messages(),
              (std::vector<std::string>{"  YOU HAVE AN ENVELOPE TRAY SELECTED  ",
                                        " CHANGE YOUR SIZE AT: MENU 2 OPTION T "}));
    EXPECT_EQ(message_stack_depth(), 0);
}

TEST(Copies, FieldReadAsANumber) {
    struct Row {
        const char* text;
        int value;
    } rows[] = {
        {"7", 7},
        {"07", 7},
        {"99", 99},
        {"0", 0},
        {"", 0},
        {"-3", -3},
        {" 5", 5},
        {"+4", 4},
        {"1a", 1},
        {"a1", 0},
        {"  ", 0},
        {"-", 0},
        {"--", 0},
        {"\t8", 8},
        {"123456789012345", 1234567},  // longer than the field: still defined
    };
    for (const Row& r : rows) EXPECT_EQ(parse_copies(r.text), r.value) << '"' << r.text << '"';
}

TEST(Copies, DialogTakesInRangeValuesOnly) {
    struct Row {
        const char* keys;
        int copies;
        bool range_message;
    } rows[] = {
        {"key Ctrl-Y\ntype 7\nkey Enter\n", 7, false},
        {"key Enter\n", 1, false},  // the field starts as "01"
        {"key Ctrl-Y\ntype 42\nkey Enter\n", 42, false},
        {"key Ctrl-Y\ntype 0\nkey Enter\nkey x\n", 5, true},
        {"key Ctrl-Y\nkey Enter\nkey x\n", 5, true},
        {"key Ctrl-Y\ntype -3\nkey Enter\nkey x\n", 5, true},
        {"key Ctrl-Y\ntype ab\nkey Enter\nkey x\n", 5, true},
        // A click does not end the range message; only the key after it does.
        {"key Ctrl-Y\ntype 0\nkey Enter\nclick 300 300\nkey x\n", 5, true},
        {"key Esc\n", 5, false},
        // "01" fills the field: the first digit typed replaces it, while a key that edits
        // first keeps it to edit.
        {"type 3\nkey Enter\n", 3, false},
        {"type 42\nkey Enter\n", 42, false},
        {"key Backspace\ntype 7\nkey Enter\n", 7, false},  // "07"
        {"key Home\ntype 9\nkey Enter\n", 1, false},       // full: "01" kept
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.keys);
        copies = 5;
        record_messages();
        open_screen(r.keys);
        copies_dialog();
        EXPECT_EQ(copies, r.copies);
        EXPECT_EQ(!shown_messages().empty(), r.range_message);
        if (r.range_message) {
            EXPECT_EQ(shown_messages().back(), " ERROR: VALID RANGE IS 1 <--thru--> 99 ");
        }
        EXPECT_EQ(message_stack_depth(), 0);
        EXPECT_EQ(ui_style.title_bar_colour, platform::GREEN);
        EXPECT_EQ(typing_replaces, 0);
        EXPECT_FALSE(platform::key_waiting());
    }
}

TEST(BarcodeMenu, ItemsAsATable) {
    struct Row {
        int position, fim, item;
        int new_position, new_fim;
        bool download_again;
    } rows[] = {
        {0, 0, 1, 1, 1, true},   // bar codes on from none: the font must be sent
        {2, 0, 1, 2, 1, false},  // already on: only the FIM codes
        {0, 0, 2, 0, 0, false},  // bar codes stay off
        {1, 1, 2, 1, 0, false}, {1, 1, 3, 1, 1, false}, {1, 0, 4, 2, 0, false},
        {1, 1, 5, 3, 1, false}, {0, 0, 4, 2, 0, true},  // on again through a position
        {3, 1, 6, 0, 0, false},
    };
    for (const Row& r : rows) {
        ::Setup s = factory_setup();
        s.barcode_position = static_cast<int16_t>(r.position);
        s.fim_codes = static_cast<int16_t>(r.fim);
        EXPECT_EQ(apply_barcode_item(s, r.item), r.download_again) << r.position << "/" << r.item;
        EXPECT_EQ(s.barcode_position, r.new_position) << r.position << "/" << r.item;
        EXPECT_EQ(s.fim_codes, r.new_fim) << r.position << "/" << r.item;
    }
}

TEST(BarcodeMenu, StaysOpenUntilEsc) {
    reset_setup_to_defaults();
    setup.barcode_position = 0;
    setup.fim_codes = 0;
    printer_resources_loaded = 4;
    open_screen("key 5\nkey 2\nkey 1\nkey Esc\n");
    barcode_menu();
    EXPECT_EQ(setup.barcode_position, 3);
    EXPECT_EQ(setup.fim_codes, 1);
    EXPECT_EQ(printer_resources_loaded, 0);
    // The bar-code line shows what was chosen.
    std::vector<PanelLine> lines = build_panel_lines(setup, copies, 0, "");
    EXPECT_NE(lines[10].text.find("BELOW DEST"), std::string::npos);
}

TEST(PortAndLan, ChoicesAndThePrinterLoad) {
    struct Row {
        void (*dialog)();
        int port, shared;
        const char* keys;
        int new_port, new_shared, loaded;
    } rows[] = {
        // A new port needs nothing here: the envelope job sees the port differ from what it
        // loaded and starts that printer afresh.
        {port_menu, 0, 0, "key 2\n", 1, 0, 7},     {port_menu, 1, 0, "key 3\n", 2, 0, 7},
        {port_menu, 2, 0, "key Enter\n", 2, 0, 7}, {port_menu, 0, 0, "key Esc\n", 0, 0, 7},
        {lan_menu, 0, 0, "key 1\n", 0, 1, 0},      {lan_menu, 0, 1, "key 2\n", 0, 0, 0},
        {lan_menu, 0, 0, "key 2\n", 0, 0, 7},      {lan_menu, 0, 1, "key Esc\n", 0, 1, 7},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.keys);
        reset_setup_to_defaults();
        setup.printer_port = static_cast<int16_t>(r.port);
        setup.printer_shared = static_cast<int16_t>(r.shared);
        printer_resources_loaded = 7;
        open_screen(r.keys);
        r.dialog();
        EXPECT_EQ(setup.printer_port, r.new_port);
        EXPECT_EQ(setup.printer_shared, r.new_shared);
        EXPECT_EQ(printer_resources_loaded, r.loaded);
    }
}

TEST(SpacingMenu, LeadingChoicesAndReset) {
    struct Row {
        const char* keys;
        int spacings[4];
    } rows[] = {
        {"key 1\nkey 1\nkey Esc\n", {80, 100, 100, 100}},
        {"key 2\nkey 5\nkey 4\nkey 2\nkey Esc\n", {100, 120, 100, 90}},
        {"key 3\nkey Down\nkey Enter\nkey Esc\n", {100, 100, 110, 100}},
        {"key 1\nkey Esc\nkey Esc\n", {100, 100, 100, 100}},  // Esc in the leading menu
        {"key 1\nkey 3\nkey Esc\n", {100, 100, 100, 100}},    // the same value again
        // Item 5 resets all four and leaves at once.
        {"key 1\nkey 1\nkey 4\nkey 5\nkey 5\n", {100, 100, 100, 100}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.keys);
        reset_setup_to_defaults();
        printer_resources_loaded = 7;
        open_screen(r.keys);
        spacing_menu();
        const int got[4] = {setup.return_top_spacing, setup.return_next_spacing,
                            setup.dest_top_spacing, setup.dest_next_spacing};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(got[i], r.spacings[i]) << "spacing " << i + 1;
        // Every job measures its lines afresh: what the printer holds stays usable.
        EXPECT_EQ(printer_resources_loaded, 7);
    }
}

TEST(SpacingMenu, LeadingMenuStartsOnTheValueAndTakesTheCaption) {
    struct Row {
        int value;
        const char* keys;
        int result;
    } rows[] = {{80, "key Enter\n", 80},
                {120, "key Enter\n", 120},
                {90, "key Down\nkey Enter\n", 100},
                {110, "key Esc\n", 110},
                {100, "key 5\n", 120}};
    for (const Row& r : rows) {
        open_screen(r.keys);
        EXPECT_EQ(choose_leading(r.value, "RETURN ADDRESS TOP LINE SPACING"), r.result) << r.value;
        EXPECT_EQ(menu_table[19].title, "RETURN ADDRESS TOP LINE SPACING");
    }
}

// Ctrl-Break inside a dialog puts back the screen under its menu and the borrowed colours.
TEST(Options, BreakInsideADialogPutsBackWhatItBorrowed) {
    reset_setup_to_defaults();
    open_screen("break\n");
    const std::vector<uint8_t> before = screen_copy();
    EXPECT_THROW(barcode_menu(), platform::BreakRequested);
    EXPECT_EQ(screen_copy(), before);

    open_screen("break\n");
    EXPECT_THROW(copies_dialog(), platform::BreakRequested);
    EXPECT_EQ(ui_style.title_bar_colour, platform::GREEN);
}

// The bar-code type dialog: what each way out leaves in the settings file and the toolkit.
TEST(BarcodeTypeDialog, EachWayOut) {
    struct Row {
        const char* what;
        const char* keys;
        bool breaks;
        const char* file;  // TVL.INI afterwards; the file starts as "BARCODE=POSTNET\n"
        const char* refusal;
    };
    const Row rows[] = {
        {"IMb typed in full",
         "key i\ntype 01\nkey Enter\ntype 234\nkey Enter\ntype 567094\n"
         "key Enter\ntype 987654321\nkey Enter\n",
         false,
         "BARCODE=IMB\nIMB_BARCODE_ID=01\nIMB_SERVICE_TYPE=234\nIMB_MAILER_ID=567094\n"
         "IMB_SERIAL=987654321\n",
         nullptr},
        {"a 9-digit mailer ID: the serial question asks 6 digits",
         "key i\nkey Enter\nkey Enter\n"
         "type 912345678\nkey Enter\nkey Enter\n",
         false,
         "BARCODE=IMB\nIMB_BARCODE_ID=00\nIMB_SERVICE_TYPE=300\nIMB_MAILER_ID=912345678\n"
         "IMB_SERIAL=000000\n",
         nullptr},
        {"a refused field is asked again",
         "key i\ntype 05\nkey Enter\n"
         "key x\ntype 00\nkey Enter\nkey Enter\ntype 123456\nkey Enter\nkey Enter\n",
         false,
         "BARCODE=IMB\nIMB_BARCODE_ID=00\nIMB_SERVICE_TYPE=300\nIMB_MAILER_ID=123456\n"
         "IMB_SERIAL=000000000\n",
         " ERROR: BARCODE ID: ITS SECOND DIGIT MUST BE 0 TO 4 "},
        {"Esc at the mailer ID", "key i\nkey Enter\nkey Enter\nkey Esc\n", false,
         "BARCODE=POSTNET\n", nullptr},
        {"Ctrl-Break at the serial number",
         "key i\nkey Enter\nkey Enter\ntype 123456\n"
         "key Enter\nbreak\n",
         true, "BARCODE=POSTNET\n", nullptr},
        {"Esc in the menu", "key Esc\n", false, "BARCODE=POSTNET\n", nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        HomeDir home;
        const std::string path = home.path() + "TVL.INI";
        const std::string start = "BARCODE=POSTNET\n";
        ASSERT_TRUE(platform::write_file_replacing(path, {start.begin(), start.end()}));
        load_settings_file();
        open_screen(r.keys);
        record_messages();
        const std::vector<uint8_t> before = screen_copy();
        bool broke = false;
        try {
            barcode_type_dialog();
        } catch (const platform::BreakRequested&) {
            broke = true;
        }
        EXPECT_EQ(broke, r.breaks);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(platform::read_file(path, bytes));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), r.file);
        if (r.refusal) {
            EXPECT_EQ(shown_messages(), std::vector<std::string>{r.refusal});
        }
        EXPECT_EQ(typing_replaces, 0);
        EXPECT_EQ(message_stack_depth(), 0);
        if (broke) {
            EXPECT_EQ(screen_copy(), before);
        }
        forget_settings_file();
    }
}

}  // namespace
