#include "app/address_command.h"

#include <vector>

#include "platform/disk.h"
#include "platform/program_dir.h"
#include "setup/setup.h"

std::string command_list_path(const std::string& list, std::FILE* err) {
    if (!platform::is_bare_name(list) || list.size() >= size_t(file_name_size)) {
        std::fprintf(err, "tarvinel: %s: a mail list is a bare file name of up to 12 characters\n",
                     list.c_str());
        return {};
    }
    return program_file_path(list.c_str());
}

namespace {

// Reads a file or list of at most max_address_file_bytes; false (and the user told why) when
// it is missing, not a regular file, longer, or cannot be read.
bool read_bounded(const std::string& path, const std::string& name, const char* missing,
                  std::vector<uint8_t>& bytes, std::FILE* err) {
    const long long length = platform::file_length(path);
    const char* why = missing;
    if (length < 0 && platform::path_exists(path))
        why = "not a regular file";
    else if (length > 0 && static_cast<uint64_t>(length) > max_address_file_bytes)
        why = "over 128 MB, too large for an address file or a mail list";
    else if (length >= 0 && platform::read_file(path, bytes, max_address_file_bytes))
        return true;
    std::fprintf(err, "tarvinel: %s: %s\n", name.c_str(), why);
    return false;
}

// The bytes as text, without a copy.
std::string_view as_string(const std::vector<uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

int run_import(const std::string& file, const std::string& list, const MergeOptions& options,
               std::FILE* out, std::FILE* err) {
    const std::string path = command_list_path(list, err);
    if (path.empty()) return 1;
    std::vector<uint8_t> input;
    if (!read_bounded(file, file, "cannot be read", input, err)) return 1;
    std::vector<uint8_t> existing;
    if (platform::path_exists(path) && !read_bounded(path, list, "cannot be read", existing, err))
        return 1;
    const MergeResult merged = import_addresses(as_string(input), as_string(existing), options);
    for (const auto& report : merged.reports)
        std::fprintf(err, "%s: %s\n", file.c_str(), report.c_str());
    if (!merged.ok) {
        std::fprintf(err, "tarvinel: %s: %s%s\n", (merged.bad_file ? file : list).c_str(),
                     merged.error.c_str(), merged.needs_cut ? " (--cut cuts them)" : "");
        return 1;
    }
    if (merged.added > 0 &&
        !platform::write_file_replacing(
            path, std::vector<uint8_t>(merged.list.begin(), merged.list.end()))) {
        std::fprintf(err, "tarvinel: %s: cannot be written; the list is unchanged\n", list.c_str());
        return 1;
    }
    std::fprintf(out, "%s: %s\n", list.c_str(), import_summary(merged).c_str());
    return 0;
}

int run_export(const std::string& list, const std::string& file, std::FILE* out, std::FILE* err) {
    const std::string path = command_list_path(list, err);
    if (path.empty()) return 1;
    std::vector<uint8_t> bytes;
    if (!read_bounded(path, list, "no such mail list", bytes, err)) return 1;
    std::string csv;
    if (!export_csv(as_string(bytes), {}, csv)) {
        std::fprintf(err, "tarvinel: %s: not a mail list\n", list.c_str());
        return 1;
    }
    if (!platform::write_file_replacing(file, std::vector<uint8_t>(csv.begin(), csv.end()))) {
        std::fprintf(err, "tarvinel: %s: cannot be written\n", file.c_str());
        return 1;
    }
    size_t rows = 0;
    for (size_t at = 0; (at = csv.find("\r\n", at)) != std::string::npos; at += 2) ++rows;
    std::fprintf(out, "%s: %zu records exported to %s\n", list.c_str(), rows - 1, file.c_str());
    return 0;
}
