#include "render/pdf_writer.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "platform/disk.h"
#include "platform/file_io.h"
#include "render/internal_fonts.h"

namespace render {

namespace {

constexpr double points_per_dot = 72.0 / dots_per_inch;
// Fixed objects; the rest are numbered as they are written.
constexpr int catalog_object = 1;
constexpr int page_tree_object = 2;
constexpr int resources_object = 3;
constexpr int info_object = 4;
constexpr int first_free_object = 5;
constexpr int codes_per_font = 256;

// Appends a number with at most three decimals, without trailing zeros.
void put(std::string& out, double v) {
    const long long thousandths = std::llround(v * 1000);
    char text[32];
    char* end = std::to_chars(text, text + sizeof text, thousandths / 1000).ptr;
    long long rest = std::llabs(thousandths % 1000);
    if (thousandths < 0 && thousandths > -1000) {  // "-0.5": the whole part lost its sign
        out += '-';
    }
    out.append(text, end);
    if (rest != 0) {
        char digits[4] = {static_cast<char>('0' + rest / 100),
                          static_cast<char>('0' + rest / 10 % 10),
                          static_cast<char>('0' + rest % 10), 0};
        int n = 3;
        while (digits[n - 1] == '0') --n;
        out += '.';
        out.append(digits, static_cast<size_t>(n));
    }
}

void put(std::string& out, int v) {
    char text[16];
    out.append(text, std::to_chars(text, text + sizeof text, v).ptr);
}

// A quick 64-bit hash of an image's ink; equal images hash equal.
uint64_t image_hash(const Bitmap& b) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(b.width) << 32) ^
                 static_cast<uint64_t>(b.height);
    const size_t row_bytes = (static_cast<size_t>(b.width) + 7) / 8;
    const uint8_t last_mask =
        b.width % 8 ? static_cast<uint8_t>(0xFF << (8 - b.width % 8)) : uint8_t{0xFF};
    for (int y = 0; y < b.height; ++y) {
        const uint8_t* row = &b.bits[static_cast<size_t>(y) * b.stride];
        size_t i = 0;
        for (; i + 8 < row_bytes; i += 8) {
            uint64_t word;
            std::memcpy(&word, row + i, 8);
            h = (h ^ word) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 29;
        }
        for (; i < row_bytes; ++i) {
            const uint8_t byte = i + 1 == row_bytes ? row[i] & last_mask : row[i];
            h = (h ^ byte) * 0xC4CEB9FE1A85EC53ull;
            h ^= h >> 31;
        }
        h = (h ^ 0x2545F4914F6CDD1Dull) * 0xFF51AFD7ED558CCDull;
    }
    return h ^ (h >> 33);
}

bool well_formed(const Bitmap& b) {
    return b.width > 0 && b.height > 0 && b.stride >= (b.width + 7) / 8 &&
           b.bits.size() / static_cast<size_t>(b.stride) >= static_cast<size_t>(b.height);
}

// The image's rows, each whole bytes, bits past its width cleared.
std::string packed_rows(const Bitmap& b) {
    const size_t row_bytes = (static_cast<size_t>(b.width) + 7) / 8;
    const uint8_t last_mask =
        b.width % 8 ? static_cast<uint8_t>(0xFF << (8 - b.width % 8)) : uint8_t{0xFF};
    std::string rows(row_bytes * static_cast<size_t>(b.height), '\0');
    for (int y = 0; y < b.height; ++y) {
        std::memcpy(&rows[y * row_bytes], &b.bits[static_cast<size_t>(y) * b.stride], row_bytes);
        rows[y * row_bytes + row_bytes - 1] =
            static_cast<char>(rows[y * row_bytes + row_bytes - 1] & last_mask);
    }
    return rows;
}

struct ImageKey {
    uint64_t hash;
    int width, height;
    bool operator==(const ImageKey&) const = default;
};

struct KeyHash {
    size_t operator()(const ImageKey& k) const {
        return static_cast<size_t>(k.hash ^ (static_cast<uint64_t>(k.width) << 20) ^ k.height);
    }
};

