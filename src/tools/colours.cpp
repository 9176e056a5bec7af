/*
 * Runs the full-screen colour dialog: a palette of text-on-background pairs, a column of 16
 * desktop colours and a column of 11 desktop fill patterns, all drawn from one ColourChoice.
 * choose_colours seeds the choice from ui_style and then loops over keys and clicks. colour_key
 * and colour_click change the choice and report how much must be redrawn. store() writes the
 * choice back into the toolkit style after every change, so the dialog is drawn in the colours
 * being chosen. The layout constants are shared by the drawing helpers, the click regions and
 * palette_cell_x, so changing one layout value moves both the drawing and the hit testing.
 */
#include "tools/colours.h"

#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/text.h"
#include "ui/graphics.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/windows.h"

namespace {

// The palette has 15 cells per row, 17 pixels apart from x 271, because a background never pairs
// with itself; the last cell starts at 271 + 14 * 17 = 509 and ends at 525, the palette region's
// right edge.
constexpr int palette_left = 271;
constexpr int palette_top = 60;
constexpr int palette_pitch = 17;
constexpr int palette_cell_height = 20;
// The desktop column is 75 pixels wide from x 151 and holds 16 cells of 19 pixels, so its click
// region ends at 60 + 16 * 19 - 1 = 363.
constexpr int desktop_left = 151;
constexpr int desktop_top = 60;
constexpr int desktop_cell_height = 19;
// Patterns are numbered 1 to last_pattern, so pattern p sits in row p - 1 of its column, at y = 61
// + (p - 1) * 25.
constexpr int pattern_left = 47;
constexpr int pattern_top = 61;
constexpr int pattern_cell_height = 25;
constexpr int column_cell_width = 75;
constexpr int last_pattern = 11;

// Narrows the int edges to the 16-bit fields of the click rectangle.
void set_region(int k, int left, int top, int right, int bottom) {
    set_click_region(k, {static_cast<int16_t>(left), static_cast<int16_t>(top),
                         static_cast<int16_t>(right), static_cast<int16_t>(bottom)});
}

// Grey, black-or-white and grey rectangles inset 0, 1 and 2: the frame of every cell.
void cell_frame(int x, int y, int right, int bottom, bool current) {
    platform::set_colour(platform::DARKGRAY);
    platform::rectangle(x, y, right, bottom);
    platform::set_colour(current ? platform::BLACK : platform::WHITE);
    platform::rectangle(x + 1, y + 1, right - 1, bottom - 1);
    platform::set_colour(platform::DARKGRAY);
    platform::rectangle(x + 2, y + 2, right - 2, bottom - 2);
}

// Draws the cell for background b with text t: it is filled in b, framed, and carries an E in t as
// a sample. The diagonal pair b == t has no cell, which is why each palette row has 15 cells, not
// 16.
void draw_pair_cell(const ColourChoice& c, int b, int t) {
    if (b == t) return;
    // palette_cell_x skips the background's own column, so b = 3, t = 5 lands in column 4 at x =
    // 271 + 4 * 17 = 339.
    const int x = palette_cell_x(b, t);
    const int y = palette_top + b * palette_cell_height;
    platform::set_fill_style(platform::SOLID_FILL, b);
    platform::bar(x, y, x + 16, y + palette_cell_height);
    cell_frame(x, y, x + 16, y + palette_cell_height, b == c.background && t == c.text);
    platform::set_colour(t);
    platform::out_text_xy(x + 5, y + 5, "E");
}

// The inner bar is inset 3 pixels inside the frame and filled solid in the cell's own colour.
void draw_desktop_cell(const ColourChoice& c, int colour) {
    const int x = desktop_left;
    const int y = desktop_top + colour * desktop_cell_height;
    cell_frame(x, y, x + column_cell_width, y + desktop_cell_height, colour == c.desktop);
    platform::set_fill_style(platform::SOLID_FILL, colour);
    platform::bar(x + 3, y + 3, x + 72, y + desktop_cell_height - 3);
}

// Pattern cells are filled in the chosen desktop colour, so any change of desktop colour must
// redraw them; this is why desktop changes return redraw_all.
void draw_pattern_cell(const ColourChoice& c, int pattern) {
    const int x = pattern_left;
    const int y = pattern_top + (pattern - 1) * pattern_cell_height;
    cell_frame(x, y, x + column_cell_width, y + pattern_cell_height, pattern == c.pattern);
    platform::set_fill_style(pattern, c.desktop);
    platform::bar(x + 3, y + 3, x + 72, y + pattern_cell_height - 3);
}

// Repaints the whole dialog and sets the three click regions over the cells just drawn.
// cursor_held_hidden stays raised while the mouse is hidden and is dropped before show_mouse.
void draw_everything(const ColourChoice& c) {
    draw_desktop();
    hide_mouse();
    cursor_held_hidden = 1;
    platform::set_colour(platform::WHITE);
    platform::rectangle(0, 0, max_x, max_y);
    // This draws 240 pair cells, one for every pair with b != t.
    for (int b = 0; b < 16; ++b)
        for (int t = 0; t < 16; ++t) draw_pair_cell(c, b, t);
    for (int colour = 0; colour < 16; ++colour) draw_desktop_cell(c, colour);
    for (int pattern = 1; pattern <= last_pattern; ++pattern) draw_pattern_cell(c, pattern);
    set_region(REGION_PALETTE, palette_left, palette_top, 525,
               palette_top + 16 * palette_cell_height);
    set_region(REGION_DESKTOP_COLOURS, desktop_left, desktop_top, desktop_left + column_cell_width,
               desktop_top + 16 * desktop_cell_height - 1);
    // The pattern region covers 11 rows of 25 pixels and ends at 61 + 275 - 1 = 335.
    set_region(REGION_PATTERNS, pattern_left, pattern_top, pattern_left + column_cell_width,
               pattern_top + last_pattern * pattern_cell_height - 1);
    cursor_held_hidden = 0;
    show_mouse();
}

// Repaints the band above the cells in the current desktop pattern and colour, then draws the
// focused column's heading and the sample line.
void draw_headings(const ColourChoice& c) {
    hide_mouse();
    platform::set_fill_style(c.pattern, c.desktop);
    platform::bar(1, 1, 638, palette_top - 1);
    // The heading above the focused column, black on white.
    static const struct {
        int col;
        const char* text;
    } headings[3] = {{35, "SELECTING TEXT COLORS"},
                     {20, "SELECTING BACKGROUND COLOR"},
                     {7, "SELECTING BACKGROUND PATTERN"}};
    // Focus 1 picks the text heading, 2 the background heading and 3 the pattern heading; any
    // other value falls back to the first.
    const auto& heading = headings[c.focus >= 1 && c.focus <= 3 ? c.focus - 1 : 0];
    show_message_in(platform::BLACK, platform::WHITE, heading.col, 1, 1, heading.text, 0);
    show_message(0, 23, 0, " ---- THIS IS THE CURRENT TEXT COLOR ---- ", 0);
    show_mouse();
}

// Applies the choice at once: text and background become the UI colours, and the desktop colour
// and pattern become the desktop style.
void store(const ColourChoice& c) {
    set_ui_colours(c.text, c.background);
    set_desktop_style(c.desktop, c.pattern);
}

// Returns v limited to low..high; low must not exceed high.
int clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

}  // namespace

