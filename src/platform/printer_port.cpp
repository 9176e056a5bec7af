#include "platform/printer_port.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/disk.h"
#include "platform/file_io.h"
#include "platform/print_service.h"

extern char** environ;

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int port_count = 3;
constexpr size_t buffer_size = 4096;
constexpr int connect_timeout_ms = 2000;
// A network printer ends its job when we close: after this long without bytes the job is over
// (every job ends its page itself). A spooler's job ends only with printer_end_job, so that one
// job always goes to one spooler command.
constexpr auto job_idle_close = std::chrono::seconds(10);
// A target that says it can take bytes yet takes none (a parallel port) is asked again this
// often while a wait lasts.
constexpr int wait_step_ms = 10;
// At exit or when a port is pointed elsewhere, how long a target may take no bytes at all
// before what is left is dropped.
constexpr int drain_stall_ms = 5000;
constexpr uint8_t ready_status = 0x90;  // not busy, selected
constexpr uint8_t busy_status = 0x00;
constexpr unsigned parallel_port_major = 6;

// pdf: and print: are the rendering kinds: their jobs are collected and rendered at the end.
// cups: jobs go to a queue of the print service, PCL as sent or rendered as pdf: renders.
enum class Kind { none, file, socket, spooler, pdf, print, cups };
// What a cups: port sends: chosen by the queue's formats, or as the target says.
enum class Format { chosen, pcl, pdf };

bool renders(Kind k) { return k == Kind::pdf || k == Kind::print; }
// A queue is looked up again for a new job after this long.
constexpr auto queue_look_again = std::chrono::seconds(1);
// A followed job is asked about this often.
constexpr auto follow_step = std::chrono::milliseconds(200);
// A followed job that moves no further for this long is left with the print service.
constexpr auto follow_limit = std::chrono::minutes(10);
// Each job goes to a spooler command of its own.
bool spools(Kind k) { return k == Kind::spooler || k == Kind::print; }

struct Port {
    bool seen = false;  // the environment has been read once
    bool env_set = false;
    std::string env_value;
    // The target the settings file chose (empty: the factory one), and the command line's.
    std::string setting;
    std::optional<std::string> override_value;
    Kind kind = Kind::none;
    std::string target;  // path, "host:port" parts below, or queue
    std::string host;
    std::string service;
    int fd = -1;
    bool is_socket = false;
    bool parallel_device = false;
    bool regular_file = false;
    pid_t child = -1;
    // The spooler of this job failed: the rest of the job is dropped (never handed to a second
    // spooler) and printer_end_job reports the failure.
    bool job_failed = false;
    std::vector<uint8_t> pending;
    // pdf: and print:, the job being rendered: bytes not yet fed to it, the rendering, and
    // where its PDF goes (pdf:, the new copy of the file; print:, memory until the job ends).
    std::vector<uint8_t> job;
    std::unique_ptr<JobRendering> rendering;
    std::unique_ptr<ReplacementFile> copy;
    std::vector<uint8_t> pdf;
    std::optional<PageCut> cut;  // how the job being collected is cut, when it says so
    // print:, the lp options for the rendered job's media, used when its spooler starts.
    std::vector<std::string> media_options;
    // cups: the queue (empty: the default), what it is sent, the last look at it and what that
    // said is wrong; the job streamed to it, the PDF's start held until the job's page cut is
    // known, whether the job is being followed, and its name.
    Format format = Format::chosen;
    bool queue_known = false;
    bool send_pdf = false;
    Clock::time_point queue_seen{};
    std::string problem;
    std::string queue_name;  // as the service names it (the default's own name)
    std::unique_ptr<PrintServiceJob> service_job;
    std::vector<uint8_t> pdf_head;
    bool following = false;
    Clock::time_point last_follow{};
    std::string title;
    std::string pcl_format;
    Clock::time_point last_byte{};
    Clock::time_point last_progress{};  // the target last took a byte or reported ready
    int unsent = -1;  // a connection's bytes the printer had not taken when last asked
};

std::array<Port, port_count> ports;
JobRenderer job_renderer;

bool renders(const Port& p) { return renders(p.kind) || (p.kind == Kind::cups && p.send_pdf); }

// The service names no queue with these characters, so "/pcl" and "/pdf" can follow its name.
bool queue_name_valid(std::string_view name) {
    return name.size() <= 127 && std::none_of(name.begin(), name.end(), [](char c) {
               return c <= ' ' || c == 127 || c == '/' || c == '\\' || c == '?' || c == '\'' ||
                      c == '"' || c == '#';
           });
}

