/*
 * Finds and removes repeated addresses in the active mail list. The list file is read whole into
 * ListBytes, and its exact copies are removed after one question. The records are then grouped by
 * address, and each group is drawn in the borrowed spare window from the rows duplicate_group_rows
 * builds. Every removal writes the whole list back, drops the removed records' tags and parses the
 * bytes again, so record numbers and groups are rebuilt from the file as written.
 */
#include "entry/duplicates_dialog.h"

#include <algorithm>
#include <cstdio>

#include "maillist/address_exchange.h"
#include "maillist/duplicates.h"
#include "maillist/mail_list.h"
#include "platform/backend.h"
#include "platform/disk.h"
#include "platform/scope_guard.h"
#include "setup/colours.h"
#include "ui/graphics.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/windows.h"

namespace {

// A row's width in cells: two columns of 37 with two cells between, the right one starting at cell
// 39.
constexpr int window_cells = 76;
constexpr int column_cells = 37;
constexpr int record_rows = 7;  // a record's number and its six lines
constexpr int group_keys_row = 17;
constexpr int note_row = 18;

const char* const group_keys_text =
    "1-4 KEEP IT, DELETE THE OTHERS  T TAG ALL  PGDN/PGUP GROUP  ESC";

// Only a Y or y key counts as yes; a click (key 0) or any other key is a no.
bool answered_yes(const char* question) {
    const AlarmColours alarm(AfterAlarm::colours_before);
    const ShownMessage shown(0, 10, 0, question);
    platform::set_wait_context("duplicates question");
    const uint16_t answer = wait_key_or_click();
    return answer != 0 && (key_char(answer) == 'Y' || key_char(answer) == 'y');
}

struct ListBytes {
    std::string bytes;
    std::vector<AddressRecord> records;
};

// The active list as it stands on the disk; false (the user told) when it cannot be read.
bool read_list(ListBytes& list) {
    std::vector<uint8_t> bytes;
    const std::string path = mail_list_path();
    // A file whose first byte is not a record separator is treated as unreadable, as are an empty
    // path, a failed read and an empty file.
    if (path.empty() || !platform::read_file(path, bytes, max_address_file_bytes) ||
        bytes.empty() || !is_separator_character(bytes[0])) {
        use_setup_colours();
        timed_message(10, " THE MAIL LIST CANNOT BE READ ", 3000);
        return false;
    }
    list.bytes.assign(bytes.begin(), bytes.end());
    list.records = read_address_records(list.bytes);
    return true;
}

// Writes the list without the records removed and renumbers the tags; false (the user told)
// when the list cannot be written.
bool remove_from_list(ListBytes& list, const std::vector<uint32_t>& removed) {
    // The file is replaced before anything in memory changes, so a failed write leaves the list,
    // its records and the tags as they were.
    const std::string kept = remove_records(list.bytes, removed);
    if (!platform::write_file_replacing(mail_list_path(),
                                        std::vector<uint8_t>(kept.begin(), kept.end()))) {
        use_setup_colours();
        timed_message(10, " UNABLE TO WRITE THE MAIL LIST -- DISK FULL? ", 3000);
        return false;
    }
    // Tags are forgotten only after the write succeeds, and the bytes are parsed again so record
    // numbers follow the list as written.
    forget_removed_tags(removed);
    list.bytes = kept;
    list.records = read_address_records(list.bytes);
    return true;
}

// Record numbers count from 1; 0 or a number past the end gives null.
const AddressRecord* record_numbered(const std::vector<AddressRecord>& records, uint32_t n) {
    if (n == 0 || n > records.size()) return nullptr;
    return &records[n - 1];
}

void draw_group(const ListBytes& list, const std::vector<uint32_t>& group, size_t index,
                size_t groups, const std::string& note) {
    const std::vector<std::string> rows = duplicate_group_rows(list.records, group, index, groups);
    hide_mouse();
    // Every row is written across the full window width, padded with spaces, so no text from the
    // previous group shows through.
    for (size_t r = 0; r < rows.size(); ++r)
        put_cell_text(WINDOW_SPARE, 0, static_cast<int>(r), window_cells, rows[r].c_str());
    put_cell_text(WINDOW_SPARE, 0, note_row, window_cells, note.c_str());
    show_mouse();
}

}  // namespace

