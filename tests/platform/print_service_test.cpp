// Printing to the system's print service, against a real one (common/print_service.h): the
// queues are listed, jobs of cups:, lp: and print: ports arrive whole, and a printer that does
// not print a job is reported.
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <map>
#include <regex>

#include "app/render_command.h"
#include "common/pdf_info.h"
#include "common/print_service.h"
#include "platform/print_service.h"
#include "platform/printer_port.h"
#include "tools/printer_ports.h"

namespace fs = std::filesystem;
using namespace print_service_test;

namespace {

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
    const char* lpt1;  // where LPT1 goes; nullptr: --printer QUEUE
    const char* queue;
    // What happens to the queue: nothing, "disable" before the job, or while the job waits:
    // "cancel" it, "stop" the queue, "reasons=..." the printer reports, "wait" for the bound.
    const char* event;
    const char* message;
};

class PrintServiceFailures : public PrintServiceJobs,
                             public ::testing::WithParamInterface<FailureRow> {};

// Makes the queue report these printer-state-reasons, as a printer's backend would.
bool report_reasons(const std::string& queue, const std::string& reasons) {
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
    const std::string uri = "ipp://localhost/printers/" + queue;
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons", nullptr,
                 reasons.c_str());
    ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/admin/"));
    return cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
}

TEST_P(PrintServiceFailures, NamesThePrinterAndTheReasonAndFails) {
    const FailureRow& row = GetParam();
    const std::string event = row.event;
    const int jobs_before = service->job_count();
    std::vector<std::string> args = {"--print-envelope"};
    if (!row.lpt1) args.insert(args.end(), {"--printer", row.queue});
    const std::string lpt1 = row.lpt1 ? row.lpt1 + std::string(row.queue) : std::string();
    if (event == "wait") write_text(home / "TVL.INI", "PRINT_WAIT_SECONDS=3\r\n");
    int status = -1;
    if (event == "disable") {
        ASSERT_EQ(service->command("/usr/sbin/cupsdisable", row.queue), 0);
        status = tarvinel(args, lpt1);
        service->command("/usr/sbin/cupsenable", row.queue);
        EXPECT_EQ(service->job_count(), jobs_before);  // reported before anything was sent
    } else if (event.empty()) {
        status = tarvinel(args, lpt1);
        EXPECT_EQ(service->job_count(), jobs_before);
    } else {
        // The job waits for a printer that never answers; meanwhile the event happens.
        bool happened = event == "wait";
        std::thread meanwhile([&] {
            if (happened) return;
            wait_until([&] { return service->job_count() > jobs_before; }, 30);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            if (event == "cancel")
                happened = service->command("/usr/bin/cancel", "-a") == 0;
            else if (event == "stop")
                happened = service->command("/usr/sbin/cupsdisable", row.queue) == 0;
            else
                happened = report_reasons(row.queue, event.substr(8));
        });
        status = tarvinel(args, lpt1);
        meanwhile.join();
        EXPECT_TRUE(happened);
        service->command("/usr/bin/cancel", "-a");
        service->command("/usr/sbin/cupsenable", row.queue);
        report_reasons(row.queue, "none");
    }
    EXPECT_EQ(status, 1) << err;
    EXPECT_NE(err.find(row.message), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PrintServiceFailures,
    ::testing::Values(
        FailureRow{"stopped_queue", nullptr, "tvl_pcl", "disable",
                   " PRINTER tvl_pcl STOPPED (PAUSED)"},
        FailureRow{"missing_queue", nullptr, "tvl_gone", "",
                   " NO PRINTER tvl_gone - JOB NOT SENT "},
        FailureRow{"cancelled_job", nullptr, "tvl_silent", "cancel",
                   " PRINTER tvl_silent: JOB CANCELLED "},
        FailureRow{"lp_stopped_queue", "lp:", "tvl_pcl", "disable",
                   " PRINTER tvl_pcl STOPPED (PAUSED)"},
        FailureRow{"print_missing_queue", "print:", "tvl_gone", "",
                   " NO PRINTER tvl_gone - JOB NOT SENT "},
        FailureRow{"queue_stopped_while_waiting", nullptr, "tvl_silent", "stop",
                   " PRINTER tvl_silent: PAUSED - JOB LEFT WITH THE PRINT SERVICE "},
        FailureRow{"media_empty", nullptr, "tvl_silent", "reasons=media-empty-error",
                   " PRINTER tvl_silent: MEDIA-EMPTY - JOB LEFT WITH THE PRINT SERVICE "},
        FailureRow{"offline", "lp:", "tvl_silent", "reasons=offline",
                   " PRINTER tvl_silent: OFFLINE - JOB LEFT WITH THE PRINT SERVICE "},
        FailureRow{"door_open", "print:", "tvl_silent", "reasons=door-open-error",
                   " PRINTER tvl_silent: DOOR-OPEN - JOB LEFT WITH THE PRINT SERVICE "},
        FailureRow{"wait_bound", nullptr, "tvl_silent", "wait",
                   " PRINTER tvl_silent: NOT PRINTED IN 3 SECONDS - JOB LEFT WITH THE PRINT "
                   "SERVICE "}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- lp: and print: ports, in this test program: each job to the queue as it is made ----

// Sends a job's bytes to LPT1, each when the port takes it.
void send_bytes(const std::string& bytes) {
    for (const char c : bytes)
        for (int tries = 0; tries < 2000; ++tries) {
            if (platform::printer_send(0, static_cast<uint8_t>(c)) & platform::printer_not_busy)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
}

// Ends LPT1's job and follows it until the print service has printed it (or a minute passed).
platform::JobEnd end_job() {
    for (int i = 0; i < 1200; ++i) {
        const platform::JobEnd end = platform::printer_end_job(0);
        if (end != platform::JobEnd::waiting) return end;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return platform::JobEnd::waiting;
}

// LPT1 goes to the target given while it lives.
class Lpt1 {
public:
    explicit Lpt1(const std::string& target) { ::setenv("TARVINEL_LPT1", target.c_str(), 1); }
    ~Lpt1() {
        platform::printer_close_all();
        ::unsetenv("TARVINEL_LPT1");
        platform::printer_status(0);  // the port leaves the queue
    }
    Lpt1(const Lpt1&) = delete;
    Lpt1& operator=(const Lpt1&) = delete;
};

TEST_F(PrintServiceJobs, LpPortHandsEachJobToTheQueueAsSentAndCancelsAJobGivenUp) {
    const Lpt1 lpt1("lp:tvl_pcl");
    const int jobs_before = service->job_count();
    send_bytes(
        "\x1b"
        "Ejob text\f");
    EXPECT_EQ(end_job(), platform::JobEnd::done) << platform::printer_problem(0);
    EXPECT_EQ(service->newest_spooled_document(),
              "\x1b"
              "Ejob text\f");
    send_bytes("second\f");
    EXPECT_EQ(end_job(), platform::JobEnd::done) << platform::printer_problem(0);
    EXPECT_EQ(service->newest_spooled_document(), "second\f");
    // A job given up half way is cancelled with the service; the next job is one of its own.
    send_bytes("half a job");
    platform::printer_flush_all();
    platform::printer_cancel_job(0);
    send_bytes("next job");
    EXPECT_EQ(end_job(), platform::JobEnd::done) << platform::printer_problem(0);
    EXPECT_EQ(service->newest_spooled_document(), "next job");
    EXPECT_EQ(service->job_count(), jobs_before + 4);  // one job of the service per job
}

TEST_F(PrintServiceJobs, PrintPortHandsEachJobToTheQueueAsAPdf) {
    install_job_renderer();
    const Lpt1 lpt1("print:tvl_pcl");
    const int jobs_before = service->job_count();
    send_bytes(
        "\x1b"
        "Eone\f");
    EXPECT_EQ(end_job(), platform::JobEnd::done) << platform::printer_problem(0);
    EXPECT_EQ(service->newest_spooled_document().substr(0, 5), "%PDF-");
    send_bytes(
        "\x1b"
        "E");  // no page: nothing goes to the service
    EXPECT_EQ(end_job(), platform::JobEnd::done);
    EXPECT_EQ(service->job_count(), jobs_before + 1);
    send_bytes("two\f");
    platform::printer_close_all();  // a job not ended goes at exit
    ASSERT_TRUE(wait_until([&] { return service->job_count() == jobs_before + 2; }, 30));
    const std::string pdf = service->newest_spooled_document();
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
}

// The newest job the service has had on the queue: its name, media and orientation.
std::string newest_job_options(const std::string& queue) {
    static const char* const wanted[] = {"job-id", "media", "orientation-requested"};
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
    const std::string uri = "ipp://localhost/printers/" + queue;
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(wanted)), nullptr, wanted);
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    std::string newest;
    int newest_id = 0;
    int id = 0;
    std::map<std::string, std::string> job;  // in the order of their names
    for (ipp_attribute_t* a = response ? ippFirstAttribute(response) : nullptr;;
         a = ippNextAttribute(response)) {
        if (!a || !ippGetName(a)) {  // a job's group ends
            if (id > newest_id) {
                newest_id = id;
                newest.clear();
                for (const auto& [name, value] : job) newest += name + "=" + value + " ";
            }
            id = 0;
            job.clear();
            if (!a) break;
            continue;
        }
        if (ippGetGroupTag(a) != IPP_TAG_JOB) continue;
        const std::string name = ippGetName(a);
        char value[256];
        ippAttributeString(a, value, sizeof value);
        if (name == "job-id")
            id = ippGetInteger(a, 0);
        else
            job[name] = value;
    }
    ippDelete(response);
    return newest;
}

TEST_F(PrintServiceJobs, PrintPortAsksForTheEnvelopesMediaSidewaysAndNamesTheJob) {
    const size_t pdfs_before = service->kept_pdfs().size();
    ASSERT_EQ(tarvinel({"--print-envelope"}, "print:tvl_pdf"), 0) << err;
    EXPECT_EQ(newest_job_options("tvl_pdf"),
              "media=na_number-10_4.125x9.5in orientation-requested=landscape ");
    const auto pdfs = service->kept_pdfs();
    ASSERT_EQ(pdfs.size(), pdfs_before + 1);
    EXPECT_NE(pdfs.back().filename().string().find("tarvinel_envelope"), std::string::npos);
    EXPECT_EQ(run({"/usr/bin/qpdf", "--check", pdfs.back().string()}, home / "qpdf.txt"), 0)
        << read_all(home / "qpdf.txt");
    const PdfInfo info = pdf_info(pdfs.back().string());
    ASSERT_EQ(info.pages, 1);
    EXPECT_EQ(info.sizes[0], (std::pair<int, int>{684, 297}));
}

}  // namespace
