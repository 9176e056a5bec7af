#include "setup/setup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/disk.h"

const EnvelopeSize envelope_sizes[envelope_size_count] = {
    {"#6 1/2", 1050, 1875, " 3 9/16 x 6 1/4 "},
    {"#6 3/4", 1087, 1950, " 3 5/8 x 6 1/2 "},
    {"#7    ", 1125, 2025, " 3 3/4 x 6 3/4 "},
    {"#7 3/4", 1162, 2250, " 3 7/8 x 7 1/2 "},
    {"#8 5/8", 1087, 2587, " 3 5/8 x 8 5/8 "},
    {"#9    ", 1162, 2662, " 3 7/8 x 8 7/8 "},
    {"#10   ", 1237, 2850, " 4 1/8 x 9 1/2 "},
    {"DL    ", 1313, 2607, " 110mm x 220mm "},
    {"#11   ", 1350, 3112, " 4 1/2 x 10 3/8 "},
    {"#12   ", 1425, 3300, " 4 3/4 x 11 "},
    {"#14   ", 1500, 3450, " 5 x 11 1/2 "},
    {"C5    ", 1920, 2709, " 162mm x 229mm "},
    {"CUSTOM", 1237, 2850, ""},
};

const int16_t eighths_dots[8] = {0, 38, 75, 112, 150, 187, 225, 262};

const char* eighths_text(int eighths) {
    static const char* const texts[8] = {".000", ".125", ".250", ".375",
                                         ".500", ".625", ".750", ".875"};
    return eighths >= 0 && eighths < 8 ? texts[eighths] : "";
}

Setup setup;
int copies = 1;
int current_setup_number = 0;
char setup_descriptions[setup_slot_count][description_size];

