// The settings file "TVL.INI" in the program directory, beside the setups file: the program's
// own choices that the setup records have no room for. A text file the user may read and edit:
// one setting a line, NAME=VALUE, names in capitals (letters, digits and '_'); a ';' starts a
// comment that runs to the line's end; blank lines are allowed. Lines the program does not
// know, and every comment, are kept as they are whenever the program rewrites the file.
//
// This module knows the file's form only. Each feature reads and writes its own names through
// typed accessors of its own, and checks its values with a SettingRule.
//
// State owned here: the program's copy of the file, read at start-up.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The file's text, line by line, without the disk.
class SettingsText {
public:
    SettingsText() = default;
    explicit SettingsText(std::string_view text);

    // The value on the first line that names `name`: the text after '=' up to a ';' or the
    // line's end, without blanks around it. Nothing when no line names it.
    std::optional<std::string> get(std::string_view name) const;
    // The number (from 1) of the first line that names `name` (names ignore case); 0 when
    // none does.
    int line_of(std::string_view name) const;
    // Every line that names `name`, from 1.
    std::vector<int> lines_naming(std::string_view name) const;
    // Gives `name` the value: the first line that names it is rewritten as NAME=VALUE, its
    // comment kept; without such a line, one is added at the end. Every other line stays.
    // A value never holds ';' or a line end: they are left out.
    void set(std::string_view name, std::string_view value);
    // The whole file, each line with its own end; a new line ended as the file's first line
    // was ("\r\n" or "\n"; "\r\n" for a new file, as the program's other text files); a UTF-8
    // byte-order mark the file began with kept.
    std::string text() const;

private:
    std::vector<std::string> lines_;  // without their line ends
    std::vector<std::string> ends_;   // each line's own end
    std::string line_end_ = "\r\n";
    bool mark_ = false;
};

// A setting as a feature reads it: its name, the value the program uses when the file has none
// or a damaged one, and the check of a value.
struct SettingRule {
    const char* name;
    const char* factory;
    bool (*valid)(std::string_view value);
    // How a damaged value's message names the factory value, when not by the value itself.
    const char* factory_shown = nullptr;
};

// The value rule's setting has in `text`: the file's when it passes the check, else the factory
// value.
std::string setting_value(const SettingsText& text, const SettingRule& rule);
// For a value that fails the check, the message that names its line and the factory value used
// instead ("TVL.INI LINE 3: IMB_MAILER_ID=12X IS NOT VALID - USING ..."); empty otherwise.
std::string damaged_setting_message(const SettingsText& text, const SettingRule& rule);

// The program's copy. load_settings_file reads the file (a missing file is an empty one; an
// unreadable one is reported and read as empty); forget_settings_file empties the copy.
void load_settings_file();
void forget_settings_file();
const SettingsText& program_settings();
// Shows the message of every rule whose value in the program's copy is damaged. The damaged
// lines stay in the file as they are until the user or a new choice changes them.
void report_damaged_settings(const std::vector<SettingRule>& rules);
using SettingsChanges = std::vector<std::pair<std::string, std::string>>;
// Gives each name its value in the file, read afresh from the disk so that what another copy
// of the program or the user wrote stays, and in the program's copy; the file is replaced
// safely (a new copy renamed over it). False, with a message, when it cannot be written.
bool save_settings(const SettingsChanges& changes);
// The same with the values given by `change` from the file as it stands on the disk now.
bool save_settings_from_disk(const std::function<SettingsChanges(const SettingsText&)>& change);

// One change of the file as it stands on the disk, with no message. Under the lock of the
// program directory, which every rewrite of the file takes, so that two programs never write
// over each other's changes: the file is read afresh, `change` gives the values to set from
// what it holds (none: the file is left as it is), the file is replaced safely and the values
// are set in the program's copy too.
enum class SettingsUpdate { written, unchanged, not_locked, not_read, not_written };
SettingsUpdate update_settings(const std::function<SettingsChanges(const SettingsText&)>& change);
