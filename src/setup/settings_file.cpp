#include "setup/settings_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/disk.h"
#include "platform/program_dir.h"
#include "ui/windows.h"

namespace {

const char settings_file_name[] = "TVL.INI";
const char read_error[] = " ERROR: CAN'T READ MY TVL.INI FILE ";
const char save_error[] = " ERROR: CAN'T SAVE MY TVL.INI FILE.. IS DISK FULL? ";
const char too_large[] = " TVL.INI IS OVER 1 MB - NOT READ, NOT CHANGED ";
const char not_text[] = " TVL.INI IS NOT A TEXT FILE - NOT READ, NOT CHANGED ";
const char not_a_file[] = " TVL.INI IS NOT A FILE - NOT READ, NOT CHANGED ";
// A settings file is a few lines; one far larger is no settings file of ours.
constexpr long long largest_settings_file = 1 << 20;
constexpr int message_row = 10;
constexpr int message_ms = 3000;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

constexpr std::string_view utf8_mark = "\xEF\xBB\xBF";

// What the program can read as its settings: text, not UTF-16 (a mark of its own, or NULs).
bool is_settings_text(std::string_view text) {
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) return false;
    return text.find('\0') == std::string_view::npos;
}

// The file's bytes when they can be read as settings; nothing (the reason shown) otherwise.
std::optional<std::string> settings_bytes(const std::string& path) {
    const long long length = platform::file_length(path);
    if (length > largest_settings_file) {
        timed_message(message_row, too_large, message_ms);
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    if (!platform::read_file(path, bytes)) {
        timed_message(message_row, read_error, message_ms);
        return std::nullopt;
    }
    std::string text(bytes.begin(), bytes.end());
    if (!is_settings_text(text)) {
        timed_message(message_row, not_text, message_ms);
        return std::nullopt;
    }
    return text;
}

std::string settings_path() { return program_file_path(settings_file_name); }

// What stopped a save, in words: the file's own trouble where there is one, else the disk.
std::string save_failure_message(SettingsUpdate result) {
    const std::string path = settings_path();
    if (result == SettingsUpdate::not_locked)
        return " ERROR: CAN'T SAVE MY TVL.INI FILE.. ANOTHER PROGRAM IS SAVING IT ";
    if (result == SettingsUpdate::not_read && platform::file_length(path) > largest_settings_file)
        return too_large;
    const std::string cause = platform::write_trouble_words(platform::write_trouble(path));
    if (!cause.empty()) return " ERROR: CAN'T SAVE MY TVL.INI FILE.. " + cause + " ";
    if (result == SettingsUpdate::not_read) {
        std::vector<uint8_t> bytes;
        return platform::read_file(path, bytes) ? not_text : read_error;
    }
    return save_error;
}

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

}  // namespace

SettingsText::SettingsText(std::string_view text) {
    // A UTF-8 byte-order mark is no part of the first name; it is written back as it was.
    if (text.starts_with(utf8_mark)) {
        mark_ = true;
        text.remove_prefix(utf8_mark.size());
    }
    const size_t first_end = text.find('\n');
    if (first_end != std::string_view::npos)
        line_end_ = first_end > 0 && text[first_end - 1] == '\r' ? "\r\n" : "\n";
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Each line keeps its own end; the last one may have none.
        std::string ending = end == std::string_view::npos ? "" : "\n";
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
            ending = "\r" + ending;
        }
        lines_.emplace_back(line);
        ends_.push_back(ending);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

int SettingsText::line_of(std::string_view name) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        const LineParts p = parts_of(lines_[i]);
        if (p.names_a_setting && same_name(p.name, name)) return static_cast<int>(i) + 1;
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
        // A last line ended by a carriage return alone would run on into the new one.
        if (!ends_.empty() && ends_.back() == "\r") ends_.back() = "\r\n";
        lines_.push_back(text);
        ends_.push_back(line_end_);
        return;
    }
    std::string& kept = lines_[static_cast<size_t>(line) - 1];
    const std::string_view comment = parts_of(kept).comment;
    if (!comment.empty()) text += " " + std::string(comment);
    kept = text;
}

std::string SettingsText::text() const {
    std::string out = mark_ ? std::string(utf8_mark) : std::string();
    // A last line without its end is given the file's.
    for (size_t i = 0; i < lines_.size(); ++i)
        out += lines_[i] + (ends_[i].empty() ? line_end_ : ends_[i]);
    return out;
}

std::vector<int> SettingsText::lines_naming(std::string_view name) const {
    std::vector<int> lines;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const LineParts p = parts_of(lines_[i]);
        if (p.names_a_setting && same_name(p.name, name)) lines.push_back(static_cast<int>(i) + 1);
    }
    return lines;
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
    if (platform::file_length(path) < 0) {
        // A folder, a FIFO or a device of that name is never read (nor waited for).
        if (platform::path_exists(path)) timed_message(message_row, not_a_file, message_ms);
        return;
    }
    if (const std::optional<std::string> text = settings_bytes(path))
        program_copy = SettingsText(*text);
}

void forget_settings_file() { program_copy = SettingsText(); }

const SettingsText& program_settings() { return program_copy; }

void report_damaged_settings(const std::vector<SettingRule>& rules) {
    // In the file's order, as the user reads it.
    std::vector<std::pair<int, std::string>> messages;
    for (const SettingRule& rule : rules) {
        std::string message = damaged_setting_message(program_copy, rule);
        if (!message.empty()) messages.emplace_back(program_copy.line_of(rule.name), message);
        // A name given twice: the first line is the one used.
        const std::vector<int> lines = program_copy.lines_naming(rule.name);
        if (lines.size() > 1) {
            char twice[100];
            std::snprintf(twice, sizeof twice, " TVL.INI: %s ON LINES %d AND %d - LINE %d USED ",
                          rule.name, lines[0], lines[1], lines[0]);
            messages.emplace_back(lines[1], twice);
        }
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
        // A file too large or not text is never rewritten.
        const long long length = platform::file_length(path);
        std::vector<uint8_t> bytes;
        if (length > largest_settings_file || !platform::read_file(path, bytes))
            return SettingsUpdate::not_read;
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (!is_settings_text(text)) return SettingsUpdate::not_read;
        on_disk = SettingsText(text);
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
    timed_message(message_row, save_failure_message(result).c_str(), message_ms);
    return false;
}
