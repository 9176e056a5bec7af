// The PCL interpreter: reads the job's bytes command by command (render/pcl_lexer) and hands
// each to the part of the printer it changes: the page and cursor (render/pcl_page), the fonts
// (render/pcl_fonts), macros (render/pcl_macros) and raster pictures (render/pcl_raster), all
// charging what they cost to one budget (render/pcl_budget). It owns no printer state of its
// own beyond the rule being drawn and the bytes of a command that has not yet arrived whole.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "render/page.h"
#include "render/pcl_budget.h"
#include "render/pcl_fonts.h"
#include "render/pcl_lexer.h"
#include "render/pcl_macros.h"
#include "render/pcl_page.h"
#include "render/pcl_raster.h"

namespace render {
namespace {

using pcl::Command;
using pcl::Param;

constexpr int max_macro_depth = 2;  // a macro may run one other macro, no deeper
// A command cut by the end of what has arrived waits for more bytes, up to this many.
constexpr size_t max_waiting_bytes = size_t{1} << 20;

class Renderer {
public:
    Renderer(PclStream::PageSink sink, const Limits& limits)
        : budget_(limits),
          page_(budget_),
          fonts_(budget_),
          macros_(budget_),
          raster_(budget_),
          sink_(std::move(sink)) {
        reset();
    }

    void feed(std::span<const uint8_t> bytes) {
        if (budget_.stopped()) return;
        if (waiting_.empty()) {
            const size_t used = run(bytes, 0, true);
            waiting_.assign(bytes.begin() + static_cast<ptrdiff_t>(used), bytes.end());
        } else {
            waiting_.insert(waiting_.end(), bytes.begin(), bytes.end());
            const size_t used = run(waiting_, 0, true);
            waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<ptrdiff_t>(used));
        }
        // What waits is one command; one that has waited too long is read as it stands.
        if (waiting_.size() > max_waiting_bytes) {
            run(waiting_, 0, false);
            waiting_.clear();
        }
    }

    Document finish() {
        if (!budget_.stopped()) run(waiting_, 0, false);
        waiting_.clear();
        end_raster();
        // The last page comes out however the reading ended.
        if (page_.has_marks() && budget_.sheets_left()) finish_page();
        Document document;
        document.skipped_commands = skipped_commands_;
        document.clipped_marks = page_.clipped_marks();
        budget_.report(document);
        return document;
    }

private:
    // ---- reading ---------------------------------------------------------------------------

    // Reads bytes; returns how many were read. When more bytes are to come (the top level of
    // a stream), a command that they cut is left unread.
    size_t run(std::span<const uint8_t> bytes, int depth, bool more_to_come = false) {
        size_t i = 0;
        while (i < bytes.size() && !budget_.stopped()) {
            const uint8_t b = bytes[i];
            if (b != 27) {
                if (!budget_.read(1)) return i;
                const size_t start = i++;
                if (macros_.defining()) {
                    macros_.add_to_definition(bytes.subspan(start, 1));
                    continue;
                }
                byte(b);
                continue;
            }
            const size_t start = i;
            Command c;
            const size_t next = pcl::read_command(bytes, i, c);
            if (c.incomplete && more_to_come) return start;
            if (!budget_.read(1)) return i;
            i = next;
            budget_.count_read(i - start);
            if (macros_.defining()) {
                if (pcl::Macros::ends_definition(c)) {
                    macros_.finish_definition();
                } else {
                    macros_.add_to_definition(bytes.subspan(start, i - start));
                }
                continue;
            }
            command(c, depth);
        }
        return i;
    }

    // ---- the printer's reset and its pages -------------------------------------------------

    void reset() {
        end_raster();
        page_.reset();
        raster_.reset_state();
        fonts_.reset();
        rect_width_ = rect_height_ = 0;
        pattern_id_ = 0;
        macros_.reset();
    }

    // The page ends; one that was never marked is kept only when forced (a form feed).
    void eject(bool forced) {
        end_raster();
        if (!page_.has_marks() && !forced) return;
        if (!budget_.room_for_sheet()) return;
        finish_page();
    }

    void finish_page() { sink_(page_.finish_page()); }

