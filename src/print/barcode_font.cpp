#include "print/barcode_font.h"

#include <cstdio>

#include "platform/program_dir.h"
#include "print/lzw.h"
#include "printer/printer.h"
#include "ui/windows.h"

namespace {

// The tables go back when the expansion ends, also when a break leaves it.
struct TablesHeld {
    int result = lzw_allocate();
    ~TablesHeld() { lzw_release(); }
};

}  // namespace

int expand_barcode_font(const std::function<void(uint8_t)>& write_byte) {
    TablesHeld tables;
    if (tables.result != 0) return tables.result;
    const std::span<const uint8_t> stream = barcode_font_stream();
    size_t next = 0;
    return lzw_expand(
        [&]() -> int {
            if (next >= stream.size() || next >= static_cast<size_t>(barcode_font_size)) return -1;
            return stream[next++];
        },
        write_byte);
}

void send_embedded_barcode_font() {
    char message[48];
    std::snprintf(message, sizeof message, "DOWNLOADING BARCODE FONT  %d bytes", barcode_font_size);
    const ShownMessage downloading(0, 10, 0, message);
    printer_send_command("*c205D");
    // Without memory the font is left out, yet the commands around it still go, so the job
    // goes on (the printer then prints the bar-code text in a font of its own).
    if (expand_barcode_font([](uint8_t b) { printer_send_byte(b); }) == lzw_out_of_memory)
        timed_message(10, " NOT ENOUGH MEMORY ", 3000);
    note_printer_resource_loaded();
    printer_send_command("*c205D");
    printer_send_command("*c4F");
}
