#include "setup/barcode_settings.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

constexpr size_t tracking_places = 15;  // mailer ID and serial number together
constexpr size_t longest_serial = 9;

bool all_digits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
bool digits(std::string_view s, size_t n) { return s.size() == n && all_digits(s); }

// A value typed by hand in small letters counts as well.
std::string upper(std::string_view v) {
    std::string u(v);
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return u;
}
bool barcode_value_valid(std::string_view v) { return upper(v) == "POSTNET" || upper(v) == "IMB"; }
bool barcode_id_valid(std::string_view v) { return imb_barcode_id_problem(v).empty(); }
bool service_type_valid(std::string_view v) { return imb_service_type_problem(v).empty(); }
bool mailer_id_valid(std::string_view v) { return imb_mailer_id_problem(v).empty(); }
bool serial_valid(std::string_view v) {
    return !v.empty() && v.size() <= longest_serial && all_digits(v);
}

const SettingRule barcode_rule = {"BARCODE", "POSTNET", barcode_value_valid};
const SettingRule barcode_id_rule = {"IMB_BARCODE_ID", "00", barcode_id_valid};
const SettingRule service_type_rule = {"IMB_SERVICE_TYPE", "300", service_type_valid};
const SettingRule mailer_id_rule = {"IMB_MAILER_ID", "", mailer_id_valid};
const SettingRule serial_rule = {"IMB_SERIAL", "0", serial_valid};

}  // namespace

std::string imb_barcode_id_problem(std::string_view id) {
    if (!digits(id, 2)) return "BARCODE ID MUST BE 2 DIGITS";
    if (id[1] > '4') return "BARCODE ID: ITS SECOND DIGIT MUST BE 0 TO 4";
    return {};
}

std::string imb_service_type_problem(std::string_view type) {
    if (!digits(type, 3)) return "SERVICE TYPE MUST BE 3 DIGITS";
    return {};
}

std::string imb_mailer_id_problem(std::string_view mailer_id) {
    if (!digits(mailer_id, 6) && !digits(mailer_id, 9)) return "MAILER ID MUST BE 6 OR 9 DIGITS";
    // The postal service gives 9-digit mailer IDs, and only those, a leading 9.
    if (mailer_id.size() == 9 && mailer_id[0] != '9') return "A 9-DIGIT MAILER ID STARTS WITH 9";
    if (mailer_id.size() == 6 && mailer_id[0] == '9')
        return "A 6-DIGIT MAILER ID NEVER STARTS WITH 9";
    return {};
}

size_t imb_serial_digits(size_t mailer_id_digits) { return tracking_places - mailer_id_digits; }

std::string imb_serial_problem(std::string_view serial, size_t mailer_id_digits) {
    if (mailer_id_digits == 6 && !digits(serial, 9))
        return "SERIAL NUMBER MUST BE 9 DIGITS WITH A 6-DIGIT MAILER ID";
    if (mailer_id_digits == 9 && !digits(serial, 6))
        return "SERIAL NUMBER MUST BE 6 DIGITS WITH A 9-DIGIT MAILER ID";
    return {};
}

std::string imb_tracking_problem(const ImbTracking& t) {
    for (const std::string& problem :
         {imb_barcode_id_problem(t.barcode_id), imb_service_type_problem(t.service_type),
          imb_mailer_id_problem(t.mailer_id)})
        if (!problem.empty()) return problem;
    return imb_serial_problem(t.serial, t.mailer_id.size());
}

std::string imb_routing_problem(std::string_view routing) {
    if (routing.empty() || digits(routing, 5) || digits(routing, 9) || digits(routing, 11))
        return {};
    return "ROUTING CODE MUST BE NONE OR 5, 9 OR 11 DIGITS";
}

std::string imb_serial_text(uint64_t n, size_t places) {
    uint64_t limit = 1;
    for (size_t i = 0; i < places; ++i) limit *= 10;
    std::string text = std::to_string(n % limit);
    return std::string(places - std::min(places, text.size()), '0') + text;
}

