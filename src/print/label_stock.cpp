#include "print/label_stock.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/disk.h"
#include "print/mail_list_run.h"

namespace {

constexpr double dots_per_point = 300.0 / 72.0;
// The printer cannot put ink nearer than this to the sheet's top and bottom edges.
constexpr int unprintable_edge = 50;
// The least inner margin of a label: printers place a sheet to about a millimetre.
constexpr double least_margin = 300.0 / 16;
// The built-in sheet: its labels' size and the margin kept at their right and bottom.
constexpr int built_in_width = 849;
constexpr int built_in_height = 300;
constexpr int built_in_margin = 19;
// Bounds far above any real stock, so that a careless or hostile template file costs little:
// a length (a hundred inches), labels on one sheet, and a template file's size.
constexpr double longest_length = 100 * 300.0;
constexpr int most_labels_per_sheet = 10000;
constexpr long long largest_template_file = 4 << 20;

constexpr LabelPaper papers[] = {
    {"US-Letter", "US Letter", 2, 2550, 3300, 75},
    {"A4", "A4", 26, 2480, 3507, 71},
    {"US-Legal", "US Legal", 3, 2550, 4200, 75},
    {"US-Executive", "US Executive", 1, 2175, 3150, 75},
    {"A3", "A3", 27, 3507, 4960, 71},
};

bool same_text_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// An attribute's text; empty when the element has none.
std::string attribute(xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value) return {};
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

bool named(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE &&
           std::string_view(reinterpret_cast<const char*>(node->name)) == name;
}

std::optional<double> length_attribute(xmlNode* node, const char* name) {
    return label_length_dots(attribute(node, name));
}

std::optional<int> count_attribute(xmlNode* node, const char* name) {
    const std::string text = attribute(node, name);
    int n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size() || n < 1 || n > 1000) return {};
    return n;
}

// A template's rectangle: size, margin and layouts; false when something is missing or odd.
bool read_rectangle(xmlNode* rect, LabelStock& stock) {
    const auto width = length_attribute(rect, "width");
    const auto height = length_attribute(rect, "height");
    if (!width || !height || *width <= 0 || *height <= 0) return false;
    stock.width = *width;
    stock.height = *height;
    stock.margin = least_margin;
    for (xmlNode* child = rect->children; child; child = child->next) {
        if (named(child, "Markup-margin")) {
            if (const auto size = length_attribute(child, "size"))
                stock.margin = std::max(least_margin, *size);
        } else if (named(child, "Layout")) {
            LabelLayout layout;
            const auto nx = count_attribute(child, "nx");
            const auto ny = count_attribute(child, "ny");
            // An empty offset is 0, as gLabels reads it.
            const auto x0 = attribute(child, "x0").empty() ? std::optional<double>(0)
                                                           : length_attribute(child, "x0");
            const auto y0 = attribute(child, "y0").empty() ? std::optional<double>(0)
                                                           : length_attribute(child, "y0");
            // One label across or down needs no distance.
            const auto dx = nx == 1 ? std::optional<double>(0) : length_attribute(child, "dx");
            const auto dy = ny == 1 ? std::optional<double>(0) : length_attribute(child, "dy");
            if (!nx || !ny || !x0 || !y0 || !dx || !dy) return false;
            layout = {*nx, *ny, *x0, *y0, dx.value_or(0), dy.value_or(0)};
            stock.layouts.push_back(layout);
        }
    }
    long long labels = 0;
    for (const LabelLayout& l : stock.layouts) labels += static_cast<long long>(l.nx) * l.ny;
    return !stock.layouts.empty() && labels <= most_labels_per_sheet;
}

