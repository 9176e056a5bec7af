// Choosing a soft font for a font group: the font files of the program directory, the five
// preview boxes drawn in each group's own font, and the picker that lists the files and
// previews the highlighted one.
#pragma once
#include <string>
#include <vector>

#include "fonts/font_list.h"
#include "setup/setup.h"

// The group names as the previews and the messages show them.
extern const char* const font_group_labels[font_group_count];

// The ".SFL" and then ".USL" files of the program directory (names matched ignoring letter
// case), as choose_font_names makes the list; the soft fonts of the live setup's groups are
// the fonts in use.
FontList scan_font_files();

// The five preview boxes, group g highlighted: soft-font groups in their own glyphs,
// internal-font groups with their PCL text and point size.
void draw_font_previews(int g);
// Group g's box drawn with its label in the glyphs of the soft font file `name`; nothing when
// the file cannot be read (the reader says why).
void preview_soft_font(const char* name, int g);
// The picker for group g: the five preview boxes, then the list. On a choice the name is stored
// in setup.soft_font_name[g] and that field is returned; null when the user left without a
// choice or there is no font file. Left without a choice, group g's box shows its own font
// again.
const char* pick_soft_font(int g);
// Puts the font name list's window in the window table as the program starts.
void define_font_select_window();
