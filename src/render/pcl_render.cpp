// The PCL interpreter: reads commands by the language's syntax (ESC, a parameterized
// character, a group character, values each ended by a parameter letter, lower case continuing
// and upper case ending the command; a "W" value counts binary bytes that follow) and keeps the
// printer's state: page format, cursor, soft fonts, macros, raster graphics.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "render/internal_fonts.h"
#include "render/page.h"

namespace render {
namespace {

// Sheets in portrait, 300 dpi, and the distance of the logical page's left edge from the sheet's
// side in portrait and in landscape (PCL 5's logical page; it spans the whole length).
struct Paper {
    int code;
    const char* name;
    int width, height;
    int portrait_offset, landscape_offset;
};
constexpr Paper papers[] = {
    {1, "Executive", 2175, 3150, 75, 60}, {2, "Letter", 2550, 3300, 75, 60},
    {3, "Legal", 2550, 4200, 75, 60},     {6, "Ledger", 3300, 5100, 75, 60},
    {26, "A4", 2480, 3507, 71, 59},       {27, "A3", 3507, 4960, 71, 59},
    {80, "Monarch", 1162, 2250, 75, 60},  {81, "Com-10", 1237, 2850, 75, 60},
    {90, "DL", 1299, 2598, 71, 59},       {91, "C5", 1913, 2704, 71, 59},
    {100, "B5", 2078, 2952, 71, 59},
};
constexpr int letter_paper = 1;  // the page-size code of US letter

constexpr double default_vmi = 50;          // 6 lines per inch
constexpr double default_top_margin = 150;  // half an inch
constexpr int printable_inset = 50;         // a sixth of an inch
constexpr int max_macro_depth = 2;          // a macro may run one other macro, no deeper
constexpr double coordinate_limit = 1e6;    // dots; farther is off any sheet anyway
constexpr int max_glyph_side = 16384;
constexpr int max_raster_row = 32767;
constexpr size_t record_cost = 64;  // bytes charged at least for a font or character kept
constexpr size_t max_raster_cache_bytes = size_t{32} << 20;  // pictures kept for later pages

struct Value {
    double number = 0;
    bool signed_value = false;  // "+" or "-": relative
    int whole() const { return static_cast<int>(std::clamp(number, -2e9, 2e9)); }
};

struct Param {
    Value value;
    char letter;  // lower case
    std::span<const uint8_t> data;
};

// One command as read: its group ("&l", "*p", "(s", "(" ...) and parameters.
struct Command {
    char parameterized = 0;
    char group = 0;
    std::vector<Param> params;
    bool well_formed = true;
    bool incomplete = false;  // the bytes end inside it: more may complete it
};

struct SoftGlyph {
    std::vector<uint8_t> record;  // descriptor and data as downloaded, continuations appended
    std::shared_ptr<const Bitmap> image;
    bool built = false;
    int left = 0, top = 0;  // the upright image's top left from the reference point
    int advance_quarter_dots = 0;
    size_t record_charge = 0;  // charged to the images held for the record and the image
    size_t image_charge = 0;
};

struct SoftFont {
    int symbol_set = symbol_set_roman8;
    double height = 0;  // dots
    int orientation = 0;
    bool proportional = false;
    int pitch_quarter_dots = 120;
    bool permanent = false;
    std::map<int, SoftGlyph> glyphs;
    size_t charge = 0;  // the descriptor's
};

// The raster state a picture is drawn with.
struct RasterState {
    bool landscape = false;
    int presentation = 3;
    int resolution = 300;
    int compression = 0;
    bool operator==(const RasterState&) const = default;
};

// What a picture macro drew the last time it ran, so that it is drawn again without reading
// its rows: from the same state it gives the same picture at the cursor.
struct PictureMemo {
    bool valid = false;
    RasterState before, after;
    std::weak_ptr<const Bitmap> image;  // held by the kept pictures; gone when they let it go
    bool at_cursor = true;
    int count = 0;  // the rows, scaled
    bool turned = false;
};

struct Macro {
    std::shared_ptr<const std::vector<uint8_t>> body;
    bool permanent = false;
    size_t charge = 0;     // the body's, to the images held
    bool picture = false;  // the body holds raster graphics commands only
    PictureMemo memo;
};

// What a macro call keeps and gives back.
struct Environment {
    double x = 0, y = 0;
    bool use_soft = false;
    int soft_id = 0;
    InternalFont internal;
    int symbol_set = symbol_set_roman8;
};

// A command cut by the end of what has arrived waits for more bytes, up to this many.
constexpr size_t max_waiting_bytes = size_t{1} << 20;

class Renderer {
public:
    Renderer(PclStream::PageSink sink, const Limits& limits)
        : limits_(limits), sink_(std::move(sink)) {
        reset();
    }

    void feed(std::span<const uint8_t> bytes) {
        if (stopped_) return;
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
        if (!stopped_) run(waiting_, 0, false);
        waiting_.clear();
        end_raster();
        // The last page comes out however the reading ended.
        if (!page_.marks.empty() && sheets_ < limits_.max_sheets) finish_page();
        doc_.sheets = sheets_;
        doc_.marks = marks_;
        doc_.ink_dots = ink_;
        doc_.made_image_bytes = made_image_bytes_;
        doc_.executed_bytes = executed_;
        return std::move(doc_);
    }

private:
    // ---- reading ---------------------------------------------------------------------------

