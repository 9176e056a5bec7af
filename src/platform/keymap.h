// Key words of a US PC keyboard, as the BIOS gave them: scan code x 256 + character.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

// The key word of the key that types character c (Shift applied: 'A' gives 0x1E41); bytes
// outside printable ASCII come with scan code 0, as typed on the numeric pad with Alt.
uint16_t char_key_word(uint8_t c);

// Ctrl+Insert as the enhanced PC keyboard gave it. Shift+Insert gave the word of Insert; here
// it has a word of its own that becomes a paste or that word again before the program sees
// it.
constexpr uint16_t ctrl_insert_word = 0x9200;
constexpr uint16_t shift_insert_word = 0xFF01;
constexpr uint16_t insert_word = 0x5200;
constexpr uint16_t ctrl_v_word = 0x2F16;

// The key word for a window-system key press: sym is an SDL key code, mods its SDL key
// modifiers. 0 for keys that give no word (Shift alone and the like).
uint16_t sdl_key_word(int32_t sym, uint16_t mods);
// True for Ctrl-Break (Ctrl with Pause/Break) and Ctrl-C.
bool sdl_is_break(int32_t sym, uint16_t mods);

// Turns the window system's key presses, key releases and text input into key words, as a PC
// keyboard with a national layout gave them. Characters come from the text input, mapped to
// code page 437 (keys of any layout, accents, AltGr); a press that types no text gives its
// key word (arrows, function keys, Ctrl and Alt combinations). AltGr (right Alt, or the
// layout's mode switch) is Alt only when it types nothing other than the key's own character.
// Alt held with digits on the numeric pad types the character of that number (modulo 256)
// when Alt is released, as on a PC.
class KeyTranslator {
public:
    void key_down(int32_t sym, uint16_t mods);
    void key_up(int32_t sym);
    void text(std::string_view utf8);
    // The events that came together are all handled: a press still waiting for text had none.
    void end_of_events();
    // The key words made so far, oldest first; the list is emptied.
    std::vector<uint16_t> take_words();

private:
    void push(uint16_t word);
    void flush_pending();

    std::vector<uint16_t> words_;
    bool pending_ = false;
    uint16_t pending_word_ = 0;      // the key's word without Alt
    uint16_t pending_alt_word_ = 0;  // its word with Alt, when AltGr was down; else 0
    bool drop_text_ = false;         // the press was a Ctrl or Alt combination
    int alt_code_ = -1;              // Alt with pad digits: the number so far (mod 256)
};

// The key word named in a headless script ("Enter", "F1", "Ctrl-Left", "x", ...), 0 if unknown.
uint16_t named_key_word(std::string_view name);

}  // namespace platform
