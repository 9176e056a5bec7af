/*
 * Keeps the one active mail list open through the mail_list_file handle, indexes it by key letter,
 * reads its records into setup.dest_address and changes it. Every change writes a whole new copy
 * through replace_list and reopens the list wherever the open handle must see the new bytes.
 * open_mail_list must run before load_record, read_next_record or delete_record, since they read
 * through mail_list_file and rely on record_separator and record_count. Tags are record numbers in
 * tagged_records; each rewrite renumbers them, and a bit set built from them answers is_tagged.
 */
#include "maillist/mail_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "maillist/list_search.h"
#include "platform/clock.h"
#include "platform/disk.h"
#include "platform/file_io.h"
#include "platform/program_dir.h"
#include "platform/scope_guard.h"
#include "setup/colours.h"
#include "setup/setup.h"
#include "ui/graphics.h"
#include "ui/help.h"
#include "ui/mouse.h"
#include "ui/windows.h"

namespace {

const char missing_text[] = " DATABASE FILE %s IS MISSING ";
const char reading_text[] = " WAIT - READING %s ";
const char cannot_create_text[] = " CANNOT CREATE DATABASE FILE! DISK FULL? ";
const char deleted_text[] = " RECORD %d DELETED ";
const char untagging_text[] = " UN-TAGGING THIS RECORD ";
const char too_many_tags_text[] = " SORRY: MAXIMUM 65534 RECORDS ARE TAGGED ";
const char list_full_text[] = " SORRY: MAXIMUM 65534 RECORDS IN A LIST ";
const char tag_count_text[] = " %03d RECORDS TAGGED FOR PRINTING ";
// It begins with '*', so after the last record goes, read_record_separator still finds a separator
// and the list still opens as a list.
const char only_record_deleted[] = "*\r\n";  // a list whose last record went

// Set by set_search_panel_drawer; delete_record calls it only when it is not null.
void (*search_panel_drawer)() = nullptr;

std::string list_name() {
    // strnlen stops at file_name_size, so a name that fills the whole setup field with no
    // terminating zero is read whole and no further.
    return std::string(setup.mail_list_name, strnlen(setup.mail_list_name, file_name_size));
}

// The one message shown for any failed open, check or write of the list file.
void show_cannot_create() { timed_message(10, cannot_create_text, 2000); }

// A list read through its own short-lived handle.
struct FileInput : ByteInput {
    // A reference, so the InputFile must outlive this adapter; it lets LineReader and text_end
    // read through a handle opened for a single change.
    platform::InputFile& file;
    explicit FileInput(platform::InputFile& f) : file(f) {}
    size_t read(uint8_t* buffer, size_t n) override { return file.read(buffer, n); }
    bool seek(uint64_t position) override { return file.seek(position); }
    uint64_t size() override { return file.size(); }
};

// Copies bytes [from, to) of the list into the new copy; false when the list ends early.
bool copy_bytes(platform::InputFile& in, platform::OutputFile& out, uint64_t from, uint64_t to) {
    // Copies in pieces of 64 KiB at most, never asking for more than is left; from must not exceed
    // to.
    std::vector<uint8_t> buffer(64 * 1024);
    if (!in.seek(from)) return false;
    for (uint64_t left = to - from; left > 0;) {
        size_t got = in.read(buffer.data(), size_t(std::min<uint64_t>(left, buffer.size())));
        // The list ended before to, so the copy would be short; false makes replace_list leave the
        // old list where it is.
        if (got == 0) return false;
        out.write(buffer.data(), got);
        left -= got;
    }
    return true;
}

// Writes the new copy of the list through fill and puts it in the list's place. The list stays
// as it was unless the whole copy reached the disk. False on any failure.
template <typename Fill>
bool replace_list(const std::string& path, Fill fill) {
    // Null when no copy can be started, and the list is then untouched.
    auto copy = platform::ReplacementFile::begin(path);
    if (!copy) return false;
    // A fill that fails returns before commit, and commit is the only step here that puts the copy
    // in the list's place.
    if (!fill(copy->file())) return false;
    return copy->commit();
}

// True when the list already holds as many records as a list may: nothing may be added.
bool list_is_full(platform::InputFile& in, char separator) {
    FileInput input(in);
    LineReader lines(input);
    RecordReader records(lines, separator);
    // Counting stops at max_record_count, so a list already that long is read no further; a
    // shorter list is read to its end.
    while (records.count() < uint32_t(max_record_count) && records.next(false)) {
    }
    // A list of exactly max_record_count records gives true; one record fewer gives false.
    return records.count() >= uint32_t(max_record_count);
}

void show_list_full() { timed_message(10, list_full_text, 5000); }

// Which records are tagged, for is_tagged at the speed of a run over 65534 records. Built from
// tagged_records when it no longer matches them: after a change here, or tags set directly.
std::vector<bool> tag_bits;
// The count and last entry of tagged_records when the bits were built: a cheap check that the bits
// still match the array.
uint16_t tag_bits_count = 0;
uint16_t tag_bits_last = 0;
bool tag_bits_valid = false;

void forget_tag_bits() { tag_bits_valid = false; }

const std::vector<bool>& current_tag_bits() {
    const uint16_t last = tagged_count > 0 ? tagged_records[tagged_count - 1] : 0;
    // A change that kept both the count and the last tag would not show here, which is why every
    // change to the tags in this file calls forget_tag_bits.
    if (!tag_bits_valid || tag_bits_count != tagged_count || tag_bits_last != last) {
        tag_bits.assign(65536, false);
        // Also bounded by max_tagged_records, so a tagged_count past the array is never read
        // beyond it.
        for (int i = 0; i < tagged_count && i < max_tagged_records; ++i)
            tag_bits[tagged_records[i]] = true;
        tag_bits_count = tagged_count;
        tag_bits_last = last;
        tag_bits_valid = true;
    }
    return tag_bits;
}

// Returns 1 when n was tagged and its tag has gone, 0 when find_tag found no tag for it.
int remove_tag(uint16_t n) {
    forget_tag_bits();
    int at = find_tag(tagged_records, tagged_count, n);
    remove_tag_at(tagged_records, tagged_count, at);
    return at >= 0;
}

}  // namespace

