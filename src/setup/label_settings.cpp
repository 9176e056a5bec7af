#include "setup/label_settings.h"

#include <algorithm>

namespace {

// A name is text the file can hold: printable characters, as the template library spells it.
bool stock_name_valid(std::string_view v) {
    return v.size() <= 80 &&
           std::all_of(v.begin(), v.end(), [](char c) { return c >= ' ' && c != 127; });
}
bool flag_valid(std::string_view v) { return v == "0" || v == "1"; }

const SettingRule stock_rule = {"LABEL_STOCK", "", stock_name_valid};
const SettingRule barcode_rule = {"LABEL_BARCODE", "0", flag_valid};

}  // namespace

std::string label_stock_name() { return setting_value(program_settings(), stock_rule); }

bool label_barcode_on() { return setting_value(program_settings(), barcode_rule) == "1"; }

const std::vector<SettingRule>& label_setting_rules() {
    static const std::vector<SettingRule> rules = {stock_rule, barcode_rule};
    return rules;
}

bool save_label_stock(const std::string& name) { return save_settings({{stock_rule.name, name}}); }

bool save_label_barcode(bool on) { return save_settings({{barcode_rule.name, on ? "1" : "0"}}); }
