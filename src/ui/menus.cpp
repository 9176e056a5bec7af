#include "ui/menus.h"

#include <unistd.h>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/disk.h"
#include "platform/input.h"
#include "platform/text.h"
#include "ui/graphics.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/mouse.h"

int current_menu = 0;
MenuIdleHook menu_idle_hook = nullptr;

namespace {

// One reading of the mouse per poll: both buttons are judged from the same sample, so a
// press is never read by one test and its release by the next.
platform::MouseState sample_mouse() {
    platform::MouseState m = platform::mouse_read();
    if (!has_mouse) m.left = m.right = false;
    return m;
}

void show_memory() {
    char text[40];
    std::snprintf(text, sizeof text, "MEMORY %lu", available_memory());
    timed_message(10, text, 1000);
}

}  // namespace

std::array<MenuDescriptor, menu_count> menu_table;

bool valid_menu(int m) { return m >= 0 && m < menu_count; }

void define_menu(int m, const MenuDefinition& definition) {
    if (!valid_menu(m)) return;
    MenuDescriptor d;
    d.left = definition.left;
    d.top = definition.top;
    d.help_topic = definition.help_topic;
    d.title = definition.title;
    d.hot_keys = definition.hot_keys;
    d.items.assign(definition.items.begin(), definition.items.end());
    menu_table[m] = std::move(d);
}

void menu_geometry(int m) {
    if (!valid_menu(m)) return;
    MenuDescriptor& d = menu_table[m];
    if (d.right <= d.left || d.bottom <= d.top) {
        d.right = d.left + (d.items.empty() ? 0 : static_cast<int>(d.items[0].size()));
        d.bottom = d.top + d.count() - 1;
    }
    const int lh = ui_style.line_height;
    set_box_geometry(d.left * ui_style.char_width, d.top * lh, d.right * ui_style.char_width - 1,
                     d.bottom * lh + lh - 1);
}

void draw_menu_item(int col, int row, const std::string& text, int colour) {
    const bool normal = colour == ui_style.text_colour;
    const int x = col * ui_style.char_width;
    const int y = row * ui_style.line_height;
    hide_mouse();
    platform::set_fill_style(platform::SOLID_FILL,
                             normal ? ui_style.window_colour : ui_style.text_colour);
    platform::bar(x, y, x + static_cast<int>(text.size()) * ui_style.char_width - 1,
                  y + ui_style.line_height - 1);
    platform::set_colour(normal ? ui_style.text_colour : ui_style.window_colour);
    platform::out_text_xy(x, y + ui_style.text_y_offset, text);
    show_mouse();
}

int wait_input() {
    for (;;) {
        if (menu_idle_hook) {
            const int event = menu_idle_hook();
            if (event != 0) return event;
        }
        const platform::MouseState m = sample_mouse();
        if (m.left) return -1;
        if (m.right) return -2;
        if (platform::key_waiting()) {
            const uint16_t key = platform::read_key();
            if (key != 0) return key;
        }
        platform::idle();
    }
}

