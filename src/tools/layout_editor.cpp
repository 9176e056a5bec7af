/*
 * Lets the user drag the envelope's seven items (two address blocks, the attention line and four
 * pictures) on a scaled preview, then writes the moved positions back to setup. run_layout_editor
 * measures each item in dots with item_dot_box and picks a scale with preview_geometry. screen_box
 * turns each item into a pixel box, and draw_preview draws them with click regions. While the left
 * button holds an item, drag_item moves its pixel box and shows a dashed outline drawn by
 * inverting pixels. On Esc or a right click, each shown item's dot position is shifted by its
 * pixel movement converted back with dots_after_move. overlaps and free_place work purely in dots
 * and search for a spot where a box touches no other.
 */
#include "tools/layout_editor.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "fonts/soft_fonts.h"
#include "pictures/pictures.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/scope_guard.h"
#include "platform/text.h"
#include "setup/placement.h"
#include "setup/setup.h"
#include "ui/graphics.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/windows.h"

namespace {

constexpr int preview_top = 60;
constexpr int most_preview_width = 600;
constexpr int most_preview_height = 300;
constexpr int smallest_box = 14;
constexpr int item_count = 7;

const char* const item_labels[item_count] = {
    "RETURN ADDRESS", "DESTINATION ADDRESS", "ATTENTION LINE", "PCX 1", "PCX 2", "PCX 3", "PCX 4"};

// The setup fields that hold item i's position.
int16_t* item_x(int i) {
    if (i == 0) return &setup.return_x;
    if (i == 1) return &setup.dest_x;
    if (i == 2) return &setup.attention_x;
    return &setup.picture_x[i - 3];
}
int16_t* item_y(int i) {
    if (i == 0) return &setup.return_y;
    if (i == 1) return &setup.dest_y;
    if (i == 2) return &setup.attention_y;
    return &setup.picture_y[i - 3];
}

}  // namespace

ItemBox item_dot_box(int i) {
    ItemBox b{*item_x(i), *item_y(i), 0, 0};
    if (i <= 1) {
        // An address block is one line of its first leading plus five of its second, and three
        // times as wide as it is tall. Leadings of 40 and 30 give 190 by 570 dots.
        b.h = group_leading[2 * i] + 5 * group_leading[2 * i + 1];
        b.w = 3 * b.h;
    } else if (i == 2) {
        // With no attention text the box stays 0 by 0, so the item is hidden.
        if (setup.attention_line[0] != '\0') {
            b.h = group_leading[4];
            b.w = 25 * b.h;
        }
    } else {
        b.h = picture_height[i - 3];
        b.w = picture_width[i - 3];
    }
    return b;
}

