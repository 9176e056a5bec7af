/*
 * Finds records of a mail list that stand for the same person at one address, and rewrites a
 * list's bytes without chosen records. address_key turns a record's lines into a bucket string
 * plus the parts compared within it. duplicate_groups hashes records by bucket, compares pairs
 * inside each bucket with same_person, and joins matches in a union-find, so chained matches end
 * up in one group. remove_records walks the records in file order beside an ascending list of
 * numbers.
 */
#include "maillist/duplicates.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "maillist/record_format.h"

namespace {

const char* const name_titles[] = {"DR", "MR", "MRS", "MS", "MISS", "PROF", "REV", "SIR", "MX"};
const char* const name_suffixes[] = {"JR", "SR", "II", "III", "IV", "ESQ", "MD", "PHD", "DDS"};

template <size_t N>
bool among(const std::string& word, const char* const (&words)[N]) {
    return std::find_if(std::begin(words), std::end(words),
                        [&](const char* w) { return word == w; }) != std::end(words);
}

// Splits at single spaces: two spaces in a row, or a leading space, give an empty word, while a
// trailing space gives none.
std::vector<std::string> split_words(const std::string& folded) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < folded.size()) {
        size_t end = folded.find(' ', at);
        if (end == std::string::npos) end = folded.size();
        words.emplace_back(folded.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// An initial agrees with any name it begins: "J" and "JOHN" agree, but "JOHN" and "JANE" do not.
bool names_agree(const std::string& a, const std::string& b) {
    if (a == b) return true;
    if (a.size() == 1) return b[0] == a[0];
    if (b.size() == 1) return a[0] == b[0];
    return false;
}

// Union-find over record indices; find points each node it passes at its grandparent, so later
// finds climb less.
struct Sets {
    std::vector<size_t> parent;
    size_t find(size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    }
};

}  // namespace

// Lines from index 1 on go into the bucket, leaving out the name line, and each is ended by '|'.
// The ZIP code's line is cut before the last place its written form appears and then gets its five
// digits back, so "12345" and "12345-6789" give one bucket while the +4 goes to zip4.
AddressKey address_key(const std::vector<std::string>& lines) {
    AddressKey key;
    const ZipCode zip = find_zip_code(lines);
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string line = lines[i];
        std::string zip5;
        if (static_cast<int>(i) == zip.line && zip.valid) {
            line.resize(line.rfind(zip.written));
            zip5 = zip.digits.substr(0, 5);
            if (zip.digits.size() == 9) key.zip4 = zip.digits.substr(5);
        }
        std::string folded = fold_line(line, true);
        if (!zip5.empty()) folded += (folded.empty() ? "" : " ") + zip5;
        if (folded.empty()) continue;
        key.bucket += folded;
        key.bucket += '|';
    }
    // Titles are dropped from the front while any word is left, and suffixes from the back while
    // more than one is. The last word left, the surname, ends the bucket without a '|'. A folded
    // name reading DR JOHN Q SMITH JR gives SMITH in the bucket and given {JOHN, Q}.
    std::vector<std::string> name = split_words(fold_line(lines.empty() ? "" : lines[0], false));
    while (!name.empty() && among(name.front(), name_titles)) name.erase(name.begin());
    while (name.size() > 1 && among(name.back(), name_suffixes)) name.pop_back();
    if (!name.empty()) {
        key.bucket += name.back();
        name.pop_back();
    }
    key.given = std::move(name);
    return key;
}

// Given names beyond the shorter list are not compared, so {JOHN, Q} matches {J}. The +4 codes
// count only when both records have one.
bool same_person(const AddressKey& a, const AddressKey& b) {
    if (a.bucket != b.bucket) return false;
    if (!a.zip4.empty() && !b.zip4.empty() && a.zip4 != b.zip4) return false;
    if (a.given.empty() != b.given.empty()) return false;
    const size_t n = std::min(a.given.size(), b.given.size());
    for (size_t i = 0; i < n; ++i)
        if (!names_agree(a.given[i], b.given[i])) return false;
    return true;
}

