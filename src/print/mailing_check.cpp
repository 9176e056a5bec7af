/*
 * Checks the active list's addresses before a mailing. It reads the list, measures each record's
 * printed lines against the envelope's destination block and the label box, and adds the text
 * checks from check_address. The result is a report of problem lines followed by the mailing's
 * counts. room_rules builds the measuring rules once, from the setup's destination fonts and the
 * label stock, and check_records applies them to each wanted record. mailing_may_print ties this
 * to the question loop: it writes the report beside the list as ".CHK" and shows it in the text
 * viewer, and KeepScreen puts the screen back afterwards.
 */
#include "print/mailing_check.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fonts/font_file.h"
#include "maillist/mail_list.h"
#include "maillist/text_viewer.h"
#include "platform/backend.h"
#include "platform/canvas.h"
#include "platform/disk.h"
#include "platform/program_dir.h"
#include "platform/scope_guard.h"
#include "print/envelope_job.h"
#include "render/printer_font_widths.h"
#include "setup/barcode_settings.h"
#include "setup/check_settings.h"
#include "setup/colours.h"
#include "setup/label_settings.h"
#include "setup/placement.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/windows.h"

namespace {

// A quarter inch at 300 dots is 75 dots; every list read here is capped at 128 MiB.
constexpr int dots_per_inch = 300;
constexpr int envelope_edge_clear = dots_per_inch / 4;
constexpr uint64_t longest_list = uint64_t{128} << 20;

// Width of an average character of an internal font, dots: a fixed font's pitch from its "h"
// command; for a proportional font (or a text without a pitch) whose faces cannot be read, 0.6
// of the point size, about the width of a capital.
int internal_char_width(const char* codes) {
    // Only the point size returned here is used; the metrics themselves are not read again.
    FontMetrics metrics;
    const int points = internal_font_metrics(codes, metrics);
    const std::string_view text(codes);
    bool proportional = false;
    double cpi = 0;
    // A "1p" after an "s" (or at the text's start) marks the font proportional; the digits just
    // before any "h" give the pitch, and a later pitch replaces an earlier one.
    for (size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if ((c == 'p' || c == 'P') && text[i - 1] == '1' &&
            (i < 2 || text[i - 2] == 's' || text[i - 2] == 'S'))
            proportional = true;
        if (c != 'h' && c != 'H') continue;
        size_t start = i;
        while (start > 0 && (std::isdigit(static_cast<unsigned char>(text[start - 1])) ||
                             text[start - 1] == '.'))
            --start;
        if (start < i) cpi = std::atof(std::string(text.substr(start, i - start)).c_str());
    }
    // A fixed 10 pitch ("10h") gives 300 / 10 + 0.5, which truncates to 30 dots.
    if (!proportional && cpi > 0) return static_cast<int>(dots_per_inch / cpi + 0.5);
    // Adding 360, half of 720, rounds to the nearest dot: 10 points give (18000 + 360) / 720 = 25.
    return (points * dots_per_inch * 6 + 360) / 720;
}

// The width of a line in one font: a soft font's own widths, a proportional internal font's
// advances as the printer's faces give them, else an internal font's pitch.
struct GroupMeasure {
    std::shared_ptr<FontPreview> soft;                   // null for an internal font
    std::shared_ptr<render::PrinterFontWidths> printer;  // a proportional internal font's
    int char_width = 0;
    // The printer's face widths are tried first; only when they give no value is the soft font, or
    // else the pitch, used.
    int width(std::string_view line) const {
        if (printer) {
            if (const std::optional<double> w = printer->width(line))
                return static_cast<int>(std::lround(*w));
        }
        // An unreadable soft font leaves soft null and char_width 0, so its lines measure 0 and
        // never count as too wide.
        if (!soft) return static_cast<int>(line.size()) * char_width;
        int w = 0;
        for (const char ch : line) {
            const int code = static_cast<uint8_t>(ch);
            // Spaces and characters the soft font lacks take its pitch, as do all characters of a
            // fixed soft font.
            if (code == ' ' || !soft->has_glyph(code))
                w += soft->pitch;
            else
                w += soft->proportional ? soft->glyph(code).advance : soft->pitch;
        }
        return w;
    }
};

GroupMeasure group_measure(const Setup& s, int g) {
    GroupMeasure m;
    if (s.font_is_soft[g] != 0) {
        // The buffer is one longer than the field, so the copied name stays NUL-terminated even
        // when it fills the field.
        char name[file_name_size + 1] = {};
        std::memcpy(name, s.soft_font_name[g], file_name_size);
        std::vector<uint8_t> bytes;
        auto preview = std::make_shared<FontPreview>();
        std::vector<PreviewNote> notes;
        // A soft font is measured only when it has a bare name, reads within the size cap, parses,
        // and has orientation 1.
        if (name[0] != '\0' && platform::is_bare_name(name) &&
            platform::read_file(program_file_path(name), bytes, longest_list) &&
            parse_font_preview(bytes.data(), bytes.size(), *preview, notes) &&
            preview->orientation == 1) {
            m.soft = preview;
            return m;
        }
        // A soft font that cannot be read prints nothing: nothing to measure.
        return m;
    }
    char codes[font_codes_size + 1] = {};
    std::memcpy(codes, s.internal_font_codes[g], font_codes_size);
    m.char_width = internal_char_width(codes);
    // The printer's widths are kept only for a proportional face; a fixed face is measured by its
    // pitch alone.
    auto printer = std::make_shared<render::PrinterFontWidths>(codes);
    if (printer->proportional()) m.printer = std::move(printer);
    return m;
}

// The lines a record prints: up to its first empty line.
std::vector<std::string> printed_lines(const AddressRecord& record) {
    // Lines after the first empty line are never measured or printed.
    std::vector<std::string> lines;
    for (const std::string& line : record.lines) {
        if (line.empty()) break;
        lines.push_back(line);
    }
    return lines;
}

std::string inches(int dots) {
    char text[16];
    // For example, 450 dots give "1.50".
    std::snprintf(text, sizeof text, "%.2f", dots / double(dots_per_inch));
    return text;
}

bool carries_imb(MailingJob job) {
    // Only the IMb kind counts; a job of both kinds carries it when either the envelopes or the
    // labels place it.
    if (barcode_kind() != BarcodeKind::imb) return false;
    const bool envelopes = setup.barcode_position != 0;
    const bool labels = label_barcode_on();
    return job == MailingJob::envelopes ? envelopes
           : job == MailingJob::labels  ? labels
                                        : envelopes || labels;
}

// The whole screen, kept in bands a screen image can hold, and put back.
class KeepScreen {
public:
    KeepScreen() {
        // The 480-line screen is kept as four 120-line bands, each 640 dots wide.
        for (int top = 0; top < screen_height; top += band) {
            auto& image = bands_.emplace_back(platform::image_size(0, top, 639, top + band - 1));
            platform::get_image(0, top, 639, top + band - 1, image.data());
        }
    }
    ~KeepScreen() {
        // The mouse is hidden while the bands are drawn back, so its pointer is not painted over
        // or saved into the screen.
        hide_mouse();
        for (size_t i = 0; i < bands_.size(); ++i)
            platform::put_image(0, static_cast<int>(i) * band, bands_[i].data(), 0);
        show_mouse();
    }
    KeepScreen(const KeepScreen&) = delete;
    KeepScreen& operator=(const KeepScreen&) = delete;

private:
    static constexpr int screen_height = 480;
    static constexpr int band = 120;
    std::vector<std::vector<uint8_t>> bands_;
};

}  // namespace

