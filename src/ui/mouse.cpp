/*
 * Wraps the platform mouse in a few global flags and a table of pixel rectangles used for
 * hit-testing. reset_mouse sets has_mouse, which gates most calls, so it must run before the
 * others report anything. pointer_x and pointer_y change only in read_mouse and move_mouse:
 * in_click_region takes a fresh reading, while click_region_cell works from whatever was read
 * last. cursor_hidden lets repeated hides skip the platform call, and cursor_held_hidden lets
 * drawing code block show_mouse.
 */
#include "ui/mouse.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/input.h"

int16_t has_mouse = 0;
int16_t pointer_x = 0;
int16_t pointer_y = 0;
int16_t cursor_hidden = 0;
int16_t cursor_held_hidden = 0;
int16_t region_cell_row = 0;
int16_t region_cell_col = 0;
ClickRegion click_regions[click_region_count] = {};

const uint16_t cursor_masks[4][32] = {
    // arrow
    {0x9FFF, 0x8FFF, 0x87FF, 0x83FF, 0x81FF, 0x80FF, 0x807F, 0x803F, 0x801F, 0x800F, 0x80FF,
     0x887F, 0x987F, 0xFC3F, 0xFC3F, 0xFE3F, 0x0000, 0x2000, 0x3000, 0x3800, 0x3C00, 0x3E00,
     0x3F00, 0x3F80, 0x3FC0, 0x3E00, 0x3600, 0x2300, 0x0300, 0x0180, 0x0180, 0x0000},
    // pointing hand
    {0xF3FF, 0xE1FF, 0xE1FF, 0xE1FF, 0xE1FF, 0xE07F, 0xC00F, 0x8001, 0x0000, 0x0000, 0x0000,
     0x0000, 0x0000, 0x8000, 0xC001, 0xE001, 0x0000, 0x0C00, 0x0C00, 0x0C00, 0x0C00, 0x0C00,
     0x0D80, 0x2DB0, 0x6DB6, 0x6DB6, 0x6DB6, 0x7FFE, 0x7FFE, 0x3FFE, 0x1FFC, 0x0000},
    // hourglass
    {0x0000, 0x0000, 0x0000, 0x8001, 0x8001, 0x8001, 0x8001, 0x8001, 0x8001, 0x8001, 0x8001,
     0x8001, 0x8001, 0x0000, 0x0000, 0x0000, 0xFFFF, 0x8001, 0xD7EB, 0x57EA, 0x542A, 0x5A5A,
     0x5DBA, 0x5E7A, 0x5E7A, 0x5DBA, 0x5BDA, 0x566A, 0x542A, 0xD00B, 0x8001, 0xFFFF},
    // inverting arrow
    {0x9FFF, 0xAFFF, 0xB7FF, 0xBBFF, 0xBDFF, 0xBEFF, 0xBF7F, 0xBFBF, 0xBFDF, 0xBE0F, 0xB6FF,
     0xAB7F, 0x9B7F, 0xFDBF, 0xFDBF, 0xFE3F, 0x0000, 0x2000, 0x3000, 0x3800, 0x3C00, 0x3E00,
     0x3F00, 0x3F80, 0x3FC0, 0x3E00, 0x3600, 0x2300, 0x0300, 0x0180, 0x0180, 0x0000},
};

// With no mouse present this returns at once, leaving cursor_hidden and the cursor shape as they
// were.
void reset_mouse() {
    has_mouse = platform::mouse_present() ? 1 : 0;
    if (!has_mouse) return;
    // A reset hides the pointer and gives it the arrow, as the old driver's reset did.
    platform::mouse_set_visible(false);
    cursor_hidden = 1;
    platform::mouse_set_cursor(cursor_masks[CURSOR_ARROW]);
}

void hide_mouse() {
    if (!has_mouse || cursor_hidden) return;
    platform::mouse_set_visible(false);
    cursor_hidden = 1;
}

void show_mouse() {
    // Only cursor_held_hidden blocks this; cursor_hidden is not consulted, so the platform is told
    // to show the pointer even when it is already visible.
    if (!has_mouse || cursor_held_hidden) return;
    cursor_hidden = 0;
    platform::mouse_set_visible(true);
}

