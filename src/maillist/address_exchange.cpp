#include "maillist/address_exchange.h"

#include <algorithm>
#include <cstring>

#include "maillist/csv_addresses.h"
#include "maillist/record_format.h"
#include "maillist/vcard_addresses.h"
#include "platform/text.h"

using import_text::fail;
using import_text::strip_bom;
using import_text::trim;
using import_text::upper;
using import_text::upper_text;

ImportResult read_addresses(std::string_view bytes) {
    // UTF-16 (a spreadsheet's "Unicode text") is read as the text it is.
    std::string decoded;
    const platform::TextEncoding encoding = platform::text_encoding(bytes);
    if (encoding != platform::TextEncoding::utf8) {
        if (encoding == platform::TextEncoding::unknown ||
            !platform::utf16_to_utf8(bytes, encoding == platform::TextEncoding::utf16_big_endian,
                                     decoded))
            return fail("not UTF-8 or UTF-16 text");
        bytes = decoded;
    }
    std::string_view s = strip_bom(bytes);
    size_t at = s.find_first_not_of(" \t\r\n");
    if (at != std::string_view::npos && s.size() - at >= 11 &&
        upper_text(s.substr(at, 11)) == "BEGIN:VCARD")
        return read_vcard_addresses(bytes);
    return read_csv_addresses(bytes);
}

namespace {

std::string record_key(const std::vector<std::string>& lines) {
    std::string key;
    for (const auto& l : lines) {
        key += upper_text(l);
        key += '\n';
    }
    return key;
}

void to_record_lines(const std::vector<std::string>& lines, RecordLines& out) {
    std::memset(out, 0, sizeof out);
    for (size_t i = 0; i < lines.size() && i < size_t(record_line_count); ++i)
        std::memcpy(out[i], lines[i].data(), std::min(lines[i].size(), size_t(record_line_max)));
}

// The imported addresses fitted to the rule, in file order (an empty one is skipped).
using FreshRecords = std::vector<std::vector<std::string>>;

// A record of the list, with where its own first line begins.
struct StoredRecord {
    std::vector<std::string> lines;
    uint64_t start = 0;
};

// The list's records as the mail list reads them.
struct StoredList {
    bool ok = true;  // false: the bytes are not a mail list
    char separator = '*';
    uint64_t end = 0;  // where its text ends
    std::vector<StoredRecord> records;
};

StoredList read_list(std::string_view existing) {
    StoredList list;
    MemoryInput input(existing);
    LineReader reader(input);
    list.end = reader.end();
    if (list.end == 0) return list;
    const int first = reader.first_byte();
    if (!is_separator_character(first)) {
        list.ok = false;
        return list;
    }
    list.separator = char(first);
    RecordReader records(reader, list.separator);
    while (const ListRecord* record = records.next()) {
        StoredRecord& stored = list.records.emplace_back();
        stored.start = record->own_first_byte;
        for (int i = 0; i < record->line_count; ++i)
            stored.lines.emplace_back(line_text(record->lines[i]));
    }
    return list;
}

// The characters of a record's key (record_key) one at a time, from its lines or from a key
// already made; compare orders keys as their strings are ordered.
class KeyCursor {
public:
    explicit KeyCursor(const std::vector<std::string>& lines) : lines_(&lines) {}
    explicit KeyCursor(std::string_view key) : key_(key) {}
    int compare(KeyCursor other) {
        for (;;) {
            const int a = next(), b = other.next();
            if (a != b) return a < b ? -1 : 1;
            if (a < 0) return 0;
        }
    }

private:
    int next() {  // -1 at the end
        if (!lines_) return at_ < key_.size() ? uint8_t(key_[at_++]) : -1;
        while (line_ < lines_->size()) {
            const std::string& l = (*lines_)[line_];
            if (at_ < l.size()) return uint8_t(upper(l[at_++]));
            ++line_;
            at_ = 0;
            return '\n';
        }
        return -1;
    }
    const std::vector<std::string>* lines_ = nullptr;
    std::string_view key_;
    size_t line_ = 0;
    size_t at_ = 0;
};

// The duplicate keys of the list's records (trailing empty lines left out), sorted.
std::vector<std::string> sorted_keys(const std::vector<StoredRecord>& records) {
    std::vector<std::string> keys;
    for (const auto& r : records) {
        std::vector<std::string> lines = r.lines;
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        keys.push_back(record_key(lines));
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The 39-character and six-line rule, and the separator at a line's start, for one address:
// its lines as they go in (empty lines left out; none when it is skipped). What it breaks goes
// into what; refused is set when it breaks the rule and options do not allow a cut.
std::vector<std::string> fit_address(ImportedAddress& a, char separator,
                                     const MergeOptions& options, std::string& what,
                                     bool& over_rule, bool& refused) {
    std::vector<std::string> lines = std::move(a.lines);  // each address is fitted once
    over_rule = false;  // a long line, a separator at a line's start, too many lines
    if (a.replaced) what += "; characters replaced";
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].size() > size_t(record_line_max)) {
            what += "; line " + std::to_string(i + 1) + " has " + std::to_string(lines[i].size()) +
                    " characters";
            over_rule = true;
            if (options.cut)
                lines[i] = trim(lines[i].substr(0, record_line_max));
            else
                refused = true;
        }
        if (!lines[i].empty() && lines[i][0] == separator) {
            what += "; line " + std::to_string(i + 1) + " begins with the separator";
            over_rule = true;
            if (options.cut) {
                // Separators and blanks mixed ("* * c") all go, so the line never starts
                // with the separator again.
                const char leading[] = {separator, ' ', '\t', '\0'};
                size_t text = lines[i].find_first_not_of(leading);
                lines[i] = text == std::string::npos ? "" : trim(lines[i].substr(text));
            } else
                refused = true;
        }
    }
    if (lines.size() > size_t(record_line_count)) {
        what += "; " + std::to_string(lines.size()) + " lines";
        over_rule = true;
        if (options.cut)
            lines.resize(record_line_count);
        else
            refused = true;
    }
    std::erase_if(lines, [](const std::string& l) { return l.empty(); });
    if (lines.empty())
        what += "; no name or address (skipped)";
    else if (a.no_postal_address)
        what += "; no postal address";
    return lines;
}