RoomRules room_rules(const Setup& s, MailingJob job, const LabelStock* stock) {
    RoomRules rules;
    if (job != MailingJob::labels) {
        const Placement p = place_envelope(s);
        // The room runs from the destination block's x to the envelope's right edge, less 75 dots.
        // With origin 0, width 2850 and destination x 1200, that is 1575 dots, or 5.25 inches. The
        // floor of 1 keeps measuring switched on.
        rules.envelope_room = std::max(
            1, p.page_origin_x + p.current_envelope_width - p.dest_page_x - envelope_edge_clear);
        const GroupMeasure first = group_measure(s, 2);
        const GroupMeasure others = group_measure(s, 3);
        // The lambda holds copies of both measures; their shared pointers keep the font data alive
        // as long as the rules exist.
        rules.line_width = [first, others](int group, std::string_view line) {
            return group == 2 ? first.width(line) : others.width(line);
        };
    }
    if (job != MailingJob::envelopes && stock)
        rules.label =
            label_box(*stock, label_spot(*stock, 0, s.horizontal_adjust, s.vertical_adjust));
    return rules;
}

std::vector<AddressProblem> room_problems(const AddressRecord& record, const RoomRules& rules) {
    std::vector<AddressProblem> problems;
    const std::vector<std::string> lines = printed_lines(record);
    // Envelope widths are checked only when both the room and the measuring function are set, so
    // label-only rules skip them.
    if (rules.envelope_room > 0 && rules.line_width) {
        for (size_t i = 0; i < lines.size(); ++i) {
            // The first line is measured in font group 2 and the rest in group 3, matching
            // RoomRules.
            const int width = rules.line_width(i == 0 ? 2 : 3, lines[i]);
            if (width > rules.envelope_room)
                problems.push_back({record.number, static_cast<int>(i + 1),
                                    "WIDER THAN THE ENVELOPE'S ADDRESS BLOCK (" + inches(width) +
                                        " OF " + inches(rules.envelope_room) + " INCHES)"});
        }
    }
    if (rules.label && !lines.empty()) {
        const LabelFit fit = fit_label(*rules.label, lines);
        if (fit.cut) {
            for (size_t i = 0; i < lines.size(); ++i) {
                const int line = static_cast<int>(i + 1);
                // A line beyond the fitted count, or beyond the kept widths, has no room at all. A
                // kept width shorter than the line means the line is cut at that many characters.
                if (static_cast<int>(i) >= fit.lines || i >= fit.kept.size())
                    problems.push_back({record.number, line, "NO ROOM FOR THIS LINE ON THE LABEL"});
                else if (size_t(fit.kept[i]) < lines[i].size())
                    problems.push_back({record.number, line,
                                        "WIDER THAN THE LABEL (" + std::to_string(fit.kept[i]) +
                                            " OF " + std::to_string(lines[i].size()) +
                                            " CHARACTERS FIT)"});
            }
        }
    }
    return problems;
}