    // Reads bytes; returns how many were read. When more bytes are to come (the top level of
    // a stream), a command that they cut is left unread.
    size_t run(std::span<const uint8_t> bytes, int depth, bool more_to_come = false) {
        size_t i = 0;
        while (i < bytes.size() && !stopped_) {
            const uint8_t b = bytes[i];
            if (b != 27) {
                executed_ += 1;
                if (executed_ > limits_.max_executed_bytes) {
                    stop(Bound::bytes_read);
                    return i;
                }
                const size_t start = i++;
                if (defining_) {
                    append_definition(bytes.subspan(start, 1));
                    continue;
                }
                byte(b);
                continue;
            }
            const size_t start = i;
            Command c;
            const size_t next = read_command(bytes, i, c);
            if (c.incomplete && more_to_come) return start;
            executed_ += 1;
            if (executed_ > limits_.max_executed_bytes) {
                stop(Bound::bytes_read);
                return i;
            }
            i = next;
            executed_ += i - start;
            if (defining_) {
                if (ends_definition(c)) {
                    finish_definition();
                } else {
                    append_definition(bytes.subspan(start, i - start));
                }
                continue;
            }
            command(c, depth);
        }
        return i;
    }

    // Reads the command at bytes[at] (an ESC); returns where the next one starts.
    static size_t read_command(std::span<const uint8_t> bytes, size_t at, Command& c) {
        size_t i = at + 1;
        if (i >= bytes.size()) {
            c.well_formed = false;
            c.incomplete = true;
            return i;
        }
        const uint8_t p = bytes[i];
        if (p >= 48 && p <= 126) {  // two-character command
            c.parameterized = static_cast<char>(p);
            return i + 1;
        }
        if (p < 33 || p > 47) {  // not a command: the ESC alone is dropped
            c.well_formed = false;
            return i;
        }
        c.parameterized = static_cast<char>(p);
        ++i;
        if (i < bytes.size() && bytes[i] >= 96 && bytes[i] <= 126)
            c.group = static_cast<char>(bytes[i++]);
        for (;;) {
            Value v;
            const size_t value_start = i;
            if (i < bytes.size() && (bytes[i] == '+' || bytes[i] == '-')) {
                v.signed_value = true;
                ++i;
            }
            double whole = 0, fraction = 0, scale = 1;
            bool in_fraction = false;
            while (i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == '.')) {
                if (bytes[i] == '.') {
                    in_fraction = true;
                } else if (in_fraction) {
                    if (scale < 1e9) {
                        scale *= 10;
                        fraction += (bytes[i] - '0') / scale;
                    }
                } else if (whole < 1e12) {
                    whole = whole * 10 + (bytes[i] - '0');
                }
                ++i;
            }
            v.number = whole + fraction;
            if (v.signed_value && bytes[value_start] == '-') v.number = -v.number;
            if (i >= bytes.size()) {
                c.well_formed = false;  // the stream ends inside the command
                c.incomplete = true;
                return i;
            }
            const uint8_t letter = bytes[i];
            if (letter < 64 || letter > 126) {
                // Not a parameter letter: the command ends before this byte.
                c.well_formed = false;
                return i;
            }
            ++i;
            Param param{v, static_cast<char>(letter >= 96 ? letter : letter + 32), {}};
            if (param.letter == 'w') {
                // Binary data: as many bytes as counted, or what is left of the stream.
                const double count = std::max(0.0, v.number);
                const size_t n =
                    static_cast<size_t>(std::min(count, static_cast<double>(bytes.size() - i)));
                if (n < count) c.incomplete = true;
                param.data = bytes.subspan(i, n);
                i += n;
            }
            if (c.params.size() < 256) c.params.push_back(param);
            if (letter < 96) return i;  // upper case ends the command
        }
    }

    bool ends_definition(const Command& c) const {
        if (c.parameterized != '&' || c.group != 'f') return false;
        for (const Param& p : c.params)
            if (p.letter == 'x' && p.value.whole() == 1) return true;
        return false;
    }

    // ---- page and state --------------------------------------------------------------------

    const Paper& paper() const { return papers[paper_]; }
    int sheet_width() const { return landscape_ ? paper().height : paper().width; }
    int sheet_height() const { return landscape_ ? paper().width : paper().height; }
    double left_offset() const {
        return landscape_ ? paper().landscape_offset : paper().portrait_offset;
    }
    // Sheet dots of a logical position.
    double sheet_x(double x) const { return x + left_offset(); }
    double sheet_y(double y) const { return y + top_margin_; }

    void reset() {
        end_raster();
        landscape_ = false;
        paper_ = letter_paper;
        copies_ = 1;
        raster_resolution_ = 300;
        raster_presentation_ = 3;
        raster_compression_ = 0;
        units_ = 300;
        font_id_ = 0;
        char_code_ = 0;
        macro_id_ = 0;
        env_ = Environment{};
        format_defaults();
        rect_width_ = rect_height_ = 0;
        pattern_id_ = 0;
        // Temporary fonts and macros go; permanent ones stay.
        drop_fonts([](const SoftFont& f) { return !f.permanent; });
        drop_macros([](const Macro& m) { return !m.permanent; });
    }

    // What a page size or orientation change sets: margins, line spacing, the cursor home.
    void format_defaults() {
        vmi_ = default_vmi;
        top_margin_ = default_top_margin;
        left_margin_ = 0;
        right_margin_ = page_edge;
        home();
    }

    void home() {
        env_.x = left_margin_;
        env_.y = 0.75 * vmi_;
    }

    // The page ends; one that was never marked is kept only when forced (a form feed).
    void eject(bool forced) {
        end_raster();
        if (page_.marks.empty() && !forced) return;
        if (sheets_ >= limits_.max_sheets) return stop(Bound::sheets);
        finish_page();
    }

    void finish_page() {
        page_.width = sheet_width();
        page_.height = sheet_height();
        page_.paper = paper().name;
        page_.landscape = landscape_;
        // The copies are sheets too: those beyond the bound are not printed.
        const size_t room = limits_.max_sheets - std::min(sheets_, limits_.max_sheets);
        page_.copies = static_cast<int>(std::min<size_t>(static_cast<size_t>(copies_), room));
        sheets_ += static_cast<size_t>(page_.copies);
        if (page_.copies < copies_) stop(Bound::sheets);
        page_.origin_x = static_cast<int>(left_offset());
        page_.origin_y = static_cast<int>(top_margin_);
        sink_(std::move(page_));
        page_ = Page{};
        home();
        // What only this page held goes with it.
        crops_.clear();
        image_bytes_ -= std::min(image_bytes_, page_image_bytes_);
        page_image_bytes_ = 0;
    }

