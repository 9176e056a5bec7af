// The address check before a mailing: every record (or the tagged ones) of the active list
// looked at for what the post office or the job would stumble on: the checks of the record's
// text (maillist/address_check), lines wider than the envelope's destination block in the
// destination fonts or than the label in the label job's smallest print, and the Intelligent
// Mail barcode's routing code. The report (one line a problem, "RECORD n: ...", then the counts
// of the mailing), and the question an envelope run or label job asks before it prints
// addresses with problems.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "maillist/address_check.h"
#include "print/label_fit.h"
#include "print/label_library.h"
#include "print/label_stock.h"
#include "setup/setup.h"

// Which job's room the lines are measured against.
enum class MailingJob { envelopes, labels, both };

// The room an address has: the destination block's width on the envelope (0: not measured)
// with the width of a line in its font group (2 for the first line, 3 for the others), and the
// label's box.
struct RoomRules {
    int envelope_room = 0;
    std::function<int(int group, std::string_view line)> line_width;
    std::optional<LabelBox> label;
};
// The rules for setup s: the envelope's room from the destination block's place to the
// envelope's right edge less a quarter inch, lines measured in the destination fonts (a soft
// font by its characters' widths, an internal font by its pitch); the label's box of the stock.
RoomRules room_rules(const Setup& s, MailingJob job, const LabelStock* stock);
// The lines of a record that do not fit.
std::vector<AddressProblem> room_problems(const AddressRecord& record, const RoomRules& rules);

struct MailingReport {
    std::vector<std::string> problems;  // "RECORD n: ...", in file order
    std::vector<uint32_t> records;      // the records with a problem, in file order
    std::vector<std::string> summary;
    uint32_t checked = 0;
    std::string text() const;  // the problems, an empty line, the summary; lines end in CR LF
};
// Checks the records whose numbers are in only (every record when only is empty).
MailingReport check_records(const std::vector<AddressRecord>& records, const RoomRules& rules,
                            bool imb, const std::vector<uint16_t>& only = {});

// The active list's records; nothing when it cannot be read or is no mail list.
std::optional<std::vector<AddressRecord>> read_active_list();
// The active list checked for a job of the live setup: with tagged_only the tagged records.
// Nothing when the list cannot be read.
std::optional<MailingReport> check_active_list(MailingJob job, bool tagged_only);
// Where the report of the active list is kept: the list's name with the extension ".CHK", in
// the program directory. Empty when the list has no bare name.
std::string report_file_path();
// The report's title in the text viewer: " ADDRESS CHECK: TVL.CHK ".
std::string report_title();
// Writes the report there; false when it cannot be written.
bool write_report_file(const MailingReport& report);

// The question before a job that would print addresses with problems.
enum class ProblemAnswer { list, print, cancel };
ProblemAnswer problem_answer(uint16_t key);
std::string problem_question(size_t records);
// Whether the job may print: yes when TVL.INI's CHECK_BEFORE_PRINTING is 0, the list cannot be
// read (the job says why itself), or no address has a problem; else the person is asked until
// they print anyway (P) or cancel (C, Esc, any other key or a click); L shows the report in
// the text viewer (and writes it to its file) and asks again.
bool mailing_may_print(MailingJob job, bool tagged_only);
// The report in the text viewer, the screen under it and the viewer's window put back
// afterwards.
void show_mailing_report(const MailingReport& report, const std::string& title);
