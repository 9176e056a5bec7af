// The current-settings panel on the right of the main screen: one line per setting of the live
// setup, each line also a button that opens the dialog changing that setting.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "setup/setup.h"
#include "ui/windows.h"

constexpr int panel_max_lines = 19;

// The line of the label stock chosen in the print menu (a library stock only; it shows when
// the panel has room for it).
constexpr int panel_label_stock_action = 19;

// What a panel line shows and the action code it carries (0..19; the main loop maps codes to
// dialogs).
struct PanelLine {
    std::string text;
    int action;
};

// The panel's lines for a setup, without touching the screen.
std::vector<PanelLine> build_panel_lines(const Setup& s, int copy_count, int setup_number,
                                         const char* setup_description);

extern int panel_line_count;
extern int panel_line_action[panel_max_lines];

// Colours of a panel row: three fields and the label.
extern const std::array<int, 4> panel_colours;
// The rectangle of the panel row drawn last.
extern PixelRect last_panel_row_rect;
// Run state back to start-up: no panel lines, no row drawn.
void reset_panel_state();
// One indicator row of the panel in fixed 8 x 14 cells.
void draw_panel_row(int col, int row, int width, const char* label);

// Redraws the panel from the live setup, copies and the current setup number, records each
// line's action and sets click region 15 over the lines.
void refresh_settings_panel();
