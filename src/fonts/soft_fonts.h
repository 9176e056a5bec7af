// Soft font files of the program directory: downloading one to the printer, the line metrics
// of the five font groups, and the glyph store of the on-screen preview.
//
// State owned here (live for the whole run, never saved):
//   font_ids[g]        printer font ID selected for soft-font group g (200 + g, or the ID of an
//                      earlier group downloading the same file); set by the envelope job
//   group_leading[g]   dots from one baseline to the next, scaled by the group's spacing
//   group_ascent[g]    dots from a line's top to its baseline
//   group_descent[g]   dots from the baseline to the lowest ink any character may have
//   the preview store  one font's glyphs, from load_font_preview to release_font_preview
#pragma once
#include <cstdint>

#include "fonts/font_file.h"
#include "setup/setup.h"

extern int16_t font_ids[font_group_count];
extern int16_t group_leading[font_group_count];
extern int16_t group_ascent[font_group_count];
extern int16_t group_descent[font_group_count];
// Run state back to start-up: no font ids or metrics, no font preview held.
void reset_soft_font_state();

// Sends the soft font file `file_name` (a bare name in the program directory) under font_id,
// unchanged up to its last whole font record, and makes it temporary; adds 1 to
// printer_resources_loaded. A missing file, one too large to hold, or one without a font header
// is reported and nothing is sent.
void download_soft_font(const char* file_name, int font_id);

// Ascent and leading of a soft font file in the program directory; 0 and 0 when it is
// missing, not a bare name, or its descriptor count has other than 2 or 3 digits.
FontMetrics read_font_metrics(const char* file_name);

// Fills group_ascent, group_descent and group_leading for the five groups of the live setup.
void compute_line_metrics();

// Reads the glyphs of the soft font file at path for the preview. Null when the file is
// missing or too large to hold (reported); otherwise the store, empty when the file has no
// descriptor. It stays valid until release_font_preview or the next load.
const FontPreview* load_font_preview(const char* path);
void release_font_preview();