std::string mail_list_path() {
    std::string name = list_name();
    // Empty for a name that carries a path; callers take an empty path as failure.
    if (!platform::is_bare_name(name)) return {};
    return program_file_path(name.c_str());
}

std::unique_ptr<MailListFile> mail_list_file;
char record_separator = '*';
uint16_t record_count = 0;
uint16_t letter_first[26] = {};
uint16_t letter_next[26] = {};
RecordSpan record_span;
uint16_t tagged_count = 0;
uint16_t tagged_records[max_tagged_records] = {};

MailListFile::Input::Input(std::unique_ptr<platform::InputFile> file) : file_(std::move(file)) {}
MailListFile::Input::~Input() = default;
size_t MailListFile::Input::read(uint8_t* buffer, size_t n) { return file_->read(buffer, n); }
bool MailListFile::Input::seek(uint64_t position) { return file_->seek(position); }
uint64_t MailListFile::Input::size() { return file_->size(); }

// input_ is declared before reader_, so it is built first and reader_ is handed an object that
// already exists.
MailListFile::MailListFile(std::unique_ptr<platform::InputFile> file)
    : input_(std::move(file)), reader_(input_) {}
MailListFile::~MailListFile() = default;

// The constructor is private, hence new rather than make_unique; null when the file cannot be
// opened.
std::unique_ptr<MailListFile> MailListFile::open(const std::string& path) {
    auto file = platform::InputFile::open(path);
    if (!file) return nullptr;
    return std::unique_ptr<MailListFile>(new MailListFile(std::move(file)));
}

int open_mail_list_file() {
    // A handle that is already open is kept. To see a rewritten list, close_mail_list_file must
    // run first, as delete_record does.
    if (mail_list_file) return 1;
    std::string path = mail_list_path();
    if (!path.empty()) mail_list_file = MailListFile::open(path);
    return mail_list_file ? 1 : 0;
}