    // ---- bytes and commands ----------------------------------------------------------------

    void byte(uint8_t b) {
        switch (b) {
            case 13:
                end_raster();
                page_.carriage_return();
                return;
            case 10:
                end_raster();
                page_.line_feed();
                return;
            case 12: eject(true); return;  // a sheet comes out even when nothing is on it
            case 8: page_.backspace(fonts_.hmi()); return;
            case 9: page_.tab(fonts_.hmi()); return;
            default: break;
        }
        if (b < 32) return;
        end_raster();
        print_character(b);
    }

    void print_character(uint8_t code) {
        const double limit = page_.text_limit();
        if (page_.cursor().x >= limit) return;
        pcl::PrintedCharacter c;
        if (!fonts_.print(code, c)) return;
        if (c.image)
            page_.place_character(std::move(c.image), c.left, c.up, c.character, c.advance, c.face,
                                  c.em, c.soft_font);
        page_.advance(c.advance, limit);
    }

    void command(const Command& c, int depth) {
        if (!c.well_formed) return;  // cut short: the printer drops it
        if (c.group == 0 && c.params.empty()) {
            if (c.parameterized == 'E') {
                eject(false);
                reset();
                return;
            }
            if (c.parameterized == '9') {
                page_.clear_horizontal_margins();
                return;
            }
            ++skipped_commands_;
            return;
        }
        bool handled = false;
        for (const Param& p : c.params) {
            if (budget_.stopped()) return;
            handled |= parameter(c.parameterized, c.group, p, depth);
        }
        if (!handled) ++skipped_commands_;
    }

    // One parameter of a command; false when it changes nothing that is drawn.
    bool parameter(char parameterized, char group, const Param& p, int depth) {
        const double v = p.value.number;
        const int n = p.value.whole();
        switch (parameterized) {
            case '&':
                if (group == 'l') return page_parameter(p.letter, n, v);
                if (group == 'a') return position_parameter(p, v);
                if (group == 'f') return macro_parameter(p.letter, n, depth);
                if (group == 'u' && p.letter == 'd' && v > 0) {
                    page_.set_units(std::clamp(v, 96.0, 7200.0));
                    return true;
                }
                return false;
            case '*':
                if (group == 'p') return cursor_parameter(p, v);
                if (group == 'c') return font_or_rectangle_parameter(p, n, v);
                if (group == 't' && p.letter == 'r') return set_resolution(n);
                if (group == 'r') return raster_parameter(p.letter, n);
                if (group == 'b') return raster_row_parameter(p, n);
                return false;
            case '(':
                if (group == 's') return fonts_.attribute(p, v);
                if (group == 0) return fonts_.primary_font(p, n);
                return false;
            case ')':
                if (group == 's' && p.letter == 'w') {
                    fonts_.descriptor(p.data);
                    return true;
                }
                return false;
            default: return false;
        }
    }

    bool page_parameter(char letter, int n, double v) {
        switch (letter) {
            case 'a': {  // page size
                const int paper = pcl::PageState::paper_index(n);
                if (paper < 0) return false;
                eject(false);
                page_.set_paper(paper);
                return true;
            }
            case 'o':  // orientation: reverse ones print the same way up on their sheet
                if (n < 0 || n > 3) return false;
                eject(false);
                page_.set_landscape(n % 2 == 1);
                return true;
            case 'h':  // paper source (0: eject): the page goes out first
                eject(false);
                return true;
            case 'x': page_.set_copies(n); return true;
            case 'd':  // lines per inch
                if (v > 0 && v <= 48)
                    page_.set_vmi(dots_per_inch / v);
                else if (v == 0)
                    return false;
                return true;
            case 'c':  // vertical motion index, 1/48 inch
                if (v >= 0 && v <= 126) page_.set_vmi(v * dots_per_inch / 48.0);
                return true;
            case 'e': page_.set_top_margin(v, n); return true;  // top margin, lines
            default: return false;
        }
    }