std::vector<std::string> duplicate_group_rows(const std::vector<AddressRecord>& records,
                                              const std::vector<uint32_t>& group, size_t index,
                                              size_t groups) {
    // Eighteen rows, 0..17, each of 76 spaces, so replace() only overwrites and every row keeps
    // its width.
    std::vector<std::string> rows(group_keys_row + 1, std::string(window_cells, ' '));
    char head[100];
    std::snprintf(head, sizeof head, "GROUP %zu OF %zu: %zu RECORDS, THE SAME ADDRESS", index + 1,
                  groups, group.size());
    rows[0].replace(0, std::string_view(head).size(), head);
    const size_t shown = std::min(group.size(), size_t(duplicates_shown));
    for (size_t k = 0; k < shown; ++k) {
        // Records come two to a band: k 0 and 1 start at row 2, and k 2 and 3 at row 10 (2 + 7 + 1
        // blank row). An odd k takes the right column at cell 39.
        const size_t top = 2 + (k / 2) * record_rows + (k / 2);
        const size_t left = (k % 2) * (column_cells + 2);
        char title[40];
        std::snprintf(title, sizeof title, "%zu: RECORD %lu", k + 1,
                      static_cast<unsigned long>(group[k]));
        rows[top].replace(left, std::string_view(title).size(), title);
        const AddressRecord* record = record_numbered(records, group[k]);
        if (!record) continue;
        // Each line is cut to 36 cells and indented one so it stays inside its 37-cell column.
        for (size_t l = 0; l < record->lines.size() && l < 6; ++l) {
            std::string line = record->lines[l].substr(0, column_cells - 1);
            rows[top + 1 + l].replace(left + 1, line.size(), line);
        }
    }
    // Records past the first four are listed only by number on row 16, cut at the row's width.
    if (group.size() > shown) {
        std::string more = "AND RECORDS";
        for (size_t k = shown; k < group.size(); ++k) more += " " + std::to_string(group[k]);
        more.resize(std::min(more.size(), size_t(window_cells)));
        rows[group_keys_row - 1].replace(0, more.size(), more);
    }
    rows[group_keys_row].replace(0, std::string_view(group_keys_text).size(), group_keys_text);
    return rows;
}

// Example: group {12, 5, 30} with k 0 deletes {5, 30}.
std::vector<uint32_t> records_deleted_by_keep(const std::vector<uint32_t>& group, size_t k) {
    std::vector<uint32_t> removed;
    for (size_t i = 0; i < group.size(); ++i)
        if (i != k) removed.push_back(group[i]);
    std::sort(removed.begin(), removed.end());
    return removed;
}

