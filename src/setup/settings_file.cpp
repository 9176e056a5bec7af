#include "setup/settings_file.h"

#include <algorithm>
#include <cstdio>

#include "platform/disk.h"
#include "platform/program_dir.h"
#include "ui/windows.h"

namespace {

const char settings_file_name[] = "TVL.INI";
const char read_error[] = " ERROR: CAN'T READ MY TVL.INI FILE ";
const char save_error[] = " ERROR: CAN'T SAVE MY TVL.INI FILE.. IS DISK FULL? ";
constexpr int message_row = 10;
constexpr int message_ms = 3000;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// A line's parts: the name before '=', the value up to the comment, the comment from ';' on.
// A line without '=' before its comment names nothing.
struct LineParts {
    std::string_view name;
    std::string_view value;
    std::string_view comment;
    bool names_a_setting = false;
};

LineParts parts_of(std::string_view line) {
    LineParts p;
    const size_t semicolon = line.find(';');
    const std::string_view body = line.substr(0, semicolon);
    if (semicolon != std::string_view::npos) p.comment = line.substr(semicolon);
    const size_t equals = body.find('=');
    if (equals == std::string_view::npos) return p;
    p.name = trimmed(body.substr(0, equals));
    p.value = trimmed(body.substr(equals + 1));
    p.names_a_setting = !p.name.empty();
    return p;
}

SettingsText program_copy;

std::string settings_path() { return program_file_path(settings_file_name); }

}  // namespace

SettingsText::SettingsText(std::string_view text) {
    const size_t first_end = text.find('\n');
    if (first_end != std::string_view::npos)
        line_end_ = first_end > 0 && text[first_end - 1] == '\r' ? "\r\n" : "\n";
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines_.emplace_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

int SettingsText::line_of(std::string_view name) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        const LineParts p = parts_of(lines_[i]);
        if (p.names_a_setting && p.name == name) return static_cast<int>(i) + 1;
    }
    return 0;
}

std::optional<std::string> SettingsText::get(std::string_view name) const {
    const int line = line_of(name);
    if (line == 0) return std::nullopt;
    return std::string(parts_of(lines_[static_cast<size_t>(line) - 1]).value);
}

void SettingsText::set(std::string_view name, std::string_view value) {
    std::string text(name);
    text += '=';
    for (char c : value)
        if (c != ';' && c != '\r' && c != '\n') text += c;
    const int line = line_of(name);
    if (line == 0) {
        lines_.push_back(text);
        return;
    }
    std::string& kept = lines_[static_cast<size_t>(line) - 1];
    const std::string_view comment = parts_of(kept).comment;
    if (!comment.empty()) text += " " + std::string(comment);
    kept = text;
}

std::string SettingsText::text() const {
    std::string out;
    for (const std::string& line : lines_) out += line + line_end_;
    return out;
}

std::string setting_value(const SettingsText& text, const SettingRule& rule) {
    const std::optional<std::string> value = text.get(rule.name);
    if (value && rule.valid(*value)) return *value;
    return rule.factory;
}

std::string damaged_setting_message(const SettingsText& text, const SettingRule& rule) {
    const std::optional<std::string> value = text.get(rule.name);
    if (!value || rule.valid(*value)) return {};
    char message[120];
    std::snprintf(message, sizeof message, " TVL.INI LINE %d: BAD %s - USING %s ",
                  text.line_of(rule.name), rule.name,
                  rule.factory_shown ? rule.factory_shown
                  : rule.factory[0]  ? rule.factory
                                     : "NONE");
    return message;
}

void load_settings_file() {
    program_copy = SettingsText();
    const std::string path = settings_path();
    if (platform::file_length(path) < 0) return;
    std::vector<uint8_t> bytes;
    if (!platform::read_file(path, bytes)) {
        timed_message(message_row, read_error, message_ms);
        return;
    }
    program_copy =
        SettingsText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void forget_settings_file() { program_copy = SettingsText(); }

const SettingsText& program_settings() { return program_copy; }

void report_damaged_settings(const std::vector<SettingRule>& rules) {
    // In the file's order, as the user reads it.
    std::vector<std::pair<int, std::string>> messages;
    for (const SettingRule& rule : rules) {
        std::string message = damaged_setting_message(program_copy, rule);
        if (!message.empty()) messages.emplace_back(program_copy.line_of(rule.name), message);
    }
    std::sort(messages.begin(), messages.end());
    for (const auto& [line, message] : messages)
        timed_message(message_row, message.c_str(), message_ms);
}

SettingsUpdate update_settings(const std::function<SettingsChanges(const SettingsText&)>& change) {
    // Another program holds the lock only while it reads and rewrites the file.
    constexpr int lock_wait_ms = 10'000;
    const auto lock = platform::DirectoryLock::take(platform::program_directory(), lock_wait_ms);
    if (!lock) return SettingsUpdate::not_locked;
    const std::string path = settings_path();
    SettingsText on_disk;
    if (platform::file_length(path) >= 0 || platform::path_exists(path)) {
        std::vector<uint8_t> bytes;
        if (!platform::read_file(path, bytes)) return SettingsUpdate::not_read;
        on_disk = SettingsText(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    const SettingsChanges changes = change(on_disk);
    if (changes.empty()) return SettingsUpdate::unchanged;
    for (const auto& [name, value] : changes) on_disk.set(name, value);
    const std::string text = on_disk.text();
    if (!platform::write_file_replacing(path, {text.begin(), text.end()}))
        return SettingsUpdate::not_written;
    for (const auto& [name, value] : changes) program_copy.set(name, value);
    return SettingsUpdate::written;
}

bool save_settings(const SettingsChanges& changes) {
    return save_settings_from_disk([&](const SettingsText&) { return changes; });
}

bool save_settings_from_disk(const std::function<SettingsChanges(const SettingsText&)>& change) {
    SettingsChanges made;
    const SettingsUpdate result = update_settings([&](const SettingsText& on_disk) {
        made = change(on_disk);
        return made;
    });
    if (result == SettingsUpdate::written || result == SettingsUpdate::unchanged) return true;
    // The program goes on with the choice made, as far as it can.
    for (const auto& [name, value] : made) program_copy.set(name, value);
    timed_message(message_row, save_error, message_ms);
    return false;
}
