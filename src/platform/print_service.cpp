#include "platform/print_service.h"

#include <cups/cups.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace platform {

namespace {

constexpr int connect_timeout_ms = 5000;

http_t* as_http(void* h) { return static_cast<http_t*>(h); }

// A connection of our own to the service libcups names now (CUPS_SERVER may have changed).
http_t* connect_service() {
    cupsSetServer(nullptr);
    return httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                        connect_timeout_ms, nullptr);
}

struct HttpCloser {
    void operator()(http_t* h) const {
        if (h) httpClose(h);
    }
};
using Connection = std::unique_ptr<http_t, HttpCloser>;

struct IppDeleter {
    void operator()(ipp_t* i) const {
        if (i) ippDelete(i);
    }
};
using Ipp = std::unique_ptr<ipp_t, IppDeleter>;

std::string printer_uri(const std::string& queue) {
    char uri[1024];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                     "/printers/%s", queue.c_str());
    return uri;
}

std::vector<std::string> strings_of(ipp_attribute_t* a) {
    std::vector<std::string> out;
    for (int i = 0; a && i < ippGetCount(a); ++i)
        if (const char* s = ippGetString(a, i, nullptr)) out.emplace_back(s);
    return out;
}

bool lists_pcl(const std::vector<std::string>& formats) {
    return std::any_of(formats.begin(), formats.end(), [](const std::string& f) {
        return strcasecmp(f.c_str(), "application/vnd.hp-pcl") == 0;
    });
}

const char* const queue_attributes[] = {"printer-name",
                                        "printer-make-and-model",
                                        "printer-location",
                                        "printer-state",
                                        "printer-state-reasons",
                                        "printer-is-accepting-jobs",
                                        "document-format-supported"};

// The queue described by the attributes of one printer group, from `a` on; `a` is left at the
// group's end.
PrintQueue queue_from(ipp_t* response, ipp_attribute_t*& a) {
    PrintQueue q;
    std::vector<std::string> formats;
    for (; a && ippGetName(a); a = ippNextAttribute(response)) {
        const char* name = ippGetName(a);
        if (std::strcmp(name, "printer-name") == 0) {
            q.name = ippGetString(a, 0, nullptr);
        } else if (std::strcmp(name, "printer-make-and-model") == 0) {
            if (const char* s = ippGetString(a, 0, nullptr)) q.make_and_model = s;
        } else if (std::strcmp(name, "printer-location") == 0) {
            if (const char* s = ippGetString(a, 0, nullptr)) q.location = s;
        } else if (std::strcmp(name, "printer-state") == 0) {
            const int state = ippGetInteger(a, 0);
            q.state = state == IPP_PSTATE_STOPPED      ? QueueState::stopped
                      : state == IPP_PSTATE_PROCESSING ? QueueState::printing
                                                       : QueueState::idle;
        } else if (std::strcmp(name, "printer-state-reasons") == 0) {
            for (std::string& r : strings_of(a))
                if (r != "none") q.reasons.push_back(std::move(r));
        } else if (std::strcmp(name, "printer-is-accepting-jobs") == 0) {
            q.accepting = ippGetBoolean(a, 0) != 0;
        } else if (std::strcmp(name, "document-format-supported") == 0) {
            formats = strings_of(a);
        }
    }
    // A queue without a driver is described so by the scheduler.
    q.raw = q.make_and_model == "Local Raw Printer";
    q.takes_pcl = q.raw || lists_pcl(formats);
    return q;
}

std::string default_queue(http_t* http) {
    Ipp response(cupsDoRequest(http, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/"));
    if (!response) return {};
    ipp_attribute_t* a = ippFindAttribute(response.get(), "printer-name", IPP_TAG_NAME);
    const char* name = a ? ippGetString(a, 0, nullptr) : nullptr;
    return name ? name : "";
}

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : ", ") + w;
    return out;
}

}  // namespace

std::vector<std::string> printing_problems(const std::vector<std::string>& reasons) {
    static const std::array<std::string_view, 14> stopping = {
        "media-empty",        "media-needed",     "media-jam",   "offline",
        "door-open",          "cover-open",       "toner-empty", "marker-supply-empty",
        "input-tray-missing", "output-area-full", "paused",      "shutdown",
        "interlock-open",     "stopped"};
    std::vector<std::string> out;
    for (const std::string& reason : reasons) {
        std::string_view r = reason;
        if (r.ends_with("-report") || r.ends_with("-warning")) continue;
        const bool error = r.ends_with("-error");
        if (error) r.remove_suffix(6);
        if (error || std::find(stopping.begin(), stopping.end(), r) != stopping.end())
            out.emplace_back(r);
    }
    return out;
}

std::optional<std::vector<PrintQueue>> list_print_queues() {
    Connection http(connect_service());
    if (!http) return std::nullopt;
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(queue_attributes)), nullptr, queue_attributes);
    Ipp response(cupsDoRequest(http.get(), request, "/"));
    std::vector<PrintQueue> queues;
    if (!response) {
        // No queue at all is answered with "not found".
        if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) return queues;
        return std::nullopt;
    }
    const std::string default_name = default_queue(http.get());
    for (ipp_attribute_t* a = ippFirstAttribute(response.get()); a;) {
        if (ippGetGroupTag(a) != IPP_TAG_PRINTER || !ippGetName(a)) {
            a = ippNextAttribute(response.get());
            continue;
        }
        PrintQueue q = queue_from(response.get(), a);
        q.is_default = !q.name.empty() && q.name == default_name;
        if (!q.name.empty()) queues.push_back(std::move(q));
    }
    return queues;
}