// Parts compare as their readers expect: "5160" before "15160", "L7160" before "L7160A".
bool part_before(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool da = std::isdigit(static_cast<unsigned char>(a[i]));
        const bool db = std::isdigit(static_cast<unsigned char>(b[j]));
        if (da && db) {
            size_t ei = i, ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
            const std::string_view na = std::string_view(a).substr(i, ei - i);
            const std::string_view nb = std::string_view(b).substr(j, ej - j);
            const size_t za = na.find_first_not_of('0'), zb = nb.find_first_not_of('0');
            const std::string_view ta = za == std::string_view::npos ? "" : na.substr(za);
            const std::string_view tb = zb == std::string_view::npos ? "" : nb.substr(zb);
            if (ta.size() != tb.size()) return ta.size() < tb.size();
            if (ta != tb) return ta < tb;
            i = ei;
            j = ej;
            continue;
        }
        const int ca = std::toupper(static_cast<unsigned char>(a[i]));
        const int cb = std::toupper(static_cast<unsigned char>(b[j]));
        if (ca != cb) return ca < cb;
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

bool stock_before(const LabelStock& a, const LabelStock& b) {
    for (size_t i = 0; i < std::min(a.brand.size(), b.brand.size()); ++i) {
        const int ca = std::toupper(static_cast<unsigned char>(a.brand[i]));
        const int cb = std::toupper(static_cast<unsigned char>(b.brand[i]));
        if (ca != cb) return ca < cb;
    }
    if (a.brand.size() != b.brand.size()) return a.brand.size() < b.brand.size();
    return part_before(a.part, b.part);
}

std::unique_ptr<LabelLibrary>& library_slot() {
    static std::unique_ptr<LabelLibrary> library;
    return library;
}

// The labels of a sheet in the order they are filled: down the columns for the built-in
// stock; otherwise as gLabels numbers them, row by row from the top, each row from the left.
struct Corner {
    double x, y;
};
std::vector<Corner> corners_of(const LabelStock& stock) {
    std::vector<Corner> corners;
    for (const LabelLayout& l : stock.layouts)
        for (int iy = 0; iy < l.ny; ++iy)
            for (int ix = 0; ix < l.nx; ++ix)
                corners.push_back({l.x0 + ix * l.dx, l.y0 + iy * l.dy});
    std::stable_sort(corners.begin(), corners.end(), [](const Corner& a, const Corner& b) {
        if (std::abs(a.y - b.y) > 0.5) return a.y < b.y;
        return a.x < b.x;
    });
    return corners;
}

}  // namespace

const LabelPaper* label_paper_by_id(std::string_view id) {
    for (const LabelPaper& p : papers)
        if (same_text_ignoring_case(p.id, id)) return &p;
    return nullptr;
}

const LabelPaper* label_paper_by_size(double width, double height) {
    constexpr double millimetre = 300 / 25.4;
    for (const LabelPaper& p : papers)
        if (std::abs(p.width - width) < millimetre && std::abs(p.height - height) < millimetre)
            return &p;
    return nullptr;
}

std::string LabelStock::name() const { return built_in ? "" : brand + " " + part; }

int LabelStock::count() const {
    int n = 0;
    for (const LabelLayout& l : layouts) n += l.nx * l.ny;
    return n;
}

const LabelStock& built_in_label_stock() {
    static const LabelStock stock = [] {
        LabelStock s;
        s.brand = "TARVINEL";
        s.part = "30-UP";
        s.description = "Standard mailing labels (30 per page)";
        s.paper = &papers[0];
        s.width = built_in_width;
        s.height = built_in_height;
        s.margin = built_in_margin;
        s.layouts = {{label_columns, labels_per_column, 0, 0, built_in_width, built_in_height}};
        s.built_in = true;
        return s;
    }();
    return stock;
}

std::optional<double> label_length_dots(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    size_t unit_at = text.size();
    while (unit_at > 0 && std::isalpha(static_cast<unsigned char>(text[unit_at - 1]))) --unit_at;
    const std::string number(text.substr(0, unit_at));
    const std::string_view unit = text.substr(unit_at);
    if (number.empty() || number.find_first_not_of("0123456789.-+eE") != std::string::npos)
        return {};
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    if (end != number.c_str() + number.size() || !std::isfinite(value)) return {};
    double points_per_unit = 0;
    if (unit.empty() || unit == "pt") {
        points_per_unit = 1;
    } else if (unit == "in") {
        points_per_unit = 72;
    } else if (unit == "mm") {
        points_per_unit = 72 / 25.4;
    } else if (unit == "cm") {
        points_per_unit = 72 / 2.54;
    } else if (unit == "pc") {
        points_per_unit = 12;
    } else {
        return {};
    }
    // Finite in the file is not enough: 1e308in is no length once it is in dots.
    const double dots = value * points_per_unit * dots_per_point;
    if (!std::isfinite(dots) || std::abs(dots) > longest_length) return {};
    return dots;
}

