// The Intelligent Mail barcode (IMb): the 65 bars of a tracking code and a routing code, their
// drawing as printer rules, and the serial numbers that make each piece's code its own.
//
// State owned here: the serial numbers of the print job in progress.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "setup/barcode_settings.h"

// One letter a bar, left to right: F full, A ascender, D descender, T tracker.
struct ImbBars {
    std::string bars;     // 65 letters; empty when the fields were refused
    std::string problem;  // why they were refused, for the screen
};
// Checks the fields (as barcode_settings does) and encodes them. Never a code for fields that
// fail a check.
ImbBars imb_bars(const ImbTracking& t, std::string_view routing);

// The bars on the page, in dots at 300 dots per inch. A bar is 6 dots (0.020 in) wide and
// bars are 14 dots apart (21.4 bars per inch), 3.0 in for the 65. The tracker is 15 dots
// (0.050 in) high; an ascender or descender reaches 14 dots (0.047 in) beyond it, so
// ascender and descender bars are 29 dots (0.097 in) and a full bar 43 dots (0.143 in).
constexpr int imb_bar_count = 65;
constexpr int imb_bar_width = 6;
constexpr int imb_bar_pitch = 14;
constexpr int imb_tracker_height = 15;
constexpr int imb_extension = 14;
constexpr int imb_full_height = imb_tracker_height + 2 * imb_extension;

// Sends the bars as filled rectangles: bar i's left edge at left + 14 i, the top of the full
// and ascender bars on top.
void print_imb_bars(std::string_view bars, int left, int top);

// The serial numbers of one print job that prints the IMb. As the job starts, before its first
// byte, it takes the block of numbers its pieces need (every envelope, copy or label that will
// carry a code) from TVL.INI under the file's lock, reading the counter afresh from the disk,
// and writes the counter past the block's last number: numbers are never given twice, whether
// the job ends, is stopped or is killed (a job that ends early leaves a gap). While it lives,
// each piece takes the next number of the block. When the counter cannot be written, its line
// is damaged, or the numbers would run out, the job is refused (the user is told why) and must
// print nothing. Fields other than the serial that fail their checks are reported once; the
// pieces then print no bar code and the job goes on.
class ImbSerialJob {
public:
    explicit ImbSerialJob(uint64_t pieces);
    ~ImbSerialJob();
    ImbSerialJob(const ImbSerialJob&) = delete;
    ImbSerialJob& operator=(const ImbSerialJob&) = delete;
    bool refused() const { return refused_; }

private:
    bool refused_ = false;
};

// The bars for the piece being printed, with routing as its routing code; the piece takes its
// serial number from the job in progress. Outside a job (a capture of the bytes) the serial
// the next piece would get is used and nothing is taken. Empty when no code can be printed.
std::string imb_bars_for_piece(std::string_view routing);
// Run state back to start-up: no job in progress (a job abandoned by a break has let its
// block go already, in its destructor).
void reset_imb_state();
