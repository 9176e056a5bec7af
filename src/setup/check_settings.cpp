#include "setup/check_settings.h"

namespace {

bool flag_valid(std::string_view v) { return v == "0" || v == "1"; }

const SettingRule check_rule = {"CHECK_BEFORE_PRINTING", "1", flag_valid};

}  // namespace

bool check_before_printing() { return setting_value(program_settings(), check_rule) == "1"; }

const std::vector<SettingRule>& check_setting_rules() {
    static const std::vector<SettingRule> rules = {check_rule};
    return rules;
}

bool save_check_before_printing(bool on) {
    return save_settings({{check_rule.name, on ? "1" : "0"}});
}