// A Type 3 font: up to 256 glyphs, each drawn by a procedure of its own.
struct Type3Font {
    int object = 0;
    int to_unicode_object = 0;
    double scale = 0.001;  // glyph space to text space
    struct Glyph {
        int procedure = 0;
        double width = 0;  // glyph space
        uint32_t character = 0;
    };
    std::vector<Glyph> glyphs;
    double left = 0, bottom = 0, right = 0, top = 0;  // all glyphs' bounds, glyph space
};

struct GlyphRef {
    int font = -1;  // index in fonts_
    int code = 0;
};

}  // namespace

class PdfWriter::Impl {
public:
    Impl(PdfOutput output, std::vector<int> picture_fonts)
        : output_(std::move(output)), picture_fonts_(std::move(picture_fonts)) {
        offsets_.assign(first_free_object, 0);
        write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
        deflateInit(&zip_, Z_BEST_SPEED);
    }
    ~Impl() { deflateEnd(&zip_); }

    void add(const Page& page) {
        if (page.width <= 0 || page.height <= 0) return;
        const size_t most = Limits{}.max_sheets;
        if (page_objects_.size() >= most) return;
        // Images gone with earlier pages are forgotten now and then.
        if (known_.size() > 4096)
            std::erase_if(known_, [](const auto& k) { return k.second.image.expired(); });
        std::string content;
        draw(page, content);
        const int contents = new_object();
        write_stream(contents, "", content);
        const int copies = std::clamp(page.copies, 1, max_copies);
        std::string dictionary;
        for (int c = 0; c < copies && page_objects_.size() < most; ++c) {
            const int object = new_object();
            dictionary = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
            put(dictionary, page.width * points_per_dot);
            dictionary += ' ';
            put(dictionary, page.height * points_per_dot);
            dictionary += "] /Resources 3 0 R /Contents ";
            put(dictionary, contents);
            dictionary += " 0 R >>";
            write_object(object, dictionary);
            page_objects_.push_back(object);
        }
    }

    int pages() const { return static_cast<int>(page_objects_.size()); }

    bool finish() {
        if (page_objects_.empty()) return false;
        std::string resources = "<< /ProcSet [/PDF /Text /ImageB]";
        if (!image_names_.empty()) {
            resources += " /XObject <<";
            for (int object : image_names_) {
                resources += " /X";
                put(resources, object);
                resources += ' ';
                put(resources, object);
                resources += " 0 R";
            }
            resources += " >>";
        }
        if (!fonts_.empty()) {
            resources += " /Font <<";
            for (const Type3Font& font : fonts_) {
                write_font(font);
                resources += " /T";
                put(resources, font.object);
                resources += ' ';
                put(resources, font.object);
                resources += " 0 R";
            }
            resources += " >>";
        }
        resources += " >>";
        write_object(resources_object, resources);
        // The page tree and the cross-reference table go out a piece at a time: a document of
        // millions of pages holds no copy of them.
        begin_object(page_tree_object);
        std::string tree = "<< /Type /Pages /Count ";
        put(tree, static_cast<int>(page_objects_.size()));
        tree += " /Kids [";
        for (size_t i = 0; i < page_objects_.size(); ++i) {
            tree += i % 10 == 0 ? "\n" : " ";
            put(tree, page_objects_[i]);
            tree += " 0 R";
            if (tree.size() > 65536) write(std::exchange(tree, {}));
        }
        tree += "] >>\nendobj\n";
        write(tree);
        write_object(catalog_object, "<< /Type /Catalog /Pages 2 0 R >>");
        write_object(info_object, "<< /Creator (Tarvinel) /Producer (Tarvinel) >>");
        const uint64_t xref = offset_;
        std::string table = "xref\n0 ";
        put(table, static_cast<int>(offsets_.size()));
        table += "\n0000000000 65535 f \n";
        char entry[32];
        for (size_t n = 1; n < offsets_.size(); ++n) {
            std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                          static_cast<unsigned long long>(offsets_[n]));
            table += entry;
            if (table.size() > 65536) write(std::exchange(table, {}));
        }
        table += "trailer\n<< /Size ";
        put(table, static_cast<int>(offsets_.size()));
        table += " /Root 1 0 R /Info 4 0 R >>\nstartxref\n";
        table += std::to_string(xref);
        table += "\n%%EOF\n";
        write(table);
        return true;
    }

