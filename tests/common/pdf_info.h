// What poppler's tools read from a PDF file: the page count, each page's size in points, the
// image objects it draws, and a page rasterized at 300 dpi.
#pragma once
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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
