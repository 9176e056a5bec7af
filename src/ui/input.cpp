#include "ui/input.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/keymap.h"
#include "platform/scope_guard.h"
#include "platform/text.h"
#include "ui/graphics.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/windows.h"

EditKeyHook edit_key_hook = nullptr;
int escape_is_text = 0;
int typing_replaces = 0;

namespace {

bool is_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

void remove_at(char* buffer, int at) {
    const int length = static_cast<int>(std::strlen(buffer));
    std::memmove(buffer + at, buffer + at + 1, static_cast<size_t>(length - at));
}

void insert_char(EditField& field, char c) {
    const int length = static_cast<int>(std::strlen(field.buffer));
    if (field.pos != length) field.redraw = true;
    if (length >= field.maxlen) return;  // a full field refuses further characters
    std::memmove(field.buffer + field.pos + 1, field.buffer + field.pos,
                 static_cast<size_t>(length - field.pos + 1));
    field.buffer[field.pos] = c;
    ++field.pos;
}

// Waits for a key word, or for a click: the left button (once released) gives Enter, the
// right button Esc, and a click ends the edit. Both buttons are judged from one reading of
// the mouse per poll.
uint16_t wait_field_event(bool& ends) {
    for (;;) {
        if (platform::key_waiting()) {
            const uint16_t key = platform::read_key();
            if (key != 0) return key;
            continue;
        }
        platform::MouseState m = platform::mouse_read();
        if (has_mouse && (m.left || m.right)) {
            const bool left = m.left;
            while (m.left || m.right) {
                platform::idle();
                m = platform::mouse_read();
            }
            ends = true;
            return left ? KEY_ENTER : KEY_ESC;
        }
        platform::idle();
    }
}

}  // namespace

EditAction apply_edit_key(EditField& field, uint16_t key, bool esc_is_text) {
    const unsigned character = key & 0xFF;
    if (key == KEY_F1) return EditAction::show_help;  // help leaves the field as it is
    const bool typed = (character >= 32 && character != 127 && character != 255) ||
                       (character == 27 && esc_is_text);
    if (std::exchange(field.replace_pending, false) && typed) {
        std::memset(field.buffer, 0, static_cast<size_t>(field.maxlen));
        field.pos = 0;
        field.redraw = true;
    }
    const int length = static_cast<int>(std::strlen(field.buffer));
    if (character == 0) {
        switch (key) {
            case KEY_HOME: field.pos = 0; return EditAction::none;
            case KEY_END: field.pos = length; return EditAction::none;
            case KEY_LEFT: field.pos = std::max(field.pos - 1, 0); return EditAction::none;
            case KEY_RIGHT: field.pos = std::min(field.pos + 1, length); return EditAction::none;
            case KEY_CTRL_LEFT:
                if (field.pos > 0) {
                    do {
                        --field.pos;
                    } while (field.pos > 0 && !(field.buffer[field.pos - 1] == ' ' &&
                                                is_word_char(field.buffer[field.pos])));
                }
                return EditAction::none;
            case KEY_CTRL_RIGHT:
                if (field.pos < length) {
                    do {
                        ++field.pos;
                    } while (field.pos < length && !(is_word_char(field.buffer[field.pos]) &&
                                                     field.buffer[field.pos - 1] == ' '));
                }
                return EditAction::none;
            case KEY_DELETE: break;  // handled as the character 127 below
            default: return EditAction::none;
        }
    }
    const unsigned c = character == 0 ? 127 : character;
    field.cancelled = false;
    if (c == 25) {  // Ctrl-Y
        std::memset(field.buffer, 0, static_cast<size_t>(field.maxlen));
        field.pos = 0;
        field.redraw = true;
    } else if (c == 27 && !esc_is_text) {
        field.done = true;
        field.cancelled = true;
    } else if (c == 13) {
        field.done = true;
    } else if (c == 8) {
        if (field.pos > 0) {
            remove_at(field.buffer, field.pos - 1);
            --field.pos;
            field.redraw = true;
        }
    } else if (c == 127) {
        if (field.pos < length) remove_at(field.buffer, field.pos);
        field.redraw = true;
    } else if (c == 27 || (c >= 32 && c != 255)) {
        insert_char(field, static_cast<char>(c));
        field.cancelled = c == 27;
    }
    return EditAction::none;
}

