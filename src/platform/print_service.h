// The system's print service (CUPS, through libcups): its print queues, and jobs streamed to a
// queue and followed until the service has printed them. The server is the one libcups finds
// (CUPS_SERVER, the client configuration, else the local scheduler); it is looked up afresh on
// each call.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class QueueState { idle, printing, stopped };

struct PrintQueue {
    std::string name;
    std::string make_and_model;
    std::string location;
    QueueState state = QueueState::idle;
    // printer-state-reasons, without "none".
    std::vector<std::string> reasons;
    bool is_default = false;
    bool accepting = true;
    // The queue hands jobs to the printer unchanged (no driver).
    bool raw = false;
    // The queue takes PCL: it is raw, or its document formats list PCL.
    bool takes_pcl = false;
};

// Every queue of the print service, in its order; nothing when no print service answers.
std::optional<std::vector<PrintQueue>> list_print_queues();
// The print service answers.
bool print_service_running();
// The queue of that name (empty: the service's default queue) as list_print_queues() gives it;
// nothing when there is no such queue. *running is false when no print service answers.
std::optional<PrintQueue> find_print_queue(const std::string& name, bool* running);

// The reasons of a queue's or job's state that keep a printer from printing (media-empty,
// offline, door-open, ... and every "-error"), lower case as the service names them.
std::vector<std::string> printing_problems(const std::vector<std::string>& reasons);

// A queue's state in words: idle, printing or stopped, ", not accepting jobs" when so, and
// the problems that keep it from printing in brackets ("stopped (media-empty)").
std::string queue_state_text(const PrintQueue& queue);

// One job streamed to a queue: created, its one document written as it is made, then followed.
class PrintServiceJob {
public:
    ~PrintServiceJob();
    PrintServiceJob(const PrintServiceJob&) = delete;
    PrintServiceJob& operator=(const PrintServiceJob&) = delete;

    // Creates the job and starts its document (format: a MIME type; options: name=value pairs
    // as lp's -o takes them). Nothing, with *problem set, when the service refuses it.
    static std::unique_ptr<PrintServiceJob> start(const std::string& queue,
                                                  const std::string& title,
                                                  const std::string& format,
                                                  const std::vector<std::string>& options,
                                                  std::string* problem);
    bool write(const uint8_t* data, size_t length);
    // The document ends; false, with *problem set, when the service did not take it.
    bool finish(std::string* problem);

    enum class State { pending, completed, failed };
    // Asks the service once how the job stands. *progress is set when anything moved (state,
    // pages printed) since the last asking; *problem names the reason of a failure, or of a
    // printer that cannot print.
    State follow(bool* progress, std::string* problem);
    // The job is cancelled with the service.
    void cancel();
    int id() const { return id_; }
    const std::string& queue() const { return queue_; }

private:
    PrintServiceJob() = default;
    void* http_ = nullptr;
    int id_ = 0;
    std::string queue_;
    bool document_open_ = false;
    int last_state_ = 0;
    int last_impressions_ = -1;
};

}  // namespace platform
