// The mail list browser: the active list's records one at a time in the destination address
// window, with buttons, letter panels for a quick search by first or last name, tags and
// deletion. The record shown last stays as the destination address.
#pragma once
#include <cstdint>

// The browser, showing record first_record (or the last, when the list is shorter) first.
void browse_mail_list(uint16_t first_record = 1);
// The two search-mode lines and the 26 letter buttons, with their click regions.
void draw_search_panel();
// The first record from first to last whose key letter is letter ('A'..'Z'), read through
// read_next_record (dest_address holds the last record read); 0 when none or first > last.
uint16_t find_next_with_letter(uint16_t first, uint16_t last, char letter);

// The browser's rules on their own.
enum class BrowserAction { none, help, leave, remove, tag, first_name, last_name, letter };
struct BrowserStep {
    BrowserAction action = BrowserAction::none;
    uint16_t record = 0;             // the current record after the key
    bool reset_letter_walk = false;  // End and Right start every letter walk afresh
};
// What a key word does on record current of count. With no record left only Enter, Esc, F1,
// the mode keys and the letters act.
BrowserStep browser_key(uint16_t key, uint16_t current, uint16_t count);

// The quick search for letter index i (0 = A): the record to show, or 0 when no record has the
// letter (the caller beeps). find(from, to, letter) finds the next record with the letter.
template <class Find>
uint16_t quick_search(int i, uint16_t count, uint16_t (&first)[26], uint16_t (&next)[26],
                      Find find) {
    if (first[i] == 0) return 0;
    if (next[i] == 0) {
        next[i] = static_cast<uint16_t>(first[i] + 1);
        return first[i];
    }
    const uint16_t r = find(next[i], count, static_cast<char>('A' + i));
    if (r != 0) {
        next[i] = static_cast<uint16_t>(r + 1);
        return r;
    }
    for (uint16_t& n : next) n = 0;
    return first[i];
}
