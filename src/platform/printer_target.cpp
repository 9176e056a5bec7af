#include "platform/printer_target.h"

#include <algorithm>
#include <string>

namespace platform {

namespace {

// The service names no queue with these characters, so "/pcl" and "/pdf" can follow its name.
bool queue_name_valid(std::string_view name) {
    return name.size() <= 127 && std::none_of(name.begin(), name.end(), [](char c) {
               return c <= ' ' || c == 127 || c == '/' || c == '\\' || c == '?' || c == '\'' ||
                      c == '"' || c == '#';
           });
}

}  // namespace

PrinterTarget parse_printer_target(std::string_view v) {
    PrinterTarget t;
    if (v.empty()) {
        t.kind = TargetKind::file;
    } else if (v == "none") {
        t.kind = TargetKind::none;
    } else if (v.starts_with("socket://")) {
        t.kind = TargetKind::socket;
        const std::string rest(v.substr(9));
        t.service = "9100";
        if (!rest.empty() && rest[0] == '[') {  // [IPv6 address]:port
            const size_t close = rest.find(']');
            if (close == std::string::npos) return t;
            t.host = rest.substr(1, close - 1);
            if (close + 1 < rest.size() && rest[close + 1] == ':')
                t.service = rest.substr(close + 2);
        } else {
            const size_t colon = rest.rfind(':');
            t.host = rest.substr(0, colon);
            if (colon != std::string::npos) t.service = rest.substr(colon + 1);
        }
    } else if (v.starts_with("lp:")) {
        t.kind = TargetKind::spooler;
        t.path = v.substr(3);
    } else if (v.starts_with("pdf:")) {
        t.kind = TargetKind::pdf;
        t.path = v.substr(4);
    } else if (v.starts_with("print:")) {
        t.kind = TargetKind::print;
        t.path = v.substr(6);
    } else if (v.starts_with("cups:")) {
        t.kind = TargetKind::service;
        t.path = v.substr(5);
        if (t.path.ends_with("/pcl")) t.format = QueueFormat::pcl;
        if (t.path.ends_with("/pdf")) t.format = QueueFormat::pdf;
        if (t.format != QueueFormat::chosen) t.path.resize(t.path.size() - 4);
    } else {
        t.kind = TargetKind::file;
        t.path = v;
    }
    return t;
}

bool printer_target_valid(std::string_view v) {
    if (v.size() > 255 ||
        std::any_of(v.begin(), v.end(), [](char c) { return c < ' ' || c == 127 || c == ';'; }))
        return false;
    // The settings file keeps a value without the blanks around it.
    if (!v.empty() && (v.front() == ' ' || v.back() == ' ')) return false;
    if (v.starts_with("socket://")) {
        std::string_view rest = v.substr(9);
        std::string_view host;
        std::string_view service;
        if (rest.starts_with('[')) {
            const size_t close = rest.find(']');
            if (close == std::string_view::npos || close == 1) return false;
            host = rest.substr(1, close - 1);
            if (close + 1 < rest.size()) {
                if (rest[close + 1] != ':') return false;
                service = rest.substr(close + 2);
                if (service.empty()) return false;
            }
        } else {
            const size_t colon = rest.rfind(':');
            if (colon == 0 || rest.empty()) return false;
            host = rest.substr(0, colon);
            if (colon != std::string_view::npos) {
                service = rest.substr(colon + 1);
                if (service.empty()) return false;
            }
            // An address with colons is written in brackets.
            if (host.find(':') != std::string_view::npos) return false;
        }
        // A host name or address: no blank, path, user or bracket in it.
        if (host.find_first_of(" /@[]") != std::string_view::npos) return false;
        if (!service.empty()) {
            if (service.size() > 5 ||
                service.find_first_not_of("0123456789") != std::string_view::npos)
                return false;
            const int number = std::stoi(std::string(service));
            return number >= 1 && number <= 65535;
        }
        return true;
    }
    if (v.starts_with("pdf:")) return v.size() > 4;
    if (v.starts_with("lp:")) return queue_name_valid(v.substr(3));
    if (v.starts_with("print:")) return queue_name_valid(v.substr(6));
    if (v.starts_with("cups:")) {
        std::string_view queue = v.substr(5);
        if (queue.ends_with("/pcl") || queue.ends_with("/pdf")) queue.remove_suffix(4);
        return queue_name_valid(queue);
    }
    // Any other scheme is no target of ours.
    return v.find("://") == std::string_view::npos;
}

}  // namespace platform
