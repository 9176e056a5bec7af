// The font sample sheet: every soft font file of the program directory, one block per font,
// each downloaded under its own temporary ID (1000 and up) and shown in two sample lines under
// its name. The caller makes the printer readiness test first.
#pragma once

// The whole sheet, page breaks and headings included; Esc between fonts ends it early. With
// no font file only a message is shown and nothing is sent.
void print_font_samples();
// The heading block at the top of a page.
void print_sample_header();
// The block of the font file `name` at the running position y (dots from the page's top),
// which it moves past the block; file `index` of the list gets the ID 1000 + index. A file
// shorter than 1000 bytes, or one that cannot be read, leaves no trace.
void print_font_sample(const char* name, int index, int& y);