std::string MailingReport::text() const {
    std::string text;
    for (const std::string& line : problems) text += line + "\r\n";
    // The empty line separates the problems from the summary only when there are problems.
    if (!problems.empty()) text += "\r\n";
    for (const std::string& line : summary) text += line + "\r\n";
    return text;
}

MailingReport check_records(const std::vector<AddressRecord>& records, const RoomRules& rules,
                            bool imb, const std::vector<uint16_t>& only) {
    MailingReport report;
    MailingCounts counts;
    std::vector<bool> wanted;
    // A table indexed by record number, grown to the largest wanted number; repeated numbers set
    // the same entry.
    for (const uint16_t n : only) {
        if (n >= wanted.size()) wanted.resize(size_t{n} + 1);
        wanted[n] = true;
    }
    for (const AddressRecord& record : records) {
        // With a filter, any record whose number lies past the table or is not marked is skipped.
        if (!only.empty() && (record.number >= wanted.size() || !wanted[record.number])) continue;
        ++report.checked;
        // The counts cover every checked record, including those without problems.
        counts.add(record.lines);
        std::vector<AddressProblem> found = check_address(record, imb);
        for (AddressProblem& p : room_problems(record, rules)) found.push_back(std::move(p));
        if (found.empty()) continue;
        report.records.push_back(record.number);
        for (const AddressProblem& p : found)
            report.problems.push_back(problem_line(p, record.lines));
    }
    char head[100];
    std::snprintf(head, sizeof head, "CHECKED %lu RECORDS: %zu WITH PROBLEMS",
                  static_cast<unsigned long>(report.checked), report.records.size());
    report.summary.emplace_back(head);
    for (std::string& line : summary_lines(counts, report.problems.size()))
        report.summary.push_back(std::move(line));
    return report;
}

