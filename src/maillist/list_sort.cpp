#include "maillist/list_sort.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "maillist/address_exchange.h"
#include "platform/disk.h"

namespace {

const std::array<std::string_view, 10> titles = {"MR", "MRS",  "MS",  "MISS", "MESSRS",
                                                 "DR", "PROF", "REV", "SIR",  "HON"};
const std::array<std::string_view, 10> suffixes = {"JR",  "SR",  "II", "III", "IV",
                                                   "ESQ", "PHD", "MD", "DDS", "CPA"};

template <size_t N>
bool one_of(const std::array<std::string_view, N>& words, std::string_view w) {
    return std::find(words.begin(), words.end(), w) != words.end();
}

// A word without its full stops and commas, folded.
std::string bare_word(std::string_view w) {
    std::string out;
    for (const char c : w)
        if (c != '.' && c != ',') out += c;
    return fold_text(out);
}

std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size()) {
        const size_t start = line.find_first_not_of(' ', at);
        if (start == std::string_view::npos) break;
        size_t end = line.find(' ', start);
        if (end == std::string_view::npos) end = line.size();
        words.push_back(line.substr(start, end - start));
        at = end;
    }
    return words;
}

struct SortKey {
    uint16_t number;
    int group = 0;  // ZIP order: 1 for records without a ZIP
    std::string first, second, line;
};

}  // namespace

std::optional<SortOrder> sort_order_named(std::string_view name) {
    if (name == "zip") return SortOrder::zip;
    if (name == "surname") return SortOrder::surname;
    if (name == "name") return SortOrder::name;
    return std::nullopt;
}

std::string surname_key(std::string_view first_line) {
    const std::vector<std::string_view> words = words_of(first_line);
    if (words.size() > 1 && words[0].back() == ',') {
        const std::string w = bare_word(words[0]);
        if (!one_of(titles, w)) return w;  // "SMITH, JOHN"
    }
    size_t begin = 0, end = words.size();
    while (end > begin && one_of(suffixes, bare_word(words[end - 1]))) --end;
    while (begin < end && one_of(titles, bare_word(words[begin]))) ++begin;
    if (begin == end) return fold_text(first_line);
    return bare_word(words[end - 1]);
}

std::vector<uint16_t> sorted_order(const ListIndex& index, SortOrder order) {
    std::vector<SortKey> keys;
    keys.reserve(index.entries.size());
    for (size_t i = 0; i < index.entries.size(); ++i) {
        const ListEntry& e = index.entries[i];
        SortKey k;
        k.number = static_cast<uint16_t>(i + 1);
        k.line = fold_text(e.line(0));
        if (order == SortOrder::zip) {
            k.group = e.zip.five.empty() ? 1 : 0;
            k.first = e.zip.five;
            k.second = e.zip.plus4;
        } else if (order == SortOrder::surname) {
            k.first = surname_key(e.line(0));
        }
        keys.push_back(std::move(k));
    }
    std::stable_sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
        if (a.group != b.group) return a.group < b.group;
        if (a.first != b.first) return a.first < b.first;
        if (a.second != b.second) return a.second < b.second;
        return a.line < b.line;
    });
    std::vector<uint16_t> numbers;
    numbers.reserve(keys.size());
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
    const std::string_view bytes(reinterpret_cast<const char*>(raw.data()), raw.size());
    ListIndex index;
    if (!read_list_index(bytes, index)) {
        result.error = "not a mail list";
        return result;
    }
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
    if (sorted != bytes &&
        !platform::write_file_replacing(path, std::vector<uint8_t>(sorted.begin(), sorted.end()))) {
        result.error = "cannot be written; the list is unchanged";
        return result;
    }
    result.ok = true;
    return result;
}
