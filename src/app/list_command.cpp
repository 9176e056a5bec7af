#include "app/list_command.h"

#include <string>
#include <vector>

#include "app/address_command.h"
#include "maillist/address_exchange.h"
#include "maillist/list_search.h"
#include "platform/disk.h"
#include "platform/text.h"

int run_sort(const std::string& list, SortOrder order, std::FILE* out, std::FILE* err) {
    const std::string path = command_list_path(list, err);
    if (path.empty()) return 1;
    const SortResult sorted = sort_list_file(path, order);
    if (!sorted.ok) {
        std::fprintf(err, "tarvinel: %s: %s\n", list.c_str(), sorted.error.c_str());
        return 1;
    }
    std::fprintf(out, "%s: %u records sorted\n", list.c_str(), unsigned{sorted.records});
    return 0;
}

int run_find(const std::string& text, const std::string& list, std::FILE* out, std::FILE* err) {
    const std::string path = command_list_path(list, err);
    if (path.empty()) return 2;
    std::vector<uint8_t> raw;
    if (!platform::path_exists(path) || !platform::read_file(path, raw, max_address_file_bytes)) {
        std::fprintf(err, "tarvinel: %s: no such mail list, or it cannot be read\n", list.c_str());
        return 2;
    }
    ListIndex index;
    if (!read_list_index(std::string(reinterpret_cast<const char*>(raw.data()), raw.size()),
                         index)) {
        std::fprintf(err, "tarvinel: %s: not a mail list\n", list.c_str());
        return 2;
    }
    if (text.empty()) {
        std::fprintf(err, "tarvinel: --find: the text to find is empty\n");
        return 2;
    }
    // The command line's text is UTF-8; the list's lines are in code page 437.
    std::string wanted;
    bool replaced = false;
    if (!platform::utf8_to_cp437(text, wanted, replaced)) wanted = text;
    const std::vector<uint16_t> found = find_records(index, wanted);
    for (const uint16_t n : found) std::fprintf(out, "%u\n", unsigned{n});
    return found.empty() ? 1 : 0;
}