std::optional<std::vector<AddressRecord>> read_active_list() {
    const std::string path = mail_list_path();
    std::vector<uint8_t> bytes;
    // An empty file, or one whose first byte is not a separator character, is treated as no mail
    // list.
    if (path.empty() || !platform::read_file(path, bytes, longest_list) || bytes.empty() ||
        !is_separator_character(bytes[0]))
        return std::nullopt;
    return read_address_records(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<MailingReport> check_active_list(MailingJob job, bool tagged_only) {
    const std::optional<std::vector<AddressRecord>> records = read_active_list();
    if (!records) return std::nullopt;
    const LabelStock* stock = nullptr;
    if (job != MailingJob::envelopes) {
        const std::string name = label_stock_name();
        // An empty stock name selects the built-in stock.
        stock = name.empty() ? &built_in_label_stock() : find_label_stock(label_library(), name);
    }
    std::vector<uint16_t> only;
    // The tagged run checks only the numbers listed in the first tagged_count entries of
    // tagged_records.
    if (tagged_only) only.assign(tagged_records, tagged_records + tagged_count);
    return check_records(*records, room_rules(setup, job, stock), carries_imb(job), only);
}

std::string report_file_path() {
    const std::string list = mail_list_path();
    if (list.empty()) return {};
    // The extension is cut only when the last dot follows the last slash, so "/x.d/TVL" becomes
    // "/x.d/TVL.CHK", not "/x.CHK".
    const size_t slash = list.find_last_of('/');
    const size_t dot = list.rfind('.');
    const std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                 ? list.substr(0, dot)
                                 : list;
    return base + ".CHK";
}

std::string report_title() {
    const std::string path = report_file_path();
    // With no slash, find_last_of returns npos, and npos + 1 wraps to 0, so the whole path is
    // used.
    return " ADDRESS CHECK: " + path.substr(path.find_last_of('/') + 1) + " ";
}

bool write_report_file(const MailingReport& report) {
    const std::string path = report_file_path();
    if (path.empty()) return false;
    const std::string text = report.text();
    return platform::write_file_replacing(path, std::vector<uint8_t>(text.begin(), text.end()));
}

ProblemAnswer problem_answer(uint16_t key) {
    const uint8_t c = key_char(key);
    // Key 0 stands for a click, so it is never taken for a letter.
    if (key != 0 && (c == 'L' || c == 'l')) return ProblemAnswer::list;
    if (key != 0 && (c == 'P' || c == 'p')) return ProblemAnswer::print;
    return ProblemAnswer::cancel;
}

std::string problem_question(size_t records) {
    return " " + std::to_string(records) +
           " ADDRESSES HAVE PROBLEMS - [L]IST [P]RINT ANYWAY [C]ANCEL ";
}

void show_mailing_report(const MailingReport& report, const std::string& title) {
    const std::string text = report.text();
    MemoryInput input(text);
    // The screen is kept before the window place; being destroyed in reverse order, the window's
    // place is put back first and the screen image last.
    const KeepScreen screen;
    // The viewer leaves window 1 placed and titled for its caller: a question that shows the
    // report before a job puts the window back as it found it.
    const KeepWindowPlace place(WINDOW_SELECT_FILE);
    view_text(input, title, false);
}

bool mailing_may_print(MailingJob job, bool tagged_only) {
    if (!check_before_printing()) return true;
    const std::optional<MailingReport> report = check_active_list(job, tagged_only);
    if (!report || report->records.empty()) return true;
    const std::string question = problem_question(report->records.size());
    // The loop asks again after each listing, until the person prints or cancels.
    for (;;) {
        uint16_t key = 0;
        {
            // The alarm colours and the message last only for this block, so they are undone
            // before the report is shown.
            const AlarmColours alarm(AfterAlarm::colours_before);
            const ShownMessage shown(0, 10, 0, question.c_str());
            platform::set_wait_context("address problems question");
            key = wait_key_or_click();
        }
        if (key == 0) {  // a click: no answer to print on
            wait_buttons_released();
            return false;
        }
        switch (problem_answer(key)) {
            case ProblemAnswer::print: return true;
            case ProblemAnswer::cancel: return false;
            case ProblemAnswer::list:
                // A failed write is not reported; the report is still shown in the viewer.
                write_report_file(*report);
                show_mailing_report(*report, report_title());
                break;
        }
    }
}
