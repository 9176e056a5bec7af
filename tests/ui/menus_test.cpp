#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <set>
#include <string>

#include "common/headless_screen.h"
#include "platform/program_dir.h"
#include "ui/menus.h"

namespace {

// Every menu definition keeps the rules its drawing and loop rely on.
TEST(MenuTable, EveryMenuIsWellFormed) {
    open_screen("");
    for (int m = 0; m < menu_count; ++m) {
        SCOPED_TRACE("menu " + std::to_string(m));
        MenuDescriptor& menu = menu_table[m];
        ASSERT_LE(menu.count(), 20);
        ASSERT_GE(menu.hot_keys.size(), static_cast<size_t>(menu.count()));
        std::set<char> keys;
        for (int i = 0; i < menu.count(); ++i) {
            const std::string& item = menu.items[i];
            EXPECT_EQ(item.size(), menu.items[0].size()) << "item " << i + 1;
            // The item shows its hot key as its second character.
            ASSERT_GE(item.size(), 2u);
            EXPECT_EQ(item[1], menu.hot_keys[i]) << "item " << i + 1;
            EXPECT_TRUE(keys.insert(static_cast<char>(std::toupper(menu.hot_keys[i]))).second)
                << "hot key used twice: " << menu.hot_keys[i];
        }
        EXPECT_GT(menu.help_topic, 0);
        if (menu.count() == 0) continue;
        menu_geometry(m);
        const PixelRect box = last_outer_rect;
        EXPECT_GE(box.left, 0);
        EXPECT_GE(box.top, 0);
        EXPECT_LE(box.right, max_x);
        EXPECT_LE(box.bottom, max_y);
        // The box holds exactly one text row per item, as wide as the items.
        EXPECT_EQ(last_client_rect.bottom - last_client_rect.top + 1,
                  menu.count() * ui_style.line_height);
        EXPECT_EQ(last_client_rect.right - last_client_rect.left + 1,
                  static_cast<int>(menu.items[0].size()) * ui_style.char_width);
    }
}

struct LoopCase {
    int row;
    const char* stands_for;
    int menu;
    int current;
    // ITEM2 / TITLE stand for a pixel of item line 2 / of the title bar. A click waits a little
    // first: one that comes while the menu opens is taken as the click that opened it.
    std::string script;
    int expected;
};

std::string place_clicks(std::string script, int menu) {
    menu_geometry(menu);
    const PixelRect client = last_client_rect;
    const int x = (client.left + client.right) / 2;
    const std::string item2 =
        std::to_string(x) + " " +
        std::to_string(client.top + ui_style.line_height + ui_style.line_height / 2);
    const std::string title =
        std::to_string(x) + " " +
        std::to_string(last_outer_rect.top + ui_style.frame_width + ui_style.title_bar_height / 2);
    for (size_t at; (at = script.find("ITEM2")) != std::string::npos;) script.replace(at, 5, item2);
    for (size_t at; (at = script.find("TITLE")) != std::string::npos;) script.replace(at, 5, title);
    return script;
}

TEST(MenuLoop, KeysAndClicksGiveTheirResults) {
    const LoopCase cases[] = {
        {1, "hot key, lower case, no Enter", 0, 1, "type q\n", 11},
        {2, "Up on item 1 stays there", 0, 1, "key Up\nkey Enter\n", 1},
        {3, "Down on the last item stays there", 0, 11, "key Down\nkey Enter\n", 11},
        {4, "PgDn goes to the first item", 0, 5, "key PgDn\nkey Enter\n", 1},
        {5, "PgUp goes to the first item", 0, 7, "key PgUp\nkey Space\n", 1},
        {6, "Down twice then Enter", 0, 1, "key Down\nkey Down\nkey Enter\n", 3},
        {7, "hot keys past the item count do nothing", 5, 1, "type I\ntype J\ntype H\n", 8},
        {8, "F4 outside the main menu is ignored", 1, 1, "key F4\nkey Esc\n", 27},
        {9, "F4 in the main menu", 0, 1, "key F4\n", 62},
        {10, "F7 in the main menu", 0, 1, "key F7\n", 65},
        {11, "right button", 0, 3, "wait 100\nrclick\n", 27},
        {12, "click on the title bar does nothing", 0, 1,
         "wait 100\nclick TITLE\nkey Down\nkey Enter\n", 2},
        {13, "click on item line 2", 0, 5, "wait 100\nclick ITEM2\n", 2},
        {14, "click on item line 2 of another menu", 16, 1, "wait 100\nclick ITEM2\n", 2},
        {15, "a key without a meaning does nothing", 0, 4, "type z\nkey Home\nkey Enter\n", 4},
        {16, "a highlight asked past the last item stays on the menu", 0, 62, "key Enter\n", 11},
        {17, "digit hot key", 21, 1, "type 4\n", 4},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + ": " + c.stands_for);
        open_screen("");
        open_screen(place_clicks(c.script, c.menu));
        save_under(c.menu, 1);
        EXPECT_EQ(run_menu(c.menu, c.current), c.expected);
        EXPECT_EQ(current_menu, c.menu);
        EXPECT_EQ(current_help_topic, menu_table[c.menu].help_topic);
        restore_under(c.menu, 1);
        EXPECT_FALSE(platform::key_waiting()) << "the menu left keys unread";
    }
}

