#include "print/imb.h"

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/input.h"
#include "printer/printer.h"
#include "setup/setup.h"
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
    std::sort(rects.begin(), rects.end(), [](auto* a, auto* b) { return a->x < b->x; });
    const float first_x = rects[0]->x;
    const float pitch = rects[1]->x - first_x;
    if (pitch <= 0) return {};
    std::string bars;
    for (const zint_vector_rect* r : rects) {
        // The bars must lie at one pitch, or the output is not what we read.
        if (std::fabs(r->x - (first_x + pitch * static_cast<float>(bars.size()))) > 0.01f)
            return {};
        const bool up = r->y <= 0.01f;
        const bool down = std::fabs(r->y + r->height - v.height) <= 0.01f;
        bars += up && down ? 'F' : up ? 'A' : down ? 'D' : 'T';
    }
    return bars;
}

// The job in progress, if any.
struct SerialJob {
    bool active = false;
    bool usable = false;
    uint64_t next = 0;
    size_t places = 0;
    bool used = false;
};
SerialJob job;

}  // namespace

ImbBars imb_bars(const ImbTracking& t, std::string_view routing) {
    ImbBars out;
    out.problem = imb_tracking_problem(t);
    if (out.problem.empty()) out.problem = imb_routing_problem(routing);
    if (!out.problem.empty()) return out;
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
        const int bar_top = up ? top : tracker_top;
        const int height =
            imb_tracker_height + (up ? imb_extension : 0) + (down ? imb_extension : 0);
        printer_send_commandf("*p%dx%dY", left + imb_bar_pitch * static_cast<int>(i), bar_top);
        printer_send_commandf("*c%db0P", height);
    }
}

ImbSerialJob::ImbSerialJob() {
    job = SerialJob();
    job.active = true;
    const ImbTracking t = imb_tracking();
    const std::string problem = imb_tracking_problem(t);
    job.usable = problem.empty();
    if (job.usable) {
        job.places = t.serial.size();
        job.next = std::stoull(t.serial);
    } else if (setup.barcode_position != 0 && barcode_kind() == BarcodeKind::imb) {
        const std::string text = " IMB NOT PRINTED: " + problem + " ";
        timed_message(message_row, text.c_str(), message_ms);
    }
}

ImbSerialJob::~ImbSerialJob() {
    const SerialJob ended = job;
    job = SerialJob();
    if (!ended.used) return;
    // The file is written before any message; a break that cuts the message short cannot leave
    // a destructor.
    try {
        save_imb_serial(imb_serial_text(ended.next, ended.places));
    } catch (const platform::BreakRequested&) {
    }
}

std::string imb_bars_for_piece(std::string_view routing) {
    ImbTracking t = imb_tracking();
    if (job.active) {
        if (!job.usable) return {};
        t.serial = imb_serial_text(job.next, job.places);
    }
    const ImbBars bars = imb_bars(t, routing);
    if (bars.bars.empty()) return {};
    if (job.active) {
        ++job.next;
        job.used = true;
    }
    return bars.bars;
}
