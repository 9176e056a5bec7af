// PCL's syntax: bytes into commands. ESC, a parameterized character, a group character, values
// each ended by a parameter letter, lower case continuing and upper case ending the command;
// a "W" value counts binary bytes that follow. Pure: it keeps no state between commands.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace render::pcl {

struct Value {
    double number = 0;
    bool signed_value = false;  // "+" or "-": relative
    int whole() const { return static_cast<int>(std::clamp(number, -2e9, 2e9)); }
};

struct Param {
    Value value;
    char letter;  // lower case
    std::span<const uint8_t> data;
};

// One command as read: its group ("&l", "*p", "(s", "(" ...) and parameters.
struct Command {
    char parameterized = 0;
    char group = 0;
    std::vector<Param> params;
    bool well_formed = true;
    bool incomplete = false;  // the bytes end inside it: more may complete it
};

// Reads the command at bytes[at] (an ESC) into `c`; returns where the next one starts. A
// command's binary data is a part of `bytes`, so it lives as long as they do.
std::size_t read_command(std::span<const uint8_t> bytes, std::size_t at, Command& c);

}  // namespace render::pcl