// record_separator keeps its old value when no list is open or the first byte is not a separator
// character.
int read_record_separator() {
    if (!mail_list_file) return 0;
    int first = mail_list_file->reader().first_byte();
    if (!is_separator_character(first)) return 0;
    record_separator = static_cast<char>(first);
    return 1;
}

void close_mail_list_file() { mail_list_file.reset(); }

void set_search_panel_drawer(void (*draw)()) { search_panel_drawer = draw; }

int open_mail_list() {
    char text[80];
    std::string name = list_name();
    if (!open_mail_list_file()) {
        const AlarmColours alarm(AfterAlarm::setup_colours);
        std::snprintf(text, sizeof text, missing_text, name.c_str());
        timed_message(10, text, 2000);
        return 0;
    }
    // The letter index is cleared before the list is checked, so a list that fails the check
    // leaves no index from an earlier list.
    std::memset(letter_first, 0, sizeof letter_first);
    std::memset(letter_next, 0, sizeof letter_next);
    if (!read_record_separator()) {
        close_mail_list_file();
        show_help(HELP_NOT_A_MAIL_LIST);
        return 0;
    }
    LineReader& reader = mail_list_file->reader();
    reader.rewind();
    std::snprintf(text, sizeof text, reading_text, name.c_str());
    const ShownMessage reading(0, 10, 0, text);
    platform::delay(300);
    record_count = 0;
    // At most max_record_count records are read; any after them are neither counted nor indexed.
    for (int n = 1; n <= max_record_count; ++n) {
        if (!read_next_record()) break;
        char letter = key_letter(setup.dest_address[0], setup.mail_list_search_key);
        // Only the first record for each letter is kept, and a zero letter is skipped: if
        // key_letter gives A for records 1 and 3 and B for record 2, letter_first holds 1 for A
        // and 2 for B.
        if (letter && letter_first[letter - 'A'] == 0) letter_first[letter - 'A'] = uint16_t(n);
        ++record_count;
    }
    // Back to the start, so the next read_next_record gives record 1.
    reader.rewind();
    return record_count;
}

int read_next_record() {
    if (!mail_list_file) return 0;
    return read_record(mail_list_file->reader(), record_separator, setup.dest_address);
}

int load_record(uint16_t n) {
    if (!mail_list_file) return 0;
    return find_record(mail_list_file->reader(), record_separator, n, setup.dest_address,
                       record_span);
}

size_t key_letter_position() {
    return key_letter_position(setup.dest_address[0], setup.mail_list_search_key);
}

void append_record() {
    // Nothing is added when dest_address has no filled lines.
    if (count_dest_lines() == 0) return;
    std::string path = mail_list_path();
    if (path.empty() || !platform::may_write(path)) {
        show_cannot_create();
        return;
    }
    // A new or empty list takes '*'; an existing list keeps the separator found in its first byte.
    char separator = '*';
    // Stays -1 when the list has no text or its last byte cannot be read; append_bytes gets it as
    // the byte the new record follows.
    int last_byte = -1;
    uint64_t end = 0;  // where the list's text ends
    std::unique_ptr<platform::InputFile> in;
    if (file_size(path.c_str()) > 0) {
        in = platform::InputFile::open(path);
        if (!in) {
            show_cannot_create();
            return;
        }
        FileInput input(*in);
        end = text_end(input);
        uint8_t byte = 0;
        if (end > 0) {
            if (!in->seek(0) || in->read(&byte, 1) != 1) {
                show_cannot_create();
                return;
            }
            if (!is_separator_character(byte)) {
                in.reset();
                show_help(HELP_NOT_A_MAIL_LIST);
                return;
            }
            separator = static_cast<char>(byte);
            if (list_is_full(*in, separator)) {
                show_list_full();
                return;
            }
            // The last byte of the text, before any Ctrl-Z.
            if (in->seek(end - 1) && in->read(&byte, 1) == 1) last_byte = byte;
        }
    }
    std::string bytes = append_bytes(setup.dest_address, separator, last_byte);
    // Bytes after the text's end would come before an appended record. So the text up to end and
    // then the record go into a new copy, and those trailing bytes are left out.
    if (in && end < in->size()) {
        // The list ends in a Ctrl-Z: the record goes in its place, in a new copy of the list.
        if (!replace_list(path, [&](platform::OutputFile& out) {
                if (!copy_bytes(*in, out, 0, end)) return false;
                out.write(bytes.data(), bytes.size());
                return true;
            }))
            show_cannot_create();
        return;
    }
    // The read handle is closed before the list is opened for appending.
    in.reset();
    auto out = platform::OutputFile::append(path);
    if (!out) {
        show_cannot_create();
        return;
    }
    // The whole record goes out in one write, so an interruption cannot leave half of it; a
    // write the disk could not take whole is taken back.
    out->write(bytes.data(), bytes.size());
    if (!out->finish()) show_cannot_create();
}

