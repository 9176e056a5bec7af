/*
 * Builds the list of label stocks: the built-in stock, followed by those read from the template
 * XML files of one folder. The program's copy lives in a function-local static slot, which
 * label_library fills on its first call and forget_label_library empties. read_label_library reads
 * each file, keeps one message about what was left out, resolves the files into stocks, and sets a
 * note when none result. find_label_stock looks a name up in the finished list.
 */
#include "print/label_library.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/disk.h"
#include "print/label_templates.h"

namespace {

// A template file larger than this is not read: no real one comes near it.
constexpr long long largest_template_file = 4 << 20;

std::unique_ptr<LabelLibrary>& library_slot() {
    static std::unique_ptr<LabelLibrary> library;
    return library;
}

}  // namespace

std::string label_templates_directory() {
    // An empty variable counts as unset. The folder it names gets a trailing slash, so file names
    // can be appended to it directly.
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
            // Only the first problem met is reported; later problems leave library.refused as it
            // is.
            if (library.refused.empty()) library.refused = e.name + " IS OVER 4 MB: NOT READ";
            continue;
        }
        std::vector<uint8_t> bytes;
        if (!platform::read_file(directory + e.name, bytes)) {
            if (library.refused.empty()) library.refused = e.name + " CANNOT BE READ";
            continue;
        }
        // A damaged file is still added to the list passed to resolve_equivalents.
        files.push_back(read_label_templates(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
        if (files.back().damaged && library.refused.empty())
            library.refused = e.name + " IS NO TEMPLATE FILE: NOT READ";
        if (files.back().refused == 0) continue;
        if (refusing_files++ == 0) refused_from = e.name;
        refused += files.back().refused;
    }
    // The refused count is reported only when no file-level problem was. Example: 3 templates
    // refused in one file and 2 in another give "5 TEMPLATES REFUSED IN" the first file's name,
    // followed by "AND OTHERS".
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
    // The folder is read on the first call only; later calls return the same object until
    // forget_label_library empties the slot.
    if (!slot)
        slot = std::make_unique<LabelLibrary>(read_label_library(label_templates_directory()));
    return *slot;
}

void forget_label_library() { library_slot().reset(); }

const LabelStock* find_label_stock(const LabelLibrary& library, std::string_view name) {
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    // The name has been trimmed of spaces at both ends. The first stock in list order that goes by
    // it wins, so the built-in stock is tried before any stock from the folder.
    for (const LabelStock& s : library.stocks)
        if (s.goes_by(name)) return &s;
    return nullptr;
}
