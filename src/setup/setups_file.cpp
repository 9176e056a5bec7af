#include "setup/setups_file.h"

#include <cstdio>
#include <cstring>

#include "platform/disk.h"
#include "platform/program_dir.h"
#include "setup/colours.h"
#include "setup/setup.h"
#include "ui/graphics.h"
#include "ui/windows.h"

namespace {

const char setups_file_name[] = "TVL.OVL";
const char banner[] = "TARVINEL ENVELOPE ADDRESSER: SETUPS FILE - DO NOT EDIT BY HAND";
static_assert(sizeof banner - 1 == 62, "the banner fills bytes 0 to 61 of the head");
const char version_digits[] = "201";

const char read_error[] = " ERROR: CAN'T READ MY TVL.OVL FILE ";
const char create_error[] = " ERROR: CAN'T CREATE MY TVL.OVL FILE ";
const char save_error[] = "ERROR: CAN'T SAVE MY TVL.OVL FILE.. IS DISK FULL?";

constexpr int message_row = 10;
constexpr int message_ms = 3000;
constexpr int startup_slot_byte = 65;
constexpr int version_byte = 66;
constexpr int descriptions_size = setup_slot_count * description_size;

size_t record_offset(int slot) {
    return static_cast<size_t>(setups_records_offset) +
           static_cast<size_t>(setup_record_size) * slot;
}

char fold(uint8_t c) { return static_cast<char>((c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c); }

void error_message(const char* text) { timed_message(message_row, text, message_ms); }

}  // namespace

bool setups_version_ok(const uint8_t* head) {
    // Compared as the text "d.dd", letter case ignored.
    const char found[4] = {fold(head[version_byte]), '.', fold(head[version_byte + 1]),
                           fold(head[version_byte + 2])};
    const char wanted[4] = {version_digits[0], '.', version_digits[1], version_digits[2]};
    return std::memcmp(found, wanted, 4) == 0;
}

const char* setups_file_version() {
    static const char version[5] = {version_digits[0], '.', version_digits[1], version_digits[2],
                                    '\0'};
    return version;
}

std::vector<uint8_t> build_setups_file() {
    std::vector<uint8_t> file(static_cast<size_t>(setups_file_size), 0);
    std::memcpy(file.data(), banner, 62);
    file[62] = 13;
    file[63] = 10;
    file[64] = 26;
    file[startup_slot_byte] = 0;
    std::memcpy(file.data() + version_byte, version_digits, 3);
    for (int n = 1; n <= setup_slot_count; ++n) {
        char* description = setup_descriptions[n - 1];
        std::memset(description, 0, description_size);
        std::snprintf(description, description_size, "DEFAULT SETUP %02d       ", n);
    }
    std::memcpy(file.data() + setups_descriptions_offset, setup_descriptions, descriptions_size);
    uint8_t record[setup_record_size];
    serialize_setup(factory_setup(), record);
    for (int slot = 0; slot < setup_slot_count; ++slot) {
        std::memcpy(file.data() + record_offset(slot), record, setup_record_size);
    }
    return file;
}

bool take_setups_image(const std::vector<uint8_t>& file) {
    if (file.size() != static_cast<size_t>(setups_file_size)) return false;
    current_setup_number = file[startup_slot_byte];
    std::memcpy(setup_descriptions, file.data() + setups_descriptions_offset, descriptions_size);
    for (auto& description : setup_descriptions) description[description_size - 1] = '\0';
    if (current_setup_number >= setup_slot_count) current_setup_number = 0;
    deserialize_setup(file.data() + record_offset(current_setup_number), setup);
    sanitize_setup(setup);
    return true;
}

void load_setups_file() {
    reset_setup_to_defaults();
    uint8_t head[setups_head_size] = {};
    std::memset(setup_descriptions, 0, sizeof setup_descriptions);

    const std::string path = program_file_path(setups_file_name);
    if (file_size(path.c_str()) == setups_file_size) {
        std::vector<uint8_t> file;
        if (!platform::read_file(path, file) || !take_setups_image(file)) {
            error_message(read_error);
            return;
        }
        std::memcpy(head, file.data(), setups_head_size);
    }

    if (!setups_version_ok(head)) {
        // The old file is replaced by renaming the new one over it, never deleted first, so
        // a failed write leaves it as it was.
        reset_setup_to_defaults();
        char saved[setup_slot_count][description_size];
        std::memcpy(saved, setup_descriptions, sizeof saved);
        std::vector<uint8_t> fresh = build_setups_file();
        if (!platform::write_file_replacing(path, fresh)) {
            std::memcpy(setup_descriptions, saved, sizeof setup_descriptions);
            error_message(create_error);
            return;
        }
    }
    use_setup_colours();
}

Setup startup_setup() {
    std::vector<uint8_t> file;
    if (!platform::read_file(program_file_path(setups_file_name), file) ||
        file.size() != static_cast<size_t>(setups_file_size) || !setups_version_ok(file.data()))
        return factory_setup();
    int slot = file[startup_slot_byte];
    if (slot >= setup_slot_count) slot = 0;
    Setup s;
    deserialize_setup(file.data() + record_offset(slot), s);
    sanitize_setup(s);
    return s;
}

namespace {

// The descriptions and the live setup into slot current_setup_number; with startup_slot,
// also that slot's number into the head, so the next start loads it.
void write_current_setup(bool startup_slot) {
    const std::string path = program_file_path(setups_file_name);
    std::vector<uint8_t> file;
    if (current_setup_number < 0 || current_setup_number >= setup_slot_count ||
        !platform::read_file(path, file)) {
        error_message(save_error);
        return;
    }
    const size_t end = record_offset(current_setup_number) + setup_record_size;
    if (file.size() < end) file.resize(end, 0);  // as writing past the end would
    std::memcpy(file.data() + setups_descriptions_offset, setup_descriptions, descriptions_size);
    serialize_setup(setup, file.data() + record_offset(current_setup_number));
    if (startup_slot) file[startup_slot_byte] = static_cast<uint8_t>(current_setup_number);
    if (!platform::write_file_replacing(path, file)) error_message(save_error);
}

}  // namespace

void save_current_setup() { write_current_setup(false); }

void save_setup_for_next_start() { write_current_setup(true); }

bool read_setup_slot(int n) {
    const std::string path = program_file_path(setups_file_name);
    std::vector<uint8_t> file;
    if (n < 0 || n >= setup_slot_count || !platform::read_file(path, file) ||
        file.size() < record_offset(n) + setup_record_size) {
        error_message(read_error);
        return false;
    }
    deserialize_setup(file.data() + record_offset(n), setup);
    sanitize_setup(setup);
    use_setup_colours();
    return true;
}