void insert_record_sorted() {
    std::string_view lines[record_line_count];
    if (filled_lines(setup.dest_address, lines) == 0) return;
    std::string path = mail_list_path();
    if (path.empty()) {
        show_cannot_create();
        return;
    }
    if (file_size(path.c_str()) == 0) {
        append_record();
        return;
    }
    auto in = platform::InputFile::open(path);
    if (!in) {
        show_cannot_create();
        return;
    }
    FileInput input(*in);
    LineReader reader(input);
    if (reader.end() == 0) {  // nothing before its Ctrl-Z: an empty list
        in.reset();
        append_record();
        return;
    }
    int first = reader.first_byte();
    if (!is_separator_character(first)) {
        in.reset();
        show_help(HELP_NOT_A_MAIL_LIST);
        wait_key_or_click();
        return;
    }
    const char separator = static_cast<char>(first);
    if (list_is_full(*in, separator)) {
        show_list_full();
        return;
    }
    // list_is_full moved the file's position through its own reader, so this reader starts again
    // from the first record.
    reader.rewind();
    uint32_t number = 0;
    // at is the byte offset of the first record whose first line sorts at or after lines[0];
    // number is the number the new record will take.
    int64_t at = sorted_insert_offset(reader, separator, lines[0], &number);
    if (at < 0) {  // every record sorts before it
        in.reset();
        append_record();
        return;
    }
    const std::string block = insert_bytes(setup.dest_address, separator);
    bool done = replace_list(path, [&](platform::OutputFile& out) {
        // The list up to at, the new record, then the rest of the text; anything after
        // reader.end() is left out.
        if (!copy_bytes(*in, out, 0, uint64_t(at))) return false;
        out.write(block.data(), block.size());
        return copy_bytes(*in, out, uint64_t(at), reader.end());
    });
    if (!done) {
        show_cannot_create();
        return;
    }
    // The new record took number `number`: tags of that record and later ones move on.
    if (number <= max_record_count) {
        renumber_tags_after_insert(tagged_records, tagged_count, uint16_t(number));
        forget_tag_bits();
    }
}

void delete_record(uint16_t n) {
    if (!mail_list_file) return;
    std::string path = mail_list_path();
    if (path.empty()) return;
    char text[40];
    std::snprintf(text, sizeof text, deleted_text, int(n));
    show_message(0, 18, 0, text, 1);

    // The only record: the whole list becomes only_record_deleted, with the handle closed while
    // the copy replaces it.
    if (n <= 1 && record_count <= 1) {
        close_message();
        close_mail_list_file();
        if (!replace_list(path, [](platform::OutputFile& out) {
                out.write(only_record_deleted, std::strlen(only_record_deleted));
                return true;
            })) {
            show_cannot_create();
            // The old list stands after a failure, so it is opened again.
            open_mail_list_file();
            return;
        }
        // The open handle follows the list it names: open the new file in its place.
        record_count = 0;
        if (open_mail_list_file()) read_record_separator();
        // The deleted record was number 1, so only its tag goes; no other tag is renumbered.
        remove_tag(1);
        show_tag_count();
        return;
    }

    // The record goes into dest_address and record_span, as the browser has it on screen.
    if (!load_record(n)) {  // no such record: nothing to delete
        close_message();
        return;
    }
    // The bytes to cut for record n, found through the open reader; end is the end of the text as
    // that reader sees it.
    RecordSpan range;
    deletion_range(mail_list_file->reader(), record_separator, n, range);
    const uint64_t end = mail_list_file->reader().end();
    // A second handle copies the list, skipping [first_byte, end_byte); bytes after end are
    // dropped.
    auto in = platform::InputFile::open(path);
    bool done = in && replace_list(path, [&](platform::OutputFile& out) {
                    return copy_bytes(*in, out, 0, range.first_byte) &&
                           copy_bytes(*in, out, range.end_byte, end);
                });
    // Closed before the list is reopened below.
    in.reset();
    if (!done) {
        show_cannot_create();
        close_message();
        return;
    }
    close_mail_list_file();
    --record_count;
    // Counts the records again and rebuilds the letter index from the new file, setting
    // record_count anew.
    open_mail_list();
    if (search_panel_drawer) search_panel_drawer();
    // Holds the deletion message on screen before it is closed.
    platform::delay(2000);
    close_message();
    // The tag of n goes, and tags of later records move down by one.
    renumber_tags_after_delete(tagged_records, tagged_count, n);
    forget_tag_bits();
    show_tag_count();
}

