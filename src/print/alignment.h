// Printer alignment: a sheet of scales on plain letter paper that the user folds in half both
// ways; the numbers nearest the creases are the corrections (horizontal_adjust and
// vertical_adjust of the setup, dots, -120..120) that place_envelope adds to the envelope
// origin. A second sheet shifts the same scales by the entered corrections to verify them.
#pragma once
#include <optional>

// Menu 21: both sheets, the two corrections and their reset.
void alignment_menu();
// The raw sheet (adjusted false: no offsets) or the verification sheet (the live corrections).
void print_alignment_sheet(bool adjusted);
// Asks for one correction in a field titled `name`, showing `value` until the first character
// typed replaces it; the new value, or nothing when the entry was cancelled, emptied, not
// wholly a number or out of range (the last two are refused with a message).
std::optional<int> ask_adjustment(int value, const char* name);

// The pure parts.
constexpr int max_adjustment = 120;
// The field's starting text: "%03d" (0 shows as 000, -20 as -20).
void format_adjustment(int value, char (&field)[8]);
// The decimal number the field holds, when the whole text (blanks around it aside) is that
// number and it lies in -120..120.
std::optional<int> parse_adjustment(const char* field);
// Puts the printer alignment menu in the menu table as the program starts.
void define_alignment_menu();
