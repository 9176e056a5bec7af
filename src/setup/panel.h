// The current-settings panel on the right of the main screen: one line per setting of the live
// setup, each line also a button that opens the dialog changing that setting.
#pragma once
#include <string>
#include <vector>

#include "setup/setup.h"

constexpr int panel_max_lines = 19;

// What a panel line shows and the action code it carries (0..18; the main loop maps codes to
// dialogs).
struct PanelLine {
    std::string text;
    int action;
};

// The panel's lines for a setup, without touching the screen.
std::vector<PanelLine> build_panel_lines(const Setup& s, int copies, int setup_number,
                                         const char* setup_description);

extern int panel_line_count;
extern int panel_line_action[panel_max_lines];

// Redraws the panel from the live setup, copies and the current setup number, records each
// line's action and sets click region 15 over the lines.
void refresh_settings_panel();
