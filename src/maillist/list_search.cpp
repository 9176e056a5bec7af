/*
 * Builds and searches an in-memory index of a mail list. read_list_index notes where each record's
 * own lines start and end, and record_text cuts a record's lines out of the kept bytes when asked.
 * folded gives a case- and accent-folded copy with the same offsets. find_records searches that
 * copy and maps each hit back to a record through the entries; next_match, zip_areas and add_tags
 * work on record numbers found or given.
 */
#include "maillist/list_search.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <map>

#include "platform/text.h"

namespace {

bool all_digits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The last word of a line, without a trailing comma or full stop.
std::string_view last_word(std::string_view line) {
    // "SPRINGFIELD, IL 62704." gives "62704"; a comma also ends the word, so "TOWN,62704" gives
    // "62704".
    while (!line.empty() && (line.back() == ' ' || line.back() == '.' || line.back() == ','))
        line.remove_suffix(1);
    size_t start = line.size();
    while (start > 0 && line[start - 1] != ' ' && line[start - 1] != ',') --start;
    return line.substr(start);
}

// What fold_text makes of each byte.
const std::array<char, 256>& fold_table() {
    // Built once, on first use. Bytes from 0x80 up are mapped through their Unicode character to a
    // plain letter, upper-cased when that is a letter; other bytes keep their value. One byte in
    // gives one byte out, which lets folded text share the original's offsets.
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (int byte = 0; byte < 256; ++byte) {
            if (byte < 0x80) {
                t[size_t(byte)] = static_cast<char>(std::toupper(byte));
                continue;
            }
            const char plain = platform::plain_letter(platform::cp437_to_unicode(uint8_t(byte)));
            t[size_t(byte)] =
                std::isalpha(static_cast<unsigned char>(plain))
                    ? static_cast<char>(std::toupper(static_cast<unsigned char>(plain)))
                    : static_cast<char>(byte);
        }
        return t;
    }();
    return table;
}

}  // namespace

std::string fold_text(std::string_view cp437) {
    const std::array<char, 256>& table = fold_table();
    std::string out(cp437.size(), '\0');
    char* to = out.data();
    for (const char c : cp437) *to++ = table[static_cast<uint8_t>(c)];
    return out;
}