int read_mouse() {
    if (!has_mouse) return 0;
    platform::MouseState m = platform::mouse_read();
    // The new reading is compared with the stored one before it is overwritten, so the first call
    // after start-up reports movement whenever the pointer is not at (0, 0).
    int moved = (m.x != pointer_x || m.y != pointer_y) ? 1 : 0;
    pointer_x = static_cast<int16_t>(m.x);
    pointer_y = static_cast<int16_t>(m.y);
    return moved;
}

void move_mouse(int x, int y) {
    if (!has_mouse) return;
    platform::mouse_set_position(x, y);
    pointer_x = static_cast<int16_t>(x);
    pointer_y = static_cast<int16_t>(y);
}

// Each call takes its own platform reading and leaves pointer_x and pointer_y unchanged.
int left_button_down() { return has_mouse && platform::mouse_read().left ? 1 : 0; }
int right_button_down() { return has_mouse && platform::mouse_read().right ? 1 : 0; }

int in_click_region(int k) {
    if (!has_mouse || k < 0 || k >= click_region_count) return 0;
    read_mouse();
    const ClickRegion& r = click_regions[k];
    // Strict comparisons: for a region with left 10 and right 20, only x 11 to 19 count.
    return (r.left < pointer_x && pointer_x < r.right && r.top < pointer_y && pointer_y < r.bottom)
               ? 1
               : 0;
}

void click_region_cell(int rows, int cols, int k) {
    if (k < 0 || k >= click_region_count || rows <= 0 || cols <= 0) {
        region_cell_row = -1;
        region_cell_col = -1;
        return;
    }
    const ClickRegion& r = click_regions[k];
    // A region smaller than its grid still has cells of one pixel.
    const int cell_width = std::max(1, (r.right - r.left + 1) / cols);
    const int cell_height = std::max(1, (r.bottom - r.top + 1) / rows);
    // The pointer may lie on the far edge, or outside the region, or the grid may not divide
    // the region evenly: the answer is always a cell of the grid.
    region_cell_col =
        static_cast<int16_t>(std::clamp((pointer_x - r.left + 1) / cell_width, 0, cols - 1));
    region_cell_row =
        static_cast<int16_t>(std::clamp((pointer_y - r.top + 1) / cell_height, 0, rows - 1));
}

void set_cursor_shape(int shape) {
    // Shapes outside 0..3 are ignored. The pointer is hidden for the swap and then shown, even if
    // it was hidden before the call.
    if (!has_mouse || shape < 0 || shape > 3) return;
    hide_mouse();
    platform::mouse_set_cursor(cursor_masks[shape]);
    show_mouse();
}

uint16_t wait_key_or_click() {
    for (;;) {
        // Keys are tested before buttons on each pass, so a waiting key wins over a held button. A
        // button is not waited out, so it is still down on return.
        if (platform::key_waiting()) return platform::read_key();
        if (has_mouse) {
            platform::MouseState m = platform::mouse_read();
            if (m.left || m.right) return 0;
        }
        platform::idle();
    }
}

void beep_refused() {
    // Without a mouse, left_button_down answers 0, so this loop ends at once.
    platform::tone(100, 100);
    while (left_button_down()) platform::idle();
}

void wait_buttons_released() {
    // Without a mouse the loop never runs and the function returns at once.
    while (has_mouse) {
        const platform::MouseState m = platform::mouse_read();
        if (!m.left && !m.right) return;
        platform::idle();
    }
}

void set_click_region(int k, const ClickRegion& region) {
    if (k >= 0 && k < click_region_count) click_regions[k] = region;
}

// A region of all zeros can never be hit, because in_click_region would need 0 < x < 0.
void clear_click_region(int k) { set_click_region(k, {}); }

void reset_mouse_state() {
    for (ClickRegion& region : click_regions) region = {};
    cursor_held_hidden = 0;
    region_cell_row = 0;
    region_cell_col = 0;
}
