// Soft font files as the program reads them: the two metrics that line spacing needs, the
// metrics of a printer-internal font named by its PCL text, and the glyph store of the on-screen
// preview. Pure work on bytes in memory; the file and screen side lives in soft_fonts.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct FontMetrics {
    int ascent = 0;   // dots from the top of a line to its baseline
    int leading = 0;  // dots from one baseline to the next
};

// The metrics of a soft font file from its first bytes (the program reads 40): the low bytes
// of the baseline position and the cell height, found where a two- or three-digit descriptor
// count puts them; 0 and 0 for any other count.
constexpr size_t font_metrics_head_size = 40;
FontMetrics font_metrics_from_head(const uint8_t* bytes, size_t size);

// The length of the font descriptor command a soft font file must start with: ESC ")s", a
// count of at least 64 and "W", then that many descriptor bytes, all inside the file. 0 when
// the file does not start so: it holds no font and is not offered.
constexpr size_t font_descriptor_min = 64;
size_t font_header_length(const uint8_t* bytes, size_t size);

// How many bytes from the file's start are whole font records, which is all a download sends:
// the descriptor, then character codes (ESC "*c" n "E") each followed by its data (ESC "(s" n
// "W" and n bytes), with NUL padding between records. The first byte that starts anything else,
// a record that runs past the file's end, and a character code left without its data end the
// font there. 0 when the header fails.
size_t font_records_length(const uint8_t* bytes, size_t size);

// True when the whole file is a font a printer can take as it stands: its header passes
// font_header_length and its descriptor's own size field (64 up to the header's count); then
// nothing but whole records, each character code followed by its data, and each first block of
// character data a bitmap character descriptor (format 4, a descriptor size of at least 14,
// class 1 or 2) whose data fit its record, an uncompressed one exactly its rows; NUL padding
// between records, and CR, LF, Ctrl-Z and NUL at the end, are allowed. A damaged file (cut short,
// a record count that does not match its data, bytes between records) is false.
bool font_records_check(const uint8_t* bytes, size_t size);

// The point size named by an internal font's PCL text, or 0 when it holds no "V". The size is
// the number before the last "V" that follows a number, as the printer takes the last height
// it is given (a text with several commands in it); metrics gets that size's ascent and
// leading (30 and 42 when no size is read). A size outside 7..99, or a number that cannot be
// read (more than five characters, or none before any "V"), counts as 10.
int internal_font_metrics(const char* codes, FontMetrics& metrics);

// One character of the preview glyph store. Offsets and sizes are the low bytes the file
// holds; raster rows run most significant bit first, padded to whole bytes.
struct GlyphView {
    int advance = 0;  // dots (delta X / 4)
    int left_offset = 0;
    int top_offset = 0;
    int height = 0;
    int width = 0;
    const uint8_t* raster = nullptr;
    size_t raster_size = 0;  // bytes of raster actually stored
};

constexpr int preview_table_size = 256;

// The glyphs of one soft font file for the preview: one block of the file's size holding a
// record per character (advance, left offset, top offset, height, width, raster bytes).
struct FontPreview {
    int point_size = 0;
    int pitch = 0;         // dots
    int proportional = 0;  // 1 proportional, 0 fixed
    int orientation = 0;   // 0 portrait, 1 landscape
    int baseline = 0;
    int cell_height = 0;
    std::vector<uint8_t> store;
    size_t store_used = 0;
    int32_t glyph_at[preview_table_size];  // record offset in store, -1 for none
    uint16_t raster_size[preview_table_size];

    FontPreview();
    bool has_glyph(int code) const;
    GlyphView glyph(int code) const;  // empty view when there is none
};

// What reading a preview file has to tell the user, in the order it happened.
enum class PreviewNoteKind {
    corrupted,  // descriptor count above 600: nothing loaded
    bad_code,   // character code above 254 (above 255 it is skipped)
    too_big,    // character data of 2000 bytes or more: skipped
};
struct PreviewNote {
    PreviewNoteKind kind;
    int code;
    int count;
};

constexpr int preview_max_descriptor = 600;
constexpr int preview_work_buffer = 2000;

// Fills preview from a whole soft font file held in memory; never reads past size. Returns
// false when the file has no usable descriptor command (nothing loaded, notes may say why).
bool parse_font_preview(const uint8_t* data, size_t size, FontPreview& preview,
                        std::vector<PreviewNote>& notes);