std::optional<PrintQueue> find_print_queue(const std::string& name, bool* running) {
    const std::optional<std::vector<PrintQueue>> queues = list_print_queues();
    *running = queues.has_value();
    if (!queues) return std::nullopt;
    for (const PrintQueue& q : *queues)
        if (name.empty() ? q.is_default : q.name == name) return q;
    return std::nullopt;
}

bool print_service_running() { return Connection(connect_service()) != nullptr; }

PrintServiceJob::~PrintServiceJob() {
    if (http_) httpClose(as_http(http_));
}

std::unique_ptr<PrintServiceJob> PrintServiceJob::start(const std::string& queue,
                                                        const std::string& title,
                                                        const std::string& format,
                                                        const std::vector<std::string>& options,
                                                        std::string* problem) {
    std::unique_ptr<PrintServiceJob> job(new PrintServiceJob);
    job->queue_ = queue;
    http_t* http = connect_service();
    if (!http) {
        *problem = "THE PRINT SERVICE IS NOT RUNNING";
        return nullptr;
    }
    job->http_ = http;
    int count = 0;
    cups_option_t* parsed = nullptr;
    for (const std::string& option : options) {
        const size_t eq = option.find('=');
        if (eq == std::string::npos) continue;
        count = cupsAddOption(option.substr(0, eq).c_str(), option.substr(eq + 1).c_str(), count,
                              &parsed);
    }
    job->id_ = cupsCreateJob(http, queue.c_str(), title.c_str(), count, parsed);
    cupsFreeOptions(count, parsed);
    if (job->id_ == 0 || cupsStartDocument(http, queue.c_str(), job->id_, title.c_str(),
                                           format.c_str(), 1) != HTTP_STATUS_CONTINUE) {
        *problem = cupsLastErrorString();
        if (job->id_ != 0) cupsCancelJob2(http, queue.c_str(), job->id_, 0);
        return nullptr;
    }
    job->document_open_ = true;
    return job;
}

bool PrintServiceJob::write(const uint8_t* data, size_t length) {
    if (!document_open_) return false;
    return cupsWriteRequestData(as_http(http_), reinterpret_cast<const char*>(data), length) ==
           HTTP_STATUS_CONTINUE;
}

bool PrintServiceJob::finish(std::string* problem) {
    if (!document_open_) return false;
    document_open_ = false;
    const ipp_status_t status = cupsFinishDocument(as_http(http_), queue_.c_str());
    if (status > IPP_STATUS_OK_EVENTS_COMPLETE) {
        *problem = cupsLastErrorString();
        return false;
    }
    return true;
}

PrintServiceJob::State PrintServiceJob::follow(bool* progress, std::string* problem) {
    *progress = false;
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 printer_uri(queue_).c_str());
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", id_);
    Ipp job(cupsDoRequest(as_http(http_), request, "/"));
    if (!job) {
        *problem = cupsLastErrorString();
        return State::failed;
    }
    ipp_attribute_t* a = ippFindAttribute(job.get(), "job-state", IPP_TAG_ENUM);
    const int state = a ? ippGetInteger(a, 0) : IPP_JSTATE_PENDING;
    a = ippFindAttribute(job.get(), "job-impressions-completed", IPP_TAG_INTEGER);
    const int impressions = a ? ippGetInteger(a, 0) : 0;
    *progress = state != last_state_ || impressions != last_impressions_;
    last_state_ = state;
    last_impressions_ = impressions;
    const std::vector<std::string> job_reasons =
        strings_of(ippFindAttribute(job.get(), "job-state-reasons", IPP_TAG_KEYWORD));
    switch (state) {
        case IPP_JSTATE_COMPLETED: return State::completed;
        case IPP_JSTATE_CANCELED: *problem = "JOB CANCELLED"; return State::failed;
        case IPP_JSTATE_ABORTED:
            *problem = "JOB ABORTED (" + joined(job_reasons) + ")";
            return State::failed;
        default: break;
    }
    // The printer's own state says why a job does not move.
    ipp_t* printer = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(printer, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 printer_uri(queue_).c_str());
    Ipp attributes(cupsDoRequest(as_http(http_), printer, "/"));
    if (!attributes) return State::pending;
    a = ippFindAttribute(attributes.get(), "printer-state", IPP_TAG_ENUM);
    const bool stopped = a && ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
    std::vector<std::string> reasons = printing_problems(
        strings_of(ippFindAttribute(attributes.get(), "printer-state-reasons", IPP_TAG_KEYWORD)));
    if (stopped && reasons.empty()) reasons.emplace_back("stopped");
    if (!reasons.empty()) {
        *problem = joined(reasons);
        return State::failed;
    }
    return State::pending;
}

void PrintServiceJob::cancel() {
    if (id_ == 0) return;
    if (document_open_) {
        // The document being sent is cut off, so the service never has it whole; the job is
        // cancelled over a connection of its own.
        document_open_ = false;
        httpClose(as_http(http_));
        http_ = connect_service();
    }
    if (http_) cupsCancelJob2(as_http(http_), queue_.c_str(), id_, 0);
}

std::string queue_state_text(const PrintQueue& q) {
    std::string text = q.state == QueueState::stopped    ? "stopped"
                       : q.state == QueueState::printing ? "printing"
                                                         : "idle";
    if (!q.accepting) text += ", not accepting jobs";
    const std::vector<std::string> problems = printing_problems(q.reasons);
    for (size_t i = 0; i < problems.size(); ++i) text += (i == 0 ? " (" : ", ") + problems[i];
    if (!problems.empty()) text += ")";
    return text;
}

}  // namespace platform
