// A whole mail list in memory for the views that show many records at once: the list's bytes
// and where each record stands in them, each record's lines and ZIP code read from there when
// asked for, the text folded for finding. Finding text in every line ignoring case and
// accents, the next and previous match, envelopes per 3-digit ZIP area, and adding many
// records to the tag list at once. Pure work: no files, no screen.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "maillist/record_format.h"

// Text as finding compares it: letters in upper case, accented Latin letters (code page 437)
// as their plain letter; every other byte as it is. Each byte gives one byte.
std::string fold_text(std::string_view cp437);

// A record's ZIP code: the last word of a line, "12345" or "12345-6789", looked for from the
// record's last line up.
struct ListZip {
    std::string five;   // empty when the record has none
    std::string plus4;  // empty when it has no +4
    int line = -1;      // the line that holds it (the town's line), -1 when none
};
ListZip find_zip(const std::vector<std::string_view>& lines);
ListZip find_zip(const std::string_view* lines, int count);

// Where a record stands in the list's bytes.
struct ListEntry {
    uint64_t first_byte = 0;  // its own first line
    uint64_t end_byte = 0;    // just after its last line's line end
};

// A record's lines as a list read shows them (each cut at 39 characters), pointing into the
// index's bytes, and its ZIP code.
struct ListRecordText {
    int line_count = 0;
    std::string_view lines[record_line_count];
    ListZip zip;
    std::string_view line(int i) const {  // empty past its last line
        return i >= 0 && i < line_count ? lines[i] : std::string_view();
    }
};

struct ListIndex {
    std::string bytes;  // the list's bytes as read
    char separator = '*';
    std::vector<ListEntry> entries;  // record n is entries[n - 1]; at most max_record_count
    bool over_limit = false;         // the list holds more records than a list may
    // The lines and ZIP code of entries[i], read from the bytes.
    ListRecordText record_text(size_t i) const;
    // fold_text(bytes), made by the first find or sort that needs it: the same offsets.
    std::string_view folded() const;

private:
    mutable std::string folded_;
    mutable bool folded_made_ = false;
};

// Reads a list's bytes, kept in the index; false when they are not a mail list (no separator
// character first). An empty input is a list without records.
bool read_list_index(std::string bytes, ListIndex& index);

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
