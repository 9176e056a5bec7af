// The CSV and vCard address readers on arbitrary files: no crash; what they accept merges
// (unless it would take the list past its 65534 records) into a list whose records keep the
// 39-character and six-line rule, the list's old record first, and the list exported and imported
// again gives the same records.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "maillist/address_exchange.h"
#include "maillist/csv_addresses.h"
#include "maillist/record_format.h"
#include "maillist/vcard_addresses.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

std::vector<std::vector<std::string>> records_of(const std::string& list) {
    MemoryInput input(list);
    LineReader reader(input);
    std::vector<std::vector<std::string>> out;
    int first = reader.first_byte();
    check(is_separator_character(first));
    RecordLines lines;
    while (read_record(reader, char(first), lines)) {
        std::vector<std::string> r;
        for (const auto& line : lines) {
            check(strnlen(line, record_line_size) <= size_t(record_line_max));
            if (line[0]) r.emplace_back(line);
        }
        out.push_back(r);
    }
    return out;
}

void check_merge(const ImportResult& read, bool sorted) {
    const std::string old_list = "*\r\n*\r\nOld";
    MergeResult merged = merge_addresses(old_list, read.addresses, {sorted, true}, read.vcard);
    // The list's limit is the one refusal: only when the old record and the new ones could be
    // more than a list holds.
    if (!merged.ok) {
        check(read.addresses.size() + 1 > size_t(max_record_count));
        return;
    }
    auto records = records_of(merged.list);
    check(records.size() == size_t(merged.added) + 1);
    check(size_t(merged.added + merged.duplicates) <= read.addresses.size());
    if (!sorted) check(records[0] == std::vector<std::string>{"Old"});

    std::string csv;
    check(export_csv(merged.list, {}, csv));
    ImportResult again = read_addresses(csv);
    check(again.ok);
    MergeResult back = merge_addresses("", again.addresses, {}, false);
    check(back.ok && back.duplicates == 0);
    check(records_of(back.list) == records);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const ImportResult results[] = {read_addresses(bytes), read_csv_addresses(bytes),
                                    read_vcard_addresses(bytes)};
    for (const auto& read : results) {
        check(read.ok == read.error.empty());
        if (!read.ok) continue;
        check(!read.addresses.empty());
        for (const auto& a : read.addresses)
            for (const auto& line : a.lines) check(!line.empty());
        check_merge(read, false);
        check_merge(read, true);
    }
    return 0;
}