// Every address fitted to the rule, in file order, with one report per address concerned.
// False when an address breaks the rule and options do not allow a cut.
bool fit_addresses(std::vector<ImportedAddress>& addresses, char separator,
                   const MergeOptions& options, bool vcard, FreshRecords& fresh,
                   MergeResult& result) {
    const std::string where_word = vcard ? "card " : "line ";
    bool refused = false;
    fresh.reserve(addresses.size());
    for (auto& a : addresses) {
        std::string what;
        bool over_rule = false;
        fresh.push_back(fit_address(a, separator, options, what, over_rule, refused));
        if (!what.empty()) {
            result.reports.push_back(where_word + std::to_string(a.where) + ": " + what.substr(2) +
                                     (options.cut && over_rule ? " (cut)" : ""));
        }
    }
    return !refused;
}

// The indexes of the fresh addresses that go in, in file order: not empty and not already in
// the list or among earlier addresses. The others count as duplicates.
std::vector<size_t> drop_duplicates(const FreshRecords& fresh, const std::vector<std::string>& keys,
                                    int& duplicates) {
    // The fresh records' keys are compared where they stand, never made: a large file's
    // addresses are not held twice.
    std::vector<size_t> order;
    for (size_t i = 0; i < fresh.size(); ++i)
        if (!fresh[i].empty()) order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        return KeyCursor(fresh[x]).compare(KeyCursor(fresh[y])) < 0;
    });
    auto in_list = [&](const std::vector<std::string>& lines) {
        const auto at = std::lower_bound(keys.begin(), keys.end(), lines,
                                         [](const std::string& key, const auto& l) {
                                             return KeyCursor(key).compare(KeyCursor(l)) < 0;
                                         });
        return at != keys.end() && KeyCursor(*at).compare(KeyCursor(lines)) == 0;
    };
    std::vector<bool> keep(fresh.size(), false);
    for (size_t k = 0; k < order.size(); ++k) {
        bool dup =
            in_list(fresh[order[k]]) ||
            (k > 0 && KeyCursor(fresh[order[k - 1]]).compare(KeyCursor(fresh[order[k]])) == 0);
        if (dup)
            ++duplicates;
        else
            keep[order[k]] = true;
    }
    std::vector<size_t> kept;
    for (size_t i = 0; i < fresh.size(); ++i)
        if (keep[i]) kept.push_back(i);
    return kept;
}