// value: the target's text, or null for the factory target.
void configure(Port& p, int index, const std::string* value) {
    p.env_value = value ? *value : "";
    const std::string v = p.env_value;
    p.kind = Kind::none;
    p.queue_known = false;
    p.send_pdf = false;
    p.problem.clear();
    p.host.clear();
    p.service.clear();
    p.job_failed = false;
    p.cut.reset();
    p.last_progress = Clock::now();
    if (v.empty()) {
        p.kind = Kind::file;
        p.target = program_path("LPT" + std::to_string(index + 1) + ".PCL");
    } else if (v == "none") {
        p.kind = Kind::none;
    } else if (v.rfind("socket://", 0) == 0) {
        p.kind = Kind::socket;
        std::string rest = v.substr(9);
        p.service = "9100";
        if (!rest.empty() && rest[0] == '[') {  // [IPv6 address]:port
            const size_t close = rest.find(']');
            if (close == std::string::npos) {
                p.host.clear();
                return;
            }
            p.host = rest.substr(1, close - 1);
            if (close + 1 < rest.size() && rest[close + 1] == ':')
                p.service = rest.substr(close + 2);
        } else {
            const size_t colon = rest.rfind(':');
            p.host = rest.substr(0, colon);
            if (colon != std::string::npos) p.service = rest.substr(colon + 1);
        }
    } else if (v.rfind("lp:", 0) == 0) {
        p.kind = Kind::spooler;
        p.target = v.substr(3);
    } else if (v.rfind("pdf:", 0) == 0) {
        p.kind = Kind::pdf;
        p.target = v.substr(4);
    } else if (v.rfind("print:", 0) == 0) {
        p.kind = Kind::print;
        p.target = v.substr(6);
    } else if (v.rfind("cups:", 0) == 0) {
        p.kind = Kind::cups;
        p.target = v.substr(5);
        p.format = Format::chosen;
        if (p.target.ends_with("/pcl")) p.format = Format::pcl;
        if (p.target.ends_with("/pdf")) p.format = Format::pdf;
        if (p.format != Format::chosen) p.target.resize(p.target.size() - 4);
    } else {
        p.kind = Kind::file;
        p.target = v;
    }
}

void close_target(Port& p) {
    if (p.fd >= 0) ::close(p.fd);
    p.fd = -1;
    if (p.child > 0) {
        // The spooler has its whole job once its input ends; give it a moment to hand it on.
        for (int waited = 0; waited < drain_stall_ms; waited += 10) {
            if (::waitpid(p.child, nullptr, WNOHANG) != 0) break;
            ::usleep(10000);
        }
        p.child = -1;
    }
}

