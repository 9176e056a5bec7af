// Printing a whole mail list: a run of envelopes, one per record (all records or only the
// tagged ones), and sheets of mailing labels. Both read the active list record by record into
// the setup's dest_address; the destination address the user typed is put back afterwards,
// however the job ends.
//
// State owned here: print_tagged_only.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "setup/setup.h"

struct LabelStock;

// 1 while a run over the tagged records is in progress (the print menu sets it), else 0.
extern int print_tagged_only;

// One envelope per record; with tagged_only, only the tagged records, in file order.
void print_mail_list_run(bool tagged_only);
// The run of the open list (already counted: `count` records) after its confirmation; false
// when the printer did not take the whole job, or the job was refused (its IMb serial numbers
// could not be taken; nothing is sent). With a progress stream (the command line, where Esc
// does nothing) the run says there how far it is: a line every ten envelopes, or on a terminal
// one line rewritten in place. SIGTERM and SIGHUP end the run as Esc does.
bool send_mail_list_run(uint32_t count, bool tagged_only, std::FILE* progress = nullptr);
// The run without its question, for the command line: the exit status, 0 when the printer took
// the whole job.
int print_run_unattended(bool tagged_only, std::FILE* progress = nullptr);
// Label sheets: the tagged records when any are tagged, otherwise all, on the stock the
// settings choose. Asks which label of the first sheet to start on, and, when some records do
// not fit their labels even in the smallest print, whether to print them cut.
void print_mail_list_labels();
// The label job without questions, for the command line: the active list on `stock` from
// position `start` (from 0) of the first sheet. Records that would be cut are listed on `err`;
// the job is then refused unless cut_allowed. The exit status: 0 when the printer took the
// whole job.
int print_labels_unattended(const LabelStock& stock, uint32_t start, bool cut_allowed,
                            std::FILE* err);
// What a label job of the open list starting at position `start` would lose: the records
// that would be cut, each as "RECORD n: first line", and, with bar codes on labels, how many
// labels get no bar code for want of room under their lines and how many carry one. The list
// is read through and rewound.
struct LabelJobCheck {
    std::vector<std::string> cut;
    uint32_t without_barcode = 0;
    uint64_t with_barcode = 0;  // the labels that carry one
};
LabelJobCheck check_label_job(const LabelStock& stock, uint32_t start, uint32_t count);
// Whether the IMb with its clear zones is narrower than the stock's labels.
bool imb_fits_label_stock(const LabelStock& stock);
// Sends the label job of the open list (already counted: `count` records) and closes the list;
// false when the printer did not take the whole job, or the job was refused (its IMb serial
// numbers could not be taken; nothing is sent). The window shows " PRINTING n LABELS - ESC to
// STOP "; with a progress stream instead (the command line) the job says there how far it is,
// a line a sheet, or on a terminal one line rewritten in place. SIGTERM and SIGHUP end the job
// as Esc does.
bool send_label_sheets(const LabelStock& stock, uint32_t start, uint32_t count,
                       std::FILE* progress = nullptr);
// The run's confirmation window for a list of `records` records (the tagged count is shown
// instead during a tagged run); true when the user answers "Y".
bool confirm_mail_list_run(uint32_t records);
// Opens and checks the active list and counts its records (at most the list's record limit);
// 0 when the job must stop (the user has been shown the help page why, the list is closed).
uint32_t open_list_for_printing();

// The pure parts, apart from screen and printer.

// The lines of the confirmation window, each ending in "\n" but the question.
std::vector<std::string> run_confirmation_lines(const Setup& s, const char* list_name,
                                                uint32_t records, int copy_count);

// Label sheets: 3 columns by 10 rows on US letter, filled down the first column first.
constexpr int labels_per_column = 10;
constexpr int label_columns = 3;
constexpr int labels_per_page = labels_per_column * label_columns;
// Where a label lies: its page, column and row (all from 0) and its top left corner in dots
// on the portrait page, with the alignment offsets (the portrait page is the envelope page
// turned, so the vertical offset moves labels across and the horizontal one down).
struct LabelPlace {
    uint32_t page;
    int column;
    int row;
    int x;
    int y;
};
LabelPlace label_place(uint32_t label_index, int horizontal_adjust, int vertical_adjust);
// Puts the window a mail-list run shows each record in in the window table as the program
// starts.
void define_mail_list_run_window();
