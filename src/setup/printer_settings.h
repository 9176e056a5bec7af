// Where printer ports LPT1..LPT3 print, as the settings file keeps them:
//   LPT1=cups:Office       the forms TARVINEL_LPT1..3 take (a file or device path,
//   LPT2=socket://10.0.0.5 socket://HOST[:PORT], lp:QUEUE, pdf:FILE, print:QUEUE,
//   LPT3=pdf:/home/me/envelopes.pdf   cups:[QUEUE][/pcl|/pdf], none)
// No line or an empty value: the file LPTn.PCL in the program directory. A port's
// TARVINEL_LPTn, when set, wins over its line.
#pragma once
#include <string>
#include <vector>

#include "setup/settings_file.h"

// The target the program's copy of the settings file gives port 0..2; empty for the factory.
std::string port_target_setting(int port);
const std::vector<SettingRule>& printer_setting_rules();
// Hands the program's copy of the three choices down to the printer ports.
void apply_printer_settings();
// Saves the port's target at once and hands it down; false when the file could not be written
// (the user has been told), and then nothing changes.
bool save_port_target(int port, const std::string& target);