bool connect_socket(Port& p) {
    if (p.host.empty()) return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(p.host.c_str(), p.service.c_str(), &hints, &found) != 0) return false;
    for (addrinfo* a = found; a; a = a->ai_next) {
        const int fd =
            ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        bool up = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
        if (!up && errno == EINPROGRESS) {
            pollfd w{fd, POLLOUT, 0};
            int error = 0;
            socklen_t len = sizeof error;
            up = ::poll(&w, 1, connect_timeout_ms) == 1 &&
                 ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
        }
        if (up) {
            ::freeaddrinfo(found);
            p.fd = fd;
            p.is_socket = true;
            p.unsent = -1;
            return true;
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return false;
}

// The spooler, started without a shell, reads the job from a socket pair as its standard
// input (a socket, so that a spooler that died gives an error instead of a signal). A raw job
// goes to the printer as it is; a PDF is printed by the print service.
bool start_spooler(Port& p, bool raw) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The command gets the default for the broken-pipe signal that this program ignores.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t default_signals;
    sigemptyset(&default_signals);
    sigaddset(&default_signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &default_signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    std::vector<std::string> args = {"lp"};
    if (!p.target.empty()) args.insert(args.end(), {"-d", p.target});
    if (raw) args.insert(args.end(), {"-o", "raw"});
    args.insert(args.end(), p.media_options.begin(), p.media_options.end());
    p.media_options.clear();
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    const int spawned = ::posix_spawnp(&child, "lp", &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pair[1]);
    if (spawned != 0) {
        ::close(pair[0]);
        return false;
    }
    ::fcntl(pair[0], F_SETFL, ::fcntl(pair[0], F_GETFL) | O_NONBLOCK);
    p.fd = pair[0];
    p.is_socket = true;
    p.child = child;
    return true;
}

bool open_file(Port& p) {
    // A printer device or pipe whose reader went away must fail the write, not end the program.
    static const bool pipe_signal_ignored = ::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)pipe_signal_ignored;
    const int fd =
        ::open(p.target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return false;
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    p.parallel_device = known && S_ISCHR(st.st_mode) && ::major(st.st_rdev) == parallel_port_major;
    p.regular_file = known && S_ISREG(st.st_mode);
    p.fd = fd;
    p.is_socket = false;
    return true;
}

bool open_target(Port& p) {
    if (p.fd >= 0) return true;
    p.last_byte = Clock::now();
    switch (p.kind) {
        case Kind::none: return false;
        case Kind::file: return open_file(p);
        case Kind::socket: return connect_socket(p);
        case Kind::spooler: return start_spooler(p, true);
        case Kind::print: return start_spooler(p, false);
        case Kind::pdf: return false;   // written whole at the job's end
        case Kind::cups: return false;  // the print service's job is made at the first byte
    }
    return false;
}

// The spooler of the job is gone: the rest of the job goes nowhere.
void fail_job(Port& p) {
    p.job_failed = true;
    p.pending.clear();
    close_target(p);
}

bool write_service(Port& p);

// Writes what the target takes now without waiting. False when the target failed: a file or a
// connection is then closed and opened afresh on the next use, the bytes it did not take staying
// queued; a spooler's job fails.
bool write_pending(Port& p) {
    if (p.kind == Kind::cups) return write_service(p);
    if (p.job_failed) {
        p.pending.clear();
        return false;
    }
    if (!open_target(p)) {
        if (spools(p.kind)) fail_job(p);
        return false;
    }
    size_t done = 0;
    bool ok = true;
    while (done < p.pending.size()) {
        const uint8_t* from = p.pending.data() + done;
        const size_t count = p.pending.size() - done;
        const ssize_t n = p.is_socket ? ::send(p.fd, from, count, MSG_NOSIGNAL | MSG_DONTWAIT)
                                      : ::write(p.fd, from, count);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            ok = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
            break;
        }
    }
    p.pending.erase(p.pending.begin(), p.pending.begin() + static_cast<long>(done));
    if (done > 0) p.last_progress = Clock::now();
    if (!ok) {
        // A printer that closed the connection has lost the job's start: the rest of the job
        // never goes to a connection of its own.
        if (spools(p.kind) || p.kind == Kind::socket)
            fail_job(p);
        else
            close_target(p);
    }
    return ok;
}

// Sends everything queued, waiting for the target, unless it takes nothing for a while.
void drain(Port& p) {
    int stalled_ms = 0;
    while (!p.pending.empty() && stalled_ms < drain_stall_ms) {
        const size_t before = p.pending.size();
        if (!write_pending(p)) return;
        if (p.pending.size() < before) {
            stalled_ms = 0;
            continue;
        }
        pollfd w{p.fd, POLLOUT, 0};
        ::poll(&w, 1, 50);
        stalled_ms += 50;
    }
    p.pending.clear();
}

// The lp options that ask for the cut page's media, sideways when it is wider than high.
std::vector<std::string> media_options_for(const PageCut& cut) {
    std::vector<std::string> options;
    if (!cut.media.empty()) options.insert(options.end(), {"-o", "media=" + cut.media});
    if (cut.width > cut.height) options.insert(options.end(), {"-o", "orientation-requested=4"});
    return options;
}

// The job's rendering and what its PDF goes to are dropped: a pdf: port's file stays as it was.
void drop_rendering(Port& p) {
    p.rendering.reset();
    p.copy.reset();  // the new copy is removed
    std::vector<uint8_t>().swap(p.job);
    std::vector<uint8_t>().swap(p.pdf);
}

void service_pdf_write(Port& p, const uint8_t* data, size_t length);

// The first byte of a job for a pdf: or print: port starts its rendering. False when it
// cannot start (no renderer, or no new copy of the file can be made).
bool start_rendering(Port& p) {
    if (!job_renderer) return false;
    PdfSink sink;
    if (p.kind == Kind::cups) {
        sink = [&p](const uint8_t* data, size_t n) { service_pdf_write(p, data, n); };
    } else if (p.kind == Kind::pdf) {
        p.copy = ReplacementFile::begin(p.target);
        if (!p.copy) return false;
        sink = [file = &p.copy->file()](const uint8_t* data, size_t n) { file->write(data, n); };
    } else {
        sink = [&p](const uint8_t* data, size_t n) {
            if (p.pdf.size() + n <= max_spooled_pdf_bytes)
                p.pdf.insert(p.pdf.end(), data, data + n);
            else
                p.job_failed = true;
        };
    }
    p.rendering = job_renderer(std::move(sink), &p.cut);
    if (!p.rendering) drop_rendering(p);
    return p.rendering != nullptr;
}