TemplateFile read_label_templates(std::string_view xml) {
    TemplateFile file;
    const std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "templates.xml", nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    if (!doc) return file;
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || !named(root, "Glabels-templates")) return file;
    for (xmlNode* t = root->children; t; t = t->next) {
        if (!named(t, "Template")) continue;
        LabelStock stock;
        stock.brand = attribute(t, "brand");
        stock.part = attribute(t, "part");
        if (stock.brand.empty() || stock.part.empty()) continue;
        stock.description = attribute(t, "_description");
        if (stock.description.empty()) stock.description = attribute(t, "description");
        const std::string equiv = attribute(t, "equiv");
        if (!equiv.empty()) {
            file.equivalents.emplace_back(std::move(stock), equiv);
            continue;
        }
        xmlNode* rect = nullptr;
        bool other_shape = false;
        for (xmlNode* c = t->children; c; c = c->next) {
            if (named(c, "Label-rectangle"))
                rect = c;
            else if (c->type == XML_ELEMENT_NODE &&
                     std::string_view(reinterpret_cast<const char*>(c->name)).starts_with("Label-"))
                other_shape = true;
        }
        if (!rect || other_shape) continue;
        ++file.rectangles;
        const std::string size = attribute(t, "size");
        if (size == "Other") {
            const auto w = length_attribute(t, "width");
            const auto h = length_attribute(t, "height");
            if (w && h) stock.paper = label_paper_by_size(*w, *h);
        } else {
            stock.paper = label_paper_by_id(size);
        }
        if (!stock.paper) continue;
        if (!read_rectangle(rect, stock)) {
            ++file.refused;
            continue;
        }
        file.stocks.push_back(std::move(stock));
    }
    return file;
}

std::vector<LabelStock> resolve_equivalents(std::vector<TemplateFile> files) {
    std::vector<LabelStock> stocks;
    for (TemplateFile& f : files)
        for (LabelStock& s : f.stocks) stocks.push_back(std::move(s));
    // Each equivalent is resolved once, following its chain of parts to a template with a
    // geometry (a chain that ends nowhere or comes round again is dropped): linear in the
    // number of templates, whatever order the files list them in.
    const auto key = [](const std::string& brand, const std::string& part) {
        return brand + '\n' + part;
    };
    std::unordered_map<std::string, size_t> with_geometry;
    for (size_t i = 0; i < stocks.size(); ++i)
        with_geometry.emplace(key(stocks[i].brand, stocks[i].part), i);
    std::unordered_map<std::string, const std::pair<LabelStock, std::string>*> equivalent;
    for (TemplateFile& f : files)
        for (const auto& e : f.equivalents)
            equivalent.emplace(key(e.first.brand, e.first.part), &e);
    // The stock each equivalent resolves to, by key; nullopt once known to resolve to none.
    std::unordered_map<std::string, std::optional<LabelStock>> resolved;
    for (const auto& [start, first] : equivalent) {
        if (resolved.count(start)) continue;
        std::vector<std::string> chain;  // keys met, from start towards the base
        std::unordered_set<std::string> met;
        std::optional<LabelStock> base;
        std::string at = start;
        for (;;) {
            if (auto r = resolved.find(at); r != resolved.end()) {
                base = r->second;
                break;
            }
            if (auto g = with_geometry.find(at); g != with_geometry.end()) {
                base = stocks[g->second];
                break;
            }
            const auto e = equivalent.find(at);
            if (e == equivalent.end() || !met.insert(at).second) break;  // nowhere, or a circle
            chain.push_back(at);
            at = key(e->second->first.brand, e->second->second);
        }
        // Back along the chain: each part takes the geometry and, without its own, the
        // description of the part it equals.
        for (auto k = chain.rbegin(); k != chain.rend(); ++k) {
            const LabelStock& own = equivalent.at(*k)->first;
            if (base) {
                LabelStock copy = *base;
                copy.part = own.part;
                if (!own.description.empty()) copy.description = own.description;
                base = std::move(copy);
            }
            resolved[*k] = base;
        }
    }
    for (TemplateFile& f : files)
        for (const auto& e : f.equivalents)
            if (const auto& r = resolved[key(e.first.brand, e.first.part)]; r) stocks.push_back(*r);
    std::stable_sort(stocks.begin(), stocks.end(), stock_before);
    // A part listed twice (in two files) is offered once.
    stocks.erase(std::unique(stocks.begin(), stocks.end(),
                             [](const LabelStock& a, const LabelStock& b) {
                                 return a.brand == b.brand && a.part == b.part;
                             }),
                 stocks.end());
    return stocks;
}

std::string label_templates_directory() {
    if (const char* dir = std::getenv("TARVINEL_LABEL_TEMPLATES"); dir && *dir) {
        std::string d = dir;
        if (d.back() != '/') d += '/';
        return d;
    }
    return "/usr/share/libglabels-3.0/templates/";
}

