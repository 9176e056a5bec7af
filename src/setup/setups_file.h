// The setups file "TVL.OVL" in the program directory: a 69-byte head, 20 descriptions of 24
// bytes and 20 setup records, 52269 bytes in all. Only this module reads or writes it.
#pragma once
#include <cstdint>
#include <vector>

#include "setup/setup.h"

constexpr long setups_file_size = 52269;
constexpr int setups_head_size = 69;
constexpr int setups_descriptions_offset = 69;
constexpr int setups_records_offset = 549;

// Start-up: loads the slot named in the head into the live setup, with the descriptions and
// current_setup_number; creates the file anew when it is missing, of the wrong size or of
// another version. Ends by applying the setup's colours.
void load_setups_file();
// The setup the program opens at its next start, read without changing anything (the live
// setup, the file and the screen stay as they are): the head's start-up slot of the file,
// made safe, or the factory setup when the file is missing, of the wrong size or of another
// version.
Setup startup_setup();
// The descriptions and the live setup into slot current_setup_number.
void save_current_setup();
// As save_current_setup, and the head's start-up slot becomes current_setup_number: quitting
// leaves the file so that the next start opens the setup the user left.
void save_setup_for_next_start();
// Record n (0..19) into the live setup; then applies the colours and
// makes the next print job download its resources again. False, with the live setup as it
// was and the read error shown, when the record cannot be read.
bool read_setup_slot(int n);

// The work on the file's bytes, without disk or screen (also used by the tests and the fuzz
// target). build_setups_file: a fresh file of 20 factory setups with the descriptions
// "DEFAULT SETUP 01" to "DEFAULT SETUP 20", which it also puts into setup_descriptions.
std::vector<uint8_t> build_setups_file();
// Takes current_setup_number, setup_descriptions and the live setup (made safe) from a file
// image of exactly setups_file_size bytes; false, with nothing changed, for any other size.
bool take_setups_image(const std::vector<uint8_t>& file);
// True when the head carries this program's version digits.
bool setups_version_ok(const uint8_t* head);
// The version of the setups file this program reads and writes, "d.dd" ("2.01").
const char* setups_file_version();
