// The list view: the active mail list one record a row (tag mark, number, first line, the
// town's line, ZIP code), moved with the arrows, PgUp/PgDn, Home/End, the wheel and the mouse.
// Space tags; Enter opens the record in the browser; F finds text in every line (case and
// accents ignored), N and P go to the next and previous match; T tags what was found, A tags
// every record, U untags all; S sorts the list by ZIP code, surname or first line; Z counts
// the envelopes per 3-digit ZIP area. The browser reaches it with F2 and finds with F3 to F5.
//
// State owned here: list_find_text.
#pragma once
#include <cstdint>
#include <string>

// The text looked for last (code page 437), kept while the program runs; empty at start.
extern std::string list_find_text;
void reset_list_view_state();

// The view of the active list with the cursor on record start (the list has been opened and
// found to hold records). The record to open in the browser after Enter; 0 after Esc or the
// right button.
uint16_t mail_list_view(uint16_t start);

// Asks for the text to find; false when nothing was typed or the entry was left.
bool ask_find_text();
// The next (forward) or previous record of the active list holding list_find_text, from record
// current (itself included when from_here); 0 when no record holds it (the user is told).
uint16_t find_in_active_list(uint16_t current, bool forward, bool from_here);
