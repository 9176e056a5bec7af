#include "platform/keymap.h"

#include <SDL_keycode.h>

#include "platform/text.h"

#include <cctype>
#include <string>

namespace platform {
namespace {

// Scan codes of the US keyboard's character keys, unshifted and shifted.
struct CharKey {
    uint8_t scan;
    char plain;
    char shifted;
};
constexpr CharKey char_keys[] = {
    {0x02, '1', '!'}, {0x03, '2', '@'},  {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'}, {0x08, '7', '&'},  {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'}, {0x0D, '=', '+'},  {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'},
    {0x13, 'r', 'R'}, {0x14, 't', 'T'},  {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'},
    {0x18, 'o', 'O'}, {0x19, 'p', 'P'},  {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'}, {0x20, 'd', 'D'},  {0x21, 'f', 'F'}, {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
    {0x24, 'j', 'J'}, {0x25, 'k', 'K'},  {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'},
    {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'}, {0x30, 'b', 'B'},  {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'},
    {0x34, '.', '>'}, {0x35, '/', '?'},  {0x39, ' ', ' '},
};

const CharKey* find_plain(int32_t sym) {
    for (const CharKey& k : char_keys)
        if (k.plain == sym) return &k;
    return nullptr;
}

uint16_t word(int scan, int ch) { return static_cast<uint16_t>((scan << 8) | (ch & 0xFF)); }

// Keys without a character: plain, with Ctrl.
struct FunctionKey {
    int32_t sym;
    uint16_t plain;
    uint16_t ctrl;
};
constexpr FunctionKey function_keys[] = {
    {SDLK_HOME, 0x4700, 0x7700},   {SDLK_UP, 0x4800, 0x4800},       {SDLK_PAGEUP, 0x4900, 0x8400},
    {SDLK_LEFT, 0x4B00, 0x7300},   {SDLK_RIGHT, 0x4D00, 0x7400},    {SDLK_END, 0x4F00, 0x7500},
    {SDLK_DOWN, 0x5000, 0x5000},   {SDLK_PAGEDOWN, 0x5100, 0x7600}, {SDLK_INSERT, 0x5200, 0x9200},
    {SDLK_DELETE, 0x5300, 0x5300},
};

// The numeric pad: the key's scan code, its character with Num Lock, its key without.
struct PadKey {
    int32_t sym;
    uint8_t scan;
    char digit;
    int32_t without_num_lock;
};
constexpr PadKey pad_keys[] = {
    {SDLK_KP_7, 0x47, '7', SDLK_HOME},
    {SDLK_KP_8, 0x48, '8', SDLK_UP},
    {SDLK_KP_9, 0x49, '9', SDLK_PAGEUP},
    {SDLK_KP_4, 0x4B, '4', SDLK_LEFT},
    {SDLK_KP_5, 0x4C, '5', 0},
    {SDLK_KP_6, 0x4D, '6', SDLK_RIGHT},
    {SDLK_KP_1, 0x4F, '1', SDLK_END},
    {SDLK_KP_2, 0x50, '2', SDLK_DOWN},
    {SDLK_KP_3, 0x51, '3', SDLK_PAGEDOWN},
    {SDLK_KP_0, 0x52, '0', SDLK_INSERT},
    {SDLK_KP_PERIOD, 0x53, '.', SDLK_DELETE},
};

// Script names of keys that have no character of their own.
struct NamedKey {
    const char* name;
    uint16_t word;
};
constexpr NamedKey named_keys[] = {
    {"enter", 0x1C0D},
    {"esc", 0x011B},
    {"tab", 0x0F09},
    {"backspace", 0x0E08},
    {"space", 0x3920},
    {"delete", 0x5300},
    {"del", 0x5300},
    {"insert", 0x5200},
    {"ins", 0x5200},
    {"home", 0x4700},
    {"end", 0x4F00},
    {"pgup", 0x4900},
    {"pgdn", 0x5100},
    {"up", 0x4800},
    {"down", 0x5000},
    {"left", 0x4B00},
    {"right", 0x4D00},
    {"ctrl-left", 0x7300},
    {"ctrl-right", 0x7400},
    {"ctrl-home", 0x7700},
    {"ctrl-end", 0x7500},
    {"ctrl-pgup", 0x8400},
    {"ctrl-pgdn", 0x7600},
    {"shift-tab", 0x0F00},
    {"shift-insert", shift_insert_word},
    {"ctrl-insert", ctrl_insert_word},
};

}  // namespace

uint16_t char_key_word(uint8_t c) {
    for (const CharKey& k : char_keys) {
        if (k.plain == static_cast<char>(c)) return word(k.scan, c);
        if (k.shifted == static_cast<char>(c)) return word(k.scan, c);
    }
    if (c == 13) return 0x1C0D;
    if (c == 27) return 0x011B;
    if (c == 8) return 0x0E08;
    if (c == 9) return 0x0F09;
    return c;
}

uint16_t sdl_key_word(int32_t sym, uint16_t mods) {
    const bool shift = mods & KMOD_SHIFT;
    const bool ctrl = mods & KMOD_CTRL;
    const bool alt = mods & KMOD_ALT;

    for (const PadKey& k : pad_keys) {
        if (k.sym != sym) continue;
        if ((mods & KMOD_NUM) && !shift) return word(k.scan, k.digit);
        if (k.without_num_lock == 0) return word(k.scan, 0);
        sym = k.without_num_lock;
        break;
    }
    if (sym == SDLK_INSERT && shift && !ctrl && !alt) return shift_insert_word;
    for (const FunctionKey& k : function_keys)
        if (k.sym == sym) return ctrl ? k.ctrl : k.plain;
    if (sym >= SDLK_F1 && sym <= SDLK_F10) {
        int n = sym - SDLK_F1;
        if (alt) return word(0x68 + n, 0);
        if (ctrl) return word(0x5E + n, 0);
        if (shift) return word(0x54 + n, 0);
        return word(0x3B + n, 0);
    }
    if (sym == SDLK_F11) return 0x8500;
    if (sym == SDLK_F12) return 0x8600;
    switch (sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return ctrl ? 0x1C0A : 0x1C0D;
        case SDLK_ESCAPE: return 0x011B;
        case SDLK_BACKSPACE: return ctrl ? 0x0E7F : 0x0E08;
        case SDLK_TAB: return shift ? 0x0F00 : 0x0F09;
        case SDLK_KP_DIVIDE: return 0x352F;
        case SDLK_KP_MULTIPLY: return 0x372A;
        case SDLK_KP_MINUS: return 0x4A2D;
        case SDLK_KP_PLUS: return 0x4E2B;
        default: break;
    }
    const CharKey* key = find_plain(sym);
    if (!key) return 0;
    const bool letter = key->plain >= 'a' && key->plain <= 'z';
    if (alt) return word(key->scan, 0);
    if (ctrl) return letter ? word(key->scan, key->plain - 'a' + 1) : 0;
    bool upper = shift;
    if (letter && (mods & KMOD_CAPS)) upper = !upper;
    return word(key->scan, upper ? key->shifted : key->plain);
}

bool sdl_is_break(int32_t sym, uint16_t mods) {
    if (!(mods & KMOD_CTRL)) return false;
    return sym == SDLK_PAUSE || sym == SDLK_c;
}

namespace {

int pad_digit(int32_t sym) {
    for (const PadKey& k : pad_keys)
        if (k.sym == sym && k.digit >= '0' && k.digit <= '9') return k.digit - '0';
    return -1;
}

uint8_t lower(uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c; }

}  // namespace

void KeyTranslator::push(uint16_t word) {
    if (word != 0) words_.push_back(word);
}

void KeyTranslator::flush_pending() {
    if (pending_) push(pending_alt_word_ != 0 ? pending_alt_word_ : pending_word_);
    pending_ = false;
}

void KeyTranslator::key_down(int32_t sym, uint16_t mods) {
    flush_pending();
    drop_text_ = false;
    const bool ctrl = mods & KMOD_CTRL;
    const bool left_alt = mods & KMOD_LALT;
    const bool alt_gr = (mods & (KMOD_RALT | KMOD_MODE)) && !left_alt;
    if ((mods & KMOD_ALT) && !ctrl) {
        const int digit = pad_digit(sym);
        if (digit >= 0) {
            alt_code_ = ((alt_code_ < 0 ? 0 : alt_code_) * 10 + digit) % 256;
            drop_text_ = true;
            return;
        }
    }
    if (ctrl || left_alt) {
        push(sdl_key_word(sym, mods));
        drop_text_ = true;  // the window system may still send the key's letter as text
        return;
    }
    const uint16_t plain = sdl_key_word(sym, static_cast<uint16_t>(mods & ~(KMOD_ALT | KMOD_MODE)));
    const uint8_t c = static_cast<uint8_t>(plain & 0xFF);
    if (c >= 0x20 && c < 0x7F) {
        // A character key: its text follows, in the layout's own character.
        pending_ = true;
        pending_word_ = plain;
        pending_alt_word_ =
            alt_gr ? sdl_key_word(sym, static_cast<uint16_t>((mods & ~KMOD_MODE) | KMOD_LALT)) : 0;
        return;
    }
    push(alt_gr ? sdl_key_word(sym, static_cast<uint16_t>((mods & ~KMOD_MODE) | KMOD_LALT))
                : plain);
}

void KeyTranslator::key_up(int32_t sym) {
    if (sym != SDLK_LALT && sym != SDLK_RALT && sym != SDLK_MODE) return;
    if (alt_code_ > 0) push(static_cast<uint16_t>(alt_code_));
    alt_code_ = -1;
}

void KeyTranslator::text(std::string_view utf8) {
    if (drop_text_) {
        drop_text_ = false;
        pending_ = false;
        return;
    }
    const std::vector<uint32_t> chars = decode_utf8(utf8);
    if (pending_ && chars.size() == 1 && chars[0] < 0x80) {
        const uint8_t typed = static_cast<uint8_t>(chars[0]);
        const uint8_t key = static_cast<uint8_t>(pending_word_ & 0xFF);
        // AltGr that types the key's own letter is plain Alt (a US layout's right Alt).
        if (pending_alt_word_ != 0 && lower(typed) == lower(key)) {
            flush_pending();
            return;
        }
        // The key's own character keeps the key's scan code (the numeric pad's, say).
        if (typed == key) {
            pending_alt_word_ = 0;
            flush_pending();
            return;
        }
    }
    pending_ = false;
    for (uint32_t cp : chars) {
        const uint8_t c = unicode_to_cp437(cp);
        if (c != 0) push(char_key_word(c));
    }
}

void KeyTranslator::end_of_events() {
    flush_pending();
    drop_text_ = false;
}

std::vector<uint16_t> KeyTranslator::take_words() {
    std::vector<uint16_t> out;
    out.swap(words_);
    return out;
}

uint16_t named_key_word(std::string_view name) {
    if (name.size() == 1) return char_key_word(static_cast<uint8_t>(name[0]));
    std::string lower;
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const NamedKey& k : named_keys)
        if (lower == k.name) return k.word;
    if (lower.size() >= 2 && lower[0] == 'f') {
        int n = 0;
        for (size_t i = 1; i < lower.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(lower[i]))) return 0;
            n = n * 10 + (lower[i] - '0');
            if (n > 12) return 0;
        }
        if (n >= 1 && n <= 10) return word(0x3B + n - 1, 0);
        if (n == 11) return 0x8500;
        if (n == 12) return 0x8600;
        return 0;
    }
    // Ctrl-A .. Ctrl-Z and Alt-A .. Alt-Z.
    if (lower.size() == 6 && (lower.starts_with("ctrl-"))) {
        const CharKey* key = find_plain(lower[5]);
        if (key && lower[5] >= 'a' && lower[5] <= 'z') return word(key->scan, lower[5] - 'a' + 1);
    }
    if (lower.size() == 5 && lower.starts_with("alt-")) {
        const CharKey* key = find_plain(lower[4]);
        if (key && lower[4] >= 'a' && lower[4] <= 'z') return word(key->scan, 0);
    }
    return 0;
}

}  // namespace platform
