// Rendered pages as a PDF: each page at its paper size (a dot is 72/300 of a point), printed
// `copies` times. Characters go in as text that can be searched and copied: a printer font's
// in the outlines of the face that draws it, a downloaded font's as its own images (fonts of
// the glyphs used only, each glyph stored once). Other images go in as one-bit image masks,
// each distinct image stored once however many marks show it, and rules as filled rectangles
// (grey when shaded below 100 %). Pages are written as they are given, so a long document
// costs no more memory than its distinct glyphs and images.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/page.h"

namespace render {

// A page is printed at most this many times, as a PCL printer does.
constexpr int max_copies = 999;

// Where the PDF's bytes go, in order.
using PdfOutput = std::function<void(const uint8_t* data, size_t length)>;

class PdfWriter {
public:
    // picture_fonts: downloaded fonts, by ID, whose characters are drawings rather than letters
    // (a bar-code font); their characters go in as their images only, with no text.
    explicit PdfWriter(PdfOutput output, std::vector<int> picture_fonts = {});
    ~PdfWriter();
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    // The page goes out now, `copies` times; a sheet without a size is left out, and so are
    // pages beyond Limits::max_sheets, copies counted.
    void add(const Page& page);
    int pages() const;
    // The rest of the file: fonts, the page tree, the cross-reference table. False, with the
    // PDF unfinished, when it holds no page.
    bool finish();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// The number of pages the PDF of the document holds, copies counted.
int pdf_page_count(const Document& document);

// The PDF's bytes; false (out unchanged) when the document has no page.
bool pdf_bytes(const Document& document, std::vector<uint8_t>& out);

// Writes the PDF safely over path (a fresh copy renamed over the old file, which stays as it
// was on any failure). False when the document has no page or the file cannot be written.
bool write_pdf(const Document& document, const std::string& path);

}  // namespace render
