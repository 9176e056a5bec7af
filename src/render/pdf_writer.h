// Rendered pages as a PDF: each page at its paper size (a dot is 72/300 of a point), printed
// `copies` times. Ink goes in as one-bit image masks, each distinct image stored once however
// many marks show it, and rules as filled rectangles (grey when shaded below 100 %).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "render/page.h"

namespace render {

// A page is printed at most this many times, as a PCL printer does.
constexpr int max_copies = 999;

// Called before page `page` (1..pages, copies counted) goes into the PDF; false stops the
// writing, which then fails with nothing made.
using PdfProgress = std::function<bool(int page, int pages)>;

// The number of pages the PDF of the document holds, copies counted.
int pdf_page_count(const Document& document);

// The PDF's bytes; false (out unchanged) when the document has no page, cairo fails or
// progress stopped it. Pages beyond Limits::max_pages, copies counted, are left out.
bool pdf_bytes(const Document& document, std::vector<uint8_t>& out,
               const PdfProgress& progress = {});

// Writes the PDF safely over path (a fresh copy renamed over the old file, which stays as it
// was on any failure or stop). False when the document has no page, the file cannot be
// written or progress stopped it.
bool write_pdf(const Document& document, const std::string& path, const PdfProgress& progress = {});

}  // namespace render
