#include "app/print_only.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/address_command.h"
#include "app/run_state.h"
#include "maillist/mail_list.h"
#include "platform/backend.h"
#include "platform/disk.h"
#include "platform/input.h"
#include "platform/printer_port.h"
#include "print/envelope_job.h"
#include "print/envelope_run.h"
#include "print/label_library.h"
#include "print/label_run.h"
#include "print/label_stock.h"
#include "printer/printer.h"
#include "setup/label_settings.h"
#include "setup/setups_file.h"
#include "ui/graphics.h"
#include "ui/windows.h"

namespace {

// Runs `job` the way every print-only job runs: headless, unattended, the setups and settings
// loaded, messages on standard error. The job's exit status, or 1 when the printer was given up.
template <class Job>
int print_only_job(int stall_limit_ms, Job job) {
    set_message_listener([](const char* text) { std::fprintf(stderr, "%s\n", text); });
    platform::BackendOptions options;
    options.headless = true;  // no script: delays pass on the virtual clock
    start_graphics(options);
    printer_set_unattended(stall_limit_ms);
    int status = 1;
    try {
        load_setups_file();
        load_program_settings();
        status = job();
    } catch (const platform::BreakRequested&) {
        // The printer took nothing for too long and the job was given up.
    }
    printer_set_unattended(0);
    platform::printer_flush_all();
    stop_graphics();
    set_message_listener(nullptr);
    return status;
}

// The list becomes the setup's mail list for this run only (the setups file is not written).
bool use_list(const std::string& list, std::FILE* err) {
    const std::string path = command_list_path(list, err);
    if (path.empty()) return false;
    if (!platform::path_exists(path)) {
        std::fprintf(err, "tarvinel: %s: no such mail list; nothing printed\n", list.c_str());
        return false;
    }
    std::memset(setup.mail_list_name, 0, sizeof setup.mail_list_name);
    list.copy(setup.mail_list_name, sizeof setup.mail_list_name - 1);
    return true;
}

}  // namespace

int run_print_only(bool test_sheet, int stall_limit_ms) {
    return print_only_job(stall_limit_ms, [&] { return print_envelope(test_sheet) ? 0 : 1; });
}

int run_print_labels(const LabelCommand& command, std::FILE* err, int stall_limit_ms) {
    return print_only_job(stall_limit_ms, [&] {
        if (!use_list(command.list, err)) return 1;
        const std::string name = command.stock.value_or(label_stock_name());
        const LabelStock* stock =
            name.empty() ? &built_in_label_stock() : find_label_stock(label_library(), name);
        if (!stock) {
            std::fprintf(err, "tarvinel: no label stock \"%s\"%s%s\n", name.c_str(),
                         label_library().note.empty() ? "" : "; ", label_library().note.c_str());
            return 1;
        }
        if (command.start < 1 || command.start > stock->count()) {
            std::fprintf(err, "tarvinel: --start: %s has labels 1 to %d\n",
                         stock->built_in ? "the built-in sheet" : name.c_str(), stock->count());
            return 1;
        }
        return print_labels_unattended(*stock, static_cast<uint32_t>(command.start - 1),
                                       command.cut_allowed, err);
    });
}

int run_print_run(const std::string& list, const std::optional<std::vector<uint16_t>>& tagged,
                  std::FILE* err, int stall_limit_ms) {
    return print_only_job(stall_limit_ms, [&] {
        if (!use_list(list, err)) return 1;
        clear_tags();
        if (tagged) {
            // A run prints what the tag table holds: a longer list is refused, never cut short.
            std::vector<uint16_t> named = *tagged;
            std::sort(named.begin(), named.end());
            named.erase(std::unique(named.begin(), named.end()), named.end());
            if (named.size() > size_t{max_tagged_records}) {
                std::fprintf(err,
                             "tarvinel: --tagged: %zu records named; a run prints at most %d "
                             "tagged records; nothing printed\n",
                             named.size(), int{max_tagged_records});
                return 1;
            }
            tag_records(*tagged);
            print_tagged_only = 1;
        }
        const int status = print_run_unattended(tagged.has_value(), err);
        print_tagged_only = 0;
        clear_tags();
        return status;
    });
}