    bool position_parameter(const Param& p, double v) {
        const bool relative = p.value.signed_value;
        const double hmi = fonts_.hmi();
        switch (p.letter) {
            case 'l':  // left margin, columns; never at or right of the right margin
                if (v >= 0) page_.set_left_margin(p.value.whole() * hmi);
                return true;
            case 'm':  // right margin: the right edge of that column, at most the page's edge
                if (v >= 0) page_.set_right_margin((p.value.whole() + 1) * hmi);
                return true;
            case 'h': move_x(v * dots_per_inch / 720.0, relative); return true;
            case 'v': move_y(v * dots_per_inch / 720.0, relative); return true;
            case 'c': move_x(v * hmi, relative); return true;
            case 'r':
                move_y(v * page_.vmi() + (relative ? 0 : 0.75 * page_.vmi()), relative);
                return true;
            default: return false;
        }
    }

    bool cursor_parameter(const Param& p, double v) {
        const double dots = v * dots_per_inch / page_.units();
        if (p.letter == 'x')
            move_x(dots, p.value.signed_value);
        else if (p.letter == 'y')
            move_y(dots, p.value.signed_value);
        else
            return false;
        return true;
    }

    void move_x(double dots, bool relative) {
        end_raster();
        page_.move_x(dots, relative);
    }
    void move_y(double dots, bool relative) {
        end_raster();
        page_.move_y(dots, relative);
    }

    bool font_or_rectangle_parameter(const Param& p, int n, double v) {
        switch (p.letter) {
            case 'a':
                if (v >= 0 && v <= 32767) rect_width_ = v * dots_per_inch / page_.units();
                return true;
            case 'b':
                if (v >= 0 && v <= 32767) rect_height_ = v * dots_per_inch / page_.units();
                return true;
            case 'h':
                if (v >= 0 && v <= 32767) rect_width_ = std::ceil(v * dots_per_inch / 720.0);
                return true;
            case 'v':
                if (v >= 0 && v <= 32767) rect_height_ = std::ceil(v * dots_per_inch / 720.0);
                return true;
            case 'g': pattern_id_ = n; return true;
            case 'p': return fill_rectangle(n);
            case 'd': fonts_.set_font_id(n); return true;
            case 'e': fonts_.set_character_code(n); return true;
            case 'f': return fonts_.control(n);
            default: return false;
        }
    }

    // The rectangle at the cursor: 0 solid, 2 the shading level of the pattern ID.
    bool fill_rectangle(int fill) {
        int shade;
        if (fill == 0) {
            shade = 100;
        } else if (fill == 2) {
            const int g = pattern_id_;
            if (g <= 0) return true;  // white on white
            shade = g <= 2    ? 2
                    : g <= 10 ? 10
                    : g <= 20 ? 15
                    : g <= 35 ? 30
                    : g <= 55 ? 45
                    : g <= 80 ? 70
                    : g <= 99 ? 90
                              : 100;
        } else {
            return false;  // erasing and patterns: not sent by the program
        }
        end_raster();
        const int w = static_cast<int>(std::lround(rect_width_));
        const int h = static_cast<int>(std::lround(rect_height_));
        if (w <= 0 || h <= 0) return true;
        page_.place_rectangle(w, h, shade);
        return true;
    }

    // ---- macros ----------------------------------------------------------------------------

    bool macro_parameter(char letter, int n, int depth) {
        if (letter == 'y') {
            macros_.select(n);
            return true;
        }
        if (letter != 'x') return false;
        switch (n) {
            case 0: macros_.start_definition(); return true;
            case 1: return true;  // a stop outside a definition
            case 2:
            case 3: {
                pcl::Macro* m = macros_.selected();
                if (!m || depth >= max_macro_depth) return true;
                // A call (3) gives back the cursor and font it found; an execution (2) keeps
                // what the macro left.
                const pcl::Cursor cursor = page_.cursor();
                const pcl::FontSelection font = fonts_.selection();
                run_macro(*m, depth);
                if (n == 3) {
                    page_.restore(cursor);
                    fonts_.restore(font);
                }
                return true;
            }
            default: return macros_.control(n);
        }
    }

