// Rendered pages as a PDF: each page at its paper size (a dot is 72/300 of a point), printed
// `copies` times. Ink goes in as one-bit image masks, each distinct image stored once however
// many marks show it, and rules as filled rectangles (grey when shaded below 100 %).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "render/page.h"

namespace render {

// A page is printed at most this many times, as a PCL printer does.
constexpr int max_copies = 999;

// The PDF's bytes; false (out unchanged) when the document has no page or cairo fails.
// Pages beyond Limits::max_pages, copies counted, are left out.
bool pdf_bytes(const Document& document, std::vector<uint8_t>& out);

// Writes the PDF safely over path (a fresh copy renamed over the old file, which stays as it
// was on any failure). False when the document has no page or the file cannot be written.
bool write_pdf(const Document& document, const std::string& path);

}  // namespace render
