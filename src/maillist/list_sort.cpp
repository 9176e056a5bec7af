#include "maillist/list_sort.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "maillist/address_exchange.h"
#include "platform/disk.h"
#include "platform/file_io.h"

namespace {

const std::array<std::string_view, 10> titles = {"MR", "MRS",  "MS",  "MISS", "MESSRS",
                                                 "DR", "PROF", "REV", "SIR",  "HON"};
const std::array<std::string_view, 10> suffixes = {"JR",  "SR",  "II", "III", "IV",
                                                   "ESQ", "PHD", "MD", "DDS", "CPA"};

// A word without its full stops and commas, folded.
std::string bare_word(std::string_view w) {
    std::string out;
    for (const char c : w)
        if (c != '.' && c != ',') out += c;
    return fold_text(out);
}

// The word without its full stops and commas, folded, is one of words (all short).
template <size_t N>
bool bare_one_of(const std::array<std::string_view, N>& words, std::string_view w) {
    char bare[8];
    size_t n = 0;
    for (const char c : w) {
        if (c == '.' || c == ',') continue;
        if (n == sizeof bare) return false;
        bare[n++] = c;
    }
    const std::string folded = fold_text(std::string_view(bare, n));
    return std::find(words.begin(), words.end(), folded) != words.end();
}

// The words of a line (between spaces), looked at from either end without keeping them.
struct Words {
    std::string_view line;
    // The first word that starts at or after at; empty at the end.
    std::string_view after(size_t at) const {
        const size_t start = line.find_first_not_of(' ', at);
        if (start == std::string_view::npos) return {};
        const size_t end = std::min(line.find(' ', start), line.size());
        return line.substr(start, end - start);
    }
    // The last word that ends at or before end; empty at the start.
    std::string_view before(size_t end) const {
        if (end == 0) return {};
        const size_t last = line.find_last_not_of(' ', end - 1);
        if (last == std::string_view::npos) return {};
        const size_t space = line.find_last_of(' ', last);
        const size_t start = space == std::string_view::npos ? 0 : space + 1;
        return line.substr(start, last + 1 - start);
    }
    size_t start_of(std::string_view word) const { return size_t(word.data() - line.data()); }
};

// A record's place in an order: by key, then by words (the surname), then by its first line
// folded; equal records keep their order in the list.
struct SortKey {
    uint64_t key = 0;  // ZIP order: records without a ZIP last, then the 5 digits, then the +4
    std::string_view words;
    std::string_view line;
    uint16_t number = 0;
};

uint64_t digits_value(std::string_view digits) {
    uint64_t value = 0;
    for (const char c : digits) value = value * 10 + uint64_t(c - '0');
    return value;
}

uint64_t zip_key(const ListZip& zip) {
    if (zip.five.empty()) return uint64_t{1} << 40;
    // No +4 comes before every +4 of the same five digits.
    return digits_value(zip.five) << 16 | (zip.plus4.empty() ? 0 : digits_value(zip.plus4) + 1);
}

}  // namespace

std::optional<SortOrder> sort_order_named(std::string_view name) {
    if (name == "zip") return SortOrder::zip;
    if (name == "surname") return SortOrder::surname;
    if (name == "name") return SortOrder::name;
    return std::nullopt;
}

std::string surname_key(std::string_view first_line) {
    const Words words{first_line};
    const std::string_view first = words.after(0);
    if (first.empty()) return fold_text(first_line);
    if (first.back() == ',' && !words.after(words.start_of(first) + first.size()).empty()) {
        std::string w = bare_word(first);
        if (!bare_one_of(titles, w)) return w;  // "SMITH, JOHN"
    }
    // The last word that is no suffix; the line itself when every word up to it is a title.
    std::string_view last = words.before(first_line.size());
    while (!last.empty() && bare_one_of(suffixes, last)) last = words.before(words.start_of(last));
    if (last.empty()) return fold_text(first_line);
    for (std::string_view w = first;; w = words.after(words.start_of(w) + w.size())) {
        if (!bare_one_of(titles, w)) break;
        if (w.data() == last.data()) return fold_text(first_line);
    }
    return bare_word(last);
}

