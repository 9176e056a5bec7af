// The checks of a chosen picture file before it is taken into a picture slot: whether its PCX
// header is one the picture reader can use and print, and within the sizes a slot can hold,
// and the message that says what the checks found. Pure work on the file's first bytes.
//
// State owned here: none.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The most bytes a picture's decoded image may take.
constexpr uint32_t picture_size_limit = 65534;

// What the checks of a chosen file found.
enum PictureStatus {
    picture_accepted = 0,
    picture_not_pcx = 1,  // not a PCX file the reader can use
    picture_not_black_white = 2,
    picture_cancelled = 3,
    picture_too_large = 4,
    picture_path_too_long = 5,  // the full path does not fit the setup's field
    picture_too_many_rows = 6,  // more lines than a picture's height can hold
    picture_too_wide = 7,       // more dots across than a picture's width can hold
};
// The most lines, and dots across, a picture may have (its live sizes are 16-bit).
constexpr uint64_t picture_dots_limit = 32767;
struct PictureCheck {
    int status = picture_accepted;
    uint64_t image_bytes = 0;  // bytes per line x lines, for the too-large message
    uint64_t rows = 0;         // lines, for the too-many-rows message
    uint64_t width = 0;        // dots across (bytes per line x 8), for the too-wide message
};
// Checks the start of a chosen file (bytes it lacks read as zero).
PictureCheck check_picture_header(const uint8_t* data, size_t size);
// The message shown for a status; image_bytes, rows and width fill in the size messages.
std::string picture_status_message(const PictureCheck& check);
