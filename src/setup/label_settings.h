// The label job's choices, as the settings file keeps them:
//   LABEL_STOCK=BRAND PART   the sheet the label job prints on, e.g. "Avery 5160" (no line or
//                            an empty value: the program's own sheet of 30)
//   LABEL_BARCODE=0 or 1     1: each label carries the address's bar code when it has room
#pragma once
#include <string>
#include <vector>

#include "setup/settings_file.h"

// The stock's name as the program's copy of the settings file holds it; empty for the
// program's own sheet.
std::string label_stock_name();
bool label_barcode_on();
const std::vector<SettingRule>& label_setting_rules();
// Each saves its setting at once; false when the file could not be written (the user has been
// told).
bool save_label_stock(const std::string& name);
bool save_label_barcode(bool on);
