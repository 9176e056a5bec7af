#include "setup/printer_settings.h"

#include <optional>
#include <string>
#include <utility>

#include "platform/print_service.h"
#include "platform/printer_port.h"

namespace {

bool target_valid(std::string_view v) { return platform::printer_target_valid(v); }

const SettingRule port_rules[3] = {
    {"LPT1", "", target_valid, "LPT1.PCL"},
    {"LPT2", "", target_valid, "LPT2.PCL"},
    {"LPT3", "", target_valid, "LPT3.PCL"},
};

// Seconds from 1 to 86400 (a day).
bool wait_valid(std::string_view v) {
    if (v.empty() || v.size() > 5 || v.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    const int seconds = std::stoi(std::string(v));
    return seconds >= 1 && seconds <= 86400;
}

const SettingRule wait_rule = {"PRINT_WAIT_SECONDS", "600", wait_valid};

std::string first_job_note;  // said after the first job on LPT1, then forgotten

}  // namespace

std::string port_target_setting(int port) {
    if (port < 0 || port > 2) return {};
    return setting_value(program_settings(), port_rules[port]);
}

const std::vector<SettingRule>& printer_setting_rules() {
    static const std::vector<SettingRule> rules = [] {
        std::vector<SettingRule> all(std::begin(port_rules), std::end(port_rules));
        all.push_back(wait_rule);
        return all;
    }();
    return rules;
}

void apply_printer_settings() {
    for (int port = 0; port < 3; ++port)
        platform::set_port_setting(port, port_target_setting(port));
    platform::set_print_wait_limit(std::stoi(setting_value(program_settings(), wait_rule)));
}

bool save_port_target(int port, const std::string& target) {
    if (port < 0 || port > 2 || !target_valid(target)) return false;
    if (!save_settings({{port_rules[port].name, target}})) return false;
    platform::set_port_setting(port, port_target_setting(port));
    return true;
}

std::string choose_first_start_queue() {
    first_job_note.clear();
    if (program_settings().line_of(port_rules[0].name) != 0 || platform::port_set_by_environment(0))
        return {};
    bool running = false;
    const std::optional<platform::PrintQueue> queue = platform::find_print_queue("", &running);
    if (!queue || queue->name.empty() || !save_port_target(0, "cups:" + queue->name)) return {};
    first_job_note = " PRINTED ON " + queue->name + " - MENU 2, O, 4 CHOOSES ANOTHER PRINTER ";
    return queue->name;
}

std::string take_first_job_note(int port) {
    if (port != 0) return {};
    return std::exchange(first_job_note, std::string());
}

void reset_printer_settings_state() {
    first_job_note.clear();
    apply_printer_settings();
}