bool apply_paste(EditField& field, std::string_view utf8, bool esc_is_text) {
    const std::vector<uint32_t> chars = platform::decode_utf8(utf8);
    size_t i = 0;
    for (; i < chars.size() && chars[i] != '\r' && chars[i] != '\n'; ++i) {
        const uint8_t c = platform::unicode_to_cp437(chars[i]);
        if (c == 0) continue;
        const bool full = static_cast<int>(std::strlen(field.buffer)) >= field.maxlen;
        if (full && !field.replace_pending) break;
        apply_edit_key(field, platform::char_key_word(c), esc_is_text);
    }
    // Line breaks at the very end (text copied with its line) lose nothing.
    for (; i < chars.size(); ++i) {
        if (chars[i] != '\r' && chars[i] != '\n') return true;
    }
    return false;
}

int edit_line(int w, char* buffer, int maxlen) {
    if (w < 0 || w >= window_count) return -1;
    const WindowDescriptor& d = window_table[w];
    // Shift+Insert, Ctrl+V and the middle button paste into this field.
    const ScopeExit paste_back(
        [was = platform::paste_target()] { platform::set_paste_target(was); });
    platform::set_paste_target(true);
    EditField field{buffer, maxlen};
    field.replace_pending = typing_replaces != 0;
    set_window_cursor(w, 0, 0);
    window_print_line(w, buffer);
    field.pos = static_cast<int>(std::strlen(buffer));
    int caret_x = -1;
    while (!field.done) {
        if (field.redraw) {
            clear_window(w);
            caret_x = -1;
            field.redraw = false;
        }
        const int x = (d.left + field.pos) * ui_style.char_width - 1;
        const int y = d.top * ui_style.line_height;
        hide_mouse();
        if (caret_x >= 0 && caret_x != x) {
            platform::set_colour(ui_style.window_colour);
            platform::line(caret_x, y, caret_x, y + ui_style.line_height - 1);
        }
        set_window_cursor(w, 0, 0);
        window_print_line(w, buffer);
        platform::set_colour(ui_style.text_colour);
        platform::line(x, y, x, y + ui_style.line_height - 1);
        caret_x = x;
        show_mouse();

        // A left click accepts like Enter, a right click cancels like Esc; either ends the edit.
        bool ends = false;
        const uint16_t key = wait_field_event(ends);
        if (edit_key_hook && edit_key_hook(key) != 0) {
            field.pos = 0;
            field.redraw = true;
        } else if (key == platform::paste_key_word || key == platform::selection_paste_key_word) {
            const std::string text = key == platform::paste_key_word ? platform::clipboard_text()
                                                                     : platform::selection_text();
            if (apply_paste(field, text, escape_is_text != 0)) beep_refused();
            field.redraw = true;
        } else if (apply_edit_key(field, key, escape_is_text != 0) == EditAction::show_help) {
            show_help(current_help_topic);
        }
        if (ends) field.done = true;
    }
    return field.cancelled ? -1 : static_cast<int>(std::strlen(buffer));
}

int input_window(int w, const char* title, char* buffer, int maxlen, int close) {
    if (w < 0 || w >= window_count) return -1;
    WindowDescriptor& d = window_table[w];
    if (title != nullptr) d.title = title;
    const int need = std::max(static_cast<int>(d.title.size()) + 1, maxlen);
    if (d.right - d.left < need) {
        d.left = (80 - need) / 2;
        d.right = d.left + need;
    }
    hide_mouse();
    save_under(w, 0);
    // Left open on purpose when close is 0: the caller closes the window.
    const ScopeExit put_back([w, close] {
        if (close) restore_under(w, 0);
        show_mouse();
    });
    draw_window(w);
    return edit_line(w, buffer, maxlen);
}

void reset_input_state() {
    edit_key_hook = nullptr;
    escape_is_text = 0;
    typing_replaces = 0;
}