// Inverts the column arithmetic in colour_click. Text colours below the background keep their
// index as the column, and those above move one left; with b = 3, t = 2 is column 2 and t = 5 is
// column 4.
int palette_cell_x(int background, int text) {
    return palette_left + palette_pitch * (text < background ? text : text - 1);
}

// Applies one arrow key to the focused column and reports what changed; other keys return
// redraw_none and leave c as it was. The text palette does not wrap: past either end of a row,
// focus moves to the neighbouring column. The desktop and pattern columns wrap at top and bottom.
ColourRedraw colour_key(ColourChoice& c, uint16_t key) {
    int& t = c.text;
    int& b = c.background;
    switch (c.focus) {
        case 1:
            switch (key) {
                case KEY_UP:
                    if (b == 0) return redraw_none;
                    // Moving the background onto the text colour pushes the text the other way, so
                    // the pair swaps: b = 5, t = 4 becomes b = 4, t = 5. t stays within 0..15
                    // because b was above 0 before the step.
                    if (--b == t) ++t;
                    return redraw_pair;
                case KEY_DOWN:
                    if (b == 15) return redraw_none;
                    // This is the mirror case: b = 4, t = 5 becomes b = 5, t = 4.
                    if (++b == t) --t;
                    return redraw_pair;
                case KEY_LEFT:
                    // The cursor is already in column 0 of its row (t 0, or t 1 over background
                    // 0), so focus moves left to the desktop column.
                    if (t == 0 || (t == 1 && b == 0)) {
                        c.focus = 2;
                        return redraw_headings;
                    }
                    // Stepping onto the background skips it: t = 4, b = 3 gives t = 2.
                    if (--t == b) --t;
                    return redraw_pair;
                case KEY_RIGHT:
                    // Column 14 is the row's last (t 15, or t 14 over background 15), so focus
                    // wraps to the pattern column, the leftmost on screen.
                    if (t == 15 || (t == 14 && b == 15)) {
                        c.focus = 3;
                        return redraw_headings;
                    }
                    if (++t == b) ++t;
                    return redraw_pair;
                default: return redraw_none;
            }
        case 2:
            switch (key) {
                case KEY_UP: c.desktop = c.desktop == 0 ? 15 : c.desktop - 1; return redraw_all;
                case KEY_DOWN: c.desktop = c.desktop == 15 ? 0 : c.desktop + 1; return redraw_all;
                // Left and right cycle the columns in screen order: patterns at x 47, desktop at
                // 151, palette at 271.
                case KEY_LEFT: c.focus = 3; return redraw_headings;
                case KEY_RIGHT: c.focus = 1; return redraw_headings;
                default: return redraw_none;
            }
        // Any focus other than 1 or 2 is handled as the pattern column.
        default:
            switch (key) {
                case KEY_UP:
                    // Patterns wrap within 1..last_pattern; a value below 1 also goes to 11.
                    c.pattern = c.pattern <= 1 ? last_pattern : c.pattern - 1;
                    return redraw_all;
                case KEY_DOWN:
                    c.pattern = c.pattern >= last_pattern ? 1 : c.pattern + 1;
                    return redraw_all;
                case KEY_LEFT: c.focus = 1; return redraw_headings;
                case KEY_RIGHT: c.focus = 2; return redraw_headings;
                default: return redraw_none;
            }
    }
}