void feed_rendering(Port& p) {
    if (p.rendering && !p.job.empty()) p.rendering->feed(p.job);
    p.job.clear();
}

// The job rendered for a pdf: or print: port ends: its PDF is finished and replaces the file,
// or is queued for a spooler command. JobEnd::done when that was done, failed when not.
JobEnd render_job(Port& p) {
    feed_rendering(p);
    const int pages = p.rendering ? p.rendering->finish() : job_render_failed;
    p.rendering.reset();
    std::unique_ptr<ReplacementFile> copy = std::move(p.copy);
    std::vector<uint8_t> pdf = std::exchange(p.pdf, {});
    const std::optional<PageCut> cut = std::exchange(p.cut, std::nullopt);
    if (pages < 0 || p.job_failed) return JobEnd::failed;
    if (pages == 0) return JobEnd::done;  // a job without a page (a lone reset) replaces nothing
    // A file the user made read-only while the job ran is not replaced either.
    if (p.kind == Kind::pdf)
        return copy && may_write(p.target) && copy->commit() ? JobEnd::done : JobEnd::failed;
    p.media_options = cut ? media_options_for(*cut) : std::vector<std::string>{};
    p.pending = std::move(pdf);
    return JobEnd::done;
}

// ---- cups: jobs streamed to a queue of the print service and followed to their end ----

