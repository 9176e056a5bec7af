// A private print service for tests and benchmarks: a CUPS scheduler on its own port and
// folder, with a raw queue (tvl_pcl, PCL as sent), a queue in front of an IPP printer that takes
// only PDF (tvl_pdf, the default: ippeveprinter, keeping each job it gets), and a raw queue whose
// printer never answers (tvl_silent: its jobs wait until cancelled). The scheduler, the printer
// and the services they need are started by the constructor and stopped by the destructor;
// CUPS_SERVER points libcups at the scheduler meanwhile. No other queue of the machine is
// touched.
#pragma once
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace print_service_test {

namespace fs = std::filesystem;

inline const char* const programs[] = {"/usr/sbin/cupsd",         "/usr/sbin/lpadmin",
                                       "/usr/sbin/ippeveprinter", "/usr/sbin/cupsdisable",
                                       "/usr/sbin/cupsenable",    "/usr/bin/cancel",
                                       "/usr/bin/lpstat",         "/usr/sbin/avahi-daemon",
                                       "/usr/bin/dbus-daemon",    "/usr/bin/qpdf"};

inline std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_text(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A free port on the loopback interface.
inline int free_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

inline bool port_answers(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return up;
}

// Starts a program without a shell; its output goes to log.
inline pid_t spawn(std::vector<std::string> args, const fs::path& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Runs a program to its end; its exit status.
inline int run(std::vector<std::string> args, const fs::path& log) {
    const pid_t pid = spawn(std::move(args), log);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline void stop(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

template <class Ready>
bool wait_until(Ready ready, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The print service of the suite.
class PrintService {
public:
    PrintService() {
        for (const char* p : programs)
            if (::access(p, X_OK) != 0) {
                missing = p;
                return;
            }
        // The system bus and the discovery service are the machine's: a suite in another
        // process (ctest runs tests side by side) may have started them and stop them when it
        // ends, so one suite at a time has a print service.
        lock = ::open("/tmp/tarvinel-print-service.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666);
        if (lock >= 0) ::flock(lock, LOCK_EX);
        std::string pattern = fs::temp_directory_path().string() + "/tvlcupsXXXXXX";
        dir = ::mkdtemp(pattern.data());
        for (const char* d : {"conf", "spool", "spool/tmp", "cache", "state", "log", "kept"})
            fs::create_directories(dir / d);
        fs::permissions(dir, fs::perms::all);  // the scheduler's helpers run as another user
        start_bus_and_discovery();
        port = free_port();
        write_text(dir / "conf/cupsd.conf",
                   "Listen 127.0.0.1:" + std::to_string(port) +
                       "\nLogLevel info\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                       "PreserveJobFiles Yes\nMaxJobs 0\n"
                       "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                       "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n");
        const std::string d = dir.string();
        write_text(dir / "conf/cups-files.conf",
                   "SystemGroup root\nServerRoot " + d + "/conf\nRequestRoot " + d +
                       "/spool\nTempDir " + d + "/spool/tmp\nCacheDir " + d + "/cache\nStateDir " +
                       d + "/state\nErrorLog " + d + "/log/error_log\nAccessLog " + d +
                       "/log/access_log\nPageLog " + d + "/log/page_log\nFileDevice Yes\n");
        // What a system with the PDF filters installed converts: a PDF goes to a driverless
        // printer's queue as it is.
        write_text(dir / "conf/local.convs", "application/pdf application/vnd.cups-pdf 66 -\n");
        cupsd = spawn({"/usr/sbin/cupsd", "-f", "-c", d + "/conf/cupsd.conf", "-s",
                       d + "/conf/cups-files.conf"},
                      dir / "log/cupsd");
        const std::string server = "127.0.0.1:" + std::to_string(port);
        ::setenv("CUPS_SERVER", server.c_str(), 1);
        if (!wait_until([&] { return port_answers(port); }, 20)) {
            failure = "the scheduler did not start: " + read_all(dir / "log/error_log");
            return;
        }
        pdf_port = free_port();
        pdf_printer = spawn(
            {"/usr/sbin/ippeveprinter", "-k", "-d", d + "/kept", "-p", std::to_string(pdf_port),
             "-n", "localhost", "-f", "application/pdf", "-m", "PDF Only", "tvl-pdf-printer"},
            dir / "log/ippeveprinter");
        if (!wait_until([&] { return port_answers(pdf_port); }, 20)) {
            failure = "the PDF printer did not start: " + read_all(dir / "log/ippeveprinter");
            return;
        }
        const int silent_port = free_port();  // nothing answers there
        const fs::path log = dir / "log/lpadmin";
        if (admin({"-p", "tvl_pcl", "-E", "-v", "file:///dev/null"}) != 0 ||
            admin({"-p", "tvl_pdf", "-E", "-v",
                   "ipp://localhost:" + std::to_string(pdf_port) + "/ipp/print", "-m",
                   "everywhere"}) != 0 ||
            admin({"-p", "tvl_silent", "-E", "-v",
                   "ipp://localhost:" + std::to_string(silent_port) + "/ipp/print"}) != 0 ||
            admin({"-d", "tvl_pdf"}) != 0)
            failure = "the queues could not be made: " + read_all(log);
    }
    ~PrintService() {
        stop(pdf_printer);
        stop(cupsd);
        if (started_avahi) run({"/usr/sbin/avahi-daemon", "-k"}, dir / "log/avahi");
        if (dbus > 0) {
            stop(dbus);
            fs::remove("/run/dbus/system_bus_socket");
        }
        ::unsetenv("CUPS_SERVER");
        if (!dir.empty()) fs::remove_all(dir);
        if (lock >= 0) ::close(lock);
    }

    int admin(std::vector<std::string> args) const {
        args.insert(args.begin(), "/usr/sbin/lpadmin");
        return run(args, dir / "log/lpadmin");
    }
    int command(const std::string& program, const std::string& queue) const {
        return run({program, queue}, dir / "log/commands");
    }

    // The document of the newest job the scheduler kept.
    std::string newest_spooled_document() const {
        fs::path newest;
        for (const auto& e : fs::directory_iterator(dir / "spool"))
            if (e.path().filename().string().starts_with("d") &&
                (newest.empty() || e.path().filename() > newest.filename()))
                newest = e.path();
        return newest.empty() ? std::string() : read_all(newest);
    }
    std::vector<fs::path> kept_pdfs() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir / "kept"))
            if (e.path().extension() == ".pdf") out.push_back(e.path());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Every job the scheduler has had, finished or not.
    int job_count() const {
        const fs::path out = dir / "log/jobs";
        fs::remove(out);
        run({"/usr/bin/lpstat", "-W", "all", "-o"}, out);
        const std::string text = read_all(out);
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }

    std::string missing;  // a program the suite needs that this machine lacks
    std::string failure;
    fs::path dir;
    int port = 0;
    int pdf_port = 0;

private:
    // The PDF printer announces itself through the discovery service, which needs the system
    // bus: each is started when it is not running, and stopped again afterwards.
    void start_bus_and_discovery() {
        const fs::path log = dir / "log/services";
        if (!fs::exists("/run/dbus/system_bus_socket")) {
            fs::create_directories("/run/dbus");
            dbus = spawn({"/usr/bin/dbus-daemon", "--system", "--nofork", "--nopidfile"}, log);
            wait_until([] { return fs::exists("/run/dbus/system_bus_socket"); }, 10);
        }
        if (run({"/usr/sbin/avahi-daemon", "--check"}, log) != 0) {
            started_avahi = run({"/usr/sbin/avahi-daemon", "-D"}, log) == 0;
            wait_until([&] { return run({"/usr/sbin/avahi-daemon", "--check"}, log) == 0; }, 10);
        }
    }
    pid_t cupsd = -1;
    pid_t pdf_printer = -1;
    pid_t dbus = -1;
    bool started_avahi = false;
    int lock = -1;
};

}  // namespace print_service_test
