// Reads any bytes as a printer port's target text (TARVINEL_LPTn, an LPTn= line of the settings
// file, a command line's --printer) and checks what the program relies on: the parser never
// fails and takes every part from the text; a text it calls valid is short, has no control
// characters, names a network printer by a host that can be one, and names a target that,
// stated again, is valid and names the same target; a valid target kept as an LPTn= line reads
// back as itself.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/printer_target.h"
#include "setup/settings_file.h"

namespace {

using platform::PrinterTarget;
using platform::QueueFormat;
using platform::TargetKind;

void require(bool ok) {
    if (!ok) std::abort();
}

bool same(const PrinterTarget& a, const PrinterTarget& b) {
    return a.kind == b.kind && a.path == b.path && a.host == b.host && a.service == b.service &&
           a.format == b.format;
}

// The target as the text a user would write for it.
std::string restated(const PrinterTarget& t) {
    switch (t.kind) {
        case TargetKind::none: return "none";
        case TargetKind::file: return t.path;
        case TargetKind::socket: {
            // The factory port unsaid, as most users write it (a host near the length limit
            // fits only so).
            const bool bracketed = t.host.find(':') != std::string::npos;
            return "socket://" + (bracketed ? "[" + t.host + "]" : t.host) +
                   (t.service == "9100" ? "" : ":" + t.service);
        }
        case TargetKind::spooler: return "lp:" + t.path;
        case TargetKind::pdf: return "pdf:" + t.path;
        case TargetKind::print: return "print:" + t.path;
        case TargetKind::service:
            return "cups:" + t.path +
                   (t.format == QueueFormat::pcl   ? "/pcl"
                    : t.format == QueueFormat::pdf ? "/pdf"
                                                   : "");
    }
    return {};
}

bool has_control(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) < ' ' || c == 127) return true;
    return false;
}

// Part of the text, or the default port a socket target names when the text names none.
bool taken_from(std::string_view part, std::string_view text) {
    return part.empty() || text.find(part) != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const PrinterTarget t = platform::parse_printer_target(text);
    require(taken_from(t.path, text) && taken_from(t.host, text));
    require(t.service == "9100" || taken_from(t.service, text));
    require(t.path.size() + t.host.size() <= size);
    require(t.kind == TargetKind::socket || (t.host.empty() && t.service.empty()));
    require(t.kind == TargetKind::service || t.format == QueueFormat::chosen);

    if (!platform::printer_target_valid(text)) return 0;
    require(size <= 255 && !has_control(text));
    if (t.kind == TargetKind::socket) {
        // A host name or address: no blank, path, user or bracket in it, and a colon only in
        // an address written in brackets.
        require(t.host.find_first_of(" /@[]") == std::string::npos);
        require(t.host.find(':') == std::string::npos || text.substr(9).starts_with('['));
        require(!t.host.empty() && !t.service.empty() && t.service.size() <= 5);
        const int number = std::atoi(t.service.c_str());
        require(number >= 1 && number <= 65535);
    }
    if (t.kind == TargetKind::pdf) require(!t.path.empty());

    // Stated again, the same target.
    const std::string again = restated(t);
    require(platform::printer_target_valid(again));
    require(same(platform::parse_printer_target(again), t));

    // Kept in the settings file and read back, the same text.
    SettingsText settings;
    settings.set("LPT1", text);
    const auto kept = SettingsText(settings.text()).get("LPT1");
    require(kept && *kept == text);
    return 0;
}
