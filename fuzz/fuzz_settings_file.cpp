// Reads any bytes as the settings file's text and checks what the program relies on: a text
// rewritten once reads back to itself, every setting a feature reads is valid or its factory
// value, the lines naming a setting agree with the first one, and a value set is the value got.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "setup/barcode_settings.h"
#include "setup/label_settings.h"
#include "setup/printer_settings.h"
#include "setup/settings_file.h"

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

std::string without_blanks_around(std::string s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.erase(s.begin());
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const SettingsText text(input);
    const std::string once = text.text();
    require(SettingsText(once).text() == once);

    for (const auto* rules :
         {&barcode_setting_rules(), &label_setting_rules(), &printer_setting_rules()}) {
        for (const SettingRule& rule : *rules) {
            const std::string value = setting_value(text, rule);
            require(value == rule.factory || rule.valid(value));
            const std::vector<int> lines = text.lines_naming(rule.name);
            require(lines.empty() == (text.line_of(rule.name) == 0));
            if (!lines.empty()) require(lines.front() == text.line_of(rule.name));
            const std::string message = damaged_setting_message(text, rule);
            require(message.empty() == (!text.get(rule.name) || rule.valid(*text.get(rule.name))));
        }
    }

    // The input's first line, as a value, set under a name: read back without what a value
    // cannot hold, and every other setting as it was.
    const std::string_view first = input.substr(0, input.find_first_of("\r\n"));
    SettingsText changed = text;
    changed.set("LABEL_STOCK", first);
    std::string expected;
    for (char c : first)
        if (c != ';' && c != '\r' && c != '\n') expected += c;
    const auto got = SettingsText(changed.text()).get("LABEL_STOCK");
    require(got && *got == without_blanks_around(expected));
    require(SettingsText(changed.text()).get("BARCODE") == text.get("BARCODE"));
    return 0;
}