namespace {

// Fictional, but shaped like a real US address so that the factory envelope carries a
// ZIP+4 bar code.
const char* const sample_address[4] = {
    "MS. HARRIET OAKWOOD",
    "OAKWOOD BINDERY SUPPLY",
    "4127 ELM HOLLOW ROAD",
    "ANYTOWN, OH  43210-1234",
};

const char* const default_soft_fonts[font_group_count] = {
    "TVLTB12.SFL", "TVLTB10.SFL", "TVLHB12.SFL", "TVLHB10.SFL", "TVLHB12.SFL",
};

constexpr int default_envelope_size = 6;
constexpr int tray_envelope_size[7] = {-1, -1, -1, 6, 3, 11, 7};  // index = tray

// Walks the fields in record order; the same walk writes and reads, so the two directions
// cannot drift apart.
template <class S, class Visitor>
void visit_fields(S& s, Visitor& v) {
    v.word(s.text_colour);
    v.word(s.text_background_colour);
    v.word(s.screen_fill_colour);
    v.word(s.screen_fill_pattern);
    v.word(s.envelope_size);
    v.word(s.custom_height_inches);
    v.word(s.custom_height_eighths);
    v.word(s.custom_width_inches);
    v.word(s.custom_width_eighths);
    v.word(s.return_top_spacing);
    v.word(s.return_next_spacing);
    v.word(s.dest_top_spacing);
    v.word(s.dest_next_spacing);
    v.word(s.envelope_height);
    v.word(s.envelope_width);
    v.word(s.return_x);
    v.word(s.return_y);
    v.word(s.dest_x);
    v.word(s.dest_y);
    v.word(s.attention_x);
    v.word(s.attention_y);
    for (int k = 0; k < picture_count; ++k) {
        v.word(s.picture_x[k]);
        v.word(s.picture_y[k]);
    }
    v.word(s.tray);
    v.word(s.printer_port);
    v.word(s.printer_type);
    for (auto& name : s.soft_font_name) v.text(name, file_name_size);
    for (auto& codes : s.internal_font_codes) v.text(codes, font_codes_size);
    for (auto& flag : s.font_is_soft) v.word(flag);
    v.text(s.mail_list_name, file_name_size);
    v.byte(s.mail_list_insert_order);
    v.byte(s.mail_list_search_key);
    v.word(s.return_address_choice);
    for (auto& address : s.return_addresses)
        for (auto& line : address) v.text(line, address_line_size);
    for (auto& line : s.dest_address) v.text(line, address_line_size);
    v.text(s.attention_line, address_line_size);
    v.word(s.barcode_position);
    v.word(s.fim_codes);
    v.word(s.printer_shared);
    v.word(s.horizontal_adjust);
    v.word(s.vertical_adjust);
    for (auto& path : s.picture_file) v.text(path, picture_path_size);
}

struct Writer {
    uint8_t* out;
    int pos = 0;
    void word(int16_t value) {
        const auto u = static_cast<uint16_t>(value);
        out[pos++] = static_cast<uint8_t>(u & 0xFF);
        out[pos++] = static_cast<uint8_t>(u >> 8);
    }
    void byte(uint8_t value) { out[pos++] = value; }
    void text(const char* text, int size) {
        std::memcpy(out + pos, text, static_cast<size_t>(size));
        pos += size;
    }
};

struct Reader {
    const uint8_t* in;
    int pos = 0;
    void word(int16_t& value) {
        value = static_cast<int16_t>(static_cast<uint16_t>(in[pos] | (in[pos + 1] << 8)));
        pos += 2;
    }
    void byte(uint8_t& value) { value = in[pos++]; }
    void text(char* text, int size) {
        std::memcpy(text, in + pos, static_cast<size_t>(size));
        pos += size;
    }
};

void copy_text(char* field, int size, const char* text) {
    std::snprintf(field, static_cast<size_t>(size), "%s", text);
}

void fill_factory_record(Setup& s) {
    s = Setup{};
    for (int a = 0; a < return_address_count; ++a) {
        std::snprintf(s.return_addresses[a][0], address_line_size, "RETURN ADDRESS %d", a + 1);
    }
    for (int l = 0; l < 4; ++l) copy_text(s.dest_address[l], address_line_size, sample_address[l]);
    copy_text(s.mail_list_name, file_name_size, "TVL.ML");
    s.text_colour = 14;
    s.text_background_colour = 0;
    s.screen_fill_colour = 1;
    s.screen_fill_pattern = 10;
    s.envelope_size = default_envelope_size;
    s.custom_height_inches = 4;
    s.custom_height_eighths = 1;
    s.custom_width_inches = 9;
    s.custom_width_eighths = 4;
    s.envelope_height = envelope_sizes[default_envelope_size].height;
    s.envelope_width = envelope_sizes[default_envelope_size].width;
    set_default_positions(s);
    set_default_internal_fonts(s, true);
    set_default_soft_fonts(s);
    s.tray = 2;
    s.printer_port = 0;
    s.printer_type = 1;
    s.barcode_position = 1;
    s.fim_codes = 1;
    s.printer_shared = 0;
    s.mail_list_insert_order = 0;
    s.mail_list_search_key = 1;
}

bool in_range(int value, int low, int high) { return value >= low && value <= high; }

bool is_spacing(int value) {
    return value == 80 || value == 90 || value == 100 || value == 110 || value == 120;
}

// Counts a change so that callers can tell a clean record from a mended one.
template <class T>
void mend(T& field, bool ok, T factory_value, int& changed) {
    if (!ok) {
        field = factory_value;
        ++changed;
    }
}

bool is_terminated(const char* field, int size) {
    return std::memchr(field, 0, static_cast<size_t>(size)) != nullptr;
}

void terminate_text(char* field, int size, int& changed) {
    if (!is_terminated(field, size)) {
        field[size - 1] = '\0';
        ++changed;
    }
}

bool is_bare_field(const char* field) {
    return platform::is_bare_name(std::string_view(field, std::strlen(field)));
}

}  // namespace

void serialize_setup(const Setup& s, uint8_t* bytes) {
    Writer w{bytes};
    visit_fields(s, w);
}

void deserialize_setup(const uint8_t* bytes, Setup& s) {
    Reader r{bytes};
    visit_fields(s, r);
}

