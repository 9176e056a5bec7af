// Pages as a PCL laser printer lays them down, read back from the byte stream the program
// sends. Pure work: no screen, no printer. The preview, the PDF writer and `--render` all draw
// from these pages, so what they show is what the printer prints.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace render {

constexpr int dots_per_inch = 300;

// A one-bit picture, row after row, each row `stride` bytes, most significant bit leftmost,
// a set bit is ink.
struct Bitmap {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<uint8_t> bits;

    Bitmap() = default;
    Bitmap(int w, int h);          // all paper; negative sizes give an empty bitmap
    bool ink(int x, int y) const;  // false outside the bitmap
    void set(int x, int y);        // nothing outside the bitmap
};

// One thing put on a page, in the order the printer put it there. Images (glyphs, raster
// pictures) are shared by every mark that shows the same image, so a writer can keep each
// distinct image once however often it is printed.
struct Mark {
    enum class Kind { image, rectangle };
    Kind kind = Kind::rectangle;
    int x = 0;  // top left corner on the sheet, dots
    int y = 0;
    int width = 0;  // rectangles; an image mark's size is its image's
    int height = 0;
    int shade_percent = 100;  // rectangles: 100 is solid black, less a grey fill
    std::shared_ptr<const Bitmap> image;
    // An image that prints a character: what it stands for and how it was set, so that a PDF
    // carries it as text.
    uint32_t character = 0;  // Unicode; 0 for no character
    int pen_x = 0;           // the pen on the baseline before the character, sheet dots
    int pen_y = 0;
    float advance = 0;  // the pen's move after it, dots
    // A printer font's character, whole: the face that draws it (its outline may stand for
    // the image) and the face's size, dots across and high. -1 when only the image will do.
    int face = -1;
    float em_x = 0;
    float em_y = 0;
    // A downloaded font's character: the font's ID as the job selected it. -1 for the printer's
    // own fonts.
    int soft_font = -1;
};

// A printed sheet, whole (not only the printable area), seen the way the page was printed: a
// landscape page is wider than it is high.
struct Page {
    int width = 0;      // dots
    int height = 0;     // dots
    std::string paper;  // "Letter", "Legal", "A4", "Com-10", "Monarch", "C5", "DL", ...
    bool landscape = false;
    int copies = 1;    // the printer prints the page this many times
    int origin_x = 0;  // where PCL's (0, 0) lay on the sheet: the logical page's left edge
    int origin_y = 0;  // and the top margin, dots
    std::vector<Mark> marks;
};

// Bounds that keep an untrusted stream from costing without end: each is far above what the
// program's largest job (a run of 65,534 envelopes, each with four pictures) needs, and
// together they keep any job of up to 256 MB to seconds of work and well under 1 GB.
struct Limits {
    std::size_t max_sheets = 6'600'000;             // sheets printed, each page's copies counted
    std::size_t max_marks = 64'000'000;             // over the whole document
    std::size_t max_page_marks = 1'000'000;         // on one page: what a page holds at once
    std::size_t max_ink_dots = 1'000'000'000'000;   // marks' area over the document, dots
    std::size_t max_image_bytes = 256u << 20;       // glyph and raster images held at once
    std::size_t max_made_image_bytes = 512u << 20;  // images made over the whole document
    std::size_t max_executed_bytes = 1u << 30;      // bytes read, macro replays included
};

// The bound that stopped a reading.
enum class Bound { none, sheets, marks, page_marks, ink, images_held, images_made, bytes_read };

// What a bound stands for, with its figure: "100000 sheets", "1000000 marks on one page" ...
std::string describe_bound(Bound bound, const Limits& limits);

struct Document {
    std::vector<Page> pages;
    int skipped_commands = 0;  // well-formed commands that change nothing we draw
    // Marks that lay wholly or partly where the printer prints nothing (off the logical page;
    // characters also off the printable area), and were cut there.
    int clipped_marks = 0;
    bool limit_reached = false;  // a Limits bound stopped the reading early
    Bound bound = Bound::none;   // which one
    // What the reading cost, counted as the bounds count it.
    std::size_t sheets = 0;
    std::size_t marks = 0;
    std::size_t ink_dots = 0;
    std::size_t made_image_bytes = 0;
    std::size_t executed_bytes = 0;
};

// Reads a whole PCL job (or several jobs one after another) into its printed pages. Never
// reads or writes outside its buffers, whatever the bytes say.
Document render_pcl(std::span<const uint8_t> job, const Limits& limits = {});

// A job read as its bytes arrive: each page is handed on as soon as it comes out, so that the
// memory held does not grow with the job. The pages and counts are those render_pcl gives for
// the same bytes, however they are split.
class PclStream {
public:
    using PageSink = std::function<void(Page&& page)>;
    explicit PclStream(PageSink sink, const Limits& limits = {});
    ~PclStream();
    PclStream(const PclStream&) = delete;
    PclStream& operator=(const PclStream&) = delete;

    // Reads what the bytes complete; a command cut by their end waits for the next ones.
    void feed(std::span<const uint8_t> bytes);
    // The stream ends: what is left is read (a cut command is dropped, as the printer does)
    // and the last page comes out. Returns the counts; pages stays empty (they went to sink).
    Document finish();

private:
    class Reader;
    std::unique_ptr<Reader> reader_;
};

// The page's ink as a one-bit bitmap of the whole sheet; marks off the sheet are clipped.
Bitmap rasterize(const Page& page);

// The part of the bitmap from (x, y), width by height dots; beyond the bitmap is paper.
Bitmap cut_bitmap(const Bitmap& image, int x, int y, int width, int height);

// The page made of the part of the sheet from (x, y), width by height dots: what lies there,
// moved so that the cut's corner is the new page's; marks wholly outside it are left out. The
// cut may reach past the sheet, where there is no ink.
Page cut_page(const Page& page, int x, int y, int width, int height);

}  // namespace render
