// The chosen backend and the input state shared by both backends; the functions of input.h,
// clock.h and backend.h dispatch to the backend from here.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <vector>

#include "platform/backend_impl.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/keymap.h"
#include "platform/printer_port.h"

namespace platform {
namespace detail {
namespace {

struct InputState {
    std::unique_ptr<Backend> backend;
    std::deque<uint16_t> keys;
    bool break_pending = false;
    bool breaks_ignored = false;
    bool pointer_visible = false;
    // No shape until the program gives one: every pixel of the screen shows through.
    uint16_t masks[32] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                          0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    std::string wait_context = "start-up";
    bool paste_target = false;
    CopyHandler copy_handler = nullptr;
};
InputState input;

}  // namespace

// Ctrl-Break surfaces at the next input or wait call, like the old break check.
static void check_break() {
    if (input.break_pending) {
        input.break_pending = false;
        throw BreakRequested{};
    }
}

static void buffer_key(uint16_t word) {
    // The old BIOS buffer held 15 keys; further keys were dropped with a beep.
    if (input.keys.size() < 15) input.keys.push_back(word);
}

void push_key(uint16_t word) {
    if (word == ctrl_insert_word) {
        if (CopyHandler handler = input.copy_handler) handler();
        return;
    }
    if (word == shift_insert_word || word == ctrl_v_word) {
        if (input.paste_target)
            word = paste_key_word;
        else if (word == shift_insert_word)
            word = insert_word;
    }
    buffer_key(word);
}

void middle_button() {
    if (input.paste_target) buffer_key(selection_paste_key_word);
}

void wheel(int steps) {
    for (; steps > 0; --steps) buffer_key(0x4800);  // Up
    for (; steps < 0; ++steps) buffer_key(0x5000);  // Down
}
bool key_buffer_empty() { return input.keys.empty(); }
void request_break() {
    if (input.breaks_ignored) return;
    input.break_pending = true;
    input.keys.clear();  // the break handler emptied the key buffer
}
const char* wait_context() { return input.wait_context.c_str(); }
bool pointer_visible() { return input.pointer_visible; }
const uint16_t* pointer_masks() { return input.masks; }

void composite_pointer(const uint8_t* indexes, uint32_t* rgb, int x, int y,
                       const uint16_t masks[32]) {
    const uint32_t* pal = palette();
    for (int row = 0; row < 16; ++row) {
        int sy = y + row;
        if (sy < 0 || sy >= screen_height) continue;
        for (int col = 0; col < 16; ++col) {
            int sx = x + col;
            if (sx < 0 || sx >= screen_width) continue;
            uint16_t bit = static_cast<uint16_t>(0x8000 >> col);
            int c = indexes[sy * screen_width + sx];
            if (!(masks[row] & bit)) c = 0;
            if (masks[16 + row] & bit) c ^= 15;
            rgb[sy * screen_width + sx] = pal[c];
        }
    }
}

}  // namespace detail

using detail::check_break;
using detail::input;

bool open_display(const BackendOptions& options) {
    if (input.backend) return true;
    input.backend =
        options.headless ? detail::make_headless_backend(options) : detail::make_sdl_backend();
    return input.backend != nullptr;
}

void close_display() { input.backend.reset(); }
bool display_open() { return input.backend != nullptr; }
bool is_headless() { return input.backend && input.backend->headless(); }
const char* display_name() { return input.backend ? input.backend->name() : "none"; }

void present() {
    if (input.backend) input.backend->present();
}

bool write_png(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    std::vector<uint8_t> row(screen_width * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, screen_width, screen_height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const uint8_t* pixels = framebuffer();
    const uint32_t* pal = palette();
    for (int y = 0; y < screen_height; ++y) {
        for (int x = 0; x < screen_width; ++x) {
            uint32_t c = pal[pixels[y * screen_width + x] & 15];
            row[static_cast<size_t>(x * 3)] = static_cast<uint8_t>(c >> 16);
            row[static_cast<size_t>(x * 3 + 1)] = static_cast<uint8_t>(c >> 8);
            row[static_cast<size_t>(x * 3 + 2)] = static_cast<uint8_t>(c);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

void set_wait_context(const char* where) { input.wait_context = where ? where : ""; }

namespace {
CloseHandler close_handler = nullptr;
}  // namespace

void set_close_handler(CloseHandler handler) { close_handler = handler; }

void run_close_handler() {
    if (CloseHandler handler = close_handler) {
        close_handler = nullptr;  // a second close while quitting ends at once
        handler();
    }
    exit_program(0);
}

void exit_program(int status) {
    printer_flush_all();
    printer_close_all();
    close_display();
    std::fflush(stdout);
    std::exit(status);
}

// Input.

void ignore_breaks(bool ignored) {
    input.breaks_ignored = ignored;
    if (ignored) input.break_pending = false;
}

bool key_waiting() {
    check_break();
    if (input.keys.empty() && input.backend) input.backend->poll_keys();
    check_break();
    return !input.keys.empty();
}

uint16_t read_key() {
    for (;;) {
        if (key_waiting()) {
            uint16_t word = input.keys.front();
            input.keys.pop_front();
            return word;
        }
        idle();
    }
}

bool mouse_present() { return input.backend && input.backend->has_mouse(); }

MouseState mouse_read() {
    check_break();
    if (!mouse_present()) return {0, 0, false, false};
    MouseState state = input.backend->poll_mouse();
    check_break();
    return state;
}

void mouse_set_position(int x, int y) {
    if (mouse_present()) input.backend->set_mouse_position(x, y);
}

void mouse_set_visible(bool visible) { input.pointer_visible = visible; }
bool mouse_visible() { return input.pointer_visible; }

void mouse_set_cursor(const uint16_t masks[32]) {
    for (int i = 0; i < 32; ++i) input.masks[i] = masks[i];
}

void set_paste_target(bool editing) { input.paste_target = editing; }
bool paste_target() { return input.paste_target; }

std::string clipboard_text() { return input.backend ? input.backend->clipboard() : std::string(); }

void set_clipboard_text(const std::string& utf8) {
    if (input.backend) input.backend->set_clipboard(utf8);
}

std::string selection_text() { return input.backend ? input.backend->selection() : std::string(); }

void set_copy_handler(CopyHandler handler) { input.copy_handler = handler; }

// Clock.

uint64_t now_ms() { return input.backend ? input.backend->now_ms() : 0; }

void delay(int ms) {
    check_break();
    printer_flush_all();
    if (input.backend && ms > 0) input.backend->delay(ms);
    check_break();
}

void idle() {
    check_break();
    printer_flush_all();
    if (!input.backend) {
        // Nothing can ever arrive: end as a headless run without input does.
        std::fprintf(stderr, "tarvinel: waiting for input with no display open (%s)\n",
                     input.wait_context.c_str());
        exit_program(3);
    }
    input.backend->idle();
    check_break();
}

void tone(int hz, int ms) {
    check_break();
    printer_flush_all();
    if (input.backend && ms > 0) input.backend->tone(hz, ms);
    check_break();
}

}  // namespace platform
