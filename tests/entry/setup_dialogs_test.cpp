// The setups dialog on the headless screen: recall, save under a description, reset, and the
// mail list tags.
#include "entry/setup_dialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/headless_screen.h"
#include "common/home_dir.h"
#include "maillist/mail_list.h"
#include "platform/disk.h"
#include "printer/printer.h"
#include "setup/panel.h"
#include "setup/setup.h"
#include "setup/setups_file.h"

namespace {

constexpr size_t descriptions_at = 69;
constexpr size_t records_at = 549;

std::vector<uint8_t> record_of(const ::Setup& s) {
    std::vector<uint8_t> b(setup_record_size);
    serialize_setup(s, b.data());
    return b;
}
std::vector<uint8_t> slot_of(const std::vector<uint8_t>& file, int n) {
    const auto start = file.begin() + static_cast<long>(records_at + setup_record_size * n);
    return {start, start + setup_record_size};
}

class SetupsDialog : public ::testing::Test {
protected:
    void SetUp() override {
        record_messages();
        path = home.path() + "TVL.OVL";
        // Slot n holds text colour n % 16 and, from slot 2 on, the mail list "OTHER.ML", so a
        // recalled slot shows which it is.
        std::vector<uint8_t> file = build_setups_file();
        for (int n = 0; n < setup_slot_count; ++n) {
            file[records_at + setup_record_size * n] = static_cast<uint8_t>(n % 16);
            if (n >= 2) std::memcpy(&file[records_at + setup_record_size * n + 439], "OTHER.ML", 9);
        }
        file[records_at + setup_record_size * 1 + 439] = 't';  // slot 1: "tVL.ML"
        ASSERT_TRUE(platform::write_file_replacing(path, file));
        load_setups_file();
        ASSERT_EQ(current_setup_number, 0);
    }
    void TearDown() override {
        set_message_listener(nullptr);
        clear_tags();
        current_setup_number = 0;
        reset_setup_to_defaults();
    }
    std::vector<uint8_t> file() const {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(platform::read_file(path, bytes));
        return bytes;
    }
    HomeDir home;
    std::string path;
};

TEST_F(SetupsDialog, SaveUnderSlotEWithAFullDescription) {
    setup.text_colour = 9;
    std::strcpy(setup.attention_line, "ATTN: ORDER DESK");
    open_screen("key 2\ntype TWENTY-THREE CHARACTERS\nkey Enter\nkey e\n");
    EXPECT_TRUE(setups_menu());
    EXPECT_EQ(current_setup_number, 4);
    const std::vector<uint8_t> after = file();
    ASSERT_EQ(after.size(), 52269u);
    const size_t at = descriptions_at + 24 * 4;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&after[at]), 23),
              "TWENTY-THREE CHARACTERS");
    EXPECT_EQ(after[at + 23], 0);
    EXPECT_EQ(slot_of(after, 4), record_of(setup));
    // The panel's setup line names slot 5 and its description.
    const std::vector<PanelLine> lines =
        build_panel_lines(setup, copies, current_setup_number, setup_descriptions[4]);
    EXPECT_EQ(lines.back().text, "SETUP NUMBER  5 : TWENTY-THREE CHARACTERS");
    EXPECT_EQ(lines.back().action, 18);
}

TEST_F(SetupsDialog, SaveEndsEarlyOnEscOrAnEmptyDescription) {
    const std::vector<uint8_t> before = file();
    const char* scripts[] = {
        "key 2\ntype NEW NAME\nkey Enter\nkey Esc\n",  // Esc at the slot list
        "key 2\nkey Enter\n",                          // empty: no slot list is shown
        "key 2\ntype NEW NAME\nkey Esc\n",
        "key Esc\n",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        open_screen(script);
        setups_menu();
        EXPECT_EQ(current_setup_number, 0);
        EXPECT_EQ(file(), before);
        EXPECT_STREQ(setup_descriptions[0], "DEFAULT SETUP 01       ");
        EXPECT_EQ(message_stack_depth(), 0);
    }
}

