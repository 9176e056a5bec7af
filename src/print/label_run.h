// Printing a whole mail list on sheets of mailing labels: the tagged records when any are
// tagged, otherwise all, each fitted into its label (print/label_fit), with a bar code under
// its lines when the settings ask for one and there is room. The job reads the active list
// record by record into the setup's dest_address; the destination address the user typed is
// put back afterwards, however the job ends.
//
// State owned here: none.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct LabelStock;

// Label sheets on the stock the settings choose. Asks which label of the first sheet to start
// on, and, when some records do not fit their labels even in the smallest print, whether to
// print them cut.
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
