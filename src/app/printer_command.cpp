#include "app/printer_command.h"

namespace {

std::string padded(std::string text, size_t width) {
    if (text.size() < width) text.resize(width, ' ');
    return text;
}

}  // namespace

std::string printer_line(const platform::PrintQueue& q) {
    return (q.is_default ? "*" : " ") + padded(q.name, 20) + "  " + (q.takes_pcl ? "PCL" : "PDF") +
           "  " + padded(q.make_and_model.empty() ? "-" : q.make_and_model, 32) + "  " +
           platform::queue_state_text(q);
}

int run_list_printers(std::FILE* out, std::FILE* err) {
    const auto queues = platform::list_print_queues();
    if (!queues) {
        std::fputs("tarvinel: the print service is not running\n", err);
        return 1;
    }
    if (queues->empty()) std::fputs("tarvinel: the print service has no printers\n", err);
    for (const platform::PrintQueue& q : *queues)
        std::fprintf(out, "%s\n", printer_line(q).c_str());
    return 0;
}
