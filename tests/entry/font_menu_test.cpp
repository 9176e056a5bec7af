#include "entry/font_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/headless_screen.h"
#include "common/print_fixture.h"
#include "fonts/soft_fonts.h"
#include "print/envelope_job.h"
#include "printer/printer.h"
#include "setup/setup.h"
#include "ui/input.h"

namespace {

class FontMenu : public PrintFixture {
protected:
    void SetUp() override {
        PrintFixture::SetUp();
        copy_default_soft_fonts();
    }
};

int count_of_messages(const std::string& text) {
    int n = 0;
    for (const std::string& m : shown_messages()) n += m == text;
    return n;
}

TEST_F(FontMenu, EscapeCodesAcceptedRefusedOrCancelled) {
    struct Row {
        int number;
        const char* what;
        const char* script;  // after the field is cleared with Ctrl-Y
        bool accepted;
        const char* codes;  // what the group holds afterwards
        const char* message;
    };
    const char* const refused = "ERROR: THAT COULDN'T BE RIGHT - NOTHING CHANGED";
    const char* const kept = "\x1b(10U\x1b(s0p10.00h12.0v0s0b3T";  // the text before
    const Row rows[] = {
        {1, "12 point medium", "key Esc\ntype (s0p10.00h12.0v0s0b3T\nkey Enter\n", true,
         "\x1b(s0p10.00h12.0v0s0b3T", " YOUR 12 POINT FONT INTERNAL FONT WILL BE USED "},
        {2, "exactly ten characters", "key Esc\ntype (s0p14.0v\nkey Enter\n", true, "\x1b(s0p14.0v",
         " YOUR 14 POINT FONT INTERNAL FONT WILL BE USED "},
        {3, "a size out of range counts as 10", "key Esc\ntype (s0p10.00h120.0V0s0b3T\nkey Enter\n",
         true, "\x1b(s0p10.00h120.0V0s0b3T", " YOUR 10 POINT FONT INTERNAL FONT WILL BE USED "},
        {4, "too short", "key Esc\ntype (8U\nkey Enter\n", false, kept, refused},
        {5, "nine characters", "key Esc\ntype (s0p1.0v\nkey Enter\n", false, kept, refused},
        {6, "no point size", "key Esc\ntype (s0p10.00h12.0\nkey Enter\n", false, kept, refused},
        {7, "empty", "key Enter\n", false, kept, refused},
        {8, "cancelled with the right button", "type (s0p10.00h12.0v\nrclick\n", false, kept,
         refused},
    };
    for (const Row& row : rows) {
        reset_setup_to_defaults();
        set_default_internal_fonts(true);
        setup.font_is_soft[1] = 1;
        shown_messages().clear();
        open_screen(std::string("key Ctrl-Y\n") + row.script);
        escape_codes_entry(1);
        EXPECT_STREQ(setup.internal_font_codes[1], row.codes)
            << "row " << row.number << ": " << row.what;
        EXPECT_EQ(setup.font_is_soft[1], row.accepted ? 0 : 1) << "row " << row.number;
        EXPECT_TRUE(message_shown(row.message)) << "row " << row.number << ": " << row.what;
        EXPECT_TRUE(message_shown("PRESS -ENTER- WHEN FINISHED")) << "row " << row.number;
        EXPECT_EQ(escape_is_text, 0) << "row " << row.number;
        EXPECT_EQ(message_stack_depth(), 0) << "row " << row.number;
        EXPECT_EQ(window_table[4].title, " ENTER RETURN ADDRESS: LINE # n ")
            << "row " << row.number;
        EXPECT_EQ(window_table[4].right - window_table[4].left, 40) << "row " << row.number;
    }
}

// The field starts with the codes in use; codes typed without clearing it go after them, and
// the printer then prints in the last height given: the message and the line spacing say so.
TEST_F(FontMenu, CodesTypedAfterTheOnesInUseTakeTheLastHeight) {
    const struct {
        const char* what;
        const char* typed;  // after the codes in use, 12 point
        int size;
    } rows[] = {
        {"a larger height", "(s18V", 18},
        {"a smaller one in a full command", "(s1p8v0s0b4101T", 8},
        {"a command without a height", "&l6D", 12},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        reset_setup_to_defaults();
        set_default_internal_fonts(true);
        const std::string in_use = setup.internal_font_codes[1];
        shown_messages().clear();
        open_screen(std::string("key End\nkey Esc\ntype ") + r.typed + "\nkey Enter\n");
        escape_codes_entry(1);
        EXPECT_EQ(std::string(setup.internal_font_codes[1]), in_use + "\x1b" + r.typed);
        const std::string said =
            " YOUR " + std::to_string(r.size) + " POINT FONT INTERNAL FONT WILL BE USED ";
        EXPECT_TRUE(message_shown(said)) << said;
        compute_line_metrics();
        EXPECT_EQ(group_leading[1], r.size * 416 / 100);
    }
}

TEST_F(FontMenu, CtrlBreakInTheEscapeCodesPutsEverythingBack) {
    set_default_internal_fonts(false);
    const std::string before = setup.internal_font_codes[3];
    open_screen("key Ctrl-Y\ntype (s0p9v\nbreak\n");
    EXPECT_THROW(escape_codes_entry(3), platform::BreakRequested);
    EXPECT_EQ(setup.internal_font_codes[3], before);
    EXPECT_EQ(escape_is_text, 0);
    EXPECT_EQ(message_stack_depth(), 0);
    EXPECT_EQ(window_table[4].title, " ENTER RETURN ADDRESS: LINE # n ");
}

TEST_F(FontMenu, APickedFontReopensTheMenusWhereTheUserWas) {
    // Item 4, source 1, the second name; then Enter in menu 13 takes item 4 again and Enter in
    // menu 20 the disk again; the picker is left with Esc; then Esc leaves the menu.
    open_screen(
        "key 4\nkey 1\nkey Down\nkey Enter\n"
        "key Enter\nkey Enter\nkey Esc\n"
        "key Esc\n");
    printer_resources_loaded = 2;
    fonts_menu(1);
    EXPECT_STREQ(setup.soft_font_name[3], "TVLHB12.SFL");
    EXPECT_EQ(setup.font_is_soft[3], 1);
    EXPECT_EQ(printer_resources_loaded, 0);
    EXPECT_EQ(menu_table[20].top, menu_table[13].top + 4 + 2);
    EXPECT_TRUE(message_shown(" CURRENT Dest Next Lines FONT:   TVLHB12.SFL  -- SELECT NEW FONT "));
    EXPECT_TRUE(message_shown(" FONT DID NOT CHANGE "));
}

TEST_F(FontMenu, TheSourceChosenLastOpensMenuTwentyAgain) {
    // Group 2 from internal codes (a refusal), then Enter, Enter: item 2 and its entry again.
    open_screen(
        "key 2\nkey 2\nkey Enter\n"
        "key Enter\nkey Enter\nkey Ctrl-Y\nkey Esc\ntype (s0p10.00h11.0v0s0b3T\nkey Enter\n"
        "key Esc\n");
    fonts_menu(1);
    EXPECT_STREQ(setup.internal_font_codes[1], "\x1b(s0p10.00h11.0v0s0b3T");
    EXPECT_EQ(setup.font_is_soft[1], 0);
    EXPECT_EQ(count_of_messages("PRESS -ENTER- WHEN FINISHED"), 2);
}

TEST_F(FontMenu, WithoutFontFilesOneMessageSaysSo) {
    for (const char* name : {"TVLTB12.SFL", "TVLTB10.SFL", "TVLHB12.SFL", "TVLHB10.SFL"})
        ASSERT_TRUE(platform::remove_file(home() + name));
    open_screen("key 3\nkey 1\nkey Esc\n");
    shown_messages().clear();
    const ::Setup before = setup;
    fonts_menu(1);
    EXPECT_EQ(shown_messages(), std::vector<std::string>{" ERROR: NO .SFL FONTS! "});
    EXPECT_EQ(std::memcmp(&before, &setup, sizeof before), 0);
}

TEST_F(FontMenu, EscInTheSourceMenuLeavesTheFontMenu) {
    open_screen("key 5\nkey Esc\n");  // nothing more: the menu must not wait again
    const ::Setup before = setup;
    fonts_menu(1);
    EXPECT_EQ(
        std::memcmp(&before.soft_font_name, &setup.soft_font_name, sizeof before.soft_font_name),
        0);
}

TEST_F(FontMenu, DefaultSetsChangeAllGroupsAndTheNextEnvelopeFollows) {
    struct Row {
        const char* key;
        int soft;
        const char* symbol_set;
    };
    const Row rows[] = {{"7", 0, "\x1b(10U"}, {"8", 0, "\x1b(8U"}, {"6", 1, ""}};
    for (const Row& row : rows) {
        ASSERT_TRUE(print_envelope(false));  // the printer now holds what the fonts were
        take_printer_output();
        open_screen(std::string("key ") + row.key + "\n");
        fonts_menu(1);
        for (int g = 0; g < font_group_count; ++g)
            EXPECT_EQ(setup.font_is_soft[g], row.soft) << row.key;
        ASSERT_TRUE(print_envelope(false));
        const std::string sent = take_printer_output();
        if (row.soft) {
            // Back to the soft fonts: every file is sent again.
            for (int id = 200; id <= 203; ++id)
                EXPECT_NE(sent.find("\x1b*c" + std::to_string(id) + "D"), std::string::npos) << id;
        } else {
            EXPECT_NE(sent.find(row.symbol_set), std::string::npos) << row.key;
        }
    }
}

}  // namespace
