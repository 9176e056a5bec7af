// Loads any bytes as a setups file and checks that what comes out is safe to use. An input of
// the file's exact size is taken as a whole file; anything else is laid over slot 0 of a
// factory file, so that mutations reach the record's fields.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "setup/placement.h"
#include "setup/setup.h"
#include "setup/setups_file.h"

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

bool terminated(const char* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> factory = build_setups_file();
    std::vector<uint8_t> file;
    if (size == static_cast<size_t>(setups_file_size)) {
        file.assign(data, data + size);
    } else {
        file = factory;
        file[65] = 0;
        std::memcpy(file.data() + setups_records_offset, data,
                    size < static_cast<size_t>(setup_record_size) ? size : setup_record_size);
    }
    require(take_setups_image(file));
    require(current_setup_number >= 0 && current_setup_number < setup_slot_count);
    for (const auto& description : setup_descriptions) {
        require(terminated(description, sizeof description));
    }
    // A made-safe record needs no further mending and survives its own byte layout.
    require(sanitize_setup(setup) == 0);
    uint8_t bytes[setup_record_size];
    serialize_setup(setup, bytes);
    ::Setup again;
    deserialize_setup(bytes, again);
    require(sanitize_setup(again) == 0);
    require(terminated(setup.attention_line, sizeof setup.attention_line));
    require(terminated(setup.mail_list_name, sizeof setup.mail_list_name));
    require(setup.envelope_size >= 0 && setup.envelope_size < envelope_size_count);

    // What the jobs do with it next.
    const Placement p = place_envelope(setup);
    require(p.page_origin_x >= 0 && p.page_origin_y >= 0);
    require(p.barcode_page_y <= 2400);
    require(count_dest_lines() <= address_line_count);
    set_default_positions();
    return 0;
}
