// The pdf: and print: ports: each job rendered as it goes and, at its end, written as a PDF or
// handed to the spooler; and which ports pause for a paper feed.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "common/headless_screen.h"
#include "common/printer_fixture.h"
#include "common/table_rows.h"
#include "entry/options.h"
#include "platform/backend.h"
#include "platform/disk.h"
#include "platform/printer_port.h"
#include "platform/scope_guard.h"
#include "print/envelope_job.h"
#include "printer/printer.h"

namespace {

// A stand-in renderer: a page for each form feed, and the "PDF" is a mark and the job's bytes,
// each piece passed on as it is fed, so a test sees exactly which bytes made up each job and
// when they went out. Installed while it lives.
class FakeRenderer {
public:
    explicit FakeRenderer(int fail_with = 0) : fail_with_(fail_with) {
        platform::set_job_renderer(
            [this](platform::PdfSink sink, const std::optional<platform::PageCut>* cut) {
                return std::make_unique<Rendering>(*this, std::move(sink), cut);
            });
    }
    ~FakeRenderer() {
        platform::printer_close_all();
        platform::set_job_renderer(nullptr);
    }
    FakeRenderer(const FakeRenderer&) = delete;
    FakeRenderer& operator=(const FakeRenderer&) = delete;
    std::vector<std::string> jobs;                       // every job ended, in order
    std::vector<std::optional<platform::PageCut>> cuts;  // the cut each job had at its end

private:
    class Rendering : public platform::JobRendering {
    public:
        Rendering(FakeRenderer& owner, platform::PdfSink sink,
                  const std::optional<platform::PageCut>* cut)
            : owner_(owner), sink_(std::move(sink)), cut_(cut) {}
        void feed(std::span<const uint8_t> bytes) override {
            if (job_.empty()) sink_(reinterpret_cast<const uint8_t*>("%PDF-"), 5);
            job_.append(bytes.begin(), bytes.end());
            sink_(bytes.data(), bytes.size());
        }
        int finish() override {
            owner_.jobs.push_back(job_);
            owner_.cuts.push_back(*cut_);
            if (owner_.fail_with_) return owner_.fail_with_;
            return static_cast<int>(std::count(job_.begin(), job_.end(), '\f'));
        }

