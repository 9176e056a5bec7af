/*
 * Runs the mail list menu and carries out the chosen operation: adding the shown address,
 * browsing, viewing the list file as text, choosing or creating a list, setting the add order,
 * importing addresses, and finding duplicates or checking addresses. The active list's name lives
 * in the fixed-size field setup.mail_list_name, which active_name and set_active_name read and
 * write; change_list and create_list set it and then refresh the settings panel. mail_list_menu
 * keeps the name from before the menu and clears the tags when the name afterwards differs beyond
 * case. An import reads the chosen file and the list, merges them through import_addresses (a
 * second time with cutting allowed if the user agrees), writes the list once and renumbers the
 * tags.
 */
#include "entry/mail_list_menu.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <vector>

#include "entry/address_check_dialog.h"
#include "entry/duplicates_dialog.h"
#include "entry/mail_list_browser.h"
#include "maillist/address_exchange.h"
#include "maillist/mail_list.h"
#include "maillist/text_viewer.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/disk.h"
#include "platform/program_dir.h"
#include "platform/scope_guard.h"
#include "setup/colours.h"
#include "setup/panel.h"
#include "setup/setup.h"
#include "tools/file_selector.h"
#include "ui/graphics.h"
#include "ui/help.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/mouse.h"
#include "ui/windows.h"

