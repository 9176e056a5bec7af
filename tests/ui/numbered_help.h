// A help file whose page p holds one line of p + 1 '#' characters, so that the page a screen
// shows can be told from the length of its line.
#pragma once
#include <fstream>
#include <string>

#include "common/program_run.h"
#include "ui/graphics.h"
#include "ui/windows.h"

inline void write_numbered_help(const fs::path& home, int pages) {
    std::ofstream out(home / "TVL.HLP", std::ios::binary);
    out << "* pages numbered by the length of their line\r\n";
    for (int p = 0; p < pages; ++p) out << std::string(p + 1, '#') << "\r\n*\r\n";
}

// The page whose line the help window shows in a screenshot taken while it was open (window
// 0's place is the one the viewer gave it), or -1 when no help text is there.
inline int shown_help_page(const Shot& shot) {
    const WindowDescriptor& w = window_table[WINDOW_HELP];
    const int x0 = w.left * ui_style.char_width;
    const int y0 = w.top * ui_style.line_height;
    int rightmost = -1;
    for (int y = y0; y < y0 + ui_style.line_height; ++y) {
        for (int x = x0; x < x0 + 77 * ui_style.char_width; ++x) {
            if (shot.at(x, y) == vga_black && x > rightmost) rightmost = x;
        }
    }
    return rightmost < 0 ? -1 : (rightmost - x0) / ui_style.char_width;
}
