#include "platform/printer_port.h"

#include <array>
#include <cstdlib>
#include <string>

#include "platform/disk.h"
#include "platform/file_transport.h"
#include "platform/pdf_transport.h"
#include "platform/port_transport.h"
#include "platform/printer_target.h"
#include "platform/service_transport.h"
#include "platform/socket_transport.h"

namespace platform {

namespace {

constexpr int port_count = 3;
const char* const variable_names[port_count] = {"TARVINEL_LPT1", "TARVINEL_LPT2", "TARVINEL_LPT3"};

struct Port {
    bool seen = false;    // the target has been chosen once
    bool chosen = false;  // a target text was chosen (else the factory file)
    std::string value;    // the chosen target text
    // The target the settings file chose (empty: the factory one), and the command line's.
    std::string setting;
    std::optional<std::string> override_value;
    std::unique_ptr<PortTransport> transport;
};

std::array<Port, port_count> ports;

std::unique_ptr<PortTransport> make_transport(int index, const std::string& text) {
    const PrinterTarget t = parse_printer_target(text);
    switch (t.kind) {
        case TargetKind::none: return make_no_transport();
        case TargetKind::file:
            return make_file_transport(
                text.empty() ? program_path("LPT" + std::to_string(index + 1) + ".PCL") : t.path);
        case TargetKind::socket: return make_socket_transport(t.host, t.service);
        case TargetKind::spooler: return make_service_transport(t.path, QueueFormat::pcl, true);
        case TargetKind::print: return make_service_transport(t.path, QueueFormat::pdf);
        case TargetKind::pdf: return make_pdf_file_transport(t.path);
        case TargetKind::service: return make_service_transport(t.path, t.format);
    }
    return make_no_transport();
}

// The port's transport for the target chosen now; a changed target ends the old one first.
PortTransport* current(int port) {
    if (port < 0 || port >= port_count) return nullptr;
    Port& p = ports[port];
    // The command line's choice, else the environment's, else the settings file's.
    const char* env = std::getenv(variable_names[port]);
    const char* chosen = p.override_value    ? p.override_value->c_str()
                         : env               ? env
                         : p.setting.empty() ? nullptr
                                             : p.setting.c_str();
    if (!p.seen || p.chosen != (chosen != nullptr) || (chosen && p.value != chosen)) {
        if (p.transport) p.transport->finish();
        p.seen = true;
        p.chosen = chosen != nullptr;
        p.value = chosen ? chosen : "";
        p.transport = make_transport(port, p.value);
    }
    return p.transport.get();
}

}  // namespace

uint8_t printer_status(int port) {
    PortTransport* t = current(port);
    if (!t) return port_busy_status;
    const uint8_t status = t->status();
    // A job being rendered is always taken; its stall is never asked, and the clock per byte
    // costs.
    if ((status & printer_not_busy) && !t->rendering()) t->progressed();
    return status;
}

uint8_t printer_send(int port, uint8_t byte) {
    PortTransport* t = current(port);
    if (!t) return port_busy_status;
    const uint8_t status = t->status();
    if (!(status & printer_not_busy)) return status;
    if (!t->rendering()) t->progressed();
    t->take(byte);
    return status;
}

void printer_flush_all() {
    for (Port& p : ports)
        if (p.transport) p.transport->flush();
}

JobEnd printer_end_job(int port) {
    PortTransport* t = current(port);
    return t ? t->end_job() : JobEnd::failed;
}

void printer_cancel_job(int port) {
    if (PortTransport* t = current(port)) t->cancel_job();
}

void printer_wait(int port, int ms) {
    if (PortTransport* t = current(port))
        t->wait(ms);
    else
        PortTransport::sleep(ms);
}

int printer_stalled_ms(int port) {
    PortTransport* t = current(port);
    if (!t) return 0;
    const auto stalled = std::chrono::duration_cast<std::chrono::milliseconds>(PortClock::now() -
                                                                               t->last_progress());
    return static_cast<int>(std::min<long long>(stalled.count(), 1'000'000'000));
}

void printer_set_job_cut(int port, const PageCut& cut) {
    if (PortTransport* t = current(port)) t->set_cut(cut);
}

void printer_set_job_title(int port, const std::string& title) {
    if (PortTransport* t = current(port)) t->set_title(title);
}

bool printer_port_feeds_paper(int port) {
    PortTransport* t = current(port);
    return !t || t->feeds_paper();
}

bool printer_port_renders_jobs(int port) {
    PortTransport* t = current(port);
    return t && t->renders_jobs();
}

void set_port_setting(int port, const std::string& target) {
    if (port >= 0 && port < port_count) ports[port].setting = target;
}

void set_port_override(int port, const std::optional<std::string>& target) {
    if (port >= 0 && port < port_count) ports[port].override_value = target;
}

bool port_set_by_environment(int port) {
    return port >= 0 && port < port_count && std::getenv(variable_names[port]) != nullptr;
}

std::string port_target(int port) {
    current(port);
    return port >= 0 && port < port_count && ports[port].chosen ? ports[port].value : std::string();
}

std::string printer_problem(int port) {
    PortTransport* t = current(port);
    return t ? t->problem() : std::string();
}

std::string printer_leave_note(int port) {
    PortTransport* t = current(port);
    return t ? t->leave_note() : std::string();
}

void printer_close_all() {
    for (Port& p : ports)
        if (p.transport) p.transport->finish();
}

void reset_printer_port_state() {
    printer_close_all();
    for (Port& p : ports) p = Port{};
}

}  // namespace platform
