// Printing to the system's print service, against a real one: a private CUPS scheduler on its
// own port and folder, with a raw queue (PCL as sent), a queue in front of an IPP printer that
// takes only PDF (ippeveprinter, keeping each job it gets), and a raw queue whose printer never
// answers (its jobs wait until cancelled). The scheduler, the printer and the services they
// need are started by the suite and stopped after it; no other queue of the machine is touched.
#include <gtest/gtest.h>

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
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "common/pdf_info.h"
#include "platform/print_service.h"
#include "tools/printer_ports.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

const char* const programs[] = {"/usr/sbin/cupsd",         "/usr/sbin/lpadmin",
                                "/usr/sbin/ippeveprinter", "/usr/sbin/cupsdisable",
                                "/usr/sbin/cupsenable",    "/usr/bin/cancel",
                                "/usr/bin/lpstat",         "/usr/sbin/avahi-daemon",
                                "/usr/bin/dbus-daemon",    "/usr/bin/qpdf"};

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A free port on the loopback interface.
int free_port() {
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

bool port_answers(int port) {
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
pid_t spawn(std::vector<std::string> args, const fs::path& log) {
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
int run(std::vector<std::string> args, const fs::path& log) {
    const pid_t pid = spawn(std::move(args), log);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void stop(pid_t& pid) {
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

PrintService* service = nullptr;

class PrintServiceJobs : public ::testing::Test {
protected:
    static void SetUpTestSuite() { service = new PrintService; }
    static void TearDownTestSuite() {
        delete service;
        service = nullptr;
    }
    void SetUp() override {
        if (!service->missing.empty()) GTEST_SKIP() << service->missing << " is not installed";
        ASSERT_EQ(service->failure, "");
        std::string pattern = fs::temp_directory_path().string() + "/tvlhomeXXXXXX";
        home = ::mkdtemp(pattern.data());
        for (const char* name : {"TVLTB12.SFL", "TVLTB10.SFL", "TVLHB12.SFL", "TVLHB10.SFL"})
            fs::copy_file(fs::path(TARVINEL_BUILD_HOME) / name, home / name);
    }
    void TearDown() override {
        if (!home.empty()) fs::remove_all(home);
    }

    // Runs the program in the test's program directory with TARVINEL_LPT1 as given (empty:
    // unset); its standard error is kept in err.
    int tarvinel(std::vector<std::string> args, const std::string& lpt1 = "",
                 const fs::path& exe = TARVINEL_EXE) {
        args.insert(args.begin(), exe.string());
        ::setenv("TARVINEL_HOME", home.c_str(), 1);
        if (lpt1.empty())
            ::unsetenv("TARVINEL_LPT1");
        else
            ::setenv("TARVINEL_LPT1", lpt1.c_str(), 1);
        fs::remove(home / "err.txt");
        const int status = run(args, home / "err.txt");
        ::unsetenv("TARVINEL_HOME");
        ::unsetenv("TARVINEL_LPT1");
        err = read_all(home / "err.txt");
        return status;
    }

    fs::path home;
    std::string err;
};

TEST_F(PrintServiceJobs, ListsEachQueueWithWhatItIsSent) {
    ASSERT_EQ(tarvinel({"--list-printers"}), 0) << err;
    EXPECT_TRUE(std::regex_search(
        err, std::regex(R"(^ tvl_pcl +PCL +Local Raw Printer +idle)", std::regex::multiline)))
        << err;
    EXPECT_TRUE(
        std::regex_search(err, std::regex(R"(^\*tvl_pdf +PDF +\S.* +idle)", std::regex::multiline)))
        << err;
    // The same from the library, as the printer dialog reads it.
    const auto queues = platform::list_print_queues();
    ASSERT_TRUE(queues.has_value());
    int found = 0;
    for (const platform::PrintQueue& q : *queues) {
        if (q.name == "tvl_pcl") {
            EXPECT_TRUE(q.raw && q.takes_pcl && !q.is_default);
            ++found;
        } else if (q.name == "tvl_pdf") {
            EXPECT_TRUE(!q.raw && !q.takes_pcl && q.is_default);
            ++found;
        }
    }
    EXPECT_EQ(found, 2);
}

TEST_F(PrintServiceJobs, PclQueueGetsExactlyTheBytesAFileGets) {
    ASSERT_EQ(tarvinel({"--print-envelope"}, (home / "file.pcl").string()), 0) << err;
    const std::string file_job = read_all(home / "file.pcl");
    ASSERT_GT(file_job.size(), 1000u);
    // The queue as TVL.INI keeps it.
    write_text(home / "TVL.INI", "LPT1=cups:tvl_pcl\r\n");
    ASSERT_EQ(tarvinel({"--print-envelope"}), 0) << err;
    EXPECT_EQ(service->newest_spooled_document(), file_job);
    EXPECT_FALSE(fs::exists(home / "LPT1.PCL"));
}

TEST_F(PrintServiceJobs, PdfQueueGetsTheEnvelopeAsAPdfPage) {
    ASSERT_EQ(tarvinel({"--print-envelope", "--printer", "tvl_pdf"}), 0) << err;
    const auto pdfs = service->kept_pdfs();
    ASSERT_FALSE(pdfs.empty());
    const fs::path pdf = pdfs.back();
    EXPECT_NE(pdf.filename().string().find("tarvinel_envelope"), std::string::npos) << pdf;
    EXPECT_EQ(run({"/usr/bin/qpdf", "--check", pdf.string()}, home / "qpdf.txt"), 0)
        << read_all(home / "qpdf.txt");
    const PdfInfo info = pdf_info(pdf.string());
    ASSERT_EQ(info.pages, 1);
    EXPECT_EQ(info.sizes[0], (std::pair<int, int>{684, 297}));  // COM-10, 9.5 x 4.125 in
    // The queue as TVL.INI keeps it, the PDF chosen over what the queue takes.
    write_text(home / "TVL.INI", "LPT1=cups:tvl_pcl/pdf\r\n");
    ASSERT_EQ(tarvinel({"--print-envelope"}), 0) << err;
    EXPECT_EQ(service->newest_spooled_document().substr(0, 5), "%PDF-");
}

TEST_F(PrintServiceJobs, PrinterDialogListsTheQueuesAndKeepsTheOneChosen) {
    // The dialog's rows: the default marked, each queue with what it is sent.
    const auto queues = platform::list_print_queues();
    ASSERT_TRUE(queues.has_value());
    std::string rows;
    for (const platform::PrintQueue& q : *queues) rows += queue_row(q, 76) + "\n";
    EXPECT_TRUE(std::regex_search(
        rows, std::regex(R"(^ tvl_pcl +PCL Local Raw Printer +idle)", std::regex::multiline)))
        << rows;
    EXPECT_TRUE(
        std::regex_search(rows, std::regex(R"(^\*tvl_pdf +PDF \S.* idle)", std::regex::multiline)))
        << rows;
    // The queues come first in the list, in the service's order (tvl_pcl, tvl_pdf, ...): LPT1
    // takes the first as it takes jobs, LPT2 the second with PCL forced.
    write_text(home / "script.txt",
               "wait 100\nkey x\nkey 2\nkey o\nkey 4\nwait 100\n"
               "key Enter\nkey Enter\n"
               "key 2\nkey Enter\nkey Down\nkey F2\nkey Enter\n"
               "wait 100\nkey Esc\nkey Esc\nkey q\n");
    ASSERT_EQ(tarvinel({"--headless", "--script", (home / "script.txt").string()}), 0) << err;
    EXPECT_EQ(read_all(home / "TVL.INI"), "LPT1=cups:tvl_pcl\r\nLPT2=cups:tvl_pdf/pcl\r\n");
}

TEST_F(PrintServiceJobs, InstalledProgramStartsOnTheDefaultQueueAndSaysSo) {
    // An installed program: <prefix>/bin/tarvinel beside <prefix>/share/tarvinel/.
    const fs::path prefix = home / "usr";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share/tarvinel");
    fs::copy_file(TARVINEL_EXE, prefix / "bin/tarvinel");
    for (const char* name : {"TVL.HLP", "TVLTB12.SFL", "TVLTB10.SFL", "TVLHB12.SFL", "TVLHB10.SFL"})
        fs::copy_file(fs::path(TARVINEL_BUILD_HOME) / name, prefix / "share/tarvinel" / name);
    const size_t pdfs_before = service->kept_pdfs().size();
    ASSERT_EQ(tarvinel({"--print-envelope"}, "", prefix / "bin/tarvinel"), 0) << err;
    EXPECT_EQ(read_all(home / "TVL.INI"), "LPT1=cups:tvl_pdf\r\n");
    EXPECT_NE(err.find(" PRINTED ON tvl_pdf - "), std::string::npos) << err;
    EXPECT_EQ(service->kept_pdfs().size(), pdfs_before + 1);
    EXPECT_FALSE(fs::exists(home / "LPT1.PCL"));
    // The next start follows TVL.INI and says nothing more.
    ASSERT_EQ(tarvinel({"--print-envelope"}, "", prefix / "bin/tarvinel"), 0) << err;
    EXPECT_EQ(err.find("PRINTED ON"), std::string::npos) << err;
}

struct FirstStartRow {
    const char* name;
    bool installed;
    const char* settings;  // TVL.INI before the start; nullptr: none
    const char* lpt1;      // TARVINEL_LPT1; "" unset
    const char* settings_after;
};

class FirstStart : public PrintServiceJobs, public ::testing::WithParamInterface<FirstStartRow> {};

// Only an installed program whose LPT1 nothing has set yet takes the default queue.
TEST_P(FirstStart, LeavesLpt1AloneWhenItIsNotAFirstStart) {
    const FirstStartRow& row = GetParam();
    fs::path exe = TARVINEL_EXE;
    if (row.installed) {
        const fs::path prefix = home / "usr";
        fs::create_directories(prefix / "bin");
        fs::create_directories(prefix / "share/tarvinel");
        fs::copy_file(TARVINEL_EXE, prefix / "bin/tarvinel");
        fs::copy_file(fs::path(TARVINEL_BUILD_HOME) / "TVL.HLP", prefix / "share/tarvinel/TVL.HLP");
        exe = prefix / "bin/tarvinel";
    }
    if (row.settings) write_text(home / "TVL.INI", row.settings);
    const std::string lpt1 = row.lpt1[0] ? (home / row.lpt1).string() : std::string();
    ASSERT_EQ(tarvinel({"--print-envelope"}, lpt1, exe), 0) << err;
    EXPECT_EQ(fs::exists(home / "TVL.INI") ? read_all(home / "TVL.INI") : "(none)",
              row.settings_after);
    EXPECT_EQ(err.find("PRINTED ON"), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FirstStart,
    ::testing::Values(FirstStartRow{"build_tree", false, nullptr, "", "(none)"},
                      FirstStartRow{"lpt1_line", true, "LPT1=mine.pcl\r\n", "",
                                    "LPT1=mine.pcl\r\n"},
                      FirstStartRow{"empty_lpt1_line", true, "LPT1=\r\n", "", "LPT1=\r\n"},
                      FirstStartRow{"environment", true, nullptr, "env.pcl", "(none)"}),
    [](const auto& row) { return std::string(row.param.name); });

struct FailureRow {
    const char* name;
    const char* queue;
    const char* message;
};

class PrintServiceFailures : public PrintServiceJobs,
                             public ::testing::WithParamInterface<FailureRow> {};

TEST_P(PrintServiceFailures, NamesThePrinterAndTheReasonAndFails) {
    const FailureRow& row = GetParam();
    const std::string name = row.name;
    const int jobs_before = service->job_count();
    int status = -1;
    if (name == "stopped_queue") {
        ASSERT_EQ(service->command("/usr/sbin/cupsdisable", row.queue), 0);
        status = tarvinel({"--print-envelope", "--printer", row.queue});
        service->command("/usr/sbin/cupsenable", row.queue);
        EXPECT_EQ(service->job_count(), jobs_before);  // reported before anything was sent
    } else if (name == "cancelled_job") {
        // The job waits for a printer that never answers, and is cancelled meanwhile.
        std::thread canceller([&] {
            wait_until([&] { return service->job_count() > jobs_before; }, 30);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            service->command("/usr/bin/cancel", "-a");
        });
        status = tarvinel({"--print-envelope", "--printer", row.queue});
        canceller.join();
    } else {
        status = tarvinel({"--print-envelope", "--printer", row.queue});
        EXPECT_EQ(service->job_count(), jobs_before);
    }
    EXPECT_EQ(status, 1) << err;
    EXPECT_NE(err.find(row.message), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Rows, PrintServiceFailures,
                         ::testing::Values(FailureRow{"stopped_queue", "tvl_pcl",
                                                      " PRINTER tvl_pcl STOPPED (PAUSED)"},
                                           FailureRow{"missing_queue", "tvl_gone",
                                                      " NO PRINTER tvl_gone - JOB NOT SENT "},
                                           FailureRow{"cancelled_job", "tvl_silent",
                                                      " PRINTER tvl_silent: JOB CANCELLED "}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