std::string capitals(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Texts of the service go on the screen in capitals, short enough for a message line.
std::string shown(const std::string& text, size_t most = 40) {
    std::string out = capitals(text.substr(0, most));
    for (char& c : out)
        if (c < ' ' || c > '~') c = ' ';
    return out;
}

// A queue's name as the service spells it, printable and short.
std::string name_shown(const std::string& name) {
    std::string out = name.substr(0, 24);
    for (char& c : out)
        if (c < ' ' || c > '~') c = ' ';
    return out;
}

std::string printer_name_of(const Port& p) {
    return name_shown(p.queue_name.empty() ? p.target : p.queue_name);
}

std::string joined_reasons(const std::vector<std::string>& reasons) {
    std::string out;
    for (const std::string& r : reasons) out += (out.empty() ? "" : ", ") + r;
    return out;
}

// Looks at the queue before a job: what goes to it, and what keeps a job from being sent (no
// print service, no such queue, a queue that is stopped or takes no jobs).
void look_at_queue(Port& p) {
    const auto now = Clock::now();
    if (p.queue_known && now - p.queue_seen < queue_look_again) return;
    p.queue_seen = now;
    p.queue_known = true;
    p.problem.clear();
    bool running = false;
    const std::optional<PrintQueue> q = find_print_queue(p.target, &running);
    if (!running) {
        p.problem = " THE PRINT SERVICE IS NOT RUNNING - JOB NOT SENT ";
        return;
    }
    if (!q) {
        p.problem = p.target.empty() ? " NO DEFAULT PRINTER - JOB NOT SENT "
                                     : " NO PRINTER " + name_shown(p.target) + " - JOB NOT SENT ";
        return;
    }
    p.queue_name = q->name;
    p.send_pdf = p.format == Format::pdf || (p.format == Format::chosen && !q->takes_pcl);
    if (q->state == QueueState::stopped || !q->accepting) {
        std::vector<std::string> reasons = printing_problems(q->reasons);
        if (reasons.empty()) reasons.emplace_back(q->accepting ? "stopped" : "not accepting jobs");
        p.problem = " PRINTER " + printer_name_of(p) + " STOPPED (" +
                    shown(joined_reasons(reasons)) + ") - JOB NOT SENT ";
        return;
    }
    // A queue with a driver that takes PCL is told so; any other queue passes the bytes on.
    p.pcl_format = !q->raw && q->takes_pcl ? "application/vnd.hp-PCL" : "application/vnd.cups-raw";
}

// The job is created with the service: its name, and for a PDF the envelope's media.
bool start_service_job(Port& p, const std::string& format) {
    std::vector<std::string> options;
    if (p.send_pdf && p.cut) {
        if (!p.cut->media.empty()) options.push_back("media=" + p.cut->media);
        if (p.cut->width > p.cut->height) options.emplace_back("orientation-requested=4");
    }
    std::string why;
    p.service_job = PrintServiceJob::start(p.queue_name, p.title.empty() ? "Tarvinel" : p.title,
                                           format, options, &why);
    if (p.service_job) return true;
    p.problem = " PRINTER " + printer_name_of(p) + ": " + shown(why) + " - JOB NOT SENT ";
    p.job_failed = true;
    return false;
}

void service_failed(Port& p) {
    if (p.problem.empty())
        p.problem =
            " PRINTER " + printer_name_of(p) + ": THE PRINT SERVICE STOPPED TAKING THE JOB ";
    p.job_failed = true;
}

// A PCL job's queued bytes go to the service as they are.
bool write_service(Port& p) {
    if (p.job_failed) {
        p.pending.clear();
        return false;
    }
    if (p.pending.empty()) return true;
    if (!p.service_job && !start_service_job(p, p.pcl_format)) {
        p.pending.clear();
        return false;
    }
    const bool ok = p.service_job->write(p.pending.data(), p.pending.size());
    p.pending.clear();
    p.last_progress = Clock::now();
    if (!ok) service_failed(p);
    return ok;
}

void flush_pdf_head(Port& p) {
    if (p.job_failed || p.pdf_head.empty()) return;
    if (!p.service_job && !start_service_job(p, "application/pdf")) return;
    if (!p.service_job->write(p.pdf_head.data(), p.pdf_head.size())) service_failed(p);
    std::vector<uint8_t>().swap(p.pdf_head);
}

// The PDF's bytes as the renderer writes them. The job is created once its start is in hand,
// when the job has said how its pages are cut, so the service is asked for the right media.
void service_pdf_write(Port& p, const uint8_t* data, size_t length) {
    if (p.job_failed) return;
    if (!p.service_job) {
        p.pdf_head.insert(p.pdf_head.end(), data, data + length);
        if (p.pdf_head.size() >= rendered_piece_bytes) flush_pdf_head(p);
        return;
    }
    if (!p.service_job->write(data, length)) service_failed(p);
}

// The job is no longer this port's: it stays with the service as it stands.
void end_following(Port& p) {
    p.service_job.reset();
    p.following = false;
    p.queue_known = false;
    p.title.clear();
    std::vector<uint8_t>().swap(p.pdf_head);
}

JobEnd follow_job(Port& p) {
    const auto now = Clock::now();
    if (now - p.last_follow < follow_step) return JobEnd::waiting;
    p.last_follow = now;
    bool moved = false;
    std::string why;
    switch (p.service_job->follow(&moved, &why)) {
        case PrintServiceJob::State::completed: end_following(p); return JobEnd::done;
        case PrintServiceJob::State::failed: {
            // A job the service ended is over; one a printer holds up stays with the service.
            const bool ended = why.rfind("JOB ", 0) == 0;
            p.problem = " PRINTER " + printer_name_of(p) + ": " + shown(why) +
                        (ended ? " " : " - JOB LEFT WITH THE PRINT SERVICE ");
            end_following(p);
            return JobEnd::failed;
        }
        case PrintServiceJob::State::pending: break;
    }
    if (moved) p.last_progress = now;
    if (now - p.last_progress > follow_limit) {
        p.problem = " PRINTER " + printer_name_of(p) +
                    ": NOT PRINTED IN 10 MINUTES - JOB LEFT WITH THE PRINT SERVICE ";
        end_following(p);
        return JobEnd::failed;
    }
    return JobEnd::waiting;
}

// The job's end: its last page and PDF go in, the document is finished, and from then on each
// call asks how the job stands until the service has printed it.
JobEnd end_service_job(Port& p) {
    if (p.following) return follow_job(p);
    if (p.rendering) {
        feed_rendering(p);
        const int pages = p.rendering->finish();
        p.rendering.reset();
        if (pages < 0 && !p.job_failed) {
            p.problem = " PRINTER " + printer_name_of(p) + ": THE PDF COULD NOT BE MADE ";
            p.job_failed = true;
        }
        if (pages > 0 && !p.service_job) flush_pdf_head(p);
        std::vector<uint8_t>().swap(p.pdf_head);
    }
    p.cut.reset();
    if (!p.pending.empty()) write_service(p);
    if (p.job_failed) {
        if (p.service_job) p.service_job->cancel();
        end_following(p);
        p.job_failed = false;
        return JobEnd::failed;
    }
    if (!p.service_job) {  // the job sent nothing
        end_following(p);
        return JobEnd::done;
    }
    std::string why;
    if (!p.service_job->finish(&why)) {
        p.problem = " PRINTER " + printer_name_of(p) + ": " + shown(why) + " ";
        p.service_job->cancel();
        end_following(p);
        return JobEnd::failed;
    }
    p.following = true;
    p.last_progress = Clock::now();
    p.last_follow = {};
    return follow_job(p);
}

uint8_t service_status(Port& p) {
    if (p.job_failed || p.rendering || p.service_job || !p.pending.empty()) return ready_status;
    look_at_queue(p);
    if (!p.problem.empty()) return busy_status;
    if (p.send_pdf && !job_renderer) return busy_status;
    return ready_status;
}

void finish(Port& p) {
    if (p.kind == Kind::cups) {
        // The job goes to the service whole; it is not followed any further.
        if (!p.following && (p.rendering || p.service_job || !p.pending.empty()))
            end_service_job(p);
        end_following(p);
        drop_rendering(p);
        p.cut.reset();
        p.pending.clear();
        p.job_failed = false;
        return;
    }
    if (p.rendering) render_job(p);
    drop_rendering(p);
    p.cut.reset();
    drain(p);
    p.pending.clear();
    close_target(p);
}

// The port as the environment names it now; a changed name ends the old target first.
Port* current(int port) {
    if (port < 0 || port >= port_count) return nullptr;
    Port& p = ports[port];
    static const char* const names[port_count] = {"TARVINEL_LPT1", "TARVINEL_LPT2",
                                                  "TARVINEL_LPT3"};
    // The command line's choice, else the environment's, else the settings file's.
    const char* env = std::getenv(names[port]);
    const char* chosen = p.override_value    ? p.override_value->c_str()
                         : env               ? env
                         : p.setting.empty() ? nullptr
                                             : p.setting.c_str();
    if (!p.seen || p.env_set != (chosen != nullptr) || (chosen && p.env_value != chosen)) {
        if (p.seen) finish(p);
        p.seen = true;
        p.env_set = chosen != nullptr;
        const std::string value = chosen ? chosen : "";
        configure(p, port, chosen ? &value : nullptr);
    }
    return &p;
}

// The spooler is started when the first bytes of a job go out; until then it is ready when the
// program can be found.
bool spooler_available() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
        if (::access((dir + "/lp").c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// A PDF can be written there: a file that may be replaced, in a directory that exists.
bool pdf_writable(const std::string& path) {
    if (path.empty() || path.back() == '/') return false;
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    return may_write(path) && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

// A rendering port takes the bytes of a job while it collects them; at the start of a job it
// is ready when the renderer is installed and the job's PDF can go where the port says.
uint8_t render_status(const Port& p) {
    if (p.job_failed || p.rendering) return ready_status;
    if (!job_renderer) return busy_status;
    const bool can_go = p.kind == Kind::pdf ? pdf_writable(p.target) : spooler_available();
    return can_go ? ready_status : busy_status;
}

uint8_t service_status(Port& p);

uint8_t status_of(Port& p) {
    if (p.kind == Kind::cups) return service_status(p);
    if (renders(p.kind)) return render_status(p);
    if (p.job_failed) return ready_status;  // the rest of the job is dropped
    if (p.kind == Kind::spooler && p.fd < 0 && p.pending.size() < buffer_size)
        return spooler_available() ? ready_status : busy_status;
    if (!open_target(p)) return busy_status;
    if (p.pending.size() >= buffer_size && (!write_pending(p) || p.pending.size() >= buffer_size))
        return busy_status;
    if (p.parallel_device) {
        int status = 0;
        if (::ioctl(p.fd, LPGETSTATUS, &status) == 0) return static_cast<uint8_t>(status);
    }
    return ready_status;
}

}  // namespace

uint8_t printer_status(int port) {
    Port* p = current(port);
    if (!p) return busy_status;
    const uint8_t status = status_of(*p);
    // A job being rendered is always taken; its stall is never asked, and the clock per byte
    // costs.
    if ((status & printer_not_busy) && !p->rendering) p->last_progress = Clock::now();
    return status;
}

uint8_t printer_send(int port, uint8_t byte) {
    Port* p = current(port);
    if (!p) return busy_status;
    const uint8_t status = status_of(*p);
    if (!(status & printer_not_busy)) return status;
    if (!p->rendering) p->last_progress = Clock::now();
    if (p->job_failed) return status;
    if (renders(*p)) {
        if (!p->rendering && !start_rendering(*p)) {
            p->job_failed = true;  // the rest of the job is dropped
            return status;
        }
        p->job.push_back(byte);
        if (p->job.size() >= rendered_piece_bytes) feed_rendering(*p);
        return status;
    }
    p->pending.push_back(byte);
    p->last_byte = Clock::now();
    if (p->pending.size() >= buffer_size) write_pending(*p);
    return status;
}

void printer_flush_all() {
    const auto now = Clock::now();
    for (Port& p : ports) {
        if (p.fd < 0 && p.pending.empty()) continue;
        if (!p.pending.empty()) write_pending(p);
        // Plain files are opened afresh for each burst, so a file removed meanwhile is made
        // again; a device or a pipe stays open for the whole job, as its reader expects.
        if (p.fd >= 0 && p.pending.empty() &&
            ((p.kind == Kind::file && p.regular_file) ||
             (p.kind == Kind::socket && now - p.last_byte > job_idle_close)))
            close_target(p);
    }
}

// At a job's end, whether the printer has taken every byte sent on its connection: the bytes
// the kernel still holds (sent or not, but not acknowledged) count as not taken. A connection
// the printer closed or broke fails the job. The job stalls while that count does not fall.
JobEnd connection_delivery(Port& p) {
    pollfd f{p.fd, POLLIN | POLLRDHUP, 0};
    ::poll(&f, 1, 0);
    int error = 0;
    socklen_t len = sizeof error;
    ::getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &error, &len);
    if (error != 0 || (f.revents & (POLLERR | POLLHUP)) != 0) return JobEnd::failed;
    int unsent = 0;
    if (::ioctl(p.fd, SIOCOUTQ, &unsent) != 0) return JobEnd::done;  // the system cannot say
    if (unsent == 0) return JobEnd::done;
    // Bytes are left: a printer that has closed its end will never take them.
    if ((f.revents & POLLRDHUP) != 0) return JobEnd::failed;
    if (p.unsent < 0 || unsent < p.unsent) p.last_progress = Clock::now();
    p.unsent = unsent;
    return JobEnd::waiting;
}

JobEnd printer_end_job(int port) {
    Port* p = current(port);
    if (!p) return JobEnd::failed;
    if (p->kind == Kind::cups) return end_service_job(*p);
    if (p->rendering) {
        if (render_job(*p) == JobEnd::failed) p->job_failed = true;
    }
    drop_rendering(*p);
    p->cut.reset();  // a job that sent nothing keeps no cut for the next one
    if (!p->pending.empty()) write_pending(*p);
    if (p->job_failed) {
        p->job_failed = false;
        return JobEnd::failed;
    }
    if (!p->pending.empty()) return JobEnd::waiting;
    if (p->fd >= 0 && p->kind == Kind::socket) {
        const JobEnd delivery = connection_delivery(*p);
        if (delivery == JobEnd::waiting) return delivery;
        if (delivery == JobEnd::failed) {
            close_target(*p);
            return delivery;
        }
    }
    if (p->fd >= 0) {
        ::close(p->fd);  // the spooler reads the end of its job; the printer ends its connection
        p->fd = -1;
    }
    if (p->child > 0) {
        int status = 0;
        const pid_t ended = ::waitpid(p->child, &status, WNOHANG);
        if (ended == 0) return JobEnd::waiting;
        p->child = -1;
        if (ended > 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) return JobEnd::failed;
    }
    return JobEnd::done;
}

void printer_cancel_job(int port) {
    Port* p = current(port);
    if (!p) return;
    if (p->kind == Kind::cups) {
        // A job the service has whole stays with it; one still being sent is cancelled.
        if (p->service_job && !p->following) p->service_job->cancel();
        end_following(*p);
        p->pending.clear();
        drop_rendering(*p);
        p->cut.reset();
        p->job_failed = false;
        return;
    }
    p->pending.clear();
    drop_rendering(*p);
    p->cut.reset();
    p->media_options.clear();
    p->job_failed = false;
    if (p->child > 0) ::kill(p->child, SIGTERM);  // before its input ends, so it hands nothing on
    close_target(*p);
}

void printer_wait(int port, int ms) {
    Port* p = current(port);
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) return;
        if (p && !p->pending.empty()) {
            const size_t before = p->pending.size();
            if (p->fd >= 0) {
                pollfd w{p->fd, POLLOUT, 0};
                ::poll(&w, 1, static_cast<int>(left));
            }
            write_pending(*p);
            if (p->pending.size() < before) return;
        }
        ::poll(nullptr, 0, static_cast<int>(std::min<long>(left, wait_step_ms)));
    }
}