    void stop(Bound bound) {
        if (!stopped_) doc_.bound = bound;
        doc_.limit_reached = true;
        stopped_ = true;
    }

    double hmi() const {
        if (!env_.use_soft && !env_.internal.proportional)
            return dots_per_inch / std::max(0.5, env_.internal.pitch);
        return 30;
    }

    // The logical page spans the sheet's whole length and its width less the left offset on
    // both sides. The cursor never leaves it: a move beyond puts it at the edge it crossed.
    double logical_width() const { return sheet_width() - 2 * left_offset(); }
    double clamp_x(double x) const { return std::clamp(x, 0.0, logical_width()); }
    double clamp_y(double y) const {
        return std::clamp(y, -top_margin_, sheet_height() - top_margin_);
    }

    // ---- marks -----------------------------------------------------------------------------

    bool room_for_mark() {
        if (marks_ >= limits_.max_marks) stop(Bound::marks);
        if (page_.marks.size() >= limits_.max_page_marks) stop(Bound::page_marks);
        return !stopped_;
    }

    // The mark goes on the page; its area is what a picture of the sheet costs to paint.
    void keep(Mark&& m) {
        ink_ += static_cast<size_t>(m.width) * static_cast<size_t>(m.height);
        if (ink_ > limits_.max_ink_dots) return stop(Bound::ink);
        ++marks_;
        page_.marks.push_back(std::move(m));
    }

    // Where ink may lie on the sheet: rules and raster pictures within the logical page;
    // characters also within the printable area, which ends printable_inset dots from each
    // edge of the sheet (a line whose cursor was held at the page's bottom edge prints
    // nothing of a small font there).
    struct Area {
        int left, top, right, bottom;  // right and bottom exclusive
    };
    Area ink_area(bool character) const {
        const int left = static_cast<int>(left_offset());
        Area a{left, 0, left + static_cast<int>(logical_width()), sheet_height()};
        if (character) {
            a.left = std::max(a.left, printable_inset);
            a.top = printable_inset;
            a.right = std::min(a.right, sheet_width() - printable_inset);
            a.bottom = sheet_height() - printable_inset;
        }
        return a;
    }

    // Keeps the part of a mark that lies in the area; a mark that lies partly or wholly
    // outside it is counted.
    void place(Mark m, const Area& a) {
        if (!room_for_mark()) return;
        const bool inside =
            m.x >= a.left && m.y >= a.top && m.x + m.width <= a.right && m.y + m.height <= a.bottom;
        if (inside) return keep(std::move(m));
        ++doc_.clipped_marks;
        m.face = -1;  // a part of a character: only its image shows what prints
        const int left = std::max(m.x, a.left), top = std::max(m.y, a.top);
        const int right = std::min(m.x + m.width, a.right);
        const int bottom = std::min(m.y + m.height, a.bottom);
        if (left >= right || top >= bottom) return;
        if (m.kind == Mark::Kind::image) {
            m.image = cropped(m.image, left - m.x, top - m.y, right - left, bottom - top);
            if (!m.image) return;
        }
        m.x = left;
        m.y = top;
        m.width = right - left;
        m.height = bottom - top;
        keep(std::move(m));
    }

    // The part of an image from (x, y), w by h; each distinct cut is made once and shared,
    // so that a character cut the same way on every page is stored once.
    std::shared_ptr<const Bitmap> cropped(const std::shared_ptr<const Bitmap>& image, int x, int y,
                                          int w, int h) {
        const auto key = std::make_tuple(image.get(), x, y, w, h);
        auto found = crops_.find(key);
        if (found != crops_.end()) return found->second.second;
        const size_t bytes = (static_cast<size_t>(w) + 7) / 8 * static_cast<size_t>(h);
        if (!make_image(bytes) || !charge_page_image(bytes)) return nullptr;
        auto part = std::make_shared<Bitmap>(cut_bitmap(*image, x, y, w, h));
        crops_[key] = {image, part};  // the source is held, so its address stays its own
        return part;
    }

    static Mark image_mark(std::shared_ptr<const Bitmap> image, double x, double y) {
        Mark m;
        m.kind = Mark::Kind::image;
        m.x = static_cast<int>(std::floor(x));
        m.y = static_cast<int>(std::floor(y));
        m.width = image->width;
        m.height = image->height;
        m.image = std::move(image);
        return m;
    }

    void place_image(std::shared_ptr<const Bitmap> image, double x, double y) {
        place(image_mark(std::move(image), x, y), ink_area(false));
    }

    // A character's image at its place from the pen (left, and up from the baseline).
    void place_character(std::shared_ptr<const Bitmap> image, int left, int up, uint32_t character,
                         double advance, const InternalGlyph* face, double em, int soft_font = -1) {
        const int pen_x = static_cast<int>(std::lround(sheet_x(env_.x)));
        const int pen_y = static_cast<int>(std::lround(sheet_y(env_.y)));
        Mark m = image_mark(std::move(image), pen_x + left, pen_y - up);
        m.character = character;
        m.pen_x = pen_x;
        m.pen_y = pen_y;
        m.advance = static_cast<float>(advance);
        m.em_y = static_cast<float>(em);
        m.soft_font = soft_font;
        if (face) {
            m.face = face->face;
            m.em_x = face->em_x;
            m.em_y = face->em_y;
        }
        place(std::move(m), ink_area(true));
    }

    double right_margin() const {
        return right_margin_ == page_edge ? logical_width()
                                          : std::min(right_margin_, logical_width());
    }

    // Where the text at the cursor ends. With end-of-line wrap off, as the printer starts, text
    // that starts at or left of the right margin ends there: a character printed across it
    // leaves the cursor at the margin, and a character whose cursor lies at the margin is not
    // printed (so a margin one column in lets each line print its first character only). Text
    // that starts right of the margin runs on to the logical page's right edge.
    double text_limit() const {
        const double margin = right_margin();
        return env_.x <= margin ? margin : logical_width();
    }

