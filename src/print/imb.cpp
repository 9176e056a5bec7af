/*
 * Turns IMb tracking and routing fields into 65 bar letters through the zint library, draws them
 * as PCL rules, and hands out a serial number to each piece. The file-level job is shared by the
 * rest of the file. The ImbSerialJob constructor reserves a block of serials in TVL.INI and fills
 * job in. imb_bars_for_piece takes the next number from it for each piece, and the destructor and
 * reset_imb_state clear it. A job must be constructed before the pieces it numbers are encoded;
 * with none active, pieces use the stored serial and nothing is consumed.
 */
#include "print/imb.h"

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "printer/printer.h"
#include "ui/windows.h"

namespace {

constexpr int message_row = 10;
constexpr int message_ms = 3000;

struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

// The library's bars as letters. Its vector output gives one rectangle a bar (in no set
// order), spaced evenly; a bar that reaches the symbol's top has an ascender, one that reaches
// its bottom a descender.
std::string encode(const std::string& data) {
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) return {};
    symbol->symbology = BARCODE_USPS_IMAIL;
    symbol->show_hrt = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    if (ZBarcode_Encode_and_Buffer_Vector(symbol.get(), bytes, static_cast<int>(data.size()), 0) >=
            ZINT_ERROR ||
        !symbol->vector)
        return {};
    const zint_vector& v = *symbol->vector;
    std::vector<const zint_vector_rect*> rects;
    for (const zint_vector_rect* r = v.rectangles; r; r = r->next) rects.push_back(r);
    if (rects.size() != imb_bar_count) return {};
    // The rectangles come in no set order, so they are sorted left to right; the pitch is then the
    // gap between the first two.
    std::sort(rects.begin(), rects.end(), [](auto* a, auto* b) { return a->x < b->x; });
    const float first_x = rects[0]->x;
    const float pitch = rects[1]->x - first_x;
    if (pitch <= 0) return {};
    std::string bars;
    for (const zint_vector_rect* r : rects) {
        // The bars must lie at one pitch, or the output is not what we read.
        if (std::fabs(r->x - (first_x + pitch * static_cast<float>(bars.size()))) > 0.01f)
            return {};
        // y is measured down from the symbol's top, so a rectangle at y 0 reaches the top, and one
        // whose bottom edge equals the symbol's height reaches the bottom.
        const bool up = r->y <= 0.01f;
        const bool down = std::fabs(r->y + r->height - v.height) <= 0.01f;
        bars += up && down ? 'F' : up ? 'A' : down ? 'D' : 'T';
    }
    return bars;
}

// The job in progress, if any: its fields and the block of serials it took.
struct SerialJob {
    bool active = false;
    bool usable = false;
    ImbTracking tracking;
    uint64_t next = 0;
    uint64_t end = 0;
    size_t places = 0;
};
SerialJob job;

}  // namespace

ImbBars imb_bars(const ImbTracking& t, std::string_view routing) {
    ImbBars out;
    out.problem = imb_tracking_problem(t);
    if (out.problem.empty()) out.problem = imb_routing_problem(routing);
    if (!out.problem.empty()) return out;
    // The library's input is the tracking fields run together, then a hyphen and the routing code
    // when there is one.
    std::string data = t.barcode_id + t.service_type + t.mailer_id + t.serial;
    if (!routing.empty()) data += "-" + std::string(routing);
    out.bars = encode(data);
    if (out.bars.empty()) out.problem = "THE BAR CODE LIBRARY REFUSED THE CODE";
    return out;
}

void print_imb_bars(std::string_view bars, int left, int top) {
    printer_send_commandf("*c%dA", imb_bar_width);
    const int tracker_top = top + imb_extension;
    for (size_t i = 0; i < bars.size(); ++i) {
        const char b = bars[i];
        const bool up = b == 'F' || b == 'A';
        const bool down = b == 'F' || b == 'D';
        // Example with top 500: an 'A' bar starts at 500 and is 29 dots tall, a 'D' starts at 514
        // and is 29 tall, a 'T' starts at 514 and is 15 tall, and an 'F' starts at 500 and is 43
        // tall.
        const int bar_top = up ? top : tracker_top;
        const int height =
            imb_tracker_height + (up ? imb_extension : 0) + (down ? imb_extension : 0);
        printer_send_commandf("*p%dx%dY", left + imb_bar_pitch * static_cast<int>(i), bar_top);
        printer_send_commandf("*c%db0P", height);
    }
}

ImbSerialJob::ImbSerialJob(uint64_t pieces) {
    // Any earlier job's state is cleared first, so a refused job leaves job inactive.
    job = SerialJob();
    ImbSerialBlock block;
    // The block is worked out inside the settings update, from the text read there, so the counter
    // is read and advanced in one step. Nothing is written when the block is refused or unusable,
    // or when zero pieces are asked for.
    const SettingsUpdate saved = update_settings([&](const SettingsText& on_disk) {
        block = imb_serial_block(on_disk, pieces);
        if (!block.unusable.empty() || !block.refusal.empty() || pieces == 0)
            return SettingsChanges{};
        return SettingsChanges{
            {"IMB_SERIAL", imb_serial_text(block.next, block.tracking.serial.size())}};
    });
    std::string refusal = block.refusal;
    // A failed save refuses the job even when the block itself was fine, since numbers not
    // recorded on disk could be handed out again.
    if (saved != SettingsUpdate::written && saved != SettingsUpdate::unchanged)
        refusal = " NOTHING PRINTED: CAN'T SAVE THE IMB SERIAL NUMBER IN TVL.INI ";
    if (!refusal.empty()) {
        refused_ = true;
        timed_message(message_row, refusal.c_str(), message_ms);
        return;
    }
    // The job is marked active even when the fields are unusable, so imb_bars_for_piece then
    // returns no code instead of falling back to the stored serial.
    job.active = true;
    if (!block.unusable.empty()) {
        const std::string text = " IMB NOT PRINTED: " + block.unusable + " ";
        timed_message(message_row, text.c_str(), message_ms);
        return;
    }
    job.usable = true;
    job.tracking = block.tracking;
    job.places = block.tracking.serial.size();
    job.next = block.first;
    // Example: first 500 and 3 pieces give next 500 and end 503, so the pieces get the serials
    // 500, 501 and 502, each written with the stored serial's number of places.
    job.end = block.first + pieces;
}

ImbSerialJob::~ImbSerialJob() { job = SerialJob(); }

std::string imb_bars_for_piece(std::string_view routing) {
    ImbTracking t = imb_tracking();
    if (job.active) {
        // A piece beyond the block taken gets no code rather than another job's number.
        if (!job.usable || job.next >= job.end) return {};
        t = job.tracking;
        t.serial = imb_serial_text(job.next, job.places);
    }
    const ImbBars bars = imb_bars(t, routing);
    if (bars.bars.empty()) return {};
    // The number is taken only after encoding succeeds, so a piece whose routing code is refused
    // does not use one up from the block.
    if (job.active) ++job.next;
    return bars.bars;
}

void reset_imb_state() { job = SerialJob(); }
