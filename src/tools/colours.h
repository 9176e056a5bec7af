// The colour dialog: the text and window background colours (as a pair), the desktop colour
// and the desktop fill pattern of the toolkit's style, chosen live on the whole screen.
#pragma once
#include <cstdint>

// Runs until Esc, Enter or the right button; the choice stays in ui_style (there is no cancel).
void choose_colours();

// The dialog's state and rules, without the screen.
struct ColourChoice {
    int text;        // t, 0..15
    int background;  // b, 0..15, never equal to t
    int desktop;     // d, 0..15
    int pattern;     // p, 1..11
    int focus;       // 1 text palette, 2 desktop colours, 3 patterns
};
// What must be drawn again after a change.
enum ColourRedraw { redraw_none = 0, redraw_pair = 1, redraw_all = 2, redraw_headings = 3 };
// The effect of an arrow key (other keys change nothing).
ColourRedraw colour_key(ColourChoice& c, uint16_t key);
// The effect of a left click on cell (row, col) of column region 1, 2 or 3.
ColourRedraw colour_click(ColourChoice& c, int region, int row, int col);
// Left x of text-palette cell (b, t).
int palette_cell_x(int background, int text);
