// Where printer ports LPT1..LPT3 print, as the settings file keeps them:
//   LPT1=cups:Office       the forms TARVINEL_LPT1..3 take (a file or device path,
//   LPT2=socket://10.0.0.5 socket://HOST[:PORT], lp:QUEUE, pdf:FILE, print:QUEUE,
//   LPT3=pdf:/home/me/envelopes.pdf   cups:[QUEUE][/pcl|/pdf], none)
// No line or an empty value: the file LPTn.PCL in the program directory. A port's
// TARVINEL_LPTn, when set, wins over its line.
//   PRINT_WAIT_SECONDS=600 how long a job sent to the print service may stand still before it
//                          is left with the service and reported (1 to 86400 seconds)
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

// The first start of an installed program: when the settings file has no LPT1 line and
// TARVINEL_LPT1 is unset, LPT1 is given the print service's default queue (cups:NAME), kept in
// the settings file, and the first job that ends on it says where it went. Returns the queue's
// name; empty when nothing was chosen (no default queue, no print service, or LPT1 already set).
std::string choose_first_start_queue();
// Once, after LPT1's first job to the queue choose_first_start_queue gave: the message that says
// where it went; empty otherwise.
std::string take_first_job_note(int port);
// Run state back to start-up (after the settings file's copy was emptied): no note to say,
// and the ports get the choices that are left (the environment's, or the factory file).
void reset_printer_settings_state();
