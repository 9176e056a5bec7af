/*
 * Loads soft font files from the program directory for three uses. download_soft_font checks a
 * file's records and streams it to the printer under a font ID. compute_line_metrics fills the
 * per-group ascent, descent and leading arrays from soft-font headers or internal font codes.
 * load_font_preview parses glyphs into one module-wide store, which each load replaces and
 * release_font_preview frees, so a returned preview pointer lasts only until the next load.
 */
#include "fonts/soft_fonts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/disk.h"
#include "platform/file_io.h"
#include "platform/program_dir.h"
#include "printer/printer.h"
#include "ui/windows.h"

int16_t font_ids[font_group_count] = {};
int16_t group_leading[font_group_count] = {};
int16_t group_ascent[font_group_count] = {};
int16_t group_descent[font_group_count] = {};

namespace {

// The most a font file may take in memory; a larger one is reported as not fitting.
constexpr uint64_t font_memory_limit = 1u << 20;

// Sole owner of the preview glyphs; null when no preview is held.
std::unique_ptr<FontPreview> preview_store;

enum class Load { ok, cannot_open, too_large };

Load load_file(const std::string& path, std::vector<uint8_t>& bytes) {
    auto file = platform::InputFile::open(path);
    if (!file) return Load::cannot_open;
    // The size is checked before any memory is reserved, so an oversize file is never read.
    if (file->size() > font_memory_limit) return Load::too_large;
    bytes.resize(file->size());
    // Shrinks to the count the read returned, so a short read keeps only the bytes actually read.
    bytes.resize(file->read(bytes.data(), bytes.size()));
    return Load::ok;
}

std::string format(const char* pattern, const char* text) {
    // Pattern length plus text length always covers the output, as the "%s" it replaces is itself
    // two characters of the pattern.
    std::vector<char> buffer(std::strlen(pattern) + std::strlen(text) + 1);
    std::snprintf(buffer.data(), buffer.size(), pattern, text);
    return buffer.data();
}

const char* const corrupted_text = " ERROR: FONT %s IS CORRUPTED ";

// A name with a directory in it is not one of the program's own font files.
bool usable_name(const char* name) { return platform::is_bare_name(name); }

}  // namespace

void download_soft_font(const char* file_name, int font_id) {
    const std::string path = program_file_path(file_name);
    std::vector<uint8_t> bytes;
    // A name with a directory part is reported as a missing font and is never opened.
    const Load load = usable_name(file_name) ? load_file(path, bytes) : Load::cannot_open;
    if (load == Load::cannot_open) {
        timed_message(10, format(" ERROR: CANNOT FIND FONT %s ", path.c_str()).c_str(), 5000);
        return;
    }
    if (load == Load::too_large) {
        timed_message(10, " ERROR: NOT ENOUGH MEMORY    ", 5000);
        return;
    }
    // Only a font whose every record checks goes to the printer: stray bytes could print or
    // eject pages, and a record cut off by the file's end would swallow the commands sent after
    // it. The rest of the job prints without it.
    const size_t length = font_records_length(bytes.data(), bytes.size());
    if (length == 0 || !font_records_check(bytes.data(), bytes.size())) {
        timed_message(10, format(corrupted_text, path.c_str()).c_str(), 5000);
        return;
    }
    // Bytes after the last whole record are dropped before sending.
    bytes.resize(length);
    char command[16];
    // PCL font ID command; it is sent again after the data so that the "*c4F" font control which
    // follows acts on this ID.
    std::snprintf(command, sizeof command, "*c%dD", font_id);
    printer_send_command(command);
    char message[40];
    std::snprintf(message, sizeof message, " DOWNLOADING FONT: %13s ", file_name);
    {
        // The downloading message stays up only while this block runs, covering the byte loop and
        // the resource count.
        const ShownMessage downloading(0, 10, 0, message);
        for (uint8_t b : bytes) printer_send_byte(b);
        note_printer_resource_loaded();
    }
    printer_send_command(command);
    printer_send_command("*c4F");
}

FontMetrics read_font_metrics(const char* file_name) {
    if (!usable_name(file_name)) return {};
    auto file = platform::InputFile::open(program_file_path(file_name));
    if (!file) return {};
    uint8_t head[font_metrics_head_size] = {};
    // got is below the head size for a short file; the parser is given the real count.
    size_t got = file->read(head, sizeof head);
    return font_metrics_from_head(head, got);
}

void compute_line_metrics() {
    // The attention line, the last group, always uses 100 percent spacing.
    const int16_t percent[font_group_count] = {setup.return_top_spacing, setup.return_next_spacing,
                                               setup.dest_top_spacing, setup.dest_next_spacing,
                                               100};
    for (int g = 0; g < font_group_count; ++g) {
        FontMetrics m;
        if (setup.font_is_soft[g] == 1) {
            char name[file_name_size + 1] = {};
            std::memcpy(name, setup.soft_font_name[g], file_name_size);
            m = read_font_metrics(name);
        } else {
            char codes[font_codes_size + 1] = {};
            std::memcpy(codes, setup.internal_font_codes[g], font_codes_size);
            internal_font_metrics(codes, m);
        }
        group_ascent[g] = static_cast<int16_t>(m.ascent);
        // The font's cell below its baseline, whatever the line spacing.
        group_descent[g] = static_cast<int16_t>(std::max(0, m.leading - m.ascent));
        group_leading[g] = static_cast<int16_t>(m.leading * percent[g] / 100);
    }
}

const FontPreview* load_font_preview(const char* path) {
    // The old store is freed first, so a failed load leaves no preview held.
    release_font_preview();
    std::vector<uint8_t> bytes;
    const Load load = load_file(path, bytes);
    if (load == Load::cannot_open) {
        timed_message(10, format(" ERROR: FONT %s IS MISSING! ", path).c_str(), 3000);
        return nullptr;
    }
    if (load == Load::too_large) {
        timed_message(10, " ERROR: NOT ENOUGH MAIN MEMORY TO CONTAIN FONT ", 3000);
        return nullptr;
    }
    preview_store = std::make_unique<FontPreview>();
    std::vector<PreviewNote> notes;
    // Parse problems come back as notes; the store is returned whatever they say.
    parse_font_preview(bytes.data(), bytes.size(), *preview_store, notes);
    for (const PreviewNote& note : notes) {
        char message[64];
        switch (note.kind) {
            case PreviewNoteKind::corrupted:
                timed_message(10, format(corrupted_text, path).c_str(), 3000);
                break;
            case PreviewNoteKind::bad_code:
                std::snprintf(message, sizeof message, " CHAR CODE %dW IS <0 OR >254 ", note.code);
                // Character notes appear on row 18, the whole-file corrupted message on row 10.
                timed_message(18, message, 3000);
                break;
            case PreviewNoteKind::too_big:
                std::snprintf(message, sizeof message, " CHAR %d  DATA %dW IS TOO BIG ", note.code,
                              note.count);
                timed_message(18, message, 3000);
                break;
        }
    }
    return preview_store.get();
}

void release_font_preview() { preview_store.reset(); }

void reset_soft_font_state() {
    std::fill(std::begin(font_ids), std::end(font_ids), int16_t{0});
    std::fill(std::begin(group_leading), std::end(group_leading), int16_t{0});
    std::fill(std::begin(group_ascent), std::end(group_ascent), int16_t{0});
    std::fill(std::begin(group_descent), std::end(group_descent), int16_t{0});
    release_font_preview();
}