private:
    // ---- the file --------------------------------------------------------------------------

    void write(std::string_view bytes) {
        output_(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        offset_ += bytes.size();
    }

    int new_object() {
        offsets_.push_back(0);
        return static_cast<int>(offsets_.size() - 1);
    }

    void begin_object(int object) {
        offsets_[static_cast<size_t>(object)] = offset_;
        std::string head;
        put(head, object);
        head += " 0 obj\n";
        write(head);
    }

    void write_object(int object, std::string_view body) {
        begin_object(object);
        write(body);
        write("\nendobj\n");
    }

    // A stream, deflated; `entries` go into its dictionary.
    void write_stream(int object, std::string_view entries, std::string_view data) {
        compress(data);
        begin_object(object);
        std::string head = "<<";
        head += entries;
        head += " /Length ";
        put(head, static_cast<int>(zipped_.size()));
        head += " /Filter /FlateDecode >>\nstream\n";
        write(head);
        write(zipped_);
        write("\nendstream\nendobj\n");
    }

    void compress(std::string_view data) {
        deflateReset(&zip_);
        zipped_.resize(deflateBound(&zip_, static_cast<uLong>(data.size())));
        zip_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        zip_.avail_in = static_cast<uInt>(data.size());
        zip_.next_out = reinterpret_cast<Bytef*>(zipped_.data());
        zip_.avail_out = static_cast<uInt>(zipped_.size());
        deflate(&zip_, Z_FINISH);
        zipped_.resize(zipped_.size() - zip_.avail_out);
    }

    // ---- images and glyphs -----------------------------------------------------------------

    // The image object that shows the bitmap, written when first seen.
    int image_object(const std::shared_ptr<const Bitmap>& shown) {
        const Bitmap& image = *shown;
        // An image still alive where one was seen before is that one.
        auto memo = known_.find(&image);
        if (memo != known_.end() && !memo->second.image.expired()) return memo->second.object;
        const ImageKey key{image_hash(image), image.width, image.height};
        auto [found, added] = images_.try_emplace(key, 0);
        if (added) {
            found->second = new_object();
            std::string entries = " /Type /XObject /Subtype /Image /Width ";
            put(entries, image.width);
            entries += " /Height ";
            put(entries, image.height);
            entries += " /ImageMask true /Decode [1 0]";
            write_stream(found->second, entries, packed_rows(image));
            image_names_.push_back(found->second);
        }
        known_[&image] = {shown, found->second};
        return found->second;
    }

    // A font with a free code for a glyph of the kind: fonts of one kind are filled in turn.
    int font_with_room(std::map<std::tuple<int, int>, int>& current, int kind, int size,
                       double scale) {
        auto [found, added] = current.try_emplace({kind, size}, -1);
        if (found->second < 0 ||
            fonts_[static_cast<size_t>(found->second)].glyphs.size() >= codes_per_font) {
            Type3Font font;
            font.object = new_object();
            font.to_unicode_object = new_object();
            font.scale = scale;
            fonts_.push_back(std::move(font));
            found->second = static_cast<int>(fonts_.size() - 1);
        }
        (void)added;
        return found->second;
    }

    GlyphRef add_glyph(int font_index, double width, uint32_t character, double left, double bottom,
                       double right, double top, const std::string& procedure) {
        Type3Font& font = fonts_[static_cast<size_t>(font_index)];
        Type3Font::Glyph g;
        g.procedure = new_object();
        g.width = width;
        g.character = character;
        if (font.glyphs.empty()) {
            font.left = left, font.bottom = bottom, font.right = right, font.top = top;
        } else {
            font.left = std::min(font.left, left);
            font.bottom = std::min(font.bottom, bottom);
            font.right = std::max(font.right, right);
            font.top = std::max(font.top, top);
        }
        write_stream(g.procedure, "", procedure);
        font.glyphs.push_back(g);
        return {font_index, static_cast<int>(font.glyphs.size() - 1)};
    }

    // Text space: a font's glyphs are set at size em (dots) and stretched across by stretch.
    struct Setting {
        GlyphRef glyph;
        double em = 1;
        double stretch = 1;
        bool invisible = false;  // the mark's image shows the character
    };

    // The glyph of a character mark: its face's outline, or its own image in a font of
    // images. Glyph space is a thousandth of the em for images.
    Setting glyph_for(const Mark& m) {
        if (m.face >= 0 && m.em_y > 0 && m.em_x > 0) {
            const auto key = std::make_tuple(m.face, m.em_x, m.em_y, m.character);
            auto found = outline_glyphs_.find(key);
            if (found == outline_glyphs_.end()) {
                GlyphRef ref;
                GlyphOutline outline;
                if (internal_glyph_outline(m.face, m.em_x, m.em_y, m.character, outline) &&
                    !outline.path.empty()) {
                    // Glyph space is a 64th of a dot; text is set at the face's height.
                    const int font =
                        font_with_room(current_fonts_, m.face,
                                       static_cast<int>(std::lround(m.em_x * 64)) * 65536 +
                                           static_cast<int>(std::lround(m.em_y * 64)),
                                       1.0 / (64.0 * m.em_y));
                    std::string procedure;
                    put(procedure, outline.advance);
                    procedure += " 0 ";
                    for (int v : {outline.left, outline.bottom, outline.right, outline.top}) {
                        put(procedure, v);
                        procedure += ' ';
                    }
                    procedure += "d1\n";
                    procedure += outline.path;
                    ref = add_glyph(font, outline.advance, m.character, outline.left,
                                    outline.bottom, outline.right, outline.top, procedure);
                }
                found = outline_glyphs_.emplace(key, ref).first;
            }
            if (found->second.font >= 0) return {found->second, m.em_y, 1, false};
        }
        // A character drawn by its own image: an empty glyph of its width carries it as text,
        // set invisibly over the image. Glyph space is a thousandth of the em.
        const int em = std::max(1, static_cast<int>(std::lround(m.em_y > 0 ? m.em_y : 50)));
        const double unit = 1000.0 / em;  // glyph units per dot
        const auto key =
            std::make_tuple(em, static_cast<int>(std::lround(m.advance * unit)), m.character);
        auto [found, added] = invisible_glyphs_.try_emplace(key);
        if (added) {
            const int font = font_with_room(current_fonts_, -1, em, 0.001);
            std::string procedure;
            put(procedure, std::get<1>(key));
            procedure += " 0 d0\n";
            found->second = add_glyph(font, std::get<1>(key), m.character, 0, 0, 0, 0, procedure);
        }
        return {found->second, static_cast<double>(em), 1, true};
    }

    void write_font(const Type3Font& font) {
        std::string d = "<< /Type /Font /Subtype /Type3 /FontBBox [";
        for (double v : {font.left, font.bottom, font.right, font.top}) {
            put(d, v);
            d += ' ';
        }
        char scale[32];
        std::snprintf(scale, sizeof scale, "%.9g", font.scale);
        d += "] /FontMatrix [";
        d += scale;
        d += " 0 0 ";
        d += scale;
        d += " 0 0] /Resources << >> /FirstChar 0 /LastChar ";
        put(d, static_cast<int>(font.glyphs.size()) - 1);
        d += "\n/Widths [";
        for (const auto& g : font.glyphs) {
            put(d, g.width);
            d += ' ';
        }
        d += "]\n/Encoding << /Type /Encoding /Differences [0";
        for (size_t code = 0; code < font.glyphs.size(); ++code) {
            d += " /g";
            put(d, static_cast<int>(code));
        }
        d += "] >>\n/CharProcs <<";
        for (size_t code = 0; code < font.glyphs.size(); ++code) {
            d += " /g";
            put(d, static_cast<int>(code));
            d += ' ';
            put(d, font.glyphs[code].procedure);
            d += " 0 R";
        }
        d += " >>\n/ToUnicode ";
        put(d, font.to_unicode_object);
        d += " 0 R >>";
        write_object(font.object, d);

        std::string map =
            "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
            "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
            "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
            "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
        std::vector<std::pair<int, uint32_t>> known;
        for (size_t code = 0; code < font.glyphs.size(); ++code) {
            const uint32_t c = font.glyphs[code].character;
            if (c != 0 && c <= 0xFFFF && (c < 0xD800 || c > 0xDFFF))
                known.emplace_back(static_cast<int>(code), c);
        }
        char line[32];
        for (size_t i = 0; i < known.size(); i += 100) {
            const size_t n = std::min<size_t>(100, known.size() - i);
            map += std::to_string(n) + " beginbfchar\n";
            for (size_t k = i; k < i + n; ++k) {
                std::snprintf(line, sizeof line, "<%02X> <%04X>\n", known[k].first,
                              static_cast<unsigned>(known[k].second));
                map += line;
            }
            map += "endbfchar\n";
        }
        map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        write_stream(font.to_unicode_object, "", map);
    }

    // ---- a page's content ------------------------------------------------------------------

    // The page in dots, y downwards from the sheet's top edge, as the page has them.
    void draw(const Page& page, std::string& out) {
        out += "0.24 0 0 -0.24 0 ";
        put(out, page.height * points_per_dot);
        out += " cm\n";
        text_ = Text{};
        hidden_ = Text{};
        std::string hidden;
        for (const Mark& m : page.marks) {
            if (m.kind == Mark::Kind::rectangle) {
                if (m.width <= 0 || m.height <= 0) continue;
                end_text(text_, out);
                const int shade = std::clamp(m.shade_percent, 0, 100);
                if (shade != 100) {
                    put(out, 1.0 - shade / 100.0);
                    out += " g ";
                }
                put(out, m.x);
                out += ' ';
                put(out, m.y);
                out += ' ';
                put(out, m.width);
                out += ' ';
                put(out, m.height);
                out += shade != 100 ? " re f 0 g\n" : " re f\n";
                continue;
            }
            if (!m.image || !well_formed(*m.image)) continue;
            if (m.character != 0 && !picture_font(m.soft_font)) {
                const Setting setting = glyph_for(m);
                if (!setting.invisible) {
                    show(setting, m, text_, out);
                    continue;
                }
                show(setting, m, hidden_, hidden);
            }
            end_text(text_, out);
            const int object = image_object(m.image);
            out += "q ";
            put(out, m.image->width);
            out += " 0 0 -";
            put(out, m.image->height);
            out += ' ';
            put(out, m.x);
            out += ' ';
            put(out, m.y + m.image->height);
            out += " cm /X";
            put(out, object);
            out += " Do Q\n";
        }
        end_text(text_, out);
        if (!hidden.empty()) {
            end_text(hidden_, hidden);
            out += "3 Tr\n";
            out += hidden;
        }
    }

    bool picture_font(int soft_font) const {
        return soft_font >= 0 && std::find(picture_fonts_.begin(), picture_fonts_.end(),
                                           soft_font) != picture_fonts_.end();
    }

    // Where the text stands: the open text object, font, and the run of glyphs being set.
    struct Text {
        bool open = false;  // BT written
        int font = -1;
        double em = 0, stretch = 0;
        bool run = false;     // a TJ array is open
        bool string = false;  // a hex string in it is open
        double x = 0, y = 0;  // where the next glyph of the run would go unmoved
    };

    void show(const Setting& s, const Mark& m, Text& t, std::string& out) {
        if (s.glyph.font < 0) return;
        const Type3Font& font = fonts_[static_cast<size_t>(s.glyph.font)];
        if (!t.open) {
            out += "BT\n";
            t = Text{};
            t.open = true;
        }
        const double x = m.pen_x, y = m.pen_y;
        const double tunit = s.em * s.stretch;  // dots across per text space unit
        if (t.font != s.glyph.font || t.em != s.em) {
            end_run(t, out);
            out += "/T";
            put(out, font.object);
            out += ' ';
            put(out, s.em);
            out += " Tf\n";
            t.font = s.glyph.font;
            t.em = s.em;
        }
        if (t.stretch != s.stretch) {
            end_run(t, out);
            put(out, s.stretch * 100);
            out += " Tz\n";
            t.stretch = s.stretch;
        }
        const double shift = (t.x - x) * 1000 / tunit;  // thousandths of text space
        if (!t.run || y != t.y || shift > 1000 || shift < -50000) {
            end_run(t, out);
            out += "1 0 0 -1 ";
            put(out, x);
            out += ' ';
            put(out, y);
            out += " Tm [";
            t.run = true;
        } else if (std::abs(shift) >= 0.5) {
            if (t.string) out += '>';
            t.string = false;
            put(out, shift);
        }
        if (!t.string) out += '<';
        t.string = true;
        static const char hex[] = "0123456789ABCDEF";
        out += hex[s.glyph.code >> 4];
        out += hex[s.glyph.code & 15];
        t.x = x + font.glyphs[static_cast<size_t>(s.glyph.code)].width * font.scale * tunit;
        t.y = y;
    }

    static void end_run(Text& t, std::string& out) {
        if (!t.run) return;
        if (t.string) out += '>';
        out += "] TJ\n";
        t.run = false;
        t.string = false;
    }

    static void end_text(Text& t, std::string& out) {
        if (!t.open) return;
        end_run(t, out);
        out += "ET\n";
        t.open = false;
    }

    PdfOutput output_;
    std::vector<int> picture_fonts_;
    uint64_t offset_ = 0;
    std::vector<uint64_t> offsets_;  // each object's place in the file, by number
    std::vector<int> page_objects_;
    z_stream zip_{};
    std::string zipped_;

    std::unordered_map<ImageKey, int, KeyHash> images_;  // image objects by their ink
    std::vector<int> image_names_;
    std::vector<Type3Font> fonts_;
    std::map<std::tuple<int, int>, int> current_fonts_;  // the font being filled, by kind
    // Outline glyphs by face, size and character.
    std::map<std::tuple<int, float, float, uint32_t>, GlyphRef> outline_glyphs_;
    // Empty glyphs that carry characters drawn as images, by em, width and character.
    std::map<std::tuple<int, int, uint32_t>, GlyphRef> invisible_glyphs_;
    // Images already looked up, by address; an entry counts while its image lives.
    struct Known {
        std::weak_ptr<const Bitmap> image;
        int object = 0;
    };
    std::unordered_map<const Bitmap*, Known> known_;
    Text text_;    // the page's visible text
    Text hidden_;  // the page's invisible text, set after everything else
};

