// A break (or Esc on a printer that stays busy) abandons a dialog: every dialog puts back what it
// borrowed on its own way out, so nothing is left for the main loop to mend.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "common/headless_screen.h"
#include "common/home_dir.h"
#include "entry/address_check_dialog.h"
#include "entry/address_entry.h"
#include "entry/duplicates_dialog.h"
#include "maillist/mail_list.h"
#include "platform/printer_port.h"
#include "platform/scope_guard.h"
#include "print/envelope_run.h"
#include "print/label_run.h"
#include "setup/setup.h"
#include "ui/help.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/mouse.h"
#include "ui/windows.h"

namespace {

// What a dialog may borrow, as it stands.
struct WindowPlace {
    int left, top, right, bottom, help_topic;
    std::string title;
    bool saved;
};

struct Borrowable {
    EditKeyHook hook;
    MenuIdleHook idle_hook;
    int messages;
    UiStyle style;
    std::vector<WindowPlace> windows;
    std::vector<bool> menu_saved;
    int escape_text, replaces, held_hidden, help_text, help_background, tagged_only;
    bool list_open;
    std::vector<uint16_t> tags;
    std::vector<std::string> destination;
};

Borrowable now() {
    Borrowable b{};
    b.hook = edit_key_hook;
    b.idle_hook = menu_idle_hook;
    b.messages = message_stack_depth();
    b.style = ui_style;
    b.escape_text = escape_is_text;
    b.replaces = typing_replaces;
    b.held_hidden = cursor_held_hidden;
    b.help_text = help_text_colour;
    b.help_background = help_background_colour;
    b.tagged_only = print_tagged_only;
    b.list_open = mail_list_file != nullptr;
    b.tags.assign(tagged_records, tagged_records + tagged_count);
    for (const WindowDescriptor& w : window_table)
        b.windows.push_back(
            {w.left, w.top, w.right, w.bottom, w.help_topic, w.title, w.saved.top_half != nullptr});
    for (const MenuDescriptor& m : menu_table) b.menu_saved.push_back(m.saved.top_half != nullptr);
    for (const auto& line : setup.dest_address) b.destination.emplace_back(line);
    return b;
}

void expect_same(const Borrowable& a, const Borrowable& b) {
    EXPECT_EQ(a.hook, b.hook);
    EXPECT_EQ(a.idle_hook, b.idle_hook);
    EXPECT_EQ(a.messages, b.messages);
    EXPECT_EQ(a.style.text_colour, b.style.text_colour);
    EXPECT_EQ(a.style.window_colour, b.style.window_colour);
    EXPECT_EQ(a.style.title_bar_colour, b.style.title_bar_colour);
    EXPECT_EQ(a.style.title_text_colour, b.style.title_text_colour);
    EXPECT_EQ(a.style.desktop_colour, b.style.desktop_colour);
    EXPECT_EQ(a.style.desktop_pattern, b.style.desktop_pattern);
    EXPECT_EQ(a.style.ui_font_kind, b.style.ui_font_kind);
    EXPECT_EQ(a.style.line_height, b.style.line_height);
    for (int w = 0; w < window_count; ++w) {
        EXPECT_EQ(a.windows[w].saved, b.windows[w].saved) << "window " << w;
        // Each user of these places or titles them as it opens them: the help window for each
        // page, the address line window for each line, the number entry window for each
        // question.
        if (w == WINDOW_HELP || w == WINDOW_ADDRESS_LINE || w == WINDOW_NUMBER_ENTRY) continue;
        EXPECT_EQ(a.windows[w].left, b.windows[w].left) << "window " << w;
        EXPECT_EQ(a.windows[w].top, b.windows[w].top) << "window " << w;
        EXPECT_EQ(a.windows[w].right, b.windows[w].right) << "window " << w;
        EXPECT_EQ(a.windows[w].bottom, b.windows[w].bottom) << "window " << w;
        EXPECT_EQ(a.windows[w].help_topic, b.windows[w].help_topic) << "window " << w;
        EXPECT_EQ(a.windows[w].title, b.windows[w].title) << "window " << w;
    }
    EXPECT_EQ(a.menu_saved, b.menu_saved);
    EXPECT_EQ(a.escape_text, b.escape_text);
    EXPECT_EQ(a.replaces, b.replaces);
    EXPECT_EQ(a.held_hidden, b.held_hidden);
    EXPECT_EQ(a.help_text, b.help_text);
    EXPECT_EQ(a.help_background, b.help_background);
    EXPECT_EQ(a.tagged_only, b.tagged_only);
    EXPECT_EQ(a.list_open, b.list_open) << "the mail list left open";
    EXPECT_EQ(a.tags, b.tags);
    EXPECT_EQ(a.destination, b.destination);
}

// The mail list the mailing dialogs open: records 1 and 3 are one address, 2 and 5 exact
// copies; record 4 has no ZIP code and record 6 a state that is no postal abbreviation.
const char* const mailing_list =
    "*\r\n*\r\nJOHN SMITH\r\n12 OAK STREET\r\nSPRINGFIELD IL 62701\r\n"
    "*\r\n*\r\nANN LEE\r\n1 ELM ST\r\nAUSTIN TX 78701\r\n"
    "*\r\n*\r\nDr. J. Smith\r\n12 Oak St.\r\nSpringfield, IL 62701-1234\r\n"
    "*\r\n*\r\nBOB CHAN\r\n5 ELM ST\r\nSPRINGFIELD\r\n"
    "*\r\n*\r\nANN LEE\r\n1 ELM ST\r\nAUSTIN TX 78701\r\n"
    "*\r\n*\r\nCARL DIAZ\r\n9 OAK AVE\r\nAUSTIN TEXAS 78701\r\n";

TEST(DialogBreak, EveryDialogPutsBackWhatItBorrowed) {
    struct Case {
        int row;
        const char* stands_for;
        const char* script;
        void (*dialog)();
        bool screen_as_before;  // nothing but the dialog's own boxes was drawn
    };
    // clang-format off
    const Case cases[] = {
        {1, "the destination's first line, erase offer shown", "break\n", enter_dest_address, false},
        {2, "the destination's second line", "key End\nkey Enter\nbreak\n", enter_dest_address,
         false},
        {3, "the attention line", "type X\nbreak\n", enter_attention_line, true},
        {4, "the return address cards", "wait 100\nbreak\n", choose_return_address, true},
        {5, "the first return address line", "key 2\nbreak\n", choose_return_address, false},
        {6, "menu two", "wait 100\nbreak\n", [] { menu_two(1); }, true},
        {7, "the attention line from menu two", "key a\nbreak\n", [] { menu_two(1); }, true},
        {8, "the exact copies' question", "break\n", find_duplicate_addresses, true},
        {9, "a group of duplicates", "key n\nwait 100\nbreak\n", find_duplicate_addresses, true},
        {10, "the question before a keep", "key n\nkey 1\nbreak\n", find_duplicate_addresses, true},
        {11, "help from a group", "key n\nkey F1\nwait 100\nbreak\n", find_duplicate_addresses,
         true},
        {12, "the check's question: all or tagged", "break\n", [] { check_mail_list_addresses(); },
         true},
        {13, "the check's report", "key a\nwait 100\nbreak\n", [] { check_mail_list_addresses(); },
         true},
        {14, "the record to open", "key a\nkey Esc\nbreak\n", [] { check_mail_list_addresses(); },
         true},
        {15, "the envelope run's question", "break\n", [] { print_mail_list_run(false); }, true},
        {16, "the report from the run's question", "key l\nwait 100\nbreak\n",
         [] { print_mail_list_run(false); }, true},
        {17, "the tagged run's question", "break\n", [] { print_mail_list_run(true); }, true},
        {18, "the label job's question", "break\n", print_mail_list_labels, true},
        {19, "the run's confirmation after P", "key p\nbreak\n", [] { print_mail_list_run(false); },
         true},
    };
    // clang-format on
    // The mailing dialogs' list, with record 4 tagged: a break leaves the tags as they were.
    // Their jobs print into the program directory, and the ports are closed before it goes.
    const HomeDir home;
    ::setenv("TARVINEL_LPT1", (home.path() + "LPT1.PCL").c_str(), 1);
    const ScopeExit close_ports([] {
        platform::printer_close_all();
        ::unsetenv("TARVINEL_LPT1");
    });
    std::filesystem::copy_file(std::string(TARVINEL_BUILD_HOME) + "/TVL.HLP",
                               home.path() + "TVL.HLP");
    std::ofstream(home.path() + "TVL.ML", std::ios::binary) << mailing_list;
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + ": " + c.stands_for);
        reset_setup_to_defaults();
        clear_tags();
        toggle_tag(4);
        open_screen(c.script);
        ui_style.title_bar_colour = platform::GREEN;
        const Borrowable before = now();
        const std::vector<uint8_t> screen = screen_copy();
        EXPECT_THROW(c.dialog(), platform::BreakRequested);
        expect_same(now(), before);
        if (c.screen_as_before) {
            EXPECT_EQ(screen_copy(), screen);
        }
    }
}

}  // namespace