    // Images that go with the page they are on.
    bool charge_page_image(size_t bytes) {
        page_image_bytes_ += bytes;
        return charge_image(bytes);
    }

    bool charge_image(size_t bytes) {
        image_bytes_ += bytes;
        if (image_bytes_ > limits_.max_image_bytes) {
            stop(Bound::images_held);
            return false;
        }
        return true;
    }

    void release_image(size_t bytes) { image_bytes_ -= std::min(image_bytes_, bytes); }

    // An image is made: its cost in work, whether it is kept or not.
    bool make_image(size_t bytes) {
        made_image_bytes_ += bytes;
        if (made_image_bytes_ > limits_.max_made_image_bytes) {
            stop(Bound::images_made);
            return false;
        }
        return true;
    }

    // ---- bytes and commands ----------------------------------------------------------------

    void byte(uint8_t b) {
        switch (b) {
            case 13:
                end_raster();
                env_.x = left_margin_;
                return;
            case 10:
                end_raster();
                env_.y = clamp_y(env_.y + vmi_);
                return;
            case 12: eject(true); return;  // a sheet comes out even when nothing is on it
            case 8: env_.x = std::max(left_margin_, env_.x - hmi()); return;
            case 9: {
                const double tab = 8 * hmi();
                env_.x =
                    clamp_x(left_margin_ + (std::floor((env_.x - left_margin_) / tab) + 1) * tab);
                return;
            }
            default: break;
        }
        if (b < 32) return;
        end_raster();
        print_character(b);
    }

    void print_character(uint8_t code) {
        const double limit = text_limit();
        if (env_.x >= limit) return;
        if (env_.use_soft) {
            auto font = fonts_.find(env_.soft_id);
            if (font != fonts_.end()) return print_soft(font->second, code, limit);
        }
        const uint32_t character = symbol_set_character(env_.symbol_set, code);
        const InternalGlyph* g =
            character == 0 ? nullptr : internal_.glyph(env_.internal, character, internal_bytes_);
        if (internal_bytes_ > 0) {
            const size_t new_bytes = internal_bytes_;
            internal_bytes_ = 0;
            if (!make_image(new_bytes) || !charge_image(new_bytes)) return;
        }
        const double advance = internal_.advance(env_.internal, g);
        if (g && g->image) place_character(g->image, g->left, g->top, character, advance, g, 0);
        env_.x = std::clamp(env_.x + advance, 0.0, limit);
    }

    void print_soft(SoftFont& font, uint8_t code, double limit) {
        auto found = font.glyphs.find(code);
        if (found == font.glyphs.end()) {
            env_.x = std::clamp(env_.x + font.pitch_quarter_dots / 4.0, 0.0, limit);
            return;
        }
        SoftGlyph& g = found->second;
        if (!g.built) build_glyph(g);
        const int advance = font.proportional ? g.advance_quarter_dots : font.pitch_quarter_dots;
        if (g.image)
            place_character(g.image, g.left, -g.top, symbol_set_character(font.symbol_set, code),
                            advance / 4.0, nullptr, font.height, env_.soft_id);
        env_.x = std::clamp(env_.x + advance / 4.0, 0.0, limit);
    }

    static int s16(const std::vector<uint8_t>& r, size_t at) {
        return static_cast<int16_t>((r[at] << 8) | r[at + 1]);
    }
    static int u16(const std::vector<uint8_t>& r, size_t at) { return (r[at] << 8) | r[at + 1]; }