// The order of the records: entries >= 0 are list records, < 0 are -(fresh index) - 1.
using MergeOrder = std::vector<int64_t>;

int64_t fresh_entry(size_t i) { return -int64_t(i) - 1; }

bool list_is_sorted(const std::vector<StoredRecord>& records) {
    for (size_t i = 1; i < records.size(); ++i)
        if (sorts_after(records[i - 1].lines[0], records[i].lines[0]) &&
            !sorts_after(records[i].lines[0], records[i - 1].lines[0]))
            return false;
    return true;
}

// Each new record, in file order, goes before the first record that then sorts after it.
MergeOrder sorted_order(const std::vector<StoredRecord>& records, const FreshRecords& fresh,
                        const std::vector<size_t>& kept) {
    if (list_is_sorted(records)) {
        // Inserting one by one before the first record that sorts after: on a sorted list
        // that is a merge, later imports going before equal earlier ones.
        std::vector<size_t> news(kept.rbegin(), kept.rend());
        std::stable_sort(news.begin(), news.end(), [&](size_t x, size_t y) {
            return !sorts_after(fresh[x][0], fresh[y][0]) && sorts_after(fresh[y][0], fresh[x][0]);
        });
        MergeOrder merged;
        size_t i = 0, j = 0;
        while (i < records.size() || j < news.size()) {
            if (j < news.size() &&
                (i == records.size() || sorts_after(records[i].lines[0], fresh[news[j]][0])))
                merged.push_back(fresh_entry(news[j++]));
            else
                merged.push_back(int64_t(i++));
        }
        return merged;
    }
    MergeOrder order;
    for (size_t i = 0; i < records.size(); ++i) order.push_back(int64_t(i));
    auto first_of_entry = [&](int64_t e) -> const std::string& {
        return e >= 0 ? records[size_t(e)].lines[0] : fresh[size_t(-e - 1)][0];
    };
    for (size_t i : kept) {
        const std::string& line = fresh[i][0];
        auto at = std::find_if(order.begin(), order.end(),
                               [&](int64_t e) { return sorts_after(first_of_entry(e), line); });
        order.insert(at, fresh_entry(i));
    }
    return order;
}

MergeOrder merge_order(const std::vector<StoredRecord>& records, const FreshRecords& fresh,
                       const std::vector<size_t>& kept, bool sorted) {
    if (sorted) return sorted_order(records, fresh, kept);
    MergeOrder order;
    for (size_t i = 0; i < records.size(); ++i) order.push_back(int64_t(i));
    for (size_t i : kept) order.push_back(fresh_entry(i));
    return order;
}

// The bytes: list records keep their bytes up to the next record; a new record before
// another goes in as insert_bytes, one at the end as append_bytes.
std::string list_bytes(std::string_view existing, const StoredList& list, const FreshRecords& fresh,
                       const MergeOrder& order, size_t added) {
    const std::vector<StoredRecord>& records = list.records;
    std::string out;
    out.reserve(existing.size() + added * 64);
    out.append(existing.substr(0, records.empty() ? list.end : records[0].start));
    bool at_record_start = !records.empty();
    RecordLines buffer;
    for (int64_t e : order) {
        if (e >= 0) {
            size_t i = size_t(e);
            uint64_t stop = i + 1 < records.size() ? records[i + 1].start : list.end;
            out.append(existing.substr(records[i].start, stop - records[i].start));
            at_record_start = i + 1 < records.size();
        } else {
            to_record_lines(fresh[size_t(-e - 1)], buffer);
            if (at_record_start)
                out += insert_bytes(buffer, list.separator);
            else
                out += append_bytes(buffer, list.separator,
                                    out.empty() ? -1 : (unsigned char)out.back());
        }
    }
    return out;
}