std::vector<std::vector<uint32_t>> duplicate_groups(const std::vector<AddressRecord>& records) {
    std::vector<AddressKey> keys;
    keys.reserve(records.size());
    std::unordered_map<std::string, std::vector<size_t>> buckets;
    buckets.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        keys.push_back(address_key(records[i].lines));
        // A record with no address lines is no address to compare.
        if (keys.back().bucket.find('|') == std::string::npos) continue;
        buckets[keys.back().bucket].push_back(i);
    }
    Sets sets;
    sets.parent.resize(records.size());
    std::iota(sets.parent.begin(), sets.parent.end(), size_t{0});
    for (const auto& [bucket, members] : buckets) {
        if (members.size() < 2) continue;
        for (size_t x = 0; x < members.size(); ++x)
            for (size_t y = x + 1; y < members.size(); ++y)
                if (same_person(keys[members[x]], keys[members[y]])) {
                    const size_t a = sets.find(members[x]);
                    const size_t b = sets.find(members[y]);
                    // The smaller root becomes the parent, so each set's root is its lowest record
                    // index, the first record of the set in file order; the grouping below relies
                    // on that.
                    sets.parent[std::max(a, b)] = std::min(a, b);
                }
    }
    std::unordered_map<size_t, size_t> group_of;  // root record to its group
    std::vector<std::vector<uint32_t>> groups;
    for (size_t i = 0; i < records.size(); ++i) {
        const size_t root = sets.find(i);
        if (root == i) {
            // A root is the first record of its set: only roots with members make a group.
            continue;
        }
        // A group appears when its first non-root member is reached. Sets {0,3} and {1,2} give
        // {1,2} at i = 2 before {0,3} at i = 3, hence the sort that follows.
        auto [at, fresh] = group_of.emplace(root, groups.size());
        if (fresh) groups.push_back({records[root].number});
        groups[at->second].push_back(records[i].number);
    }
    std::sort(groups.begin(), groups.end());
    return groups;
}

std::vector<uint32_t> exact_repeats(const std::vector<AddressRecord>& records) {
    std::unordered_map<std::string, uint32_t> seen;
    seen.reserve(records.size());
    std::vector<uint32_t> repeats;
    for (const AddressRecord& record : records) {
        std::string all;
        for (const std::string& line : record.lines) all += line + '\n';
        if (!seen.emplace(std::move(all), record.number).second) repeats.push_back(record.number);
    }
    return repeats;
}

std::string remove_records(std::string_view list_bytes, const std::vector<uint32_t>& numbers) {
    MemoryInput input(list_bytes);
    LineReader lines(input);
    const int separator = lines.first_byte();
    if (separator < 0 || !is_separator_character(separator) || numbers.empty())
        return std::string(list_bytes);
    RecordReader reader(lines, static_cast<char>(separator));
    std::string out;
    uint64_t copied_to = 0;  // bytes before this are written or dropped
    size_t next = 0;         // the next number to remove
    bool left = false;       // a record stays
    // The record being removed waits for the next one: a record joined to it keeps the
    // separators before it.
    bool pending = false;
    RecordSpan pending_span;
    uint64_t pending_own = 0;
    // drop copies everything from copied_to up to a removed stretch and moves copied_to past it,
    // so kept records and their separators are copied unchanged in one pass.
    const auto drop = [&](uint64_t from, uint64_t to) {
        out.append(list_bytes.substr(copied_to, from - copied_to));
        copied_to = to;
    };
    while (const ListRecord* record = reader.next(false)) {
        if (pending) {
            // Only now is it known whether the next record is joined to the removed one. If it is,
            // just the removed record's own lines go and the separators before it stay; otherwise
            // its separators go with it.
            drop(record->joined ? pending_own : pending_span.first_byte, pending_span.end_byte);
            pending = false;
        }
        // next moves only on a match, so the numbers are matched in step with the records in file
        // order.
        if (next < numbers.size() && numbers[next] == record->number) {
            pending = true;
            pending_span = record->span;
            pending_own = record->own_first_byte;
            ++next;
        } else {
            left = true;
        }
    }
    if (pending) drop(pending_span.first_byte, pending_span.end_byte);
    if (!left) return std::string(1, static_cast<char>(separator)) + "\r\n";
    out.append(list_bytes.substr(copied_to));
    return out;
}
