// Reading the template files of the gLabels template library as Debian installs it (package
// glabels-data): their rectangular templates become label stocks. Pure work on the files'
// text; the library's folder and the stocks read from it are print/label_library's.
//
// State owned here: none.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "print/label_stock.h"

// A gLabels length as dots: a number and a unit "pt", "in", "mm", "cm" or "pc" (no unit:
// points). Nothing for a malformed text.
std::optional<double> label_length_dots(std::string_view text);

// The templates of one library file's text, in file order. Rectangular templates on a paper the
// printer can be sent are kept; `equiv` entries are kept unresolved (no layouts, `equiv` set in
// the description) for resolve_equivalents. Round, CD and other shapes are left out. A file
// that is not a template file gives none.
struct TemplateFile {
    std::vector<LabelStock> stocks;
    std::vector<std::pair<LabelStock, std::string>> equivalents;  // a stock and the part it equals
    int rectangles = 0;                                           // rectangular templates read
    int refused = 0;       // rectangles refused: a length out of bounds, too many labels, ...
    bool damaged = false;  // not well-formed XML, or no template library at its root
};
TemplateFile read_label_templates(std::string_view xml);
// Every equivalent gets the geometry of the part it names (same brand); those naming no kept
// stock are dropped. Then sorted by brand and part, numbers in parts in number order.
std::vector<LabelStock> resolve_equivalents(std::vector<TemplateFile> files);
