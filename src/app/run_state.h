// The program's run state as start-up finds it, for start-up and for every test.
#pragma once

// Puts every piece of run state its owners keep back to its start-up value: the live setup
// (factory values, the envelope placed), copies, the setup slot and descriptions, the
// toolkit's style, window, menu and click-region tables, the message stack, the mail list and
// its tags, what the printer holds and its command count. The display, the program directory
// and the printer ports are left as they are.
void reset_run_state();

// Start-up, after the setups file: reads the settings file "TVL.INI" and reports every damaged
// value of every feature that keeps settings there.
void load_program_settings();
