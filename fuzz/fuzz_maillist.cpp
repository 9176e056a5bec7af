// The mail list reader on arbitrary files: no crash, no record line over 39 characters, every
// record at most six lines, deleting a record leaves every other record as it was, and the
// list index reads the records as the reader does.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "maillist/list_search.h"
#include "maillist/record_format.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// A record's six lines, each as the reader gives it (its bytes up to the terminator, zeros after),
// kept without a heap allocation per line: a long list costs a fuzzing run its reads, not the
// allocator.
struct Record {
    std::array<std::array<char, record_line_size>, record_line_count> lines{};
    bool operator==(const Record&) const = default;
    bool blank() const {
        return std::all_of(lines.begin(), lines.end(), [](const auto& l) { return l[0] == 0; });
    }
};

Record record_of(const RecordLines& lines) {
    Record r;
    for (int i = 0; i < record_line_count; ++i) {
        const size_t n = strnlen(lines[i], record_line_size);
        check(n <= size_t(record_line_max));
        std::memcpy(r.lines[size_t(i)].data(), lines[i], n);
    }
    return r;
}

std::vector<Record> read_all(const std::string& bytes, char separator, size_t expected = 0) {
    MemoryInput input(bytes);
    LineReader reader(input);
    std::vector<Record> records;
    records.reserve(expected);
    RecordLines lines;
    while (read_record(reader, separator, lines)) records.push_back(record_of(lines));
    return records;
}

// End-of-file marks (Ctrl-Z) at the end of a record line end the text as soon as only line ends
// follow them, and removing the records after that line makes that so: the marks, and the
// records of blank lines that then follow them, are left out when records are compared across
// a deletion.
Record without_closing_end_marks(Record r) {
    for (auto& line : r.lines)
        for (size_t n = strnlen(line.data(), line.size()); n > 0 && line[n - 1] == '\x1A';)
            line[--n] = 0;
    return r;
}

// after holds the records of `records` less number `deleted` (from 1), compared so. Compared in
// place: a long list is never copied for it.
bool same_less_one(const std::vector<Record>& after, const std::vector<Record>& records,
                   size_t deleted) {
    auto expected = [&](size_t i) -> const Record& { return records[i + 1 < deleted ? i : i + 1]; };
    size_t after_size = after.size();
    while (after_size > 0 && without_closing_end_marks(after[after_size - 1]).blank()) --after_size;
    size_t expected_size = records.size() - 1;
    while (expected_size > 0 && without_closing_end_marks(expected(expected_size - 1)).blank())
        --expected_size;
    if (after_size != expected_size) return false;
    for (size_t i = 0; i < after_size; ++i)
        if (without_closing_end_marks(after[i]) != without_closing_end_marks(expected(i)))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    MemoryInput probe(bytes);
    LineReader probe_reader(probe);
    int first = probe_reader.first_byte();
    char separator = first < 0 ? '*' : static_cast<char>(first);

    auto records = read_all(bytes, separator);
    for (const auto& r : records) {
        char letter = key_letter(r.lines[0].data(), 0);
        check(letter == 0 || (letter >= 'A' && letter <= 'Z'));
        letter = key_letter(r.lines[0].data(), 1);
        check(letter == 0 || (letter >= 'A' && letter <= 'Z'));
    }

    // What follows is what the operations do, and they only work on lists.
    if (!is_separator_character(first)) return 0;

    // A record is found where the sequential reader found it, and a deletion removes exactly
    // that record: the first, the last and two the input chooses (each check reads the whole
    // list, so checking every record made a long list cost a fuzzing run hundreds of reads).
    std::vector<size_t> chosen;
    if (!records.empty()) {
        chosen = {1, records.size(), 1 + data[size / 2] % records.size(),
                  1 + data[size - 1] % records.size()};
        std::sort(chosen.begin(), chosen.end());
        chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    }
    for (size_t n : chosen) {
        MemoryInput input(bytes);
        LineReader reader(input);
        RecordLines lines;
        RecordSpan span;
        check(find_record(reader, separator, uint32_t(n), lines, span) == 1);
        check(record_of(lines) == records[n - 1]);
        check(deletion_range(reader, separator, uint32_t(n), span));
        check(span.first_byte <= span.end_byte && span.end_byte <= bytes.size());
        const auto after = read_all(bytes.substr(0, span.first_byte) + bytes.substr(span.end_byte),
                                    separator, records.size());
        check(same_less_one(after, records, n));
    }
    {
        MemoryInput input(bytes);
        LineReader reader(input);
        RecordLines lines;
        RecordSpan span;
        check(find_record(reader, separator, uint32_t(records.size() + 1), lines, span) == 0);
        for (const auto& line : lines) check(line[0] == 0);
    }

    // The index of the list view, find and sort sees the same records with the same lines, and
    // finding the text of one of a record's lines finds that record.
    {
        ListIndex index;
        check(read_list_index(bytes, index));
        check(index.entries.size() == std::min(records.size(), size_t(max_record_count)));
        for (size_t i = 0; i < index.entries.size(); ++i) {
            const ListRecordText text = index.record_text(i);
            for (int k = 0; k < record_line_count; ++k) {
                const auto& line = records[i].lines[size_t(k)];
                check(text.line(k) ==
                      std::string_view(line.data(), strnlen(line.data(), line.size())));
            }
        }
        if (!index.entries.empty()) {
            const size_t n = data[size / 3] % index.entries.size();
            for (const auto& stored : records[n].lines) {
                const std::string line(stored.data(), strnlen(stored.data(), stored.size()));
                if (line.empty()) continue;
                const std::vector<uint16_t> found = find_records(index, line);
                check(std::find(found.begin(), found.end(), uint16_t(n + 1)) != found.end());
                break;
            }
        }
    }

    // A new record, inserted at its sorted place or appended, reads back whole as one more
    // record, and no other record changes.
    {
        RecordLines fresh = {};
        if (!records.empty())
            std::memcpy(fresh[0], records[0].lines[0].data(),
                        strnlen(records[0].lines[0].data(), record_line_max));
        else
            std::strcpy(fresh[0], "FIRST");
        std::strcpy(fresh[1], "NEW LINE");
        MemoryInput input(bytes);
        LineReader reader(input);
        // As the program does: a closing Ctrl-Z and what follows it are left out.
        const std::string text = bytes.substr(0, size_t(reader.end()));
        check(text.size() <= size);
        uint32_t number = 0;
        int64_t at = sorted_insert_offset(reader, separator, line_text(fresh[0]), &number);
        check(at >= -1 && at <= int64_t(text.size()));
        std::string changed =
            at < 0 ? text + append_bytes(fresh, separator, text.empty() ? -1 : uint8_t(text.back()))
                   : text.substr(0, size_t(at)) + insert_bytes(fresh, separator) +
                         text.substr(size_t(at));
        // The new record's lines that hold text, in order, and then empty lines.
        Record added;
        size_t filled = 0;
        for (const auto& line : fresh)
            if (line[0]) std::memcpy(added.lines[filled++].data(), line, strlen(line));
        const auto after = read_all(changed, separator, records.size() + 1);
        check(after.size() == records.size() + 1);
        size_t k = 0;
        while (k < records.size() && after[k] == records[k]) ++k;
        check(after[k] == added);
        for (size_t i = k; i < records.size(); ++i) check(after[i + 1] == records[i]);
        // The new record's number is the one the sorted insert reported.
        if (at >= 0) check(number >= 1 && number <= after.size() && after[number - 1] == added);
    }
    return 0;
}
