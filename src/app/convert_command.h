// "tarvinel --convert-picture IN OUT.PCX [--width INCHES]": a PNG or SVG picture, or a PCX file
// of more than one bit per pixel that holds only black and white, made into a one-bit PCX file
// at 300 dpi that the picture menu takes, as the menu's own conversion makes it. The width is
// inches, whole eighths ("2", "2.375", "2 3/8"); without it the picture's own size when that is
// within the PCX limits, else 2 inches. One line to standard output when done; on an error a
// message to standard error and nothing written.
#pragma once
#include <cstdio>
#include <optional>
#include <string>

// The exit status: 0 done, 1 error.
int run_convert_picture(const std::string& input, const std::string& output,
                        const std::optional<std::string>& width, std::FILE* out = stdout,
                        std::FILE* err = stderr);