int printer_stalled_ms(int port) {
    Port* p = current(port);
    if (!p) return 0;
    const auto stalled =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - p->last_progress);
    return static_cast<int>(std::min<long long>(stalled.count(), 1'000'000'000));
}

void set_job_renderer(JobRenderer renderer) { job_renderer = std::move(renderer); }

void printer_set_job_cut(int port, const PageCut& cut) {
    if (Port* p = current(port)) p->cut = cut;
}

bool printer_port_feeds_paper(int port) {
    Port* p = current(port);
    if (!p) return true;
    switch (p->kind) {
        case Kind::file: {
            struct stat st {};
            const bool plain = ::stat(p->target.c_str(), &st) != 0 || S_ISREG(st.st_mode);
            return !plain;  // a device or a pipe to one
        }
        case Kind::pdf:
        case Kind::print: return false;
        case Kind::cups: return !p->send_pdf;
        case Kind::none:
        case Kind::socket:
        case Kind::spooler: return true;
    }
    return true;
}

bool printer_port_renders_jobs(int port) {
    Port* p = current(port);
    return p && renders(*p);
}

void set_port_setting(int port, const std::string& target) {
    if (port >= 0 && port < port_count) ports[port].setting = target;
}

void set_port_override(int port, const std::optional<std::string>& target) {
    if (port >= 0 && port < port_count) ports[port].override_value = target;
}

bool port_set_by_environment(int port) {
    static const char* const names[port_count] = {"TARVINEL_LPT1", "TARVINEL_LPT2",
                                                  "TARVINEL_LPT3"};
    return port >= 0 && port < port_count && std::getenv(names[port]) != nullptr;
}

std::string port_target(int port) {
    Port* p = current(port);
    return p && p->env_set ? p->env_value : std::string();
}

std::string printer_problem(int port) {
    Port* p = current(port);
    return p ? p->problem : std::string();
}

std::string printer_leave_note(int port) {
    Port* p = current(port);
    if (!p || !p->following) return {};
    return " JOB LEFT WITH THE PRINT SERVICE (PRINTER " + printer_name_of(*p) + ") ";
}

void printer_set_job_title(int port, const std::string& title) {
    if (Port* p = current(port)) p->title = title;
}

bool printer_target_valid(std::string_view v) {
    if (v.size() > 255 ||
        std::any_of(v.begin(), v.end(), [](char c) { return c < ' ' || c == 127; }))
        return false;
    if (v.starts_with("socket://")) {
        std::string_view rest = v.substr(9);
        std::string_view service;
        if (rest.starts_with('[')) {
            const size_t close = rest.find(']');
            if (close == std::string_view::npos || close == 1) return false;
            if (close + 1 < rest.size()) {
                if (rest[close + 1] != ':') return false;
                service = rest.substr(close + 2);
                if (service.empty()) return false;
            }
        } else {
            const size_t colon = rest.rfind(':');
            if (colon == 0 || rest.empty()) return false;
            if (colon != std::string_view::npos) {
                service = rest.substr(colon + 1);
                if (service.empty()) return false;
            }
        }
        if (!service.empty()) {
            if (service.size() > 5 ||
                service.find_first_not_of("0123456789") != std::string_view::npos)
                return false;
            const int number = std::stoi(std::string(service));
            return number >= 1 && number <= 65535;
        }
        return true;
    }
    if (v.starts_with("pdf:")) return v.size() > 4;
    if (v.starts_with("lp:")) return queue_name_valid(v.substr(3));
    if (v.starts_with("print:")) return queue_name_valid(v.substr(6));
    if (v.starts_with("cups:")) {
        std::string_view queue = v.substr(5);
        if (queue.ends_with("/pcl") || queue.ends_with("/pdf")) queue.remove_suffix(4);
        return queue_name_valid(queue);
    }
    // Any other scheme is no target of ours.
    return v.find("://") == std::string_view::npos;
}

void printer_close_all() {
    for (Port& p : ports) finish(p);
}

}  // namespace platform