    private:
        FakeRenderer& owner_;
        platform::PdfSink sink_;
        const std::optional<platform::PageCut>* cut_;
        std::string job_;
    };
    int fail_with_;
};

using RenderedPort = PrinterTest;

std::string tail_of(const std::string& text, size_t n) { return text.substr(text.size() - n); }

TEST_F(RenderedPort, PdfTargetReplacesItsFileWithEachJobThatPrintsAPage) {
    FakeRenderer renderer;
    set_port(1, "pdf:" + path("out.pdf"));
    printer_set_unattended(10000);
    ASSERT_TRUE(printer_ready_check());
    printer_send_command("E");
    printer_send_text("first\x0c");
    EXPECT_EQ(read_bytes(path("out.pdf")), "<missing>");  // nothing before the job's end
    EXPECT_TRUE(printer_end_job());
    EXPECT_EQ(read_bytes(path("out.pdf")),
              "%PDF-\x1b"
              "Efirst\x0c");
    printer_send_text("second\x0c");
    EXPECT_TRUE(printer_end_job());
    EXPECT_EQ(read_bytes(path("out.pdf")), "%PDF-second\x0c");
    // The lone reset sent at quit, without a job end: no page, so the file stays.
    printer_send_command("E");
    platform::printer_close_all();
    EXPECT_EQ(read_bytes(path("out.pdf")), "%PDF-second\x0c");
    // A job still collecting at quit (or when the port is pointed elsewhere) is ended and
    // written.
    printer_send_text("third\x0c");
    platform::printer_flush_all();
    EXPECT_EQ(read_bytes(path("out.pdf")), "%PDF-second\x0c");
    platform::printer_close_all();
    EXPECT_EQ(read_bytes(path("out.pdf")), "%PDF-third\x0c");
    printer_send_text("fourth\x0c");
    set_port(1, path("elsewhere.pcl"));
    printer_send_text("x");
    EXPECT_EQ(read_bytes(path("out.pdf")), "%PDF-fourth\x0c");
    printer_set_unattended(0);
    EXPECT_EQ(renderer.jobs.size(), 5u);
    EXPECT_TRUE(shown_messages().empty());
}

TEST_F(RenderedPort, AJobThatCannotBeRenderedOrWrittenFailsAndKeepsTheFile) {
    struct Row {
        const char* what;
        int renderer_gives;  // 0: the fake's pages; -1: it fails
        bool read_only;      // the file may not be replaced once the job started
    };
    const Row rows[] = {
        {"1 the renderer fails", -1, false},
        {"2 the file became read-only", 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FakeRenderer renderer(row.renderer_gives);
        {
            auto f = platform::OutputFile::create(path("kept.pdf"));
            f->write("old", 3);
            ASSERT_TRUE(f->finish());
        }
        ::chmod(path("kept.pdf").c_str(), 0644);
        set_port(1, "pdf:" + path("kept.pdf"));
        shown_messages().clear();
        printer_resources_loaded = 2;
        printer_send_text("page\x0c");
        if (row.read_only) ::chmod(path("kept.pdf").c_str(), 0444);
        EXPECT_FALSE(printer_end_job());
        EXPECT_EQ(read_bytes(path("kept.pdf")), "old");
        ASSERT_EQ(shown_messages().size(), 1u);
        // The renderer is the port's printer: its failure keeps the printer's message.
        EXPECT_EQ(shown_messages()[0], row.read_only ? " ERROR: CAN'T WRITE ..." +
                                                           tail_of(path("kept.pdf"), 25) +
                                                           ".. IT IS READ-ONLY "
                                                     : " PRINTER BUSY OR OFFLINE - JOB CANCELLED ");
        EXPECT_EQ(printer_resources_loaded, 0);
        EXPECT_EQ(renderer.jobs, std::vector<std::string>{"page\x0c"});
    }
}

TEST_F(RenderedPort, EachRenderedJobStartsAFreshPrinter) {
    FakeRenderer renderer;
    struct Row {
        std::string target;
        int loaded_after;  // printer_resources_loaded after a job that downloaded 3 things
    };
    const Row rows[] = {{"pdf:" + path("a.pdf"), 0}, {path("plain.pcl"), 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.target);
        set_port(1, row.target);
        printer_resources_loaded = 3;
        printer_send_text("page\x0c");
        EXPECT_TRUE(printer_end_job());
        EXPECT_EQ(printer_resources_loaded, row.loaded_after);
    }
}

TEST_F(RenderedPort, ReadinessOfRenderingTargets) {
    ::mkdir(path("locked").c_str(), 0755);
    {
        auto f = platform::OutputFile::create(path("read-only.pdf"));
        ASSERT_TRUE(f->finish());
    }
    ::chmod(path("read-only.pdf").c_str(), 0444);
    struct Row {
        const char* what;
        std::string target;
        bool renderer;
        bool ready;
    };
    const Row rows[] = {
        {"1 a new file", "pdf:" + path("new.pdf"), true, true},
        {"2 no renderer installed", "pdf:" + path("new.pdf"), false, false},
        {"3 a missing directory", "pdf:" + path("missing/new.pdf"), true, false},
        {"4 a read-only file", "pdf:" + path("read-only.pdf"), true, false},
        {"5 a directory", "pdf:" + path("locked"), true, false},
        {"6 no file named", "pdf:", true, false},
        {"7 a queue and no print service", "print:office", true, false},
        {"8 a queue without a renderer", "print:office", false, false},
    };
    // No print service answers (the queues that do are the print-service tests').
    const char* old_server = std::getenv("CUPS_SERVER");
    const std::string kept_server = old_server ? old_server : "";
    ::setenv("CUPS_SERVER", "127.0.0.1:1", 1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<FakeRenderer> renderer;
        if (row.renderer) renderer = std::make_unique<FakeRenderer>();
        set_port(1, row.target);
        EXPECT_EQ((platform::printer_status(0) & platform::printer_not_busy) != 0, row.ready);
    }
    if (old_server)
        ::setenv("CUPS_SERVER", kept_server.c_str(), 1);
    else
        ::unsetenv("CUPS_SERVER");
}

// What each envelope job asks the renderer to cut (the print service is asked for the cut's
// media, sideways: PrintServiceJobs.PrintPortAsksForTheEnvelopesMediaSidewaysAndNamesTheJob).
TEST_F(RenderedPort, EnvelopeJobsAreCutToTheEnvelopeAndItsMedia) {
    set_port(1, "pdf:" + path("cut.pdf"));
    struct Row {
        const char* what;
        void (*choose)();
        bool test_sheet;
        platform::PageCut cut;  // what the renderer is asked for; zero size for whole sheets
    };
    const Row rows[] = {
        {"#10, manual feed, centred (the factory setup)",
         [] {},
         false,
         {450, 656, 2850, 1237, "na_number-10_4.125x9.5in"}},
        {"DL tray", [] { apply_tray(setup, 6); }, false, {0, 0, 2598, 1299, "iso_dl_110x220mm"}},
        {"custom 4 3/8 x 11 7/8, left, stamp last",
         [] {
             setup.envelope_size = custom_envelope_size;
             setup.custom_height_inches = 4;
             setup.custom_height_eighths = 3;
             setup.custom_width_inches = 11;
             setup.custom_width_eighths = 7;
             setup.envelope_height = static_cast<int16_t>(custom_side_dots(4, 3));
             setup.envelope_width = static_cast<int16_t>(custom_side_dots(11, 7));
             setup.printer_type = 3;
         },
         false,
         {0, 1238, 3562, 1312, "Custom.4.375x11.875in"}},
        {"#7, a size without a standard name, automatic feed, left",
         [] {
             setup.envelope_size = 2;
             setup.envelope_height = envelope_sizes[2].height;
             setup.envelope_width = envelope_sizes[2].width;
             setup.tray = 1;
             setup.printer_type = 0;
         },
         false,
         {1275, 0, 2025, 1125, "Custom.3.75x6.75in"}},
        {"the test sheet stays a whole sheet", [] {}, true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FakeRenderer renderer;
        open_screen("");
        reset_run_state();
        for (int16_t& soft : setup.font_is_soft) soft = 0;  // the printer's own fonts
        printer_set_unattended(10000);
        row.choose();
        ASSERT_TRUE(print_envelope(row.test_sheet));
        ASSERT_EQ(renderer.cuts.size(), 1u);
        if (row.cut.width == 0) {
            EXPECT_FALSE(renderer.cuts[0].has_value());
        } else {
            EXPECT_EQ(renderer.cuts[0], row.cut);
        }
    }
    printer_set_unattended(0);
}

// The PDF goes to a new copy beside the file as the job goes; the file is replaced only when
// the job ends, and a job that is cancelled (a run given up) leaves it as it was.
TEST_F(RenderedPort, AJobIsWrittenAsItGoesAndReplacesTheFileOnlyAtItsEnd) {
    struct Row {
        const char* what;
        bool cancelled;
    };
    const Row rows[] = {{"1 ended", false}, {"2 cancelled", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FakeRenderer renderer;
        {
            auto f = platform::OutputFile::create(path("kept.pdf"));
            f->write("old", 3);
            ASSERT_TRUE(f->finish());
        }
        set_port(1, "pdf:" + path("kept.pdf"));
        printer_set_unattended(10000);
        const std::string page = std::string(1000, 'x') + "\f";
        const int pages = static_cast<int>(2 * platform::rendered_piece_bytes / page.size());
        for (int n = 0; n < pages; ++n) printer_send_text(page.c_str());
        // The copy holds the pages fed so far; the file is untouched.
        uintmax_t copy_size = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            if (e.path().extension() == ".TMP") copy_size += e.file_size();
        EXPECT_GE(copy_size, platform::rendered_piece_bytes);
        EXPECT_EQ(read_bytes(path("kept.pdf")), "old");
        if (row.cancelled) {
            platform::printer_cancel_job(0);
            EXPECT_EQ(read_bytes(path("kept.pdf")), "old");
        } else {
            EXPECT_TRUE(printer_end_job());
            EXPECT_EQ(read_bytes(path("kept.pdf")).size(), 5 + page.size() * pages);
        }
        printer_set_unattended(0);
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            EXPECT_NE(e.path().extension(), ".TMP") << e.path();
    }
}

TEST_F(RenderedPort, OnlyPaperFeedsPauseBetweenEnvelopes) {
    FakeRenderer renderer;
    const std::string fifo = path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        auto f = platform::OutputFile::create(path("plain.pcl"));
        ASSERT_TRUE(f->finish());
    }
    struct Row {
        std::string target;
        bool feeds_paper;
    };
    const Row rows[] = {
        {path("plain.pcl"), false},
        {path("not-yet.pcl"), false},
        {"pdf:" + path("out.pdf"), false},
        {"print:office", false},
        {"/dev/null", true},  // a device
        {fifo, true},
        {"socket://127.0.0.1:9", true},
        {"lp:office", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.target);
        set_port(2, row.target);
        EXPECT_EQ(platform::printer_port_feeds_paper(1), row.feeds_paper);
        EXPECT_EQ(platform::printer_port_renders_jobs(1),
                  row.target.starts_with("pdf:") || row.target.starts_with("print:"));
    }
    ::unsetenv("TARVINEL_LPT2");  // LPT2.PCL in the program directory
    EXPECT_FALSE(platform::printer_port_feeds_paper(1));
}

// A pdf: file or a plain file that cannot be written: the job fails (or never starts) with a
// message naming the file and the cause, and nothing is left where the file would be. The
// printer's own message stays where the printer is the cause (a pipe nobody reads). Paths are
// relative to the scratch folder, so that each message is whole.
struct TroubleRow {
    const char* name;
    bool pdf;  // a pdf: port, else a plain file
    // Makes the trouble in the current folder; the file the port is given.
    std::function<std::string()> make;
    const char* message;
    bool disk_fills = false;  // the job is written while files may grow to 4 kB only
};
using table_rows::PrintTo;

// A full disk: files may grow to 4 kB only while it lives (the size limit fails a write as a
// full disk does), then the limit is as it was.
class SmallFileLimit {
public:
    SmallFileLimit() {
        ::getrlimit(RLIMIT_FSIZE, &kept_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{4096, kept_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~SmallFileLimit() {
        ::setrlimit(RLIMIT_FSIZE, &kept_);
        std::signal(SIGXFSZ, old_handler_);
    }
    SmallFileLimit(const SmallFileLimit&) = delete;
    SmallFileLimit& operator=(const SmallFileLimit&) = delete;

private:
    rlimit kept_{};
    void (*old_handler_)(int) = nullptr;
};

class OutputFileTrouble : public PrinterTest, public ::testing::WithParamInterface<TroubleRow> {};

// A read-only folder: its write bits off, and a disk fault standing in for them when the test
// runs as the superuser, whom the bits do not stop.
std::string in_read_only_folder() {
    ::mkdir("ro", 0755);
    ::chmod("ro", 0555);
    platform::inject_disk_fault("ro/", false, true);
    return "ro/out.pdf";
}

TEST_P(OutputFileTrouble, TheMessageNamesTheFileAndTheCause) {
    const TroubleRow& row = GetParam();
    const std::string kept_dir = platform::current_directory();
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
    const ScopeExit back([&] {
        platform::inject_disk_fault("", false, false);
        ::chmod((dir_ / "ro").c_str(), 0755);
        EXPECT_EQ(::chdir(kept_dir.c_str()), 0);
    });
    FakeRenderer renderer;
    const std::string file = row.make();
    set_port(1, row.pdf ? "pdf:" + file : file);
    shown_messages().clear();
    // A port that stays busy is given up after a while, as a command-line job gives it up.
    printer_set_unattended(300);
    const ScopeExit attended([] { printer_set_unattended(0); });
    bool printed = false;
    try {
        std::optional<SmallFileLimit> limit;
        if (row.disk_fills) limit.emplace();
        if (printer_ready_check()) {
            printer_send_text(std::string(20000, 'x').c_str());
            printer_send_text("\x0c");
            printed = printer_end_job();
        }
    } catch (const platform::BreakRequested&) {
    }
    platform::inject_disk_fault("", false, false);
    EXPECT_FALSE(printed);
    ASSERT_EQ(shown_messages().size(), 1u);
    EXPECT_EQ(shown_messages()[0], row.message);
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_))
        EXPECT_NE(e.path().extension(), ".TMP") << e.path();
    if (row.disk_fills) {
        EXPECT_EQ(read_bytes("out.pdf"), "old");
    }
}

const TroubleRow trouble_rows[] = {
    {"pdf_folder", true,
     [] {
         ::mkdir("out.pdf", 0755);
         return std::string("out.pdf");
     },
     " ERROR: CAN'T WRITE out.pdf.. IT IS A FOLDER "},
    {"pdf_fifo", true,
     [] {
         ::mkfifo("out.pdf", 0600);
         return std::string("out.pdf");
     },
     " ERROR: CAN'T WRITE out.pdf.. IT IS NOT A FILE "},
    {"pdf_read_only_file", true,
     [] {
         auto f = platform::OutputFile::create("out.pdf");
         f->write("old", 3);
         f->finish();
         ::chmod("out.pdf", 0444);
         return std::string("out.pdf");
     },
     " ERROR: CAN'T WRITE out.pdf.. IT IS READ-ONLY "},
    {"pdf_read_only_folder", true, in_read_only_folder,
     " ERROR: CAN'T WRITE ro/out.pdf.. ITS FOLDER IS READ-ONLY "},
    {"pdf_dangling_link", true,
     [] {
         ::symlink("gone/real.pdf", "out.pdf");
         return std::string("out.pdf");
     },
     " ERROR: CAN'T WRITE out.pdf.. ITS LINK LEADS NOWHERE "},
    {"pdf_disk_full", true,
     [] {
         auto f = platform::OutputFile::create("out.pdf");
         f->write("old", 3);
         f->finish();
         return std::string("out.pdf");
     },
     " ERROR: CAN'T WRITE out.pdf.. IS DISK FULL? ", true},
    {"pdf_missing_folder", true, [] { return std::string("gone/out.pdf"); },
     " ERROR: CAN'T WRITE gone/out.pdf.. ITS FOLDER IS GONE "},
    {"pdf_long_name", true,
     [] {
         ::mkdir("a_folder_with_a_long_name", 0755);
         ::mkdir("a_folder_with_a_long_name/envelopes_of_june.pdf", 0755);
         return std::string("a_folder_with_a_long_name/envelopes_of_june.pdf");
     },
     " ERROR: CAN'T WRITE ...ame/envelopes_of_june.pdf.. IT IS A FOLDER "},
    {"file_folder", false,
     [] {
         ::mkdir("out.pcl", 0755);
         return std::string("out.pcl");
     },
     " ERROR: CAN'T WRITE out.pcl.. IT IS A FOLDER "},
    {"file_read_only_file", false,
     [] {
         auto f = platform::OutputFile::create("out.pcl");
         f->finish();
         ::chmod("out.pcl", 0444);
         return std::string("out.pcl");
     },
     " ERROR: CAN'T WRITE out.pcl.. IT IS READ-ONLY "},
    {"file_read_only_folder", false,
     [] {
         in_read_only_folder();
         return std::string("ro/out.pcl");
     },
     " ERROR: CAN'T WRITE ro/out.pcl.. ITS FOLDER IS READ-ONLY "},
    {"file_dangling_link", false,
     [] {
         ::symlink("gone/real.pcl", "out.pcl");
         return std::string("out.pcl");
     },
     " ERROR: CAN'T WRITE out.pcl.. ITS LINK LEADS NOWHERE "},
    {"file_missing_folder", false, [] { return std::string("gone/out.pcl"); },
     " ERROR: CAN'T WRITE gone/out.pcl.. ITS FOLDER IS GONE "},
    {"file_disk_full", false,
     [] {
         ::symlink("/dev/full", "out.pcl");
         return std::string("out.pcl");
     },
     " ERROR: CAN'T WRITE out.pcl.. IS DISK FULL? "},
    // Nobody reads the pipe: the printer is not there, and the message says so.
    {"file_fifo_nobody_reads", false,
     [] {
         ::mkfifo("out.pcl", 0600);
         return std::string("out.pcl");
     },
     " PRINTER BUSY OR OFFLINE - JOB CANCELLED "},
};

INSTANTIATE_TEST_SUITE_P(Rows, OutputFileTrouble, ::testing::ValuesIn(trouble_rows),
                         table_rows::name_of<TroubleRow>);

}  // namespace