std::vector<uint16_t> sorted_order(const ListIndex& index, SortOrder order) {
    const size_t count = index.entries.size();
    std::vector<SortKey> keys(count);
    std::vector<std::string> surnames(order == SortOrder::surname ? count : 0);
    // The first lines one after another, folded at once; each key's line is its stretch.
    std::string first_lines;
    first_lines.reserve(count * 24);
    std::vector<size_t> line_starts(count + 1);
    for (size_t i = 0; i < count; ++i) {
        const ListRecordText text = index.record_text(i);
        SortKey& k = keys[i];
        k.number = static_cast<uint16_t>(i + 1);
        line_starts[i] = first_lines.size();
        first_lines += text.line(0);
        if (order == SortOrder::zip) k.key = zip_key(text.zip);
        if (order == SortOrder::surname) {
            surnames[i] = surname_key(text.line(0));
            k.words = surnames[i];
        }
    }
    line_starts[count] = first_lines.size();
    const std::string folded = fold_text(first_lines);
    for (size_t i = 0; i < count; ++i)
        keys[i].line =
            std::string_view(folded).substr(line_starts[i], line_starts[i + 1] - line_starts[i]);
    std::stable_sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
        if (a.key != b.key) return a.key < b.key;
        if (a.words != b.words) return a.words < b.words;
        return a.line < b.line;
    });
    std::vector<uint16_t> numbers;
    numbers.reserve(count);
    for (const SortKey& k : keys) numbers.push_back(k.number);
    return numbers;
}

std::string sorted_list_bytes(std::string_view bytes, const ListIndex& index,
                              const std::vector<uint16_t>& order,
                              std::vector<uint16_t>& new_numbers) {
    new_numbers.assign(index.entries.size(), 0);
    std::string out;
    out.reserve(bytes.size() + 8 * order.size());
    for (size_t at = 0; at < order.size(); ++at) {
        const ListEntry& e = index.entries[order[at] - 1u];
        new_numbers[order[at] - 1u] = static_cast<uint16_t>(at + 1);
        if (at > 0) out += "\r\n";
        for (int i = 0; i < 2; ++i) {
            out += index.separator;
            out += "\r\n";
        }
        std::string_view own = bytes.substr(e.first_byte, e.end_byte - e.first_byte);
        while (!own.empty() && (own.back() == '\r' || own.back() == '\n')) own.remove_suffix(1);
        out += own;
    }
    return out;
}

SortResult sort_list_file(const std::string& path, SortOrder order) {
    SortResult result;
    std::vector<uint8_t> raw;
    if (!platform::path_exists(path) || !platform::read_file(path, raw, max_address_file_bytes)) {
        result.error = "no such mail list, or it cannot be read";
        return result;
    }
    ListIndex index;
    if (!read_list_index(std::string(reinterpret_cast<const char*>(raw.data()), raw.size()),
                         index)) {
        result.error = "not a mail list";
        return result;
    }
    raw = {};
    const std::string_view bytes = index.bytes;
    if (index.over_limit) {
        result.error = "holds more than 65534 records; the list is unchanged";
        return result;
    }
    result.records = static_cast<uint32_t>(index.entries.size());
    if (index.entries.empty()) {
        result.ok = true;
        return result;
    }
    const std::vector<uint16_t> numbers = sorted_order(index, order);
    const std::string sorted = sorted_list_bytes(bytes, index, numbers, result.new_numbers);
    if (sorted != bytes) {
        auto copy = platform::ReplacementFile::begin(path);
        if (copy) copy->file().write(sorted.data(), sorted.size());
        if (!copy || !copy->commit()) {
            result.error = "cannot be written; the list is unchanged";
            return result;
        }
    }
    result.ok = true;
    return result;
}