TEST_F(SetupsDialog, RecallWritesTheLiveSetupBackFirst) {
    std::strcpy(setup.return_addresses[0][0], "EDITED RETURN LINE");
    printer_resources_loaded = 5;
    open_screen("key 1\nkey c\n");
    EXPECT_TRUE(setups_menu());
    EXPECT_EQ(current_setup_number, 2);
    EXPECT_EQ(printer_resources_loaded, 0);  // the printer is loaded anew for the recalled setup
    EXPECT_EQ(setup.text_colour, 2);
    EXPECT_EQ(setup.return_addresses[0][0][0], 'R');  // slot 2's own address

    open_screen("key 1\nkey a\n");
    setups_menu();
    EXPECT_EQ(current_setup_number, 0);
    EXPECT_STREQ(setup.return_addresses[0][0], "EDITED RETURN LINE");
}

TEST_F(SetupsDialog, UnreadableFileKeepsTheSetupAndItsSlot) {
    setup.text_colour = 11;
    printer_resources_loaded = 5;
    platform::inject_disk_fault(path, true, false);
    open_screen("key 1\nkey d\n");
    setups_menu();
    platform::inject_disk_fault("", false, false);
    EXPECT_EQ(current_setup_number, 0);
    EXPECT_EQ(printer_resources_loaded, 5);  // what the printer holds is still the live setup's
    EXPECT_EQ(setup.text_colour, 11);
    EXPECT_EQ(shown_messages().back(), " ERROR: CAN'T READ MY TVL.OVL FILE ");
}

TEST_F(SetupsDialog, ResetWritesTheFactorySetupAndKeepsTheDescription) {
    open_screen("key 1\nkey f\n");
    setups_menu();
    ASSERT_EQ(current_setup_number, 5);
    std::strcpy(setup_descriptions[5], "KEEP THIS NAME");
    setup.printer_type = 4;
    printer_resources_loaded = 2;
    open_screen("key 3\n");
    EXPECT_TRUE(setups_menu());
    const std::vector<uint8_t> after = file();
    EXPECT_EQ(slot_of(after, 5), record_of(factory_setup()));
    EXPECT_STREQ(reinterpret_cast<const char*>(&after[descriptions_at + 24 * 5]), "KEEP THIS NAME");
    EXPECT_EQ(record_of(setup), record_of(factory_setup()));
    EXPECT_EQ(ui_style.text_colour, factory_setup().text_colour);
    EXPECT_EQ(printer_resources_loaded, 0);
}

TEST_F(SetupsDialog, TagsAreClearedOnlyForAnotherMailList) {
    struct Row {
        const char* script;
        bool tags_kept;
    } rows[] = {
        {"key 1\nkey b\n", true},   // "tVL.ML": the same list in other letter case
        {"key 1\nkey c\n", false},  // "OTHER.ML"
        {"key 1\nkey Esc\n", true},
        {"key 3\n", true},  // the factory list is "TVL.ML" too
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.script);
        current_setup_number = 0;
        ASSERT_TRUE(read_setup_slot(0));
        clear_tags();
        toggle_tag(3);
        toggle_tag(8);
        open_screen(r.script);
        setups_menu();
        EXPECT_EQ(tagged_count, r.tags_kept ? 2 : 0);
    }
    EXPECT_FALSE(mail_list_changed("TVL.ML", "tvl.ml"));
    EXPECT_TRUE(mail_list_changed("TVL.ML", "TVL2.ML"));
}

TEST(SetupSlotItem, TwentyNineCharacters) {
    EXPECT_EQ(setup_slot_item(1, "DEFAULT SETUP 01"), " A - DEFAULT SETUP 01        ");
    EXPECT_EQ(setup_slot_item(20, "TWENTY-THREE CHARACTERS"), " T - TWENTY-THREE CHARACTERS ");
    EXPECT_EQ(setup_slot_item(5, "").size(), 29u);
}

}  // namespace
