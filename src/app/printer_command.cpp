#include "app/printer_command.h"

#include <vector>

namespace {

std::string state_text(const platform::PrintQueue& q) {
    std::string text = q.state == platform::QueueState::stopped    ? "stopped"
                       : q.state == platform::QueueState::printing ? "printing"
                                                                   : "idle";
    if (!q.accepting) text += ", not accepting jobs";
    const std::vector<std::string> problems = platform::printing_problems(q.reasons);
    for (size_t i = 0; i < problems.size(); ++i) text += (i == 0 ? " (" : ", ") + problems[i];
    if (!problems.empty()) text += ")";
    return text;
}

std::string padded(std::string text, size_t width) {
    if (text.size() < width) text.resize(width, ' ');
    return text;
}

}  // namespace

std::string printer_line(const platform::PrintQueue& q) {
    return (q.is_default ? "*" : " ") + padded(q.name, 20) + "  " + (q.takes_pcl ? "PCL" : "PDF") +
           "  " + padded(q.make_and_model.empty() ? "-" : q.make_and_model, 32) + "  " +
           state_text(q);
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