    // Turns a downloaded character into an upright image: a landscape character's raster rows
    // lie across the landscape line, the first row at its right end.
    void build_glyph(SoftGlyph& g) {
        g.built = true;
        const std::vector<uint8_t>& r = g.record;
        if (r.size() < 16 || r[0] != 4 || r[3] != 1) return;  // only uncompressed bitmaps
        const int orientation = r[4];
        const int left_offset = s16(r, 6), top_offset = s16(r, 8);
        const int bits = u16(r, 10), rows = u16(r, 12);
        if (bits <= 0 || rows <= 0 || bits > max_glyph_side || rows > max_glyph_side) return;
        const size_t row_bytes = (static_cast<size_t>(bits) + 7) / 8;
        const size_t data = 16;
        const size_t have_rows = std::min<size_t>(rows, (r.size() - data) / row_bytes);
        const bool turned = orientation == 1;
        const size_t image_bytes = (static_cast<size_t>(turned ? rows : bits) + 7) / 8 *
                                   static_cast<size_t>(turned ? bits : rows);
        if (!make_image(image_bytes) || !charge_image(image_bytes)) return;
        g.image_charge = image_bytes;
        auto image = std::make_shared<Bitmap>(turned ? rows : bits, turned ? bits : rows);
        for (size_t row = 0; row < have_rows; ++row) {
            const uint8_t* src = &r[data + row * row_bytes];
            if (!turned) {
                std::memcpy(&image->bits[row * image->stride], src, row_bytes);
                continue;
            }
            const int column = rows - 1 - static_cast<int>(row);
            for (int b = 0; b < bits; ++b)
                if ((src[b / 8] >> (7 - b % 8)) & 1) image->set(column, b);
        }
        if (!turned && bits % 8 != 0)
            for (int y = 0; y < image->height; ++y)
                image->bits[static_cast<size_t>(y) * image->stride + image->stride - 1] &=
                    static_cast<uint8_t>(0xFF << (8 - bits % 8));
        if (std::all_of(image->bits.begin(), image->bits.end(), [](uint8_t b) { return b == 0; }))
            return;  // a blank character (the space) prints nothing
        if (turned) {
            g.left = top_offset - (rows - 1);
            g.top = left_offset;
        } else {
            g.left = left_offset;
            g.top = -top_offset;
        }
        g.image = std::move(image);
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
                left_margin_ = 0;
                right_margin_ = page_edge;
                return;
            }
            ++doc_.skipped_commands;
            return;
        }
        bool handled = false;
        for (const Param& p : c.params) {
            if (stopped_) return;
            handled |= parameter(c.parameterized, c.group, p, depth);
        }
        if (!handled) ++doc_.skipped_commands;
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
                    units_ = std::clamp(v, 96.0, 7200.0);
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
                if (group == 's') return font_attribute(p, v);
                if (group == 0) return primary_font(p, n);
                return false;
            case ')':
                if (group == 's' && p.letter == 'w') {
                    font_descriptor(p.data);
                    return true;
                }
                return false;
            default: return false;
        }
    }

    bool page_parameter(char letter, int n, double v) {
        switch (letter) {
            case 'a':  // page size
                for (size_t i = 0; i < std::size(papers); ++i) {
                    if (papers[i].code != n) continue;
                    eject(false);
                    paper_ = static_cast<int>(i);
                    format_defaults();
                    return true;
                }
                return false;
            case 'o':  // orientation: reverse ones print the same way up on their sheet
                if (n < 0 || n > 3) return false;
                eject(false);
                landscape_ = n % 2 == 1;
                format_defaults();
                return true;
            case 'h':  // paper source (0: eject): the page goes out first
                eject(false);
                return true;
            case 'x':
                if (n >= 1) copies_ = std::min(n, 999);
                return true;
            case 'd':  // lines per inch
                if (v > 0 && v <= 48)
                    vmi_ = dots_per_inch / v;
                else if (v == 0)
                    return false;
                return true;
            case 'c':  // vertical motion index, 1/48 inch
                if (v >= 0 && v <= 126) vmi_ = v * dots_per_inch / 48.0;
                return true;
            case 'e':  // top margin, lines
                if (v >= 0 && v * vmi_ < sheet_height()) {
                    top_margin_ = std::floor(n * vmi_);
                    home();
                }
                return true;
            default: return false;
        }
    }

    bool position_parameter(const Param& p, double v) {
        const bool relative = p.value.signed_value;
        switch (p.letter) {
            case 'l':  // left margin, columns; never at or right of the right margin
                if (v >= 0) {
                    const double left = std::min(p.value.whole() * hmi(), coordinate_limit);
                    if (left < right_margin()) left_margin_ = left;
                }
                return true;
            case 'm':  // right margin: the right edge of that column, at most the page's edge
                if (v >= 0) {
                    const double right = (p.value.whole() + 1) * hmi();
                    if (right > left_margin_)
                        right_margin_ = right >= logical_width() ? page_edge : right;
                }
                return true;
            case 'h': move_x(v * dots_per_inch / 720.0, relative); return true;
            case 'v': move_y(v * dots_per_inch / 720.0, relative); return true;
            case 'c': move_x(v * hmi(), relative); return true;
            case 'r': move_y(v * vmi_ + (relative ? 0 : 0.75 * vmi_), relative); return true;
            default: return false;
        }
    }

    bool cursor_parameter(const Param& p, double v) {
        const double dots = v * dots_per_inch / units_;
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
        env_.x = clamp_x(relative ? env_.x + dots : dots);
    }
    void move_y(double dots, bool relative) {
        end_raster();
        env_.y = clamp_y(relative ? env_.y + dots : dots);
    }

    bool font_or_rectangle_parameter(const Param& p, int n, double v) {
        switch (p.letter) {
            case 'a':
                if (v >= 0 && v <= 32767) rect_width_ = v * dots_per_inch / units_;
                return true;
            case 'b':
                if (v >= 0 && v <= 32767) rect_height_ = v * dots_per_inch / units_;
                return true;
            case 'h':
                if (v >= 0 && v <= 32767) rect_width_ = std::ceil(v * dots_per_inch / 720.0);
                return true;
            case 'v':
                if (v >= 0 && v <= 32767) rect_height_ = std::ceil(v * dots_per_inch / 720.0);
                return true;
            case 'g': pattern_id_ = n; return true;
            case 'p': return fill_rectangle(n);
            case 'd': font_id_ = n; return true;
            case 'e': char_code_ = n; return true;
            case 'f': return font_control(n);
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
        Mark m;
        m.kind = Mark::Kind::rectangle;
        m.x = static_cast<int>(std::lround(sheet_x(env_.x)));
        m.y = static_cast<int>(std::lround(sheet_y(env_.y)));
        m.width = w;
        m.height = h;
        m.shade_percent = shade;
        place(std::move(m), ink_area(false));
        return true;
    }

    // ---- soft fonts ------------------------------------------------------------------------

    void font_descriptor(std::span<const uint8_t> d) {
        SoftFont font;
        if (d.size() >= 14) {
            font.orientation = d[12];
            font.proportional = d[13] == 1;
        }
        if (d.size() >= 18) {
            const int pitch = (d[16] << 8) | d[17];
            if (pitch > 0) font.pitch_quarter_dots = pitch;
        }
        if (d.size() >= 16) font.symbol_set = (d[14] << 8) | d[15];
        if (d.size() >= 20) font.height = ((d[18] << 8) | d[19]) / 4.0;
        font.charge = std::max<size_t>(d.size(), record_cost);
        if (!charge_image(font.charge)) return;
        // A new descriptor replaces the font and its characters.
        if (auto old = fonts_.find(font_id_); old != fonts_.end())
            release_image(font_bytes(old->second));
        fonts_[font_id_] = std::move(font);
    }

    // Fonts and macros let go give back what they were charged to the images held.
    static size_t font_bytes(const SoftFont& f) {
        size_t n = f.charge;
        for (const auto& g : f.glyphs) n += g.second.record_charge + g.second.image_charge;
        return n;
    }
    template <class Which>
    void drop_fonts(Which which) {
        drop(fonts_, which, font_bytes);
    }
    template <class Which>
    void drop_macros(Which which) {
        drop(macros_, which, [](const Macro& m) { return m.charge; });
    }
    template <class Map, class Which, class Bytes>
    void drop(Map& map, Which which, Bytes bytes) {
        for (auto entry = map.begin(); entry != map.end();) {
            if (!which(entry->second)) {
                ++entry;
                continue;
            }
            release_image(bytes(entry->second));
            entry = map.erase(entry);
        }
    }

    void character(std::span<const uint8_t> data) {
        auto font = fonts_.find(font_id_);
        if (font == fonts_.end() || data.size() < 2) return;
        const size_t cost = std::max<size_t>(data.size(), record_cost);
        if (!charge_image(cost)) return;
        SoftFont& f = font->second;
        if (data[1] != 0) {  // a continuation block adds raster data to the last character
            auto last = f.glyphs.find(char_code_);
            if (last == f.glyphs.end()) return release_image(cost);
            SoftGlyph& g = last->second;
            g.record.insert(g.record.end(), data.begin() + 2, data.end());
            g.record_charge += cost;
            g.built = false;
            g.image.reset();
            release_image(std::exchange(g.image_charge, 0));
            return;
        }
        SoftGlyph g;
        g.record.assign(data.begin(), data.end());
        g.record_charge = cost;
        if (data.size() >= 16)
            g.advance_quarter_dots = static_cast<int16_t>((data[14] << 8) | data[15]);
        if (auto old = f.glyphs.find(char_code_); old != f.glyphs.end())
            release_image(old->second.record_charge + old->second.image_charge);
        f.glyphs[char_code_] = std::move(g);
    }

    bool font_control(int n) {
        switch (n) {
            case 0: drop_fonts([](const SoftFont&) { return true; }); break;
            case 1: drop_fonts([](const SoftFont& f) { return !f.permanent; }); break;
            case 2:
                if (auto f = fonts_.find(font_id_); f != fonts_.end()) {
                    release_image(font_bytes(f->second));
                    fonts_.erase(f);
                }
                break;
            case 3:
                if (auto f = fonts_.find(font_id_); f != fonts_.end()) {
                    if (auto g = f->second.glyphs.find(char_code_); g != f->second.glyphs.end()) {
                        release_image(g->second.record_charge + g->second.image_charge);
                        f->second.glyphs.erase(g);
                    }
                }
                break;
            case 4:
            case 5:
                if (auto f = fonts_.find(font_id_); f != fonts_.end()) f->second.permanent = n == 5;
                break;
            default: return false;
        }
        return true;
    }

    bool primary_font(const Param& p, int n) {
        if (p.letter == 'x') {  // a downloaded font by its ID; without one, the printer's own
            env_.use_soft = fonts_.count(n) != 0;
            env_.soft_id = n;
            return true;
        }
        if (p.letter == '@' || n < 0 || n > 2047) return false;
        // Any other letter names a symbol set: value x 32 + letter.
        env_.symbol_set = n * 32 + (p.letter - 'a' + 1);
        env_.use_soft = false;
        return true;
    }

    bool font_attribute(const Param& p, double v) {
        switch (p.letter) {
            case 'w': character(p.data); return true;
            case 'p': env_.internal.proportional = v == 1; break;
            case 'h':
                if (v > 0) env_.internal.pitch = v;
                break;
            case 'v':
                if (v > 0) env_.internal.points = v;
                break;
            case 's': env_.internal.style = p.value.whole(); break;
            case 'b': env_.internal.weight = p.value.whole(); break;
            case 't': env_.internal.typeface = p.value.whole(); break;
            default: return false;
        }
        env_.use_soft = false;
        return true;
    }

    // ---- macros ----------------------------------------------------------------------------

    bool macro_parameter(char letter, int n, int depth) {
        if (letter == 'y') {
            macro_id_ = n;
            return true;
        }
        if (letter != 'x') return false;
        switch (n) {
            case 0:
                defining_ = true;
                definition_.clear();
                return true;
            case 1: return true;  // a stop outside a definition
            case 2:
            case 3: {
                auto m = macros_.find(macro_id_);
                if (m == macros_.end() || depth >= max_macro_depth) return true;
                const Environment saved = env_;
                run_macro(m->second, depth);
                if (n == 3) env_ = saved;
                return true;
            }
            case 6: drop_macros([](const Macro&) { return true; }); return true;
            case 7: drop_macros([](const Macro& m) { return !m.permanent; }); return true;
            case 8:
                if (auto m = macros_.find(macro_id_); m != macros_.end()) {
                    release_image(m->second.charge);
                    macros_.erase(m);
                }
                return true;
            case 9:
            case 10:
                if (auto m = macros_.find(macro_id_); m != macros_.end())
                    m->second.permanent = n == 10;
                return true;
            default: return false;
        }
    }

    // A picture macro that drew one kept picture draws it again from the same state without
    // reading its rows; any other macro's body is read.
    void run_macro(Macro& macro, int depth) {
        const auto body = macro.body;  // kept alive if the macro deletes itself
        const bool picture = macro.picture && !raster_active_;
        if (picture && draw_again(macro.memo)) return;
        const RasterState before = raster_state();
        const size_t pictures = raster_pictures_;
        run(*body, depth + 1);
        if (!picture || raster_active_ || raster_pictures_ != pictures + 1 || !last_picture_kept_)
            return;
        auto again = macros_.find(macro_id_);
        if (again == macros_.end() || again->second.body != body) return;
        PictureMemo& memo = again->second.memo;
        memo = last_picture_;
        memo.valid = true;
        memo.before = before;
        memo.after = raster_state();
    }

    bool draw_again(const PictureMemo& memo) {
        if (!memo.valid || memo.before != raster_state()) return false;
        std::shared_ptr<const Bitmap> image = memo.image.lock();
        if (!image) return false;
        place_picture(std::move(image), memo.at_cursor ? sheet_x(env_.x) : sheet_x(0),
                      sheet_y(env_.y), memo.count, memo.turned);
        raster_presentation_ = memo.after.presentation;
        raster_resolution_ = memo.after.resolution;
        raster_compression_ = memo.after.compression;
        return true;
    }

    RasterState raster_state() const {
        return {landscape_, raster_presentation_, raster_resolution_, raster_compression_};
    }

    // Whether a macro body is made of raster graphics commands only.
    static bool raster_only(const std::vector<uint8_t>& body) {
        for (size_t i = 0; i < body.size();) {
            if (body[i] != 27) return false;
            Command c;
            i = read_command(body, i, c);
            if (!c.well_formed || c.parameterized != '*' ||
                (c.group != 't' && c.group != 'r' && c.group != 'b'))
                return false;
        }
        return true;
    }

    void append_definition(std::span<const uint8_t> bytes) {
        if (!charge_image(bytes.size())) return;
        definition_.insert(definition_.end(), bytes.begin(), bytes.end());
    }

    void finish_definition() {
        defining_ = false;
        Macro m;
        m.body = std::make_shared<const std::vector<uint8_t>>(std::move(definition_));
        m.picture = raster_only(*m.body);
        m.charge = m.body->size();
        definition_.clear();
        if (auto old = macros_.find(macro_id_); old != macros_.end())
            release_image(old->second.charge);
        macros_[macro_id_] = std::move(m);
    }

    // ---- raster graphics -------------------------------------------------------------------

    bool set_resolution(int n) {
        if (n != 75 && n != 100 && n != 150 && n != 200 && n != 300 && n != 600) return false;
        end_raster();
        raster_resolution_ = n;
        return true;
    }

    bool raster_parameter(char letter, int n) {
        switch (letter) {
            case 'a': start_raster(n == 1); return true;
            case 'b':
            case 'c': end_raster(); return true;
            case 'f':
                if (n == 0 || n == 3) raster_presentation_ = n;
                return true;
            default: return false;
        }
    }

    void start_raster(bool at_cursor) {
        end_raster();
        raster_active_ = true;
        raster_at_cursor_ = at_cursor;
        raster_x_ = at_cursor ? sheet_x(env_.x) : sheet_x(0);
        raster_y_ = sheet_y(env_.y);
    }

    bool raster_row_parameter(const Param& p, int n) {
        if (p.letter == 'm') {
            if (n < 0 || n > 3) return false;
            raster_compression_ = n;
            return true;
        }
        if (p.letter == 'y') {
            if (!raster_active_) start_raster(true);
            for (int i = 0; i < std::clamp(n, 0, max_raster_row); ++i) add_row({});
            return true;
        }
        if (p.letter != 'w') return false;
        if (!raster_active_) start_raster(true);
        std::vector<uint8_t> row;
        decode_row(p.data, row);
        add_row(std::move(row));
        return true;
    }

    void decode_row(std::span<const uint8_t> in, std::vector<uint8_t>& out) {
        switch (raster_compression_) {
            case 0: out.assign(in.begin(), in.end()); break;
            case 1:  // pairs: repeat count - 1, byte
                for (size_t i = 0; i + 1 < in.size() && out.size() < max_raster_row; i += 2)
                    out.insert(out.end(), std::min<size_t>(in[i] + 1u, max_raster_row - out.size()),
                               in[i + 1]);
                break;
            case 2:  // TIFF PackBits
                for (size_t i = 0; i < in.size() && out.size() < max_raster_row;) {
                    const int control = static_cast<int8_t>(in[i++]);
                    if (control >= 0) {
                        const size_t n = std::min<size_t>(control + 1u, in.size() - i);
                        out.insert(out.end(), in.begin() + static_cast<ptrdiff_t>(i),
                                   in.begin() + static_cast<ptrdiff_t>(i + n));
                        i += n;
                    } else if (control != -128 && i < in.size()) {
                        out.insert(out.end(), static_cast<size_t>(1 - control), in[i++]);
                    }
                }
                break;
            default: break;  // delta rows: not sent by the program; the row stays blank
        }
        if (out.size() > max_raster_row) out.resize(max_raster_row);
    }

    void add_row(std::vector<uint8_t> row) {
        if (raster_rows_.size() >= max_raster_row) return;
        if (!charge_image(row.size() + 1)) return;
        raster_row_bytes_ += row.size() + 1;
        raster_width_ = std::max(raster_width_, row.size());
        raster_rows_.push_back(std::move(row));
    }

    // The rows gathered since the raster started become one image. Rows printed in the
    // physical orientation on a landscape page run down the landscape page, each row to the
    // left of the one before. A picture sent again (a macro's, on every envelope of a run) is
    // the image made the first time.
    void end_raster() {
        if (!raster_active_) return;
        raster_active_ = false;
        std::vector<std::vector<uint8_t>> rows = std::move(raster_rows_);
        raster_rows_.clear();
        release_image(raster_row_bytes_);
        raster_row_bytes_ = 0;
        const size_t width = raster_width_;
        raster_width_ = 0;
        if (rows.empty() || width == 0) return;
        const int scale = raster_resolution_ >= 300 ? 1 : 300 / raster_resolution_;
        const int count = static_cast<int>(rows.size()) * scale;
        const bool turned = landscape_ && raster_presentation_ == 3;
        bool kept = false;
        std::shared_ptr<const Bitmap> image = raster_image(rows, width, scale, turned, kept);
        if (!image) return;
        ++raster_pictures_;
        last_picture_.image = image;
        last_picture_.at_cursor = raster_at_cursor_;
        last_picture_.count = count;
        last_picture_.turned = turned;
        last_picture_kept_ = kept;
        place_picture(std::move(image), raster_x_, raster_y_, count, turned);
    }

    // A raster picture whose rows started at (x, y) on the sheet.
    void place_picture(std::shared_ptr<const Bitmap> image, double x, double y, int count,
                       bool turned) {
        if (turned) {
            place_image(std::move(image), std::round(x) - (count - 1), std::round(y));
        } else {
            place_image(std::move(image), std::round(x), std::round(y));
            env_.y = clamp_y(env_.y + count);
        }
    }

    std::shared_ptr<const Bitmap> raster_image(const std::vector<std::vector<uint8_t>>& rows,
                                               size_t width, int scale, bool turned, bool& kept) {
        // The key: the rows as sent, each after its length, and how they are drawn.
        std::vector<uint8_t> key;
        key.push_back(static_cast<uint8_t>(scale));
        key.push_back(turned ? 1 : 0);
        for (const std::vector<uint8_t>& row : rows) {
            const uint32_t n = static_cast<uint32_t>(row.size());
            key.insert(key.end(), {static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
            key.insert(key.end(), row.begin(), row.end());
        }
        if (auto found = raster_cache_.find(key); found != raster_cache_.end()) {
            kept = true;
            return found->second;
        }

        const int bits = static_cast<int>(width * 8) * scale;
        const int count = static_cast<int>(rows.size()) * scale;
        const int w = turned ? count : bits, h = turned ? bits : count;
        const size_t bytes = (static_cast<size_t>(w) + 7) / 8 * static_cast<size_t>(h);
        if (!make_image(bytes)) return nullptr;
        // A picture kept for later pages is held until the keeping starts afresh, when it has
        // grown too large; one too large to keep goes with its page.
        const size_t kept_bytes = bytes + key.size();
        const bool keep = kept_bytes <= max_raster_cache_bytes;
        if (keep && raster_cache_bytes_ + kept_bytes > max_raster_cache_bytes) {
            raster_cache_.clear();
            release_image(raster_cache_bytes_);
            raster_cache_bytes_ = 0;
        }
        if (!(keep ? charge_image(kept_bytes) : charge_page_image(bytes))) return nullptr;
        auto image = std::make_shared<Bitmap>(w, h);
        for (size_t r = 0; r < rows.size(); ++r) {
            const std::vector<uint8_t>& row = rows[r];
            if (scale == 1 && !turned) {
                std::copy(row.begin(), row.end(), image->bits.begin() + r * image->stride);
                continue;
            }
            for (size_t b = 0; b < row.size() * 8; ++b) {
                if (!((row[b / 8] >> (7 - b % 8)) & 1)) continue;
                for (int i = 0; i < scale; ++i)
                    for (int j = 0; j < scale; ++j) {
                        const int along = static_cast<int>(b) * scale + j;
                        const int down = static_cast<int>(r) * scale + i;
                        if (turned)
                            image->set(count - 1 - down, along);
                        else
                            image->set(along, down);
                    }
            }
        }
        kept = keep;
        if (keep) {
            raster_cache_bytes_ += kept_bytes;
            raster_cache_.emplace(std::move(key), image);
        }
        return image;
    }

    const Limits limits_;
    PclStream::PageSink sink_;
    std::vector<uint8_t> waiting_;  // bytes of a command that the stream has not completed
    Document doc_;
    size_t sheets_ = 0;
    size_t ink_ = 0;
    size_t made_image_bytes_ = 0;
    Page page_;
    size_t page_image_bytes_ = 0;  // charged for images of the page being made
    bool stopped_ = false;
    size_t marks_ = 0;
    size_t image_bytes_ = 0;
    size_t internal_bytes_ = 0;
    size_t executed_ = 0;

    int paper_ = letter_paper;
    bool landscape_ = false;
    int copies_ = 1;
    double vmi_ = default_vmi;
    double top_margin_ = default_top_margin;
    double left_margin_ = 0;
    // The right margin in dots from the logical page's left edge, or page_edge: the logical
    // page's right edge, whatever its width.
    static constexpr double page_edge = -1;
    double right_margin_ = page_edge;
    double units_ = 300;
    Environment env_;

    double rect_width_ = 0, rect_height_ = 0;
    int pattern_id_ = 0;

    std::map<std::tuple<const Bitmap*, int, int, int, int>,
             std::pair<std::shared_ptr<const Bitmap>, std::shared_ptr<const Bitmap>>>
        crops_;

    int font_id_ = 0;
    int char_code_ = 0;
    std::map<int, SoftFont> fonts_;
    InternalFonts internal_;

    int macro_id_ = 0;
    std::map<int, Macro> macros_;
    bool defining_ = false;
    std::vector<uint8_t> definition_;

    bool raster_active_ = false;
    int raster_resolution_ = 300;
    int raster_presentation_ = 3;
    int raster_compression_ = 0;
    double raster_x_ = 0, raster_y_ = 0;
    size_t raster_width_ = 0;
    std::vector<std::vector<uint8_t>> raster_rows_;
    size_t raster_row_bytes_ = 0;  // charged for the rows gathered
    std::map<std::vector<uint8_t>, std::shared_ptr<const Bitmap>> raster_cache_;
    size_t raster_cache_bytes_ = 0;
    bool raster_at_cursor_ = true;
    size_t raster_pictures_ = 0;  // pictures drawn from rows read
    PictureMemo last_picture_;    // the last picture drawn from its rows, and how
    bool last_picture_kept_ = false;
};

}  // namespace

std::string describe_bound(Bound bound, const Limits& limits) {
    const auto figure = [](size_t n, const char* what) { return std::to_string(n) + what; };
    switch (bound) {
        case Bound::none: break;
        case Bound::sheets: return figure(limits.max_sheets, " sheets, copies counted");
        case Bound::marks: return figure(limits.max_marks, " characters and marks");
        case Bound::page_marks:
            return figure(limits.max_page_marks, " characters and marks on one page");
        case Bound::ink:  // in wholly inked letter sheets
            return figure(limits.max_ink_dots / (2550 * 3300), " letter sheets of ink");
        case Bound::images_held: return figure(limits.max_image_bytes >> 20, " MB of images held");
        case Bound::images_made: return figure(limits.max_made_image_bytes >> 20, " MB of images");
        case Bound::bytes_read:
            return figure(limits.max_executed_bytes >> 20, " MB read, macros included");
    }
    return "no bound";
}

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