// The bits are rebuilt first when tagged_records has changed since they were last built.
int is_tagged(uint16_t n) { return current_tag_bits()[n] ? 1 : 0; }

int tag_records(const std::vector<uint16_t>& numbers) {
    forget_tag_bits();
    return add_tags(tagged_records, tagged_count, numbers);
}

void toggle_tag(uint16_t n) {
    if (is_tagged(n)) {
        timed_message(18, untagging_text, 2000);
        remove_tag(n);
        show_tag_count();
        return;
    }
    // No tag is added once max_tagged_records are held.
    if (tagged_count >= max_tagged_records) {
        timed_message(10, too_many_tags_text, 5000);
        return;
    }
    forget_tag_bits();
    // A new tag goes at the end, keeping tags in the order they were set.
    tagged_records[tagged_count++] = n;
    show_tag_count();
}

void renumber_tags(const std::vector<uint16_t>& new_numbers) {
    forget_tag_bits();
    const int used = std::min<int>(tagged_count, max_tagged_records);
    for (int i = 0; i < used; ++i) {
        const uint16_t n = tagged_records[i];
        // Tags outside 1..new_numbers.size() stay as they are. With new_numbers {3, 1, 2}, tag 1
        // becomes 3 and tag 3 becomes 2.
        if (n >= 1 && n <= new_numbers.size()) tagged_records[i] = new_numbers[n - 1];
    }
}

void forget_removed_tags(const std::vector<uint32_t>& removed) {
    // Works from the highest number down, so each removal shifts only later records. With {2, 5},
    // removing 5 first leaves record 2 in place. Removing 2 first would turn old record 5 into 4,
    // and the call for 5 would then hit old record 6. Numbers past max_record_count are skipped.
    for (auto n = removed.rbegin(); n != removed.rend(); ++n)
        if (*n <= max_record_count)
            renumber_tags_after_delete(tagged_records, tagged_count, static_cast<uint16_t>(*n));
}

void clear_tags() {
    forget_tag_bits();
    tagged_count = 0;
    // The array is zeroed as well as the count.
    std::memset(tagged_records, 0, sizeof tagged_records);
}

void show_tag_count() {
    char text[48];
    // %03d pads the count to three digits: 7 tagged shows " 007 RECORDS TAGGED FOR PRINTING ".
    std::snprintf(text, sizeof text, tag_count_text, int(tagged_count));
    set_ui_colours(14, 0);
    // Puts the setup colours back when the function returns, after the message is drawn in colours
    // 14 on 0.
    const ScopeExit setup_colours(use_setup_colours);
    show_message(3, 4, 1, text, 0);
}

void reset_mail_list_state() {
    // clear_tags, at the end, also drops the cached tag bits.
    close_mail_list_file();
    set_search_panel_drawer(nullptr);
    record_separator = '*';
    record_count = 0;
    std::memset(letter_first, 0, sizeof letter_first);
    std::memset(letter_next, 0, sizeof letter_next);
    record_span = {};
    clear_tags();
}
