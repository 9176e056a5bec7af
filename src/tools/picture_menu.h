// The picture menu: choosing a PCX file for each of the four picture slots through the file
// selector, checking it, and removing pictures.
//
// State owned here: pictures_newly_chosen, the number of pictures accepted during the latest
// visit of the menu (the caller opens the layout editor when it is not 0).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

extern int16_t pictures_newly_chosen;
void reset_picture_menu_state();  // run state back to start-up: no picture newly chosen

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

// first_item 1..4 is the item highlighted first.
void picture_menu(int first_item);
// File selection and checks for slot k (0 to 3); any outcome but acceptance empties the slot.
void choose_picture(int k);
// Empties slot k; its position is set to 0, its macro stays in the printer.
void remove_picture(int k);
// Puts the picture menu in the menu table as the program starts.
void define_picture_menu();