namespace {

// The most characters a typed name may have; it is also the input field's length, so the field
// array is one longer for its terminating zero.
constexpr size_t typed_name_limit = 8;
// The characters new_list_file_name accepts besides letters and digits; the refusal message quotes
// this same string.
const char* const other_name_characters = "_-$~!#%&'(){}^@";
// A new list's whole content; the write drops the array's own terminating zero with sizeof minus
// 1.
const char new_list_bytes[] = "*\r\n*\r\n";  // two separator lines, no record
const char import_pattern[] = "*.CSV;*.VCF;*.TXT";

// An outcome, in the setup's colours.
void message_for(const char* text, int ms) {
    use_setup_colours();
    timed_message(10, text, ms);
}

// Stops at the first zero or after file_name_size bytes, so a field with no zero still gives a
// bounded string.
std::string active_name() {
    return std::string(setup.mail_list_name, strnlen(setup.mail_list_name, file_name_size));
}

// The whole field is zeroed first and at most file_name_size - 1 bytes copied, so the name always
// ends in a zero; a longer name is cut.
void set_active_name(const std::string& name) {
    std::memset(setup.mail_list_name, 0, file_name_size);
    std::memcpy(setup.mail_list_name, name.data(),
                std::min(name.size(), size_t(file_name_size - 1)));
}

// Compares byte by byte through toupper on unsigned values; names of different lengths never
// match.
bool same_ignoring_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

void change_list() {
    std::optional<std::string> name;
    {
        // Only for the selector's call: KeepValue puts the old value back when this block ends.
        const KeepValue files_only(files_only_listing, 1);
        name = select_file(" SELECT NEW MAIL LIST ", program_file_path("*.ML"), false);
    }
    // A cancelled choice, a name too long for the field with its zero, or one that is not bare
    // leaves the active list as it was.
    if (!name || name->size() >= size_t(file_name_size) || !platform::is_bare_name(*name)) return;
    set_active_name(*name);
    refresh_settings_panel();
}

void create_list() {
    char field[typed_name_limit + 1] = {};
    int n = 0;
    {
        const AlarmColours alarm(AfterAlarm::setup_colours);
        show_message(0, 13, 0, " ENTER VALID FILENAMES ONLY: EG: SOUTHERN ", 1);
        show_message(0, 15, 0, " I WILL ADD THE '.ML' FILE EXTENSION ", 1);
        // Closes both prompts when the block ends, whatever input_window returns.
        const ScopeExit close_prompt([] {
            close_message();
            close_message();
        });
        set_ui_colours(ui_style.text_colour, platform::BLUE);
        n = input_window(WINDOW_MAIL_LIST_NAME, " ENTER FIRST 8 CHARS OF NEW MAIL LIST FILE NAME ",
                         field, typed_name_limit, 1);
    }
    // Nothing typed or a cancelled input ends here without a message.
    if (n <= 0) return;
    const std::string name = new_list_file_name(field);
    if (name.empty()) {
        // The refusal names every character a name may hold.
        const std::string refusal = std::string(" NOT A VALID NAME: UP TO 8 LETTERS, DIGITS AND ") +
                                    other_name_characters + " ";
        message_for(refusal.c_str(), 3000);
        return;
    }
    const std::string path = program_file_path(name.c_str());
    // A file of nonzero size counts as existing: it is left untouched and does not become the
    // active list.
    if (file_size(path.c_str()) != 0) {
        message_for(" THAT FILE ALREADY EXISTS! - NO PROBLEM ", 3000);
        return;
    }
    const std::vector<uint8_t> bytes(new_list_bytes, new_list_bytes + sizeof new_list_bytes - 1);
    // On a failed write the active list stays what it was.
    if (!platform::write_file_replacing(path, bytes)) {
        message_for(" UNABLE TO CREATE THIS FILE -- DISK FULL? ", 3000);
        return;
    }
    set_active_name(name);
    const std::string text = " NEW MAIL LIST FILE: " + name + " WAS CREATED ";
    message_for(text.c_str(), 2000);
    refresh_settings_panel();
}

// The bytes as text, without a copy.
std::string_view as_string(const std::vector<uint8_t>& bytes) {
    // The view points into the vector's storage, so it is valid only while that vector lives
    // unchanged.
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The import's report in the text viewer: a line per address concerned, then the outcome.
void show_import_report(const std::string& file, const MergeResult& result) {
    std::string text;
    // An error names the imported file's last 40 characters when the file itself is at fault, else
    // the active list.
    for (const std::string& line : result.reports) text += line + "\n";
    if (result.ok)
        text += active_name() + ": " + import_summary(result) + "\n";
    else
        text +=
            (result.bad_file ? text_tail(file, 40) : active_name()) + ": " + result.error + "\n";
    MemoryInput input(text);
    view_text(input, " IMPORT FROM: " + text_tail(file, 80) + " ", false);
}

bool cut_wanted() {
    const AlarmColours alarm(AfterAlarm::colours_before);
    const ShownMessage question(0, 10, 0, " CUT THEM AND IMPORT? [Y]es [N]o ");
    const uint16_t answer = wait_key_or_click();
    // Only the low byte is checked, so a click or any key other than Y or y declines.
    return (answer & 0xFF) == 'Y' || (answer & 0xFF) == 'y';
}

// Adds the addresses of a CSV or vCard file to the active list, in its add order, rewriting
// the list once; the report is shown. 1 when window 1 was used (the caller redraws).
int import_into_list() {
    // Returns 0 only when nothing was shown in window 1 (a cancelled choice or a read error);
    // every path that shows a report returns 1.
    const std::optional<std::string> file =
        select_file(" SELECT A CSV OR VCARD FILE ", import_pattern, true);
    if (!file) return 0;
    const std::string path = mail_list_path();
    std::vector<uint8_t> input, existing;
    // A list file that does not exist yet leaves existing empty; both reads stop at
    // max_address_file_bytes.
    if (path.empty() || !platform::read_file(*file, input, max_address_file_bytes) ||
        (platform::path_exists(path) &&
         !platform::read_file(path, existing, max_address_file_bytes))) {
        message_for(" ERROR: UNABLE TO READ THE FILE OR THE MAIL LIST ", 3000);
        return 0;
    }
    MergeOptions options;
    // Insert order 0 (choice 6, by date) adds at the end; any other value (choice 7) asks for
    // alphabetical placement.
    options.sorted = setup.mail_list_insert_order != 0;
    MergeResult merged = import_addresses(as_string(input), as_string(existing), options);
    // When the merge failed only because a cut is needed, the report is shown before the question,
    // and declining still returns 1 because the report used the window.
    if (!merged.ok && merged.needs_cut) {
        show_import_report(*file, merged);
        if (!cut_wanted()) return 1;
        options.cut = true;
        merged = import_addresses(as_string(input), as_string(existing), options);
    }
    // The list is written only when something was added; after a failed write the tags are not
    // renumbered, so they keep matching the unchanged list.
    if (merged.ok && merged.added > 0) {
        if (platform::write_file_replacing(
                path, std::vector<uint8_t>(merged.list.begin(), merged.list.end()))) {
            renumber_tags(merged.new_numbers);
        } else {
            merged.ok = false;
            merged.error = "cannot be written; the list is unchanged";
        }
    }
    show_import_report(*file, merged);
    return 1;
}

}  // namespace

// Upper-cases each character and adds ".ML": "south-1" gives "SOUTH-1.ML", while "a b" (space not
// allowed) and a 9-character name give an empty string; bytes from 0x80 up are refused even where
// the locale counts them as letters.
std::string new_list_file_name(std::string_view name) {
    if (name.empty() || name.size() > typed_name_limit) return {};
    std::string file;
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (!std::isalnum(c) && std::strchr(other_name_characters, ch) == nullptr) return {};
        if (c >= 0x80) return {};
        file += static_cast<char>(std::toupper(c));
    }
    return file + ".ML";
}

