#include "maillist/list_search.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "platform/text.h"

namespace {

bool all_digits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The last word of a line, without a trailing comma or full stop.
std::string_view last_word(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '.' || line.back() == ','))
        line.remove_suffix(1);
    const size_t space = line.find_last_of(" ,");
    return space == std::string_view::npos ? line : line.substr(space + 1);
}

}  // namespace

std::string fold_text(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size());
    for (const char ch : cp437) {
        const auto byte = static_cast<uint8_t>(ch);
        if (byte < 0x80) {
            out += static_cast<char>(std::toupper(byte));
            continue;
        }
        const char plain = platform::plain_letter(platform::cp437_to_unicode(byte));
        out += std::isalpha(static_cast<unsigned char>(plain))
                   ? static_cast<char>(std::toupper(static_cast<unsigned char>(plain)))
                   : ch;
    }
    return out;
}

ListZip find_zip(const std::vector<std::string_view>& lines) {
    for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i) {
        const std::string_view word = last_word(lines[static_cast<size_t>(i)]);
        const std::string_view five = word.substr(0, 5);
        if (word.size() != 5 && word.size() != 10) continue;
        if (!all_digits(five)) continue;
        if (word.size() == 10 && (word[5] != '-' || !all_digits(word.substr(6)))) continue;
        ListZip zip;
        zip.five = std::string(five);
        if (word.size() == 10) zip.plus4 = std::string(word.substr(6));
        zip.line = i;
        return zip;
    }
    return {};
}

std::vector<std::string_view> ListEntry::line_views() const {
    std::vector<std::string_view> out;
    std::string_view rest = lines;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        out.push_back(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return out;
}

std::string_view ListEntry::line(int i) const {
    const std::vector<std::string_view> all = line_views();
    return i >= 0 && static_cast<size_t>(i) < all.size() ? all[static_cast<size_t>(i)]
                                                         : std::string_view();
}

bool read_list_index(std::string_view bytes, ListIndex& index) {
    index = {};
    if (bytes.empty()) return true;
    if (!is_separator_character(static_cast<uint8_t>(bytes[0]))) return false;
    index.separator = bytes[0];
    MemoryInput input(bytes);
    LineReader lines(input);
    RecordReader records(lines, index.separator);
    while (index.entries.size() < size_t{max_record_count}) {
        const ListRecord* record = records.next(true);
        if (!record) break;
        ListEntry entry;
        for (int i = 0; i < record->line_count; ++i) {
            if (i > 0) entry.lines += '\n';
            entry.lines += line_text(record->lines[i]);
        }
        entry.first_byte = record->own_first_byte;
        entry.end_byte = record->span.end_byte;
        entry.zip = find_zip(entry.line_views());
        index.entries.push_back(std::move(entry));
    }
    index.over_limit = records.next(false) != nullptr;
    return true;
}

std::vector<uint16_t> find_records(const ListIndex& index, std::string_view text) {
    std::vector<uint16_t> found;
    const std::string wanted = fold_text(text);
    if (wanted.empty()) return found;
    for (size_t i = 0; i < index.entries.size(); ++i) {
        const ListEntry& e = index.entries[i];
        if (!e.folded_made) {
            e.folded = fold_text(e.lines);
            e.folded_made = true;
        }
        if (e.folded.find(wanted) != std::string::npos)
            found.push_back(static_cast<uint16_t>(i + 1));
    }
    return found;
}

uint16_t next_match(const std::vector<uint16_t>& matches, uint16_t current, bool forward) {
    if (matches.empty()) return 0;
    if (forward) {
        const auto after = std::upper_bound(matches.begin(), matches.end(), current);
        return after == matches.end() ? matches.front() : *after;
    }
    const auto at = std::lower_bound(matches.begin(), matches.end(), current);
    return at == matches.begin() ? matches.back() : *(at - 1);
}

std::vector<ZipArea> zip_areas(const ListIndex& index, const std::vector<uint16_t>& numbers) {
    std::map<std::string, uint32_t> counts;
    uint32_t none = 0;
    const auto count = [&](const ListEntry& e) {
        if (e.zip.five.empty())
            ++none;
        else
            ++counts[e.zip.five.substr(0, 3)];
    };
    if (numbers.empty()) {
        for (const ListEntry& e : index.entries) count(e);
    } else {
        for (const uint16_t n : numbers)
            if (n >= 1 && n <= index.entries.size()) count(index.entries[n - 1u]);
    }
    std::vector<ZipArea> areas;
    for (const auto& [area, n] : counts) areas.push_back({area, n});
    if (none > 0) areas.push_back({"NONE", none});
    return areas;
}

int add_tags(uint16_t* records, uint16_t& count, const std::vector<uint16_t>& numbers) {
    std::vector<bool> tagged(65536, false);
    for (int i = 0; i < count; ++i) tagged[records[i]] = true;
    int added = 0;
    for (const uint16_t n : numbers) {
        if (count >= max_tagged_records) break;
        if (n == 0 || tagged[n]) continue;
        tagged[n] = true;
        records[count++] = n;
        ++added;
    }
    return added;
}