namespace {

// The address blocks always print, so they are always shown (a missing font gives the smallest
// box); the others only when they have a size.
bool item_shown(int i, const ItemBox& dots) { return i <= 1 || dots.h + dots.w != 0; }

struct EditorItem {
    bool shown = false;
    // The entry box is kept so the write-back uses only movement. An untouched item therefore
    // keeps its dots exactly, even when screen_box clamped it.
    ItemBox entry;    // preview pixels at entry
    ItemBox current;  // preview pixels now
};

// The drag outline: a dashed rectangle drawn by inverting the screen's colours, so drawing it
// twice in the same place takes it away.
struct Outline {
    int x = 0, y = 0, h = 0, w = 0;  // all 0: none drawn
};
// XOR with 15 flips all four colour bits, so a second call restores the pixel.
void invert_pixel(int x, int y) { platform::put_pixel(x, y, platform::get_pixel(x, y) ^ 15); }
void invert_outline(const Outline& o) {
    if (o.h + o.w == 0) return;
    // Horizontal edges run 4 pixels on and 4 off, vertical edges 3 on and 3 off.
    for (int i = 0; i < o.w; ++i)
        if (i % 8 < 4) {
            invert_pixel(o.x + i, o.y);
            invert_pixel(o.x + i, o.y + o.h - 1);
        }
    for (int j = 0; j < o.h; ++j)
        if (j % 6 < 3) {
            invert_pixel(o.x, o.y + j);
            invert_pixel(o.x + o.w - 1, o.y + j);
        }
}

void draw_label(int x1, int y1, int x2, int i) {
    const char* label = item_labels[i];
    const int tx = x1 + (x2 - x1) / 2 - platform::text_width(label) / 2;
    // The attention box can be only one line tall, so its label starts at the box top.
    const int ty = i == 2 ? y1 : y1 + 3;
    platform::set_colour(platform::BLACK);
    // Four black copies offset by a pixel form a dark outline, so the yellow text stays readable
    // over the hatch.
    platform::out_text_xy(tx, ty, label);
    platform::out_text_xy(tx, ty + 1, label);
    platform::out_text_xy(tx + 2, ty, label);
    platform::out_text_xy(tx + 2, ty + 1, label);
    platform::set_colour(platform::YELLOW);
    platform::out_text_xy(tx + 1, ty + 1, label);
}

void draw_preview(const PreviewGeometry& g, const EditorItem (&items)[item_count]) {
    {
        // The mouse stays hidden until this block ends. The held flag is restored before
        // show_mouse runs.
        const KeepValue held(cursor_held_hidden, int16_t{1});
        hide_mouse();
        const int right = g.left + g.width;
        const int bottom = g.top + g.height;
        platform::set_fill_style(platform::SOLID_FILL, platform::WHITE);
        platform::bar(g.left, g.top, right, bottom);
        platform::set_colour(platform::BLACK);
        platform::rectangle(g.left, g.top, right, bottom);
        for (int i = 0; i < item_count; ++i) {
            // Every region is cleared first, so a hidden item never keeps a clickable region from
            // earlier.
            clear_click_region(REGION_LAYOUT_ITEMS + i);
            if (!items[i].shown) continue;
            const ItemBox& b = items[i].current;
            const int x1 = g.left + b.x, y1 = g.top + b.y, x2 = x1 + b.w, y2 = y1 + b.h;
            platform::set_fill_style(platform::XHATCH_FILL, platform::BLUE);
            platform::bar(x1, y1, x2, y2);
            platform::set_colour(platform::BLACK);
            platform::rectangle(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
            platform::set_colour(platform::WHITE);
            platform::rectangle(x1, y1, x2, y2);
            draw_label(x1, y1, x2, i);
            set_click_region(REGION_LAYOUT_ITEMS + i,
                             {static_cast<int16_t>(x1), static_cast<int16_t>(y1),
                              static_cast<int16_t>(x2), static_cast<int16_t>(y2)});
        }
        const KeepColours colours(platform::WHITE, platform::GREEN);
        show_message(0, 20, 0,
                     has_mouse ? " USE THE MOUSE TO MOVE THESE ITEMS "
                               : " A MOUSE IS REQUIRED TO MOVE THESE ITEMS ",
                     0);
        if (setup.barcode_position != 0) {
            // The message names the return address when the return block lies further right than
            // the destination block.
            const bool from_return = items[0].current.x > items[1].current.x;
            const std::string text = std::string(" BARCODE WILL CALCULATE FROM ") +
                                     (from_return ? "THE  RETURN" : "DESTINATION") + " ADDRESS ";
            show_message(0, 22, 0, text.c_str(), 0);
        }
    }
    show_mouse();
}

void drag_item(const PreviewGeometry& g, EditorItem& item) {
    set_cursor_shape(CURSOR_HAND);
    Outline outline;
    const ScopeExit end_drag([&] {
        set_cursor_shape(CURSOR_ARROW);
        invert_outline(outline);
    });
    read_mouse();
    int px = pointer_x, py = pointer_y;
    while (left_button_down()) {
        read_mouse();
        const int dx = pointer_x - px, dy = pointer_y - py;
        if (dx == 0 && dy == 0) {
            platform::idle();
            continue;
        }
        // A refused move puts the pointer back at the last accepted spot, so the box and pointer
        // stay together.
        if (!move_accepted(item.current, dx, dy, g)) {
            move_mouse(px, py);
            continue;
        }
        item.current.x += dx;
        item.current.y += dy;
        // Removes the previous outline before drawing the new one; the ScopeExit removes the last
        // one.
        invert_outline(outline);
        outline = {g.left + item.current.x, g.top + item.current.y, item.current.h, item.current.w};
        invert_outline(outline);
        px = pointer_x;
        py = pointer_y;
    }
}

}  // namespace

PreviewGeometry preview_geometry(int envelope_width, int envelope_height) {
    const uint32_t ew = static_cast<uint32_t>(std::max(envelope_width, 0));
    const uint32_t eh = static_cast<uint32_t>(std::max(envelope_height, 0));
    PreviewGeometry g;
    g.scale = 111;
    // Pixels are dots * 10 / scale, and the smallest scale that fits is chosen. For 2850 by 1237
    // dots, 28500 / s ≤ 600 first holds at s = 48. That gives 593 by 257 pixels and a left edge of
    // 23. If even 110 fails, 111 is used and the preview may exceed the limits.
    for (uint32_t s = 2; s <= 110; ++s) {
        if (ew * 10 / s <= most_preview_width && eh * 10 / s <= most_preview_height) {
            g.scale = static_cast<int>(s);
            break;
        }
    }
    g.width = static_cast<int>(ew * 10 / static_cast<uint32_t>(g.scale));
    g.height = static_cast<int>(eh * 10 / static_cast<uint32_t>(g.scale));
    g.left = (640 - g.width) / 2;
    g.top = preview_top;
    return g;
}

ItemBox screen_box(const ItemBox& dots, const PreviewGeometry& g, int label_width) {
    auto to_pixels = [&](int v) { return v * 10 / g.scale; };
    ItemBox b{std::max(to_pixels(dots.x), 0), std::max(to_pixels(dots.y), 0), to_pixels(dots.h),
              to_pixels(dots.w)};
    // Heights under 15 pixels become 14, a box still large enough to grab.
    if (b.h < smallest_box + 1) b.h = smallest_box;
    b.h = std::min(b.h, g.height - 3);
    if (b.y + b.h >= g.height - 1) b.y = g.height - 1 - b.h;
    // The box is widened so its label fits, with 10 pixels to spare.
    if (label_width >= b.w) b.w = label_width + 10;
    b.w = std::min(b.w, g.width - 3);
    // A box beginning at or near the right edge (kept from a larger envelope) is drawn at the
    // edge with the smallest width, so that it can still be taken and moved.
    b.x = std::min(b.x, g.width - 1 - smallest_box);
    if (b.x + b.w > g.width) b.w = g.width - b.x - 1;
    return b;
}

bool move_accepted(const ItemBox& box, int dx, int dy, const PreviewGeometry& g) {
    // Strict comparisons keep the box at least 2 pixels from the preview's border lines.
    return box.x + dx > 1 && box.x + box.w + dx < g.width - 1 && box.y + dy > 1 &&
           box.y + box.h + dy < g.height - 1;
}

int dots_after_move(int dots, int moved_pixels, int scale) {
    if (moved_pixels == 0) return dots;
    // Truncates toward zero: 10 pixels at scale 48 is 48 dots, -3 pixels is -14. The clamp keeps
    // the result inside the int16_t setup fields.
    const int32_t moved = static_cast<int32_t>(moved_pixels) * scale / 10;
    return std::clamp(dots + moved, -32768, 32767);
}

bool overlaps(const ItemBox& box, const std::vector<ItemBox>& taken, int gap) {
    return std::any_of(taken.begin(), taken.end(), [&](const ItemBox& b) {
        // Boxes in `taken` with no width or height are ignored. The gap widens both boxes, so
        // boxes closer than the gap count as overlapping.
        return b.w > 0 && b.h > 0 && box.x < b.x + b.w + gap && b.x < box.x + box.w + gap &&
               box.y < b.y + b.h + gap && b.y < box.y + box.h + gap;
    });
}

bool free_place(int w, int h, const std::vector<ItemBox>& taken, int envelope_w, int envelope_h,
                int& x, int& y) {
    constexpr int edge = 75;  // 1/4 inch
    constexpr int gap = 38;   // 1/8 inch
    constexpr int step = 25;
    // Scans columns left to right and each column top to bottom in 25-dot steps, keeping 75 dots
    // from the envelope's edges. The first free spot wins; x and y are untouched when none is
    // found.
    for (int left = edge; left + w <= envelope_w - edge; left += step) {
        for (int top = edge; top + h <= envelope_h - edge; top += step) {
            if (!overlaps({left, top, h, w}, taken, gap)) {
                x = left;
                y = top;
                return true;
            }
        }
    }
    return false;
}

void run_layout_editor() {
    hide_mouse();
    draw_desktop();
    compute_line_metrics();
    // These run before any item is measured below, which reads group_leading and the picture
    // sizes.
    for (int k = 0; k < picture_count; ++k) refresh_picture_size(k);

    const Placement at_entry = place_envelope(setup);
    const PreviewGeometry g =
        preview_geometry(at_entry.current_envelope_width, at_entry.current_envelope_height);
    EditorItem items[item_count];
    ItemBox dots[item_count];
    for (int i = 0; i < item_count; ++i) {
        dots[i] = item_dot_box(i);
        items[i].shown = item_shown(i, dots[i]);
        if (!items[i].shown) continue;
        items[i].entry = screen_box(dots[i], g, platform::text_width(item_labels[i]));
        items[i].current = items[i].entry;
    }

    // The regions of the items are borrowed from the menus for the editor's run.
    std::array<ClickRegion, item_count> kept_regions;
    // The first item_count click regions are copied here and put back on every way out.
    std::copy_n(click_regions, item_count, kept_regions.begin());
    const ScopeExit put_back_regions(
        [&] { std::copy(kept_regions.begin(), kept_regions.end(), click_regions); });

    draw_preview(g, items);
    for (;;) {
        // Any other key is read and discarded.
        if (platform::key_waiting() && key_char(platform::read_key()) == KEY_ESC) break;
        if (right_button_down()) break;
        if (left_button_down()) {
            read_mouse();
            // Presses in the top or left 10 pixels are ignored.
            if (pointer_x < 10 || pointer_y < 10) {
                platform::idle();
                continue;
            }
            int hit = -1;
            // Searches from the last item down, so the item drawn on top wins where boxes overlap.
            for (int i = item_count - 1; i >= 0 && hit < 0; --i)
                if (items[i].shown && in_click_region(REGION_LAYOUT_ITEMS + i)) hit = i;
            if (hit < 0) {
                beep_refused();
                continue;
            }
            // The preview is redrawn after each drag, which removes the outline and redraws the
            // boxes and their regions.
            drag_item(g, items[hit]);
            draw_preview(g, items);
            continue;
        }
        platform::idle();
    }

    // Hidden items were never moved, so their setup fields are left as they were.
    for (int i = 0; i < item_count; ++i) {
        if (!items[i].shown) continue;
        *item_x(i) = static_cast<int16_t>(
            dots_after_move(dots[i].x, items[i].current.x - items[i].entry.x, g.scale));
        *item_y(i) = static_cast<int16_t>(
            dots_after_move(dots[i].y, items[i].current.y - items[i].entry.y, g.scale));
    }
    // Waits for the release so the leaving click is not seen by what runs next.
    wait_buttons_released();
}