int mail_list_menu(int first_item) {
    const std::string kept_name = active_name();
    // The screen under the menu is saved before it opens and restored before the chosen action
    // runs.
    save_under(MENU_MAIL_LIST, 1);
    const int choice = run_menu(MENU_MAIL_LIST, first_item);
    restore_under(MENU_MAIL_LIST, 1);
    int redraw = 0;
    switch (choice) {
        case 1:
            if (setup.mail_list_insert_order == 0) {
                append_record();
            } else {
                insert_record_sorted();
            }
            // Adding a record returns at once, without the redraw flag or the tag check below.
            return 0;
        case 2: browse_mail_list(); break;
        case 3:
            view_text_file(program_file_path(active_name().c_str()));
            redraw = 1;
            break;
        case 4: change_list(); break;
        case 5: create_list(); break;
        case 6:
        case 7:
            // Choice 6 sets order 0, choice 7 sets 1; the panel is redrawn to show it.
            setup.mail_list_insert_order = choice == 6 ? 0 : 1;
            refresh_settings_panel();
            break;
        case 8: redraw = import_into_list(); break;
        case 9: browse_mail_list(1, true); break;
        case 10: find_duplicate_addresses(); break;
        case 11: redraw = check_mail_list_addresses(); break;
        // A cancelled menu or an unknown choice returns 0.
        default: return 0;
    }
    // Only a change of active list beyond case (choices 4 and 5) clears the tags, since they
    // number records of the old list.
    if (!same_ignoring_case(active_name(), kept_name)) clear_tags();
    return redraw;
}

void define_mail_list_menu() {
    define_menu(MENU_MAIL_LIST,
                {9,
                 8,
                 HELP_MAIL_LIST_MENU,
                 " SELECT MAIL LIST OPERATION ",
                 "123456789DK",
                 {" 1 - ADD the currently showing address to this MAIL LIST     ",
                  " 2 - VIEW \xFE GET \xFE TAG \xFE DELETE an Address from the MAIL LIST ",
                  " 3 - LOOK at MAIL LIST in raw ASCII TEXT format              ",
                  " 4 - CHANGE the currently active MAIL LIST                   ",
                  " 5 - CREATE a NEW MAIL LIST name                             ",
                  " 6 - FORCE MAIL LIST to add new addresses BY DATE            ",
                  " 7 - FORCE MAIL LIST to add new addresses ALPHABETICALLY     ",
                  " 8 - IMPORT addresses from a CSV or vCard file               ",
                  " 9 - LIST VIEW \xFE FIND \xFE TAG FOUND \xFE SORT by ZIP or NAME      ",
                  " D - find DUPLICATE addresses: keep one, delete or tag       ",
                  " K - CHECK the addresses (all or TAGGED) before a mailing    "}});
}

void define_mail_list_window() {
    define_window(WINDOW_MAIL_LIST_NAME,
                  {20, 10, 60, 12, HELP_MAIL_LIST_NAME, " NEW MAIL LIST NAME "});
}