    // A picture macro that drew one kept picture draws it again from the same state without
    // reading its rows; any other macro's body is read.
    void run_macro(pcl::Macro& macro, int depth) {
        const auto body = macro.body;  // kept alive if the macro deletes itself
        const bool picture = macro.picture && !raster_.active();
        if (picture && draw_again(macro.memo)) return;
        const pcl::RasterState before = raster_.state(page_.landscape());
        const size_t pictures = raster_.pictures();
        run(*body, depth + 1);
        if (!picture || raster_.active() || raster_.pictures() != pictures + 1 ||
            !raster_.last_picture_kept())
            return;
        pcl::Macro* again = macros_.selected();
        if (!again || again->body != body) return;
        pcl::PictureMemo& memo = again->memo;
        memo = raster_.last_picture();
        memo.valid = true;
        memo.before = before;
        memo.after = raster_.state(page_.landscape());
    }

    bool draw_again(const pcl::PictureMemo& memo) {
        if (!memo.valid || memo.before != raster_.state(page_.landscape())) return false;
        std::shared_ptr<const Bitmap> image = memo.image.lock();
        if (!image) return false;
        const pcl::Cursor at = page_.cursor();
        place_picture({std::move(image), page_.sheet_x(memo.at_cursor ? at.x : 0),
                       page_.sheet_y(at.y), memo.count, memo.turned});
        raster_.take_state(memo.after);
        return true;
    }

    // ---- raster graphics -------------------------------------------------------------------

    bool set_resolution(int n) {
        if (!pcl::Raster::valid_resolution(n)) return false;
        end_raster();
        raster_.set_resolution(n);
        return true;
    }

    bool raster_parameter(char letter, int n) {
        switch (letter) {
            case 'a': start_raster(n == 1); return true;
            case 'b':
            case 'c': end_raster(); return true;
            case 'f': raster_.set_presentation(n); return true;
            default: return false;
        }
    }

    void start_raster(bool at_cursor) {
        end_raster();
        const pcl::Cursor at = page_.cursor();
        raster_.start(at_cursor, page_.sheet_x(at_cursor ? at.x : 0), page_.sheet_y(at.y));
    }

    bool raster_row_parameter(const Param& p, int n) {
        if (p.letter == 'm') return raster_.set_compression(n);
        if (p.letter == 'y') {
            if (!raster_.active()) start_raster(true);
            raster_.add_blank_rows(n);
            return true;
        }
        if (p.letter != 'w') return false;
        if (!raster_.active()) start_raster(true);
        raster_.add_row(p.data);
        return true;
    }

    void end_raster() {
        if (!raster_.active()) return;
        pcl::Picture picture;
        if (raster_.end(page_.landscape(), picture)) place_picture(std::move(picture));
    }

    // A raster picture whose rows started at (x, y) on the sheet; the cursor moves below the
    // rows of one that runs down the page.
    void place_picture(pcl::Picture p) {
        if (p.turned) {
            page_.place_image(std::move(p.image), std::round(p.x) - (p.count - 1), std::round(p.y));
        } else {
            page_.place_image(std::move(p.image), std::round(p.x), std::round(p.y));
            page_.below_rows(p.count);
        }
    }

    pcl::Budget budget_;  // first: every part below charges it
    pcl::PageState page_;
    pcl::Fonts fonts_;
    pcl::Macros macros_;
    pcl::Raster raster_;
    PclStream::PageSink sink_;
    std::vector<uint8_t> waiting_;  // bytes of a command that the stream has not completed
    int skipped_commands_ = 0;
    double rect_width_ = 0, rect_height_ = 0;  // the rule drawn next, dots
    int pattern_id_ = 0;
};

}  // namespace

Document render_pcl(std::span<const uint8_t> job, const Limits& limits) {
    std::vector<Page> pages;
    Renderer renderer([&](Page&& page) { pages.push_back(std::move(page)); }, limits);
    renderer.feed(job);
    Document document = renderer.finish();
    document.pages = std::move(pages);
    return document;
}

class PclStream::Reader : public Renderer {
public:
    using Renderer::Renderer;
};

PclStream::PclStream(PageSink sink, const Limits& limits)
    : reader_(std::make_unique<Reader>(std::move(sink), limits)) {}
PclStream::~PclStream() = default;
void PclStream::feed(std::span<const uint8_t> bytes) { reader_->feed(bytes); }
Document PclStream::finish() { return reader_->finish(); }

}  // namespace render