LabelLibrary read_label_library(const std::string& directory) {
    LabelLibrary library;
    library.stocks.push_back(built_in_label_stock());
    std::vector<TemplateFile> files;
    // What was refused is said, naming the first file it came from.
    int refused = 0, refusing_files = 0;
    std::string refused_from;
    for (const platform::DirEntry& e : platform::find_files(directory, "*-templates.xml")) {
        if (e.is_directory) continue;
        if (platform::file_length(directory + e.name) > largest_template_file) {
            if (library.refused.empty()) library.refused = e.name + " IS OVER 4 MB: NOT READ";
            continue;
        }
        std::vector<uint8_t> bytes;
        if (!platform::read_file(directory + e.name, bytes)) continue;
        files.push_back(read_label_templates(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
        if (files.back().refused == 0) continue;
        if (refusing_files++ == 0) refused_from = e.name;
        refused += files.back().refused;
    }
    if (refused > 0 && library.refused.empty())
        library.refused = std::to_string(refused) + " TEMPLATE" + (refused == 1 ? "" : "S") +
                          " REFUSED IN " + refused_from + (refusing_files > 1 ? " AND OTHERS" : "");
    std::vector<LabelStock> stocks = resolve_equivalents(std::move(files));
    if (stocks.empty()) {
        // Template files that were there but refused are no missing package.
        library.note = !library.refused.empty()
                           ? library.refused
                           : "MORE LABEL STOCKS: INSTALL THE PACKAGE glabels-data";
        return library;
    }
    for (LabelStock& s : stocks) library.stocks.push_back(std::move(s));
    return library;
}

const LabelLibrary& label_library() {
    auto& slot = library_slot();
    if (!slot)
        slot = std::make_unique<LabelLibrary>(read_label_library(label_templates_directory()));
    return *slot;
}

void forget_label_library() { library_slot().reset(); }

const LabelStock* find_label_stock(const LabelLibrary& library, std::string_view name) {
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    for (const LabelStock& s : library.stocks) {
        if (s.built_in ? name.empty() : same_text_ignoring_case(s.name(), name)) return &s;
    }
    return nullptr;
}

namespace {

// A library label's place from its corner on the sheet.
void place_at_corner(const LabelStock& stock, Corner c, int horizontal_adjust, int vertical_adjust,
                     LabelSpot& spot) {
    const int logical_left = stock.paper ? stock.paper->logical_left : 75;
    spot.x = static_cast<int>(std::lround(c.x)) - logical_left + vertical_adjust;
    spot.y = static_cast<int>(std::lround(c.y)) + horizontal_adjust;
    spot.width = static_cast<int>(std::floor(stock.width));
    spot.height = static_cast<int>(std::floor(stock.height));
    spot.text_x = std::max(0, spot.x + static_cast<int>(std::ceil(stock.margin - 1e-6)));
}

}  // namespace

LabelSpot label_spot(const LabelStock& stock, uint64_t index, int horizontal_adjust,
                     int vertical_adjust) {
    LabelSpot spot{};
    if (stock.built_in) {
        const LabelPlace p = label_place(static_cast<uint32_t>(index % labels_per_page),
                                         horizontal_adjust, vertical_adjust);
        spot.page = static_cast<uint32_t>(index / labels_per_page);
        spot.x = built_in_width * p.column + 30 + vertical_adjust;
        spot.y = p.y;
        spot.width = built_in_width;
        spot.height = built_in_height;
        spot.text_x = p.x;
        return spot;
    }
    // The corners in filling order are worked out once for a run of labels on one stock.
    static std::vector<LabelLayout> layouts_of_corners;
    static std::vector<Corner> corners;
    if (corners.empty() || layouts_of_corners != stock.layouts) {
        corners = corners_of(stock);
        layouts_of_corners = stock.layouts;
    }
    const uint64_t per_sheet = std::max<uint64_t>(1, corners.size());
    spot.page = static_cast<uint32_t>(index / per_sheet);
    const Corner c = corners.empty() ? Corner{0, 0} : corners[index % per_sheet];
    place_at_corner(stock, c, horizontal_adjust, vertical_adjust, spot);
    return spot;
}

int label_leftmost_text_x(const LabelStock& stock, int horizontal_adjust, int vertical_adjust) {
    int leftmost = std::numeric_limits<int>::max();
    if (stock.built_in) {
        for (uint64_t i = 0; i < labels_per_page; ++i)
            leftmost =
                std::min(leftmost, label_spot(stock, i, horizontal_adjust, vertical_adjust).text_x);
        return leftmost;
    }
    for (const LabelLayout& l : stock.layouts) {
        if (l.nx <= 0 || l.ny <= 0) continue;
        LabelSpot spot{};
        place_at_corner(stock, {std::min(l.x0, l.x0 + (l.nx - 1) * l.dx), l.y0}, horizontal_adjust,
                        vertical_adjust, spot);
        leftmost = std::min(leftmost, spot.text_x);
    }
    return leftmost == std::numeric_limits<int>::max() ? 0 : leftmost;
}

LabelBox label_box(const LabelStock& stock, const LabelSpot& spot) {
    const LabelPaper& paper = stock.paper ? *stock.paper : papers[0];
    const int margin = static_cast<int>(std::ceil(stock.margin - 1e-6));
    const int page_right = paper.width - 2 * paper.logical_left;  // the logical page's width
    const int page_bottom = paper.height - unprintable_edge;
    LabelBox box{};
    box.text_left = spot.text_x - spot.x;
    box.first_drop = stock.built_in ? 32 : 0;
    box.top_margin = std::max(stock.built_in ? 0 : margin, unprintable_edge - spot.y);
    const int right = std::min(spot.x + spot.width - margin, page_right);
    box.usable_width = std::max(0, right - spot.text_x);
    box.usable_bottom = std::min(spot.height - margin, page_bottom - spot.y);
    return box;
}

int label_font_ascent(double points) {
    return static_cast<int>(std::ceil(points * dots_per_point * 0.76 - 0.01));
}

int label_font_descent(double points) {
    return static_cast<int>(std::ceil(points * dots_per_point * 0.236 - 0.01));
}

LabelFit fit_label(const LabelBox& box, const std::vector<std::string>& lines) {
    LabelFit fit;
    std::vector<int> lengths;
    int longest = 0;
    for (const std::string& line : lines) {
        const size_t end = line.find_last_not_of(' ');
        lengths.push_back(end == std::string::npos ? 0 : static_cast<int>(end + 1));
        longest = std::max(longest, lengths.back());
    }
    const int n = static_cast<int>(lines.size());
    auto points_of = [](double cpi) {
        return cpi == label_normal_cpi ? 10.0 : std::round(120.0 / cpi * 100) / 100;
    };
    auto drop_of = [&](double cpi) {
        return box.first_drop != 0 && cpi == label_normal_cpi
                   ? box.first_drop
                   : box.top_margin + label_font_ascent(points_of(cpi));
    };
    // The line spacing that puts n lines in the box at that pitch; 0 when none does.
    auto spacing_at = [&](double cpi) {
        const double points = points_of(cpi);
        const int room = box.usable_bottom - drop_of(cpi) - label_font_descent(points);
        if (room < 0) return 0;
        if (n <= 1) return label_normal_line_pitch;
        const int pitch = std::min(label_normal_line_pitch, room / (n - 1));
        const int least = label_font_ascent(points) + label_font_descent(points);
        return pitch >= least ? pitch : 0;
    };

    double cpi = label_normal_cpi;
    if (longest * 300.0 / cpi > box.usable_width && box.usable_width > 0) {
        const double wanted = std::ceil(longest * 300.0 / box.usable_width * 100 - 1e-9) / 100;
        cpi = std::min(label_smallest_cpi, std::max(cpi, wanted));
    }
    int pitch = spacing_at(cpi);
    // Too tall even at the closest spacing: a smaller font lets the lines come closer.
    while (pitch == 0 && cpi < label_smallest_cpi) {
        cpi = std::min(label_smallest_cpi, std::round((cpi + 0.25) * 100) / 100);
        pitch = spacing_at(cpi);
    }
    fit.cpi = cpi;
    fit.points = points_of(cpi);
    fit.first_baseline = drop_of(cpi);
    const int descent = label_font_descent(fit.points);
    if (pitch == 0) {
        // Only the lines that fit at the closest spacing are printed.
        pitch = label_font_ascent(fit.points) + descent;
        const int room = box.usable_bottom - fit.first_baseline - descent;
        fit.lines = room < 0 ? 0 : std::min(n, 1 + room / pitch);
    } else {
        fit.lines = n;
    }
    fit.line_pitch = pitch;
    const int per_line = static_cast<int>(std::floor(box.usable_width * cpi / 300.0 + 1e-9));
    for (int i = 0; i < fit.lines; ++i) {
        fit.kept.push_back(std::min(lengths[static_cast<size_t>(i)], std::max(0, per_line)));
        if (fit.kept.back() < lengths[static_cast<size_t>(i)]) fit.cut = true;
    }
    for (int i = fit.lines; i < n; ++i)
        if (lengths[static_cast<size_t>(i)] > 0) fit.cut = true;
    return fit;
}