BarcodeKind barcode_kind() {
    return upper(setting_value(program_settings(), barcode_rule)) == "IMB" ? BarcodeKind::imb
                                                                           : BarcodeKind::postnet;
}

ImbTracking imb_tracking() { return imb_tracking_in(program_settings()); }

ImbTracking imb_tracking_in(const SettingsText& file) {
    ImbTracking t;
    t.barcode_id = setting_value(file, barcode_id_rule);
    t.service_type = setting_value(file, service_type_rule);
    t.mailer_id = setting_value(file, mailer_id_rule);
    t.serial = setting_value(file, serial_rule);
    // A shorter number gets its leading zeros; a longer one is left for the check to refuse.
    const size_t places = imb_serial_digits(t.mailer_id.size());
    if (places <= longest_serial && t.serial.size() < places)
        t.serial = std::string(places - t.serial.size(), '0') + t.serial;
    else if (places <= longest_serial && t.serial.size() > places &&
             t.serial.find_first_not_of('0') >= t.serial.size() - places)
        t.serial = t.serial.substr(t.serial.size() - places);
    return t;
}

ImbSerialBlock imb_serial_block(const SettingsText& file, uint64_t pieces) {
    ImbSerialBlock block;
    block.tracking = imb_tracking_in(file);
    const ImbTracking& t = block.tracking;
    for (const std::string& problem :
         {imb_barcode_id_problem(t.barcode_id), imb_service_type_problem(t.service_type),
          imb_mailer_id_problem(t.mailer_id)})
        if (block.unusable.empty()) block.unusable = problem;
    if (!block.unusable.empty() || pieces == 0) return block;
    char text[120];
    const int line = file.line_of(serial_rule.name);
    const std::optional<std::string> written = file.get(serial_rule.name);
    if (written && !serial_valid(*written)) {
        std::snprintf(text, sizeof text, " NOTHING PRINTED: TVL.INI LINE %d: BAD IMB_SERIAL ",
                      line);
        block.refusal = text;
        return block;
    }
    const size_t places = imb_serial_digits(t.mailer_id.size());
    if (!imb_serial_problem(t.serial, t.mailer_id.size()).empty()) {
        std::snprintf(text, sizeof text,
                      " NOTHING PRINTED: TVL.INI LINE %d: IMB_SERIAL HAS MORE THAN %zu DIGITS ",
                      line, places);
        block.refusal = text;
        return block;
    }
    uint64_t largest = 1;
    for (size_t i = 0; i < places; ++i) largest *= 10;
    --largest;
    block.first = std::stoull(t.serial);
    const uint64_t left = largest - block.first;
    if (pieces > left) {
        std::snprintf(
            text, sizeof text, " NOTHING PRINTED: %llu IMB SERIAL NUMBERS NEEDED, %llu LEFT ",
            static_cast<unsigned long long>(pieces), static_cast<unsigned long long>(left));
        block.refusal = text;
        return block;
    }
    block.next = block.first + pieces;
    return block;
}

const std::vector<SettingRule>& barcode_setting_rules() {
    static const std::vector<SettingRule> rules = {barcode_rule, barcode_id_rule, service_type_rule,
                                                   mailer_id_rule, serial_rule};
    return rules;
}

bool save_barcode_choice(BarcodeKind kind, const ImbTracking& t) {
    if (kind == BarcodeKind::postnet) return save_settings({{barcode_rule.name, "POSTNET"}});
    const SettingsChanges changes = {{barcode_rule.name, "IMB"},
                                     {barcode_id_rule.name, t.barcode_id},
                                     {service_type_rule.name, t.service_type},
                                     {mailer_id_rule.name, t.mailer_id},
                                     {serial_rule.name, t.serial}};
    const bool serial_kept = t.serial == imb_tracking().serial;
    return save_settings_from_disk([&](const SettingsText& on_disk) {
        SettingsChanges out = changes;
        if (serial_kept && on_disk.get(serial_rule.name) &&
            imb_tracking_in(on_disk).mailer_id == t.mailer_id)
            out.pop_back();
        return out;
    });
}

bool save_imb_serial(const std::string& next_serial) {
    return save_settings({{serial_rule.name, next_serial}});
}
