#pragma once

// The program's entry: parses the command line, opens the display and runs the program.
int app_main(int argc, char** argv);