// Where each list record went: record k (from 1) is new_numbers[k - 1].
std::vector<uint16_t> new_numbers(const MergeOrder& order, size_t list_records) {
    std::vector<uint16_t> numbers(list_records);
    for (size_t at = 0; at < order.size(); ++at)
        if (order[at] >= 0) numbers[size_t(order[at])] = uint16_t(at + 1);
    return numbers;
}

}  // namespace

MergeResult merge_addresses(std::string_view existing, std::vector<ImportedAddress> addresses,
                            const MergeOptions& options, bool vcard) {
    MergeResult result;
    const StoredList list = read_list(existing);
    if (!list.ok) {
        result.error = "the list is not a mail list";
        return result;
    }
    FreshRecords fresh;
    const bool fitted = fit_addresses(addresses, list.separator, options, vcard, fresh, result);
    std::vector<ImportedAddress>().swap(addresses);  // their lines are in fresh now
    if (!fitted) {
        result.error = "addresses longer than 39 characters or 6 lines; nothing imported";
        result.needs_cut = true;
        return result;
    }
    const std::vector<size_t> kept =
        drop_duplicates(fresh, sorted_keys(list.records), result.duplicates);
    if (list.records.size() + kept.size() > size_t(max_record_count)) {
        result.error = "the list would hold more than 65534 records";
        return result;
    }
    const MergeOrder order = merge_order(list.records, fresh, kept, options.sorted);
    result.list = list_bytes(existing, list, fresh, order, kept.size());
    result.new_numbers = new_numbers(order, list.records.size());
    result.added = int(kept.size());
    result.ok = true;
    return result;
}

MergeResult import_addresses(std::string_view file, std::string_view existing,
                             const MergeOptions& options) {
    ImportResult read = read_addresses(file);
    if (!read.ok) {
        MergeResult result;
        result.error = read.error;
        result.bad_file = true;
        return result;
    }
    return merge_addresses(existing, std::move(read.addresses), options, read.vcard);
}

std::string import_summary(const MergeResult& result) {
    return std::to_string(result.added) + " addresses imported, " +
           std::to_string(result.duplicates) + " duplicates skipped, " +
           std::to_string(result.reports.size()) + " reported";
}

bool export_csv(std::string_view list, const std::vector<uint16_t>& tagged, std::string& csv) {
    csv = "Line 1,Line 2,Line 3,Line 4,Line 5,Line 6";
    if (!tagged.empty()) csv += ",Tagged";
    csv += "\r\n";
    MemoryInput input(list);
    LineReader reader(input);
    if (reader.end() == 0) return true;
    int first = reader.first_byte();
    if (!is_separator_character(first)) return false;
    RecordLines lines;
    for (uint32_t n = 1; read_record(reader, char(first), lines); ++n) {
        for (int i = 0; i < record_line_count; ++i) {
            if (i > 0) csv += ',';
            std::string text = platform::cp437_to_utf8(line_text(lines[i]));
            if (text.find_first_of(",\"\r\n;\t") != std::string::npos || text.starts_with(' ') ||
                text.ends_with(' ')) {
                csv += '"';
                for (char c : text) {
                    if (c == '"') csv += '"';
                    csv += c;
                }
                csv += '"';
            } else {
                csv += text;
            }
        }
        if (!tagged.empty())
            csv += std::find(tagged.begin(), tagged.end(), n) != tagged.end() ? ",Yes" : ",";
        csv += "\r\n";
    }
    return true;
}
