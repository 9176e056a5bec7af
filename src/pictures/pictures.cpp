#include "pictures/pictures.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pictures/pcx.h"
#include "platform/file_io.h"
#include "platform/program_dir.h"
#include "printer/printer.h"
#include "ui/windows.h"

int16_t picture_height[picture_count] = {};
int16_t picture_width[picture_count] = {};

namespace {

// The most a decoded picture may take; a larger one is reported as not fitting in memory.
constexpr uint64_t picture_memory_limit = 1u << 20;

std::string picture_path(int k) {
    return std::string(setup.picture_file[k], strnlen(setup.picture_file[k], picture_path_size));
}

bool usable_slot(int k) { return k >= 0 && k < picture_count; }

}  // namespace

void refresh_picture_size(int k) {
    if (!usable_slot(k)) return;
    picture_height[k] = 0;
    picture_width[k] = 0;
    const std::string path = picture_path(k);
    if (path.empty()) return;
    auto file = platform::InputFile::open(path);
    if (!file) return;
    uint8_t head[pcx_header_size] = {};
    const size_t got = file->read(head, sizeof head);
    const PcxHeader h = read_pcx_header(head, got);
    if (pcx_header_standard(h) && h.planes < 2) {
        picture_height[k] = static_cast<int16_t>(pcx_height(h));
        picture_width[k] = static_cast<int16_t>(h.bytes_per_line * 8);
    }
}

void download_picture(int k, int macro_id) {
    if (!usable_slot(k)) return;
    auto file = platform::InputFile::open(picture_path(k));
    if (!file) {
        timed_message(13, " ERROR: CANNOT OPEN YOUR .PCX FILE ", 2000);
        return;
    }
    uint8_t head[pcx_header_size] = {};
    const PcxHeader h = read_pcx_header(head, file->read(head, sizeof head));
    if (!pcx_header_standard(h)) {
        timed_message(13, " ERROR: YOUR .PCX FILE IS NON-STANDARD ", 2000);
        return;
    }
    if (h.planes > 1) {
        timed_message(13, " ERROR: YOUR .PCX FILE MUST BE BLACK & WHITE ", 2000);
        return;
    }
    const int height = pcx_height(h);
    const int bytes_per_line = h.bytes_per_line;
    const uint64_t image_size = static_cast<uint64_t>(bytes_per_line) * height;
    picture_height[k] = static_cast<int16_t>(height);
    if (image_size > picture_memory_limit) {
        timed_message(13, " NOT ENOUGH MEMORY TO PROCESS PCX FILE ", 4000);
        return;
    }
    std::vector<uint8_t> image(image_size, 0);
    char text[80];
    std::snprintf(text, sizeof text, " DOWNLOADING %d x %d PCX IMAGE: SIZE %lu ",
                  bytes_per_line * 8, height, static_cast<unsigned long>(image_size));
    const ShownMessage downloading(0, 10, 0, text);

    const int row_bytes = turned_row_bytes(height);
    picture_width[k] = static_cast<int16_t>(bytes_per_line * 8);
    std::snprintf(text, sizeof text, "&f%dy0X", macro_id);
    printer_send_command(text);
    printer_send_command("*t300R");
    printer_send_command("*r1A");

    // Every byte a well-formed file can need: two per image byte (each a run of one).
    std::vector<uint8_t> data(2 * image_size, 0);
    data.resize(file->seek(pcx_header_size) ? file->read(data.data(), data.size()) : 0);
    PcxReader reader{data.data(), data.size(), 0, pcx_true_width(h)};
    for (int i = 0; i < height; ++i) {
        if (!decode_pcx_line(reader, image.data() + static_cast<size_t>(i) * bytes_per_line,
                             bytes_per_line))
            break;  // the rest of the picture stays blank
    }

    const std::vector<uint8_t> raster = turn_pcx_image(image.data(), bytes_per_line, height);
    std::snprintf(text, sizeof text, "*b%dW", row_bytes);
    for (size_t at = 0; at < raster.size(); at += row_bytes) {
        printer_send_command(text);
        for (int b = 0; b < row_bytes; ++b) printer_send_byte(raster[at + b]);
    }
    printer_send_command("*rB");
    printer_send_command("&f1X");
}

void print_picture(const Placement& at, int k) {
    if (!usable_slot(k) || setup.picture_file[k][0] == '\0') return;
    char text[32];
    std::snprintf(text, sizeof text, "*p%dx%dY", at.picture_page_x[k] + picture_width[k],
                  at.picture_page_y[k]);
    printer_send_command(text);
    std::snprintf(text, sizeof text, "&f%dY", 207 + k);
    printer_send_command(text);
    printer_send_command("&f2X");
}

void reset_picture_state() {
    std::fill(std::begin(picture_height), std::end(picture_height), int16_t{0});
    std::fill(std::begin(picture_width), std::end(picture_width), int16_t{0});
}
