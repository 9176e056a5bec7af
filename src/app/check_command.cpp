#include "app/check_command.h"

#include <cstring>
#include <optional>
#include <vector>

#include "app/address_command.h"
#include "app/run_state.h"
#include "maillist/address_exchange.h"
#include "maillist/duplicates.h"
#include "maillist/record_format.h"
#include "platform/backend.h"
#include "platform/disk.h"
#include "platform/scope_guard.h"
#include "print/mailing_check.h"
#include "setup/setup.h"
#include "setup/setups_file.h"
#include "ui/graphics.h"
#include "ui/windows.h"

namespace {

// The records of a list named on the command line; nothing (and the user told) when it cannot
// be read or is no mail list.
std::optional<std::vector<AddressRecord>> command_records(const std::string& list, std::FILE* err) {
    const std::string path = command_list_path(list, err);
    if (path.empty()) return std::nullopt;
    std::vector<uint8_t> bytes;
    if (!platform::read_file(path, bytes, max_address_file_bytes)) {
        std::fprintf(err, "tarvinel: %s: no such mail list\n", list.c_str());
        return std::nullopt;
    }
    if (bytes.empty() || !is_separator_character(bytes[0])) {
        std::fprintf(err, "tarvinel: %s: not a mail list\n", list.c_str());
        return std::nullopt;
    }
    return read_address_records(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

int run_duplicates(const std::string& list, std::FILE* out, std::FILE* err) {
    const std::optional<std::vector<AddressRecord>> records = command_records(list, err);
    if (!records) return 2;
    const std::vector<std::vector<uint32_t>> groups = duplicate_groups(*records);
    for (const std::vector<uint32_t>& group : groups) {
        for (size_t i = 0; i < group.size(); ++i)
            std::fprintf(out, "%s%lu", i == 0 ? "" : " ", static_cast<unsigned long>(group[i]));
        std::fputc('\n', out);
    }
    return groups.empty() ? 0 : 1;
}

int run_check(const std::string& list, std::FILE* out, std::FILE* err) {
    if (!command_records(list, err)) return 2;
    // The envelope, fonts and label stock are the setups file's and TVL.INI's, as a job's are;
    // the screen is headless and its messages go to standard error.
    set_message_listener([](const char* text) { std::fprintf(stderr, "%s\n", text); });
    const ScopeExit no_listener([] { set_message_listener(nullptr); });
    platform::BackendOptions options;
    options.headless = true;
    start_graphics(options);
    const ScopeExit stop([] { stop_graphics(); });
    load_setups_file();
    load_program_settings();
    std::memset(setup.mail_list_name, 0, sizeof setup.mail_list_name);
    list.copy(setup.mail_list_name, sizeof setup.mail_list_name - 1);
    const std::optional<MailingReport> report = check_active_list(MailingJob::both, false);
    if (!report) return 2;
    const std::string text = report->text();
    // Standard output is a text stream: lines end in LF there.
    for (const char c : text)
        if (c != '\r') std::fputc(c, out);
    return report->records.empty() ? 0 : 1;
}
