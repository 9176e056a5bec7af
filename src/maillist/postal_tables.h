// The postal service's tables the address check and the duplicate search read: the standard
// abbreviations of street suffixes, of secondary unit words and of directionals (each word and
// its common spellings to the one standard form), the two-letter state abbreviations, and the
// 3-digit ZIP code prefixes each state's post offices use. Typed in as data of our own from the
// published addressing standard and prefix list; constant, never changed at run time.
#pragma once
#include <string_view>

// The standard abbreviation of a street suffix ("STREET", "STR" and "ST" give "ST"), of a
// secondary unit word ("SUITE" gives "STE") or of a directional ("NORTH" gives "N"); the word
// is in capitals. Empty when the word is none of them.
std::string_view standard_suffix(std::string_view word);
std::string_view standard_unit(std::string_view word);
std::string_view standard_directional(std::string_view word);
// Any of the three: the word as an address line's word is compared (a word of two tables in its
// street suffix form).
std::string_view standard_address_word(std::string_view word);

// A state, district, territory or military mail abbreviation ("NY", "DC", "PR", "AE").
bool is_state_abbreviation(std::string_view two_letters);
// The abbreviation the 3-digit prefix of a ZIP code belongs to ("100" gives "NY"); empty for a
// prefix no state uses.
std::string_view zip_prefix_state(int prefix);
// Whether a ZIP code of this prefix may belong to this state: the prefix is the state's, or the
// prefix is one no state is known to use (the check then says nothing).
bool zip_prefix_fits_state(int prefix, std::string_view state);
