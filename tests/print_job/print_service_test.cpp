// Printing to the system's print service, against a real one (common/print_service.h): the
// queues are listed, jobs arrive whole, and a printer that does not print a job is reported.
#include <gtest/gtest.h>

#include <regex>

#include "common/pdf_info.h"
#include "common/print_service.h"
#include "platform/print_service.h"
#include "tools/printer_ports.h"

namespace fs = std::filesystem;
using namespace print_service_test;

namespace {

// One print service is shared by the whole suite. It is created in SetUpTestSuite and deleted in
// TearDownTestSuite, and every test reads queues, jobs and spooled documents from it.
PrintService* service = nullptr;

class PrintServiceJobs : public ::testing::Test {
protected:
    static void SetUpTestSuite() { service = new PrintService; }
    static void TearDownTestSuite() {
        delete service;
        service = nullptr;
    }
    // Tests are skipped when a required program is missing, and fail when the service could not
    // start. Otherwise each test gets its own temporary home with the four font files.
    void SetUp() override {
        if (!service->missing.empty()) GTEST_SKIP() << service->missing << " is not installed";
        ASSERT_EQ(service->failure, "");
        std::string pattern = fs::temp_directory_path().string() + "/tvlhomeXXXXXX";
        home = ::mkdtemp(pattern.data());
        for (const char* name : {"TVLTB12.SFL", "TVLTB10.SFL", "TVLHB12.SFL", "TVLHB10.SFL"})
            fs::copy_file(fs::path(TARVINEL_BUILD_HOME) / name, home / name);
    }
    // home stays empty when SetUp skipped before creating it, so there is nothing to remove.
    void TearDown() override {
        if (!home.empty()) fs::remove_all(home);
    }

    // Runs the program in the test's program directory with TARVINEL_LPT1 as given (empty:
    // unset); its standard error is kept in err.
    int tarvinel(std::vector<std::string> args, const std::string& lpt1 = "",
                 const fs::path& exe = TARVINEL_EXE) {
        // The executable path becomes argv[0], ahead of the caller's options.
        args.insert(args.begin(), exe.string());
        ::setenv("TARVINEL_HOME", home.c_str(), 1);
        // The variables are set in this test process around the run and unset afterwards, so no
        // later test inherits them.
        if (lpt1.empty())
            ::unsetenv("TARVINEL_LPT1");
        else
            ::setenv("TARVINEL_LPT1", lpt1.c_str(), 1);
        // Removed first, so err never holds text left from an earlier run.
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

// The listing goes to standard error, one queue per row. A leading '*' marks the default queue and
// a space marks any other; the multiline flag lets '^' match at each row.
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
    // Counts the two expected queues, so a missing one fails even though each flag check passed.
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

// The same envelope is printed twice: first to a plain file, then to the raw PCL queue named in
// TVL.INI. The spooled document must match the file byte for byte, and no LPT1.PCL fallback may
// appear.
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
    // The newest kept PDF is the last one in the list. qpdf --check validates its structure before
    // its pages are measured.
    const auto pdfs = service->kept_pdfs();
    ASSERT_FALSE(pdfs.empty());
    const fs::path pdf = pdfs.back();
    EXPECT_NE(pdf.filename().string().find("tarvinel_envelope"), std::string::npos) << pdf;
    EXPECT_EQ(run({"/usr/bin/qpdf", "--check", pdf.string()}, home / "qpdf.txt"), 0)
        << read_all(home / "qpdf.txt");
    const PdfInfo info = pdf_info(pdf.string());
    ASSERT_EQ(info.pages, 1);
    // Sizes are in points at 72 per inch: 9.5 × 72 = 684 and 4.125 × 72 = 297.
    EXPECT_EQ(info.sizes[0], (std::pair<int, int>{684, 297}));  // COM-10, 9.5 x 4.125 in
    // The queue as TVL.INI keeps it, the PDF chosen over what the queue takes.
    write_text(home / "TVL.INI", "LPT1=cups:tvl_pcl/pdf\r\n");
    // With the "/pdf" suffix, a PDF goes even to tvl_pcl. The spooled document is therefore
    // checked only for its PDF header.
    ASSERT_EQ(tarvinel({"--print-envelope"}), 0) << err;
    EXPECT_EQ(service->newest_spooled_document().substr(0, 5), "%PDF-");
}

TEST_F(PrintServiceJobs, PrinterDialogListsTheQueuesAndKeepsTheOneChosen) {
    // The dialog's rows: the default marked, each queue with what it is sent.
    const auto queues = platform::list_print_queues();
    ASSERT_TRUE(queues.has_value());
    std::string rows;
    // queue_row is given a width of 76. The regexes then check the rendered rows, with the default
    // queue marked by '*'.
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
    // The headless script drives the dialog to choose both queues. The saved TVL.INI must then
    // contain exactly the two LPT lines, each ending in CRLF.
    ASSERT_EQ(tarvinel({"--headless", "--script", (home / "script.txt").string()}), 0) << err;
    EXPECT_EQ(read_all(home / "TVL.INI"), "LPT1=cups:tvl_pcl\r\nLPT2=cups:tvl_pdf/pcl\r\n");
}

// Builds an installed layout under home/usr with the binary and its shared files. The first run,
// which has no TVL.INI, must save the default queue tvl_pdf, announce it on standard error and
// spool exactly one PDF.
TEST_F(PrintServiceJobs, InstalledProgramStartsOnTheDefaultQueueAndSaysSo) {
    // An installed program: <prefix>/bin/tarvinel beside <prefix>/share/tarvinel/.
    const fs::path prefix = home / "usr";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share/tarvinel");
    fs::copy_file(TARVINEL_EXE, prefix / "bin/tarvinel");
    for (const char* name : {"TVL.HLP", "TVLTB12.SFL", "TVLTB10.SFL", "TVLHB12.SFL", "TVLHB10.SFL"})
        fs::copy_file(fs::path(TARVINEL_BUILD_HOME) / name, prefix / "share/tarvinel" / name);
    // Counted beforehand, so that exactly one new PDF can be required.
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

// One case of a start that is not a first start. settings_after is the expected TVL.INI contents
// afterwards, or "(none)" when no file may exist.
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
    // A given LPT1 name is made into a path under home. An empty name leaves TARVINEL_LPT1 unset.
    const std::string lpt1 = row.lpt1[0] ? (home / row.lpt1).string() : std::string();
    ASSERT_EQ(tarvinel({"--print-envelope"}, lpt1, exe), 0) << err;
    // "(none)" stands for the file's absence, so a run that wrote no TVL.INI matches the rows that
    // expect none.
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

// Each case must exit with status 1 and a message naming the queue. In the stopped and missing
// cases, nothing may reach the service's job list.
TEST_P(PrintServiceFailures, NamesThePrinterAndTheReasonAndFails) {
    const FailureRow& row = GetParam();
    const std::string name = row.name;
    const int jobs_before = service->job_count();
    int status = -1;
    if (name == "stopped_queue") {
        // The queue is disabled for this run only and enabled again right after it, before any
        // check, so later tests find it accepting jobs.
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
        // The thread must be joined before it is destroyed, or std::terminate is called.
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
