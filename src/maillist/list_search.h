// A whole mail list in memory for the views that show many records at once: each record's
// lines and bytes, its text folded for finding, its ZIP code. Finding text in every line
// ignoring case and accents, the next and previous match, envelopes per 3-digit ZIP area, and
// adding many records to the tag list at once. Pure work: no files, no screen.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "maillist/record_format.h"

// Text as finding compares it: letters in upper case, accented Latin letters (code page 437)
// as their plain letter; every other byte as it is.
std::string fold_text(std::string_view cp437);

// A record's ZIP code: the last word of a line, "12345" or "12345-6789", looked for from the
// record's last line up.
struct ListZip {
    std::string five;   // empty when the record has none
    std::string plus4;  // empty when it has no +4
    int line = -1;      // the line that holds it (the town's line), -1 when none
};
ListZip find_zip(const std::vector<std::string_view>& lines);

struct ListEntry {
    std::string lines;  // the record's lines (39-character cut), '\n' between them
    // fold_text(lines), made by the first find that looks in the record.
    mutable std::string folded;
    mutable bool folded_made = false;
    uint64_t first_byte = 0;  // its own first line in the list's bytes
    uint64_t end_byte = 0;    // just after its last line's line end
    ListZip zip;
    std::vector<std::string_view> line_views() const;
    std::string_view line(int i) const;  // empty past its last line
};

struct ListIndex {
    char separator = '*';
    std::vector<ListEntry> entries;  // record n is entries[n - 1]; at most max_record_count
    bool over_limit = false;         // the list holds more records than a list may
};

// Reads a list's bytes; false when they are not a mail list (no separator character first).
// An empty input is a list without records.
bool read_list_index(std::string_view bytes, ListIndex& index);

// The numbers (from 1) of the records with text in any line, case and accents ignored; none
// for an empty text.
std::vector<uint16_t> find_records(const ListIndex& index, std::string_view text);
// The match after record current (forward) or before it, going round the list's end; 0 when
// there are no matches.
uint16_t next_match(const std::vector<uint16_t>& matches, uint16_t current, bool forward);

// Envelopes per 3-digit ZIP area of the records chosen (all when numbers is empty), in area
// order; records without a ZIP are counted under "NONE" at the end.
struct ZipArea {
    std::string area;  // "627"
    uint32_t envelopes = 0;
};
std::vector<ZipArea> zip_areas(const ListIndex& index, const std::vector<uint16_t>& numbers);

// Tags the numbers not yet in the first count entries of records, in the order given, up to
// max_tagged_records entries. The number of tags added.
int add_tags(uint16_t* records, uint16_t& count, const std::vector<uint16_t>& numbers);