int sanitize_setup(Setup& s) {
    const Setup f = factory_setup();
    int changed = 0;

    for (auto& codes : s.internal_font_codes) terminate_text(codes, font_codes_size, changed);
    for (auto& address : s.return_addresses)
        for (auto& line : address) terminate_text(line, address_line_size, changed);
    for (auto& line : s.dest_address) terminate_text(line, address_line_size, changed);
    terminate_text(s.attention_line, address_line_size, changed);

    // A name without its terminator is longer than its field: cut, it would name another file.
    // Font and list names are opened in the program directory: a path would lead out of it.
    for (int g = 0; g < font_group_count; ++g) {
        if (!is_terminated(s.soft_font_name[g], file_name_size) ||
            !is_bare_field(s.soft_font_name[g])) {
            std::memcpy(s.soft_font_name[g], f.soft_font_name[g], file_name_size);
            ++changed;
        }
    }
    if (!is_terminated(s.mail_list_name, file_name_size) || !is_bare_field(s.mail_list_name)) {
        std::memcpy(s.mail_list_name, f.mail_list_name, file_name_size);
        ++changed;
    }
    for (auto& path : s.picture_file) {
        if (!is_terminated(path, picture_path_size)) {
            std::memset(path, 0, picture_path_size);  // no picture in that place
            ++changed;
        }
    }

    mend(s.text_colour, in_range(s.text_colour, 0, 15), f.text_colour, changed);
    mend(s.text_background_colour, in_range(s.text_background_colour, 0, 15),
         f.text_background_colour, changed);
    mend(s.screen_fill_colour, in_range(s.screen_fill_colour, 0, 15), f.screen_fill_colour,
         changed);
    mend(s.screen_fill_pattern, in_range(s.screen_fill_pattern, 0, 12), f.screen_fill_pattern,
         changed);
    mend(s.custom_height_inches, in_range(s.custom_height_inches, 3, 8), f.custom_height_inches,
         changed);
    mend(s.custom_height_eighths, in_range(s.custom_height_eighths, 0, 7), f.custom_height_eighths,
         changed);
    mend(s.custom_width_inches, in_range(s.custom_width_inches, 3, 11), f.custom_width_inches,
         changed);
    mend(s.custom_width_eighths, in_range(s.custom_width_eighths, 0, 7), f.custom_width_eighths,
         changed);
    mend(s.return_top_spacing, is_spacing(s.return_top_spacing), f.return_top_spacing, changed);
    mend(s.return_next_spacing, is_spacing(s.return_next_spacing), f.return_next_spacing, changed);
    mend(s.dest_top_spacing, is_spacing(s.dest_top_spacing), f.dest_top_spacing, changed);
    mend(s.dest_next_spacing, is_spacing(s.dest_next_spacing), f.dest_next_spacing, changed);
    mend(s.tray, in_range(s.tray, 1, 6), f.tray, changed);
    mend(s.printer_port, in_range(s.printer_port, 0, 2), f.printer_port, changed);
    mend(s.printer_type, in_range(s.printer_type, 0, 5), f.printer_type, changed);
    for (int g = 0; g < font_group_count; ++g) {
        mend(s.font_is_soft[g], in_range(s.font_is_soft[g], 0, 1), f.font_is_soft[g], changed);
    }
    mend(s.mail_list_insert_order, s.mail_list_insert_order <= 1, f.mail_list_insert_order,
         changed);
    mend(s.mail_list_search_key, s.mail_list_search_key <= 1, f.mail_list_search_key, changed);
    mend(s.return_address_choice, in_range(s.return_address_choice, 0, 5), f.return_address_choice,
         changed);
    mend(s.barcode_position, in_range(s.barcode_position, 0, 3), f.barcode_position, changed);
    mend(s.fim_codes, in_range(s.fim_codes, 0, 1), f.fim_codes, changed);
    mend(s.printer_shared, in_range(s.printer_shared, 0, 1), f.printer_shared, changed);
    mend(s.horizontal_adjust, in_range(s.horizontal_adjust, -120, 120), f.horizontal_adjust,
         changed);
    mend(s.vertical_adjust, in_range(s.vertical_adjust, -120, 120), f.vertical_adjust, changed);

    // The size comes last: it depends on the tray, and a table size fixes height and width.
    mend(s.envelope_size, in_range(s.envelope_size, 0, envelope_size_count - 1), f.envelope_size,
         changed);
    if (s.tray >= 3) {
        const int16_t fixed = static_cast<int16_t>(tray_envelope_size[s.tray]);
        mend(s.envelope_size, s.envelope_size == fixed, fixed, changed);
    }
    if (s.envelope_size == custom_envelope_size) {
        // Up to 12 inches each way: every size the custom dialog can make.
        mend(s.envelope_height, in_range(s.envelope_height, 1, 3600), f.envelope_height, changed);
        mend(s.envelope_width, in_range(s.envelope_width, 1, 3600), f.envelope_width, changed);
    } else {
        const EnvelopeSize& row = envelope_sizes[s.envelope_size];
        mend(s.envelope_height, s.envelope_height == row.height, row.height, changed);
        mend(s.envelope_width, s.envelope_width == row.width, row.width, changed);
    }
    return changed;
}

