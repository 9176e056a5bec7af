// The address check's choice, as the settings file keeps it:
//   CHECK_BEFORE_PRINTING=0 or 1   1 (the factory value): an envelope run or a label job first
//                                  checks the addresses it prints and asks before printing any
//                                  that have problems; 0: it prints without looking
#pragma once
#include <vector>

#include "setup/settings_file.h"

bool check_before_printing();
const std::vector<SettingRule>& check_setting_rules();
// Saves the setting at once; false when the file could not be written (the user has been told).
bool save_check_before_printing(bool on);
