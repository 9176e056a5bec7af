// The setup record: every persistent user setting, its byte layout in the setups file, the
// envelope size table and the factory defaults.
//
// State owned here (one live copy each, global for the whole run):
//   setup                  the live setup; every dialog edits it in place, every job reads it
//   copies                 copies per envelope, 1..99, 1 at start, never stored
//   current_setup_number   slot 0..19 of the setups file the live setup belongs to
//   setup_descriptions     the 20 slot descriptions (23 characters and a terminator each)
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr int setup_record_size = 2586;  // bytes of one record in the setups file
constexpr int font_group_count = 5;      // 0 return line 1, 1 return lines 2-6, 2 dest line 1,
                                         // 3 dest lines 2-6, 4 attention line
constexpr int picture_count = 4;
constexpr int return_address_count = 6;
constexpr int address_line_count = 6;
constexpr int address_line_size = 40;  // 39 characters and the terminator
constexpr int file_name_size = 13;     // an 8.3 name and the terminator
constexpr int font_codes_size = 60;
constexpr int picture_path_size = 100;
constexpr int setup_slot_count = 20;
constexpr int description_size = 24;  // 23 characters and the terminator

// Field order and widths are those of the record on disk (see serialize_setup); text fields
// hold NUL-terminated text. A value-initialised Setup is all zero.
struct Setup {
    int16_t text_colour = 0;             // 0..15
    int16_t text_background_colour = 0;  // 0..15
    int16_t screen_fill_colour = 0;      // 0..15
    int16_t screen_fill_pattern = 0;     // 0..12
    int16_t envelope_size = 0;           // row of envelope_sizes, 12 = custom
    int16_t custom_height_inches = 0;    // 3..8
    int16_t custom_height_eighths = 0;   // 0..7
    int16_t custom_width_inches = 0;     // 3..11
    int16_t custom_width_eighths = 0;    // 0..7
    int16_t return_top_spacing = 0;      // percent: 80, 90, 100, 110, 120
    int16_t return_next_spacing = 0;
    int16_t dest_top_spacing = 0;
    int16_t dest_next_spacing = 0;
    int16_t envelope_height = 0;  // dots
    int16_t envelope_width = 0;   // dots
    int16_t return_x = 0;         // item offsets from the envelope's top left corner, dots
    int16_t return_y = 0;
    int16_t dest_x = 0;
    int16_t dest_y = 0;
    int16_t attention_x = 0;
    int16_t attention_y = 0;
    int16_t picture_x[picture_count] = {};  // stored as x, y pairs
    int16_t picture_y[picture_count] = {};
    int16_t tray = 0;          // 1 auto, 2 manual, 3 COM-10, 4 Monarch, 5 C5, 6 DL
    int16_t printer_port = 0;  // 0..2 = LPT1..LPT3
    int16_t printer_type = 0;  // 0..5: feed position and stamp order
    char soft_font_name[font_group_count][file_name_size] = {};
    char internal_font_codes[font_group_count][font_codes_size] = {};  // PCL text with ESC bytes
    int16_t font_is_soft[font_group_count] = {};                       // 1 soft font, 0 internal
    char mail_list_name[file_name_size] = {};
    uint8_t mail_list_insert_order = 0;  // 0 by date, 1 alphabetical
    uint8_t mail_list_search_key = 0;    // 0 first name, 1 last name
    int16_t return_address_choice = 0;   // 0..5
    char return_addresses[return_address_count][address_line_count][address_line_size] = {};
    char dest_address[address_line_count][address_line_size] = {};
    char attention_line[address_line_size] = {};
    int16_t barcode_position = 0;   // 0 none, 1 lower right, 2 above dest, 3 below dest
    int16_t fim_codes = 0;          // 0/1
    int16_t printer_shared = 0;     // 0/1
    int16_t horizontal_adjust = 0;  // dots, -120..120
    int16_t vertical_adjust = 0;    // dots, -120..120
    char picture_file[picture_count][picture_path_size] = {};
};

// The envelope size table; index = envelope_size. Row 12 (custom) holds placeholders only.
struct EnvelopeSize {
    const char* name_text;  // as the settings panel shows it
    int16_t height;         // dots
    int16_t width;          // dots
    const char* size_text;  // as the settings panel shows it; empty for the custom row
};
constexpr int envelope_size_count = 13;
constexpr int custom_envelope_size = 12;
extern const EnvelopeSize envelope_sizes[envelope_size_count];
// Dots for 0..7 eighths of an inch (truncated).
extern const int16_t eighths_dots[8];
// ".000" to ".875" for 0..7 eighths of an inch; "" for any other number.
const char* eighths_text(int eighths);

// The live values.
extern Setup setup;
extern int copies;
extern int current_setup_number;
extern char setup_descriptions[setup_slot_count][description_size];
// Run state back to start-up: the factory setup, one copy, slot 0, no descriptions.
void reset_setup_state();
// The live setup belongs to slot `slot` (0..19) from now on.
void set_current_setup_number(int slot);
// Slot `slot`'s description becomes the first `length` bytes of `text` (at most 23).
void set_setup_description(int slot, const char* text, size_t length);

// Byte layout: little-endian words, text fields copied whole. `bytes` holds setup_record_size.
// deserialize_setup copies the bytes as they are; sanitize_setup makes such a record safe.
void serialize_setup(const Setup& s, uint8_t* bytes);
void deserialize_setup(const uint8_t* bytes, Setup& s);
// Makes a record read from disk safe to use: a value out of its range takes its factory value,
// every text field ends with a terminator within its width, a mail list or soft font name that
// is not a bare file name or has no terminator takes its factory name, and a picture path
// without its terminator is emptied. Returns the number of fields changed.
int sanitize_setup(Setup& s);

// Names that must fit a text field (mail list and soft font names in file_name_size, picture
// paths in picture_path_size) are refused when longer, never cut: a cut name names another file.
// fits_field: text, without any NUL, fits a field of field_size bytes with its terminator.
bool fits_field(std::string_view text, int field_size);
// Stores name in the field, the rest of it zero; false, with the field unchanged, when it does
// not fit.
bool store_name(char* field, int field_size, std::string_view name);

// The factory defaults as a record (the live setup untouched).
Setup factory_setup();

// Operations on the live setup.
void reset_setup_to_defaults();  // factory defaults
void set_default_positions();    // item offsets for the current envelope
void set_default_soft_fonts();
void set_default_internal_fonts(bool usa);
int count_dest_lines();  // non-empty dest_address lines, 0..6

// The same work on any record.
void set_default_positions(Setup& s);
void set_default_soft_fonts(Setup& s);
void set_default_internal_fonts(Setup& s, bool usa);
int count_dest_lines(const Setup& s);
