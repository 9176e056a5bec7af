// What poppler's tools read from a PDF file: the page count, each page's size in points, the
// image objects it draws, and a page rasterized at 300 dpi.
#pragma once
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "render/page.h"

// The standard output of a test's own command line (the paths in it are quoted).
inline std::string command_output(const std::string& command) {
    std::string out;
    if (std::FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

struct PdfInfo {
    bool opened = false;  // pdfinfo read the file
    int pages = 0;
    std::vector<std::pair<int, int>> sizes;  // width x height, whole points, page by page
    std::vector<std::pair<double, double>> exact_sizes;  // the same, as pdfinfo gives them
};

inline PdfInfo pdf_info(const std::string& path) {
    PdfInfo info;
    std::istringstream lines(command_output("pdfinfo -f 1 -l 100000 '" + path + "' 2>/dev/null"));
    for (std::string line; std::getline(lines, line);) {
        double w = 0, h = 0;
        int n = 0;
        if (std::sscanf(line.c_str(), "Pages: %d", &n) == 1) {
            info.opened = true;
            info.pages = n;
        } else if (std::sscanf(line.c_str(), "Page %d size: %lf x %lf", &n, &w, &h) == 3) {
            info.sizes.emplace_back(static_cast<int>(w + 0.5), static_cast<int>(h + 0.5));
            info.exact_sizes.emplace_back(w, h);
        }
    }
    return info;
}

// The distinct image objects the pages draw, and how many of them are one-bit stencil masks.
struct PdfImages {
    int draws = 0;
    std::set<std::string> objects;
    int stencils = 0;
};

inline PdfImages pdf_images(const std::string& path) {
    PdfImages found;
    std::istringstream lines(command_output("pdfimages -list '" + path + "' 2>/dev/null"));
    std::string line;
    std::getline(lines, line);  // the heading
    std::getline(lines, line);  // the rule under it
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string page, num, type, width, height, color, comp, bpc, enc, interp, object, id;
        if (!(fields >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc >>
              interp >> object >> id))
            continue;
        ++found.draws;
        if (found.objects.insert(object + " " + id).second && type == "stencil") ++found.stencils;
    }
    return found;
}

// A page of the PDF as 300-dpi dots (a set bit is ink). Read at 600 dpi, each dot by the lower
// right pixel of its four: poppler widens the ink of an image mask by a pixel at its far edges.
// An empty bitmap when the page cannot be read; dir holds the picture poppler writes.
inline render::Bitmap pdf_page_dots(const std::string& pdf, int page_number,
                                    const std::string& dir) {
    const std::string base = dir + "sheet";
    command_output("pdftoppm -r 600 -mono -f " + std::to_string(page_number) + " -l " +
                   std::to_string(page_number) + " -singlefile '" + pdf + "' '" + base + "'");
    std::ifstream in(base + ".pbm", std::ios::binary);
    std::string magic;
    int width = 0, height = 0;
    in >> magic >> width >> height;
    in.get();
    const std::vector<uint8_t> bits{std::istreambuf_iterator<char>(in), {}};
    const int stride = (width + 7) / 8;
    if (magic != "P4" || bits.size() < static_cast<size_t>(stride) * height) return {};
    render::Bitmap dots(width / 2, height / 2);
    for (int y = 1; y < height; y += 2)
        for (int x = 1; x < width; x += 2)
            if (bits[static_cast<size_t>(y) * stride + x / 8] & (0x80 >> (x % 8)))
                dots.set(x / 2, y / 2);
    return dots;
}
