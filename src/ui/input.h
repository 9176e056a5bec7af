// One-line text fields in a titled window: insert-mode editing of a caller's buffer.
#pragma once
#include <cstdint>
#include <string_view>

// Called with every key word before the editor acts on it; non-zero means the hook consumed
// the key (the editor then only moves the caret to the start and redraws the field).
using EditKeyHook = int (*)(uint16_t key);
extern EditKeyHook edit_key_hook;
// When 1, Esc types the byte 27 into the field instead of cancelling it.
extern int escape_is_text;
// When 1, a character typed as the first key of the edit replaces the text shown (a field
// that offers a value to keep or to type over); any other first key but F1 edits the text as
// shown.
extern int typing_replaces;
// Run state back to start-up: no key hook, Esc cancels, typing edits.
void reset_input_state();

// Edits buffer (room for maxlen characters and the terminator) in window w: retitles the window
// when title is not null, widens it when the field does not fit, saves the screen under it,
// draws it and edits; with close non-zero the screen under it is put back. Returns
// strlen(buffer) after Enter or a left click, -1 after Esc or a right click.
int input_window(int w, const char* title, char* buffer, int maxlen, int close);
int edit_line(int w, char* buffer, int maxlen);

// The editing rules on their own, without the screen: the state of one field and the effect of
// one key word on it.
struct EditField {
    char* buffer;
    int maxlen;
    int pos = 0;          // caret, 0..strlen(buffer)
    bool redraw = false;  // the field must be cleared and drawn again
    bool done = false;
    bool cancelled = false;        // the last character handled was Esc
    bool replace_pending = false;  // the next typed character replaces the whole text
};
enum class EditAction { none, show_help };
EditAction apply_edit_key(EditField& field, uint16_t key, bool esc_is_text);
// Pastes UTF-8 text at the caret as typing it would: characters in code page 437, control
// characters (a tab among them) and characters the code page lacks left out, the first line
// only, as much as the field holds. True when anything was cut off (a further line, or text
// past the field's end), which the editor answers with a beep.
bool apply_paste(EditField& field, std::string_view utf8, bool esc_is_text);