void find_duplicate_addresses() {
    // The dialog shows its windows and messages in the setup's colours; the style it found
    // comes back however it ends.
    const KeptUiStyle kept_style;
    ListBytes list;
    if (!read_list(list)) return;
    const std::vector<uint32_t> repeats = exact_repeats(list.records);
    // Exact copies are handled first, and the groups are found afterwards from the records as they
    // then stand, so a yes here leaves fewer groups.
    if (!repeats.empty()) {
        char question[80];
        std::snprintf(question, sizeof question,
                      " %zu EXACT COPIES OF RECORDS - REMOVE THEM ALL? [Y]es [N]o ",
                      repeats.size());
        if (answered_yes(question) && remove_from_list(list, repeats)) {
            char done[60];
            std::snprintf(done, sizeof done, " %zu EXACT COPIES REMOVED ", repeats.size());
            use_setup_colours();
            timed_message(10, done, 2000);
        }
    }
    std::vector<std::vector<uint32_t>> groups = duplicate_groups(list.records);
    if (groups.empty()) {
        use_setup_colours();
        timed_message(10, " NO DUPLICATE ADDRESSES FOUND ", 3000);
        return;
    }

    // Window 12 is borrowed: its place and title, the colours and the screen under it come back
    // however the dialog ends.
    const KeepWindowPlace place(WINDOW_SPARE);
    WindowDescriptor& window = window_table[WINDOW_SPARE];
    window.left = 2;
    window.top = 6;
    window.right = 78;
    window.bottom = 27;
    window.title = " DUPLICATE ADDRESSES ";
    use_setup_colours();
    // The screen under the window is saved before the window is drawn. The restore is declared
    // after KeepWindowPlace, so it runs first, while the window still holds the borrowed place
    // that the saved area belongs to.
    save_under(WINDOW_SPARE, 0);
    const ScopeExit restore([] {
        restore_under(WINDOW_SPARE, 0);
        use_setup_colours();
    });
    draw_window(WINDOW_SPARE);
    size_t index = 0;
    std::string note;
    for (;;) {
        const std::vector<uint32_t>& group = groups[index];
        // The note is drawn once and then cleared, so it shows only until the next key.
        draw_group(list, group, index, groups.size(), note);
        note.clear();
        platform::set_wait_context("duplicate addresses");
        const uint16_t key = wait_key_or_click();
        // A left click does nothing; it is waited up so the next wait starts with the button
        // released. A right click leaves, like Esc.
        if (key == 0) {
            const bool right = right_button_down() != 0;
            wait_buttons_released();
            if (right) return;
            continue;
        }
        const uint8_t c = key_char(key);
        if (c == KEY_ESC || c == KEY_ENTER) return;
        if (key == KEY_F1) {
            show_help(HELP_MAIL_LIST_MENU);
        } else if (key == KEY_PGDN || key == KEY_DOWN) {
            // Paging stops at the first and last groups instead of wrapping.
            if (index + 1 < groups.size()) ++index;
        } else if (key == KEY_PGUP || key == KEY_UP) {
            if (index > 0) --index;
        } else if (c == 'T' || c == 't') {
            int added = 0;
            // Tags each record of the group that is not yet tagged, skipping numbers a tag cannot
            // hold and adding none once tagged_count reaches max_tagged_records. The note reports
            // how many were added and the new total.
            for (const uint32_t n : group)
                if (n <= max_record_count && !is_tagged(static_cast<uint16_t>(n)) &&
                    tagged_count < max_tagged_records) {
                    toggle_tag(static_cast<uint16_t>(n));
                    ++added;
                }
            note = std::to_string(added) + " RECORDS TAGGED; " + std::to_string(tagged_count) +
                   " TAGGED IN ALL";
        } else if (c >= '1' && c <= '0' + std::min<int>(duplicates_shown, int(group.size()))) {
            const size_t k = static_cast<size_t>(c - '1');
            const std::vector<uint32_t> removed = records_deleted_by_keep(group, k);
            char question[90];
            std::snprintf(question, sizeof question,
                          " KEEP RECORD %lu AND DELETE %zu OTHERS? [Y]es [N]o ",
                          static_cast<unsigned long>(group[k]), removed.size());
            if (!answered_yes(question)) continue;
            if (!remove_from_list(list, removed)) continue;
            // After a delete the groups are found again from the list as written, and the index is
            // held to the last group: at group 4 of 4 with 3 groups left, group 3 shows next.
            groups = duplicate_groups(list.records);
            if (groups.empty()) {
                timed_message(10, " NO DUPLICATE ADDRESSES LEFT ", 2000);
                return;
            }
            index = std::min(index, groups.size() - 1);
            note = std::to_string(removed.size()) + " RECORDS DELETED";
        }
    }
}