PdfWriter::PdfWriter(PdfOutput output, std::vector<int> picture_fonts)
    : impl_(std::make_unique<Impl>(std::move(output), std::move(picture_fonts))) {}
PdfWriter::~PdfWriter() = default;
void PdfWriter::add(const Page& page) { impl_->add(page); }
int PdfWriter::pages() const { return impl_->pages(); }
bool PdfWriter::finish() { return impl_->finish(); }

int pdf_page_count(const Document& document) {
    size_t pages = 0;
    const size_t most = Limits{}.max_sheets;
    for (const Page& page : document.pages) {
        if (page.width <= 0 || page.height <= 0) continue;
        pages += static_cast<size_t>(std::clamp(page.copies, 1, max_copies));
        if (pages >= most) return static_cast<int>(most);
    }
    return static_cast<int>(pages);
}

bool pdf_bytes(const Document& document, std::vector<uint8_t>& out) {
    std::vector<uint8_t> bytes;
    PdfWriter writer(
        [&](const uint8_t* data, size_t n) { bytes.insert(bytes.end(), data, data + n); });
    for (const Page& page : document.pages) writer.add(page);
    if (!writer.finish()) return false;
    out = std::move(bytes);
    return true;
}

bool write_pdf(const Document& document, const std::string& path) {
    if (pdf_page_count(document) == 0) return false;
    auto copy = platform::ReplacementFile::begin(path);
    if (!copy) return false;
    platform::OutputFile& file = copy->file();
    PdfWriter writer([&](const uint8_t* data, size_t n) { file.write(data, n); });
    for (const Page& page : document.pages) writer.add(page);
    if (!writer.finish()) return false;
    return copy->commit();
}

}  // namespace render
