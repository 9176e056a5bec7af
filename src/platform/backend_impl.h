// Inside the platform layer: what each backend (window or headless) supplies. The shared
// input state (key buffer, pointer visibility and shape, the break request) lives in
// backend.cpp; backends feed it through the functions below.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/input.h"

namespace platform::detail {

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* name() const = 0;
    virtual bool headless() const = 0;
    virtual bool has_mouse() const = 0;
    // Moves waiting keys into the key buffer (at most one scripted key headless).
    virtual void poll_keys() = 0;
    // The mouse now (headless: after delivering at most one scripted mouse event).
    virtual MouseState poll_mouse() = 0;
    virtual void set_mouse_position(int x, int y) = 0;
    // One poll of a waiting loop: present, pump events, sleep (or advance virtual time) a little.
    virtual void idle() = 0;
    virtual void delay(int ms) = 0;
    virtual uint64_t now_ms() = 0;
    virtual void tone(int hz, int ms) = 0;
    virtual void present() = 0;
    virtual std::string clipboard() = 0;
    virtual void set_clipboard(const std::string& utf8) = 0;
    virtual std::string selection() = 0;  // the primary selection
};

std::unique_ptr<Backend> make_sdl_backend();  // null when no window can be opened
// Null after printing the reason when the script cannot be read or has a wrong line.
std::unique_ptr<Backend> make_headless_backend(const BackendOptions& options);

// Shared state the backends feed or read.
// A key word for the key buffer; Shift+Insert (shift_insert_word), Ctrl+V and Ctrl+Insert
// (ctrl_insert_word) become a paste or a copy as input.h says.
void push_key(uint16_t word);
// A press of the middle button: a paste of the primary selection while a field is being
// edited, else nothing.
void middle_button();
// Wheel steps: positive away from the user (Up keys), negative towards (Down keys).
void wheel(int steps);
bool key_buffer_empty();
void request_break();
const char* wait_context();
bool pointer_visible();
const uint16_t* pointer_masks();

// Composites the 16 x 16 pointer at (x, y) onto an RGB picture of the screen, the way the old
// mouse driver did it: AND with the screen mask, then XOR with the cursor mask, on colour
// indexes.
void composite_pointer(const uint8_t* indexes, uint32_t* rgb, int x, int y,
                       const uint16_t masks[32]);

}  // namespace platform::detail