bool fits_field(std::string_view text, int field_size) {
    return text.size() < static_cast<size_t>(field_size) &&
           text.find('\0') == std::string_view::npos;
}

bool store_name(char* field, int field_size, std::string_view name) {
    if (!fits_field(name, field_size)) return false;
    std::memset(field, 0, static_cast<size_t>(field_size));
    std::memcpy(field, name.data(), name.size());
    return true;
}

Setup factory_setup() {
    Setup s;
    fill_factory_record(s);
    return s;
}

void reset_setup_to_defaults() { fill_factory_record(setup); }

void set_default_positions(Setup& s) {
    int h = 0;
    int w = 0;
    if (in_range(s.envelope_size, 0, custom_envelope_size - 1)) {
        h = envelope_sizes[s.envelope_size].height;
        w = envelope_sizes[s.envelope_size].width;
    } else if (s.envelope_size == custom_envelope_size) {
        h = s.custom_height_inches * 300 + eighths_dots[s.custom_height_eighths & 7];
        w = s.custom_width_inches * 300 + eighths_dots[s.custom_width_eighths & 7];
    } else {
        h = s.envelope_height;
        w = s.envelope_width;
    }
    s.return_x = 100;
    s.return_y = 70;
    s.dest_x = static_cast<int16_t>(w / 2 - 150);
    int dest_y = h / 2 - 50;
    if (h - dest_y > 825) dest_y = h - 825;
    s.dest_y = static_cast<int16_t>(dest_y);
    s.attention_x = 100;
    s.attention_y = static_cast<int16_t>(h - 150);
    for (int k = 0; k < picture_count; ++k) {
        s.picture_x[k] = 100;
        s.picture_y[k] = 100;
    }
}

void set_default_soft_fonts(Setup& s) {
    for (int g = 0; g < font_group_count; ++g) {
        std::memset(s.soft_font_name[g], 0, file_name_size);
        copy_text(s.soft_font_name[g], file_name_size, default_soft_fonts[g]);
        s.font_is_soft[g] = 1;
    }
    s.return_top_spacing = s.return_next_spacing = 100;
    s.dest_top_spacing = s.dest_next_spacing = 100;
}

void set_default_internal_fonts(Setup& s, bool usa) {
    std::memset(s.internal_font_codes, 0, sizeof s.internal_font_codes);
    for (int g = 0; g < font_group_count; ++g) {
        const bool bold = g == 0 || g == 2 || g == 4;
        std::snprintf(s.internal_font_codes[g], font_codes_size, "\x1B%s\x1B%s",
                      usa ? "(10U" : "(8U",
                      bold ? "(s0p10.00h12.0v0s3b3T" : "(s0p10.00h12.0v0s0b3T");
        s.font_is_soft[g] = 0;
    }
    s.return_top_spacing = s.return_next_spacing = 100;
    s.dest_top_spacing = s.dest_next_spacing = 100;
}

int count_dest_lines(const Setup& s) {
    int n = 0;
    for (const auto& line : s.dest_address) {
        if (line[0] != '\0') ++n;
    }
    return n;
}

void set_default_positions() { set_default_positions(setup); }

void set_default_soft_fonts() { set_default_soft_fonts(setup); }
void set_default_internal_fonts(bool usa) { set_default_internal_fonts(setup, usa); }
int count_dest_lines() { return count_dest_lines(setup); }

void reset_setup_state() {
    reset_setup_to_defaults();
    copies = 1;
    current_setup_number = 0;
    std::memset(setup_descriptions, 0, sizeof setup_descriptions);
}

void set_current_setup_number(int slot) {
    if (slot >= 0 && slot < setup_slot_count) current_setup_number = slot;
}

void set_setup_description(int slot, const char* text, size_t length) {
    if (slot < 0 || slot >= setup_slot_count) return;
    std::memset(setup_descriptions[slot], 0, description_size);
    std::memcpy(setup_descriptions[slot], text, std::min(length, size_t{description_size - 1}));
}
