// The active mail list (the live setup's mail_list_name in the program directory): opening and
// indexing it, reading records into the setup's dest_address, adding and deleting records,
// and the tag list that marks records for a print run.
//
// State owned here: mail_list_file, record_separator, record_count, letter_first,
// letter_next, record_span, tagged_count, tagged_records.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "maillist/record_format.h"

namespace platform {
class InputFile;
}

// The open list: a read handle and its line reader.
class MailListFile {
public:
    static std::unique_ptr<MailListFile> open(const std::string& path);
    ~MailListFile();
    LineReader& reader() { return reader_; }

private:
    class Input : public ByteInput {
    public:
        explicit Input(std::unique_ptr<platform::InputFile> file);
        ~Input() override;
        size_t read(uint8_t* buffer, size_t n) override;
        bool seek(uint64_t position) override;
        uint64_t size() override;

    private:
        std::unique_ptr<platform::InputFile> file_;
    };
    explicit MailListFile(std::unique_ptr<platform::InputFile> file);
    Input input_;
    LineReader reader_;
};

// Null when closed; whoever opens it closes it (close_mail_list_file).
extern std::unique_ptr<MailListFile> mail_list_file;
extern char record_separator;
extern uint16_t record_count;      // at most max_record_count
extern uint16_t letter_first[26];  // A..Z: first record with that key letter, 0 = none
extern uint16_t letter_next[26];   // A..Z: where the next quick search continues, 0 = start
extern RecordSpan record_span;     // set by load_record
extern uint16_t tagged_count;      // 0..max_tagged_records
extern uint16_t tagged_records[max_tagged_records];  // in the order they were tagged
// Run state back to start-up: the list closed, no index or tags, '*' separates records, no
// search panel drawer.
void reset_mail_list_state();

// The active list's path; empty when mail_list_name is not a bare name (lists live in the
// program directory only).
std::string mail_list_path();

// Opens, checks and indexes the list; leaves it open at its start. The record count, 0 on
// any failure (the user has been told).
int open_mail_list();
// 1 = the next record is in dest_address, 0 = end of the list (or no list open).
int read_next_record();
// Record n (1-based) into dest_address and record_span; 1 = found, 0 = fewer records.
int load_record(uint16_t n);
// Where the key letter stands in dest_address's first line, by mail_list_search_key.
size_t key_letter_position();
// dest_address as a new record at the end of the list (order by date).
void append_record();
// dest_address before the first record whose first line sorts at or after it.
void insert_record_sorted();
// Removes record n, re-reads the list and renumbers the tags. Called while the list is open.
void delete_record(uint16_t n);
void toggle_tag(uint16_t n);
void clear_tags();
// The list was rewritten with its records in a new order: record k is now new_numbers[k - 1].
void renumber_tags(const std::vector<uint16_t>& new_numbers);
// Records of these numbers (ascending) were removed from the list: their tags go, tags of later
// records move down.
void forget_removed_tags(const std::vector<uint32_t>& removed);
// The counter line " 000 RECORDS TAGGED FOR PRINTING " at column 3, row 4.
void show_tag_count();
// 1 when record n is tagged.
int is_tagged(uint16_t n);
// Tags the records named that are not tagged yet, in that order; the number tagged.
int tag_records(const std::vector<uint16_t>& numbers);

// For the print runs, which open and check the list themselves: opens mail_list_name into
// mail_list_file without a message (1 = open), reads its first byte into record_separator
// (1 = it is a separator character), and closes it.
int open_mail_list_file();
int read_record_separator();
void close_mail_list_file();

// The browser's search panel, redrawn by delete_record after it has re-read the list.
void set_search_panel_drawer(void (*draw)());