ListZip find_zip(const std::string_view* lines, int count) {
    // From the last line up, the first last word of the form 12345 or 12345-6789 wins;
    // "12345-6789" gives five "12345", plus4 "6789" and the line's index.
    for (int i = count - 1; i >= 0; --i) {
        const std::string_view word = last_word(lines[i]);
        if (word.size() != 5 && word.size() != 10) continue;
        const std::string_view five = word.substr(0, 5);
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

ListZip find_zip(const std::vector<std::string_view>& lines) {
    return find_zip(lines.data(), static_cast<int>(lines.size()));
}

ListRecordText ListIndex::record_text(size_t i) const {
    ListRecordText text;
    const ListEntry& e = entries[i];
    std::string_view rest(bytes.data() + e.first_byte, size_t(e.end_byte - e.first_byte));
    // Lines start at the record's own first byte, so separator lines are not among them. At most
    // record_line_count lines are taken, and the views point into bytes, valid while the index
    // keeps them.
    while (!rest.empty() && text.line_count < record_line_count) {
        const size_t lf = rest.find('\n');
        text.lines[text.line_count++] = list_line_text(rest.substr(0, lf));
        if (lf == std::string_view::npos) break;
        rest.remove_prefix(lf + 1);
    }
    text.zip = find_zip(text.lines, text.line_count);
    return text;
}

std::string_view ListIndex::folded() const {
    // Made on the first call and kept; later calls return the same copy.
    if (!folded_made_) {
        folded_ = fold_text(bytes);
        folded_made_ = true;
    }
    return folded_;
}

bool read_list_index(std::string bytes, ListIndex& index) {
    index = {};
    if (bytes.empty()) return true;
    if (!is_separator_character(static_cast<uint8_t>(bytes[0]))) return false;
    index.bytes = std::move(bytes);
    index.separator = index.bytes[0];
    MemoryInput input(index.bytes);
    LineReader lines(input);
    RecordReader records(lines, index.separator);
    // Only where each record stands: its lines are read from the bytes when they are shown.
    index.entries.reserve(std::min<size_t>(index.bytes.size() / 8 + 1, max_record_count));
    while (index.entries.size() < size_t{max_record_count}) {
        const ListRecord* record = records.next(false);
        if (!record) break;
        index.entries.push_back({record->own_first_byte, record->span.end_byte});
    }
    // One more read past the limit tells whether records are left over.
    index.over_limit = records.next(false) != nullptr;
    return true;
}

std::vector<uint16_t> find_records(const ListIndex& index, std::string_view text) {
    std::vector<uint16_t> found;
    const std::string wanted = fold_text(text);
    if (wanted.empty() || index.entries.empty()) return found;
    // The text is looked for through the whole folded list at once; a place found counts when it
    // lies inside the text of a record's line.
    const std::string_view all = index.folded();
    const std::boyer_moore_horspool_searcher searcher(wanted.begin(), wanted.end());
    const std::vector<ListEntry>& entries = index.entries;
    size_t r = 0;     // the first record that may still hold a place found
    size_t from = 0;  // where the search goes on
    while (r < entries.size()) {
        // Hits and records are walked together in one pass, since r only moves forward. For
        // example, entries [10,40) and [52,80) with a hit at 45 move r to the second record, and
        // 45 < 52 puts the hit in its separator lines.
        const auto hit = std::search(all.begin() + std::ptrdiff_t(from), all.end(), searcher);
        if (hit == all.end()) break;
        const auto at = static_cast<uint64_t>(hit - all.begin());
        while (r < entries.size() && entries[r].end_byte <= at) ++r;
        if (r == entries.size()) break;
        const ListEntry& e = entries[r];
        from = size_t(at) + 1;
        if (at < e.first_byte) continue;  // in the separator lines before the record
        // The hit's line starts after the last line feed before it, or at the record's first byte
        // when that feed lies in the separators.
        const size_t lf = all.rfind('\n', size_t(at));
        const size_t line_start =
            lf == std::string_view::npos || lf < e.first_byte ? size_t(e.first_byte) : lf + 1;
        const std::string_view line = list_line_text(
            std::string_view(index.bytes).substr(line_start, size_t(e.end_byte) - line_start));
        if (at < line_start || at + wanted.size() > line_start + line.size())
            continue;  // across a line end, or past the line's text
        // Each record is reported once: the search goes on from its end and r moves past it, so
        // the numbers found rise. A miss moves from only one byte on, so overlapping places are
        // still tried.
        found.push_back(static_cast<uint16_t>(r + 1));
        from = size_t(e.end_byte);
        ++r;
    }
    return found;
}

// matches must be ascending, as find_records gives them. With {3, 7, 12}, forward from 7 gives 12,
// forward from 12 wraps to 3, and back from 3 wraps to 12.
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
    // std::map keeps the areas in their 3-digit order. A number out of range is skipped, and a
    // number given twice is counted twice.
    std::map<std::string, uint32_t> counts;
    uint32_t none = 0;
    const auto count = [&](size_t i) {
        const ListZip zip = index.record_text(i).zip;
        if (zip.five.empty())
            ++none;
        else
            ++counts[zip.five.substr(0, 3)];
    };
    if (numbers.empty()) {
        for (size_t i = 0; i < index.entries.size(); ++i) count(i);
    } else {
        for (const uint16_t n : numbers)
            if (n >= 1 && n <= index.entries.size()) count(n - 1u);
    }
    std::vector<ZipArea> areas;
    for (const auto& [area, n] : counts) areas.push_back({area, n});
    if (none > 0) areas.push_back({"NONE", none});
    return areas;
}

int add_tags(uint16_t* records, uint16_t& count, const std::vector<uint16_t>& numbers) {
    // A flag per possible record number marks the tags already held, so 0, numbers already tagged
    // and numbers repeated in numbers are skipped. records must have room for max_tagged_records
    // entries.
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