// Maps a clicked cell to a choice and moves focus to the clicked column; row and col are cells
// within the region as click_region_cell computed them.
ColourRedraw colour_click(ColourChoice& c, int region, int row, int col) {
    switch (region) {
        case REGION_PALETTE:
            // The last pixel row of the palette counts as its last row.
            row = clamp(row, 0, 15);
            col = clamp(col, 0, 14);
            c.focus = 1;
            c.background = row;
            // Undoes the skipped diagonal: row 3 with col 3 gives text 4, while col 2 gives text
            // 2, so text never equals background.
            c.text = col >= row ? col + 1 : col;
            return redraw_pair;
        case REGION_DESKTOP_COLOURS:
            c.focus = 2;
            c.desktop = clamp(row, 0, 15);
            return redraw_all;
        case REGION_PATTERNS:
            c.focus = 3;
            // Row 0 is pattern 1.
            c.pattern = clamp(row, 0, last_pattern - 1) + 1;
            return redraw_all;
        default: return redraw_none;
    }
}

// Every change is stored the moment it happens, so leaving the dialog keeps whatever is current.
void choose_colours() {
    ColourChoice c = {ui_style.text_colour, ui_style.window_colour, ui_style.desktop_colour,
                      ui_style.desktop_pattern, 1};
    // A setup made safe on loading is in range; the dialog never draws outside its grid.
    c.text = clamp(c.text, 0, 15);
    c.background = clamp(c.background, 0, 15);
    // The palette has no cell where both are equal, so the background is moved off the text: to
    // 15, or to 0 when the text is 15.
    if (c.background == c.text) c.background = c.text == 15 ? 0 : 15;
    c.desktop = clamp(c.desktop, 0, 15);
    c.pattern = clamp(c.pattern, 1, last_pattern);
    store(c);

    draw_everything(c);
    // Drops one key already waiting so it is not taken as the dialog's first key.
    if (platform::key_waiting()) platform::read_key();
    // Remembers the pair cell last drawn as current, so redraw_pair can redraw it unmarked before
    // marking the new one.
    int shown_text = c.text;
    int shown_background = c.background;
    // The loop starts with the headings, which draw_everything does not paint.
    ColourRedraw redraw = redraw_headings;
    for (;;) {
        switch (redraw) {
            case redraw_pair:
                hide_mouse();
                // The old cell is drawn first, then the new one; the new one gets the black ring
                // because c now matches it.
                draw_pair_cell(c, shown_background, shown_text);
                draw_pair_cell(c, c.background, c.text);
                show_mouse();
                shown_text = c.text;
                shown_background = c.background;
                draw_headings(c);
                break;
            case redraw_all:
                draw_everything(c);
                draw_headings(c);
                break;
            case redraw_headings: draw_headings(c); break;
            case redraw_none: break;
        }
        redraw = redraw_none;

        // Keys and buttons are watched together, so the mouse works while the dialog waits.
        if (platform::key_waiting()) {
            const uint16_t key = platform::read_key();
            // Only the character part of the key is compared for Esc and Enter; colour_key
            // receives the whole code, arrows included.
            if (key_char(key) == KEY_ESC || key_char(key) == KEY_ENTER) break;
            redraw = colour_key(c, key);
            store(c);
            continue;
        }
        const platform::MouseState m = platform::mouse_read();
        if (has_mouse && m.right) break;
        if (has_mouse && m.left) {
            // The first region under the pointer wins; each region gets its own grid, 16 by 15
            // cells for the palette and a single column for the other two.
            for (int region = REGION_PALETTE; region <= REGION_PATTERNS; ++region) {
                if (!in_click_region(region)) continue;
                const int rows = region == REGION_PALETTE           ? 16
                                 : region == REGION_DESKTOP_COLOURS ? 16
                                                                    : 11;
                const int cols = region == REGION_PALETTE ? 15 : 1;
                click_region_cell(rows, cols, region);
                redraw = colour_click(c, region, region_cell_row, region_cell_col);
                store(c);
                break;
            }
            // Waiting for release makes a held button act once.
            wait_buttons_released();
            continue;
        }
        // With nothing pending, the loop gives time back before polling again.
        platform::idle();
    }
    // The dialog returns only once the closing button is up.
    wait_buttons_released();
}
