// The help viewer (pages of the help file "TVL.HLP") and the display-information box.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// Shows help page `page` of the help file (help_file_path()) in the help window until a key other than the arrows and page keys, or
// the right button; a key still waiting afterwards is discarded.
void show_help(int page);
// Shows the display, mode, colours and character size until a key or a mouse button.
void show_display_info();

// The help viewer's text and background colours.
extern int help_text_colour;
extern int help_background_colour;

// The lines of page `page` of a help file's bytes: at most 40 lines, each without its line end.
// A page past the last separator line is empty.
constexpr int help_page_max_lines = 40;
std::vector<std::string> help_page_lines(std::string_view file, int page);

// The viewer's scrolling on its own: the first visible line after a key word, for a page of
// line_count lines (14 visible rows at most). Returns -1 for a key that closes the page.
int help_scroll(int first, int line_count, unsigned key);
