#include "print/label_templates.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace {

// The least inner margin of a label: printers place a sheet to about a millimetre.
constexpr double least_margin = 300.0 / 16;
// Bounds far above any real stock, so that a careless or hostile template file costs little:
// a length (a hundred inches) and labels on one sheet.
constexpr double longest_length = 100 * 300.0;
constexpr int most_labels_per_sheet = 10000;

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

}  // namespace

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
    const double dots = value * points_per_unit * label_dots_per_point;
    if (!std::isfinite(dots) || std::abs(dots) > longest_length) return {};
    return dots;
}

TemplateFile read_label_templates(std::string_view xml) {
    TemplateFile file;
    const std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "templates.xml", nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    file.damaged = true;
    if (!doc) return file;
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || !named(root, "Glabels-templates")) return file;
    file.damaged = false;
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