int run_menu(int m, int current) {
    if (!valid_menu(m)) return menu_escape;
    MenuDescriptor& d = menu_table[m];
    const int count = d.count();
    if (count == 0) return menu_escape;  // an empty menu offers nothing to choose
    current_menu = m;
    menu_geometry(m);
    const PixelRect client = last_client_rect;
    set_click_region(REGION_MENU_ITEMS,
                     {static_cast<int16_t>(client.left), static_cast<int16_t>(client.top),
                      static_cast<int16_t>(client.right), static_cast<int16_t>(client.bottom)});

    hide_mouse();
    draw_box(client.left, client.top, client.right, client.bottom, d.title);
    for (int i = 1; i <= count; ++i)
        draw_menu_item(d.left, d.top + i - 1, d.items[i - 1], ui_style.text_colour);
    wait_buttons_released();
    show_mouse();
    current_help_topic = d.help_topic;

    const int highlight = ui_style.text_colour + 1;  // any colour but the text colour
    // The highlight always stays on an item, whatever the caller asked for.
    int n = current < 1 ? 1 : current > count ? count : current;
    int result = 0;
    while (result == 0) {
        draw_menu_item(d.left, d.top + n - 1, d.items[n - 1], highlight);
        int event = wait_input();
        if (event == -2) {
            result = menu_escape;
            break;
        }
        if (event == -1) {
            // The position where the button came up is the one the click counts at.
            platform::MouseState up = sample_mouse();
            while (up.left) {
                platform::idle();
                up = sample_mouse();
            }
            pointer_x = static_cast<int16_t>(up.x);
            pointer_y = static_cast<int16_t>(up.y);
            const ClickRegion& items = click_regions[REGION_MENU_ITEMS];
            if (!(items.left < up.x && up.x < items.right && items.top < up.y &&
                  up.y < items.bottom))
                continue;
            const int row = (up.y - client.top) / ui_style.line_height;
            if (row < 0 || row >= count || row >= static_cast<int>(d.hot_keys.size())) continue;
            event = static_cast<unsigned char>(d.hot_keys[row]);
        }
        draw_menu_item(d.left, d.top + n - 1, d.items[n - 1], ui_style.text_colour);
        const int character = event & 0xFF;
        if (character != 0) {
            const size_t at = d.hot_keys.find(static_cast<char>(std::toupper(character)));
            if (at != std::string::npos && static_cast<int>(at) < count) {
                draw_menu_item(d.left, d.top + static_cast<int>(at), d.items[at], highlight);
                result = static_cast<int>(at) + 1;
            } else if (character == 13 || character == ' ') {
                draw_menu_item(d.left, d.top + n - 1, d.items[n - 1], highlight);
                result = n;
            } else if (character == 27) {
                result = menu_escape;
            }
            continue;
        }
        const int scan = (event >> 8) & 0xFF;
        switch (event) {
            case KEY_UP: --n; break;
            case KEY_DOWN: ++n; break;
            case KEY_PGUP:
            case KEY_PGDN: n = 1; break;
            case KEY_F1: show_help(current_help_topic); break;
            case KEY_F2: show_memory(); break;
            case KEY_F3: show_display_info(); break;
            case KEY_F4:
            case KEY_F5:
            case KEY_F6:
            case KEY_F7:
                if (m == MENU_MAIN) result = scan;
                break;
            default: break;
        }
        if (n > count) n = count;
        if (n < 1) n = 1;
    }
    wait_buttons_released();
    return result;
}

unsigned long available_memory() {
    // The kernel's own estimate of what can still be given to programs; the free-page count
    // when that file cannot be read.
    std::vector<uint8_t> bytes;
    if (platform::read_file("/proc/meminfo", bytes)) {
        const std::string text(bytes.begin(), bytes.end());
        const size_t at = text.find("MemAvailable:");
        if (at != std::string::npos) {
            unsigned long kilobytes = 0;
            if (std::sscanf(text.c_str() + at, "MemAvailable: %lu", &kilobytes) == 1) {
                return kilobytes * 1024UL;
            }
        }
    }
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    return pages > 0 && page_size > 0 ? static_cast<unsigned long>(pages) * page_size : 0;
}

void reset_menu_state() {
    for (MenuDescriptor& m : menu_table) m = {};
    current_menu = 0;
    menu_idle_hook = nullptr;
}

void set_menu_title(int m, const std::string& title) {
    if (valid_menu(m)) menu_table[m].title = title;
}

void set_menu_item(int m, int index, const std::string& text) {
    if (valid_menu(m) && index >= 0 && index < menu_table[m].count())
        menu_table[m].items[index] = text;
}

void set_menu_top(int m, int top) {
    if (!valid_menu(m)) return;
    MenuDescriptor& menu = menu_table[m];
    menu.top = top;
    menu.bottom = menu.top + menu.count() - 1;
}

void forget_menu_backgrounds() {
    for (MenuDescriptor& m : menu_table) m.saved = {};
}