int hook_calls = 0;
int hook_backs_out() { return ++hook_calls >= 3 ? 27 : 0; }

TEST(MenuLoop, IdleHookResultEndsTheMenu) {
    open_screen("wait 60000\nkey x\n");  // input that comes too late: the hook ends the menu first
    hook_calls = 0;
    menu_idle_hook = hook_backs_out;
    EXPECT_EQ(run_menu(0, 1), 27);
    menu_idle_hook = nullptr;
    EXPECT_EQ(hook_calls, 3);
}

std::string last_message;
void keep_message(const char* text) { last_message = text; }

TEST(MenuLoop, F2ShowsTheMemoryAndTheMenuStays) {
    open_screen("key F2\nkey Enter\n");
    set_message_listener(keep_message);
    last_message.clear();
    const std::vector<uint8_t> before = screen_copy();
    save_under(1, 1);
    EXPECT_EQ(run_menu(1, 4), 4);
    restore_under(1, 1);
    set_message_listener(nullptr);
    ASSERT_EQ(last_message.rfind("MEMORY ", 0), 0u) << last_message;
    EXPECT_GT(std::strtoull(last_message.c_str() + 7, nullptr, 10), 0u);
    EXPECT_EQ(message_stack_depth(), 0);
    EXPECT_TRUE(same_area(before, screen_copy(), {0, 0, 639, 479}));
}

TEST(MenuLoop, F1AndF3OpenTheirBoxesAndTheMenuStays) {
    setenv("TARVINEL_HOME", TARVINEL_BUILD_HOME, 1);
    set_program_directory(TARVINEL_EXE);
    // The help viewer drops a key that is already waiting as it closes: F3 comes a little later.
    open_screen("key F1\nkey Esc\nwait 100\nkey F3\nkey Esc\nkey Down\nkey Enter\n");
    const std::vector<uint8_t> before = screen_copy();
    save_under(0, 1);
    EXPECT_EQ(run_menu(0, 1), 2);
    EXPECT_EQ(current_help_topic, menu_table[0].help_topic);
    restore_under(0, 1);
    EXPECT_TRUE(same_area(before, screen_copy(), {0, 0, 639, 479}));
}

TEST(MenuLoop, TheMenuIsDrawnWithItsItemHighlighted) {
    open_screen("key Down\nkey Enter\n");
    save_under(0, 1);
    EXPECT_EQ(run_menu(0, 1), 2);
    menu_geometry(0);
    const PixelRect c = last_client_rect;
    // The chosen item keeps the bar (filled in the text colour); the others are plain.
    const uint8_t* fb = platform::framebuffer();
    auto at = [&](int x, int y) { return fb[y * platform::screen_width + x]; };
    EXPECT_EQ(at(c.right - 1, c.top + ui_style.line_height + 1), ui_style.text_colour);
    EXPECT_EQ(at(c.right - 1, c.top + 1), ui_style.window_colour);
    restore_under(0, 1);
}

}  // namespace

namespace {

// The custom size's fraction menus: item A has no fraction name, and every ".nnn" stands in
// the same column.
TEST(MenuTable, FractionMenusLineUpTheirFractions) {
    struct Case {
        int menu;
        const char* first_item;
        const char* last_item;
    };
    const Case cases[] = {
        {5, " A -          .000          ", " H - 7/8      .875          "},
        {7, " A -          .000         ", " H - 7/8      .875         "},
    };
    open_screen("");
    for (const Case& c : cases) {
        SCOPED_TRACE("menu " + std::to_string(c.menu));
        const MenuDescriptor& menu = menu_table[c.menu];
        ASSERT_EQ(menu.count(), 8);
        EXPECT_EQ(menu.items[0], c.first_item);
        EXPECT_EQ(menu.items[7], c.last_item);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(menu.items[i].find('.'), 14u) << "item " << i + 1;
            const std::string fractions = ".000.125.250.375.500.625.750.875";
            EXPECT_EQ(menu.items[i].substr(14, 4), fractions.substr(static_cast<size_t>(i) * 4, 4))
                << "item " << i + 1;
        }
    }
}

}  // namespace
