// The serial numbers of IMb jobs are never printed twice: each job takes its block of numbers
// from TVL.INI under the file's lock before its first piece is sent, whatever then ends it
// (another program at the same time, a kill, SIGTERM or SIGHUP); a job that cannot take its
// numbers prints nothing and says why.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/print_fixture.h"
#include "common/spawned_program.h"
#include "print/envelope_job.h"
#include "print/imb_reader.h"
#include "render/page.h"
#include "setup/barcode_settings.h"
#include "setup/settings_file.h"

namespace {

std::string imb_settings(const std::string& mailer_id, const std::string& serial_line) {
    return "BARCODE=IMB\nIMB_BARCODE_ID=00\nIMB_SERVICE_TYPE=300\nIMB_MAILER_ID=" + mailer_id +
           "\n" + serial_line + "\n";
}

std::string list_of(int count) {
    std::string bytes;
    for (int n = 1; n <= count; ++n)
        bytes += "*\r\n*\r\nNAME " + std::to_string(n) + "\r\n" + std::to_string(n) +
                 " MAIN ST\r\nTOWN ST 20401-1234\r\n";
    return bytes;
}

// The serial number of each page's code (its last `places` digits), read back from the rendered
// pages. A page torn off by a killed job, without all 65 bars, is left out.
std::vector<uint64_t> serials_in(const std::string& bytes, size_t places = 9) {
    std::vector<uint64_t> serials;
    const auto document =
        render::render_pcl({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    for (const render::Page& page : document.pages) {
        std::vector<render::Mark> bars;
        for (const render::Mark& m : page.marks)
            if (m.kind == render::Mark::Kind::rectangle && m.width == 6) bars.push_back(m);
        if (bars.size() != 65) continue;
        std::sort(bars.begin(), bars.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
        int top = bars[0].y;
        int bottom = 0;
        for (const render::Mark& m : bars) {
            top = std::min(top, m.y);
            bottom = std::max(bottom, m.y + m.height);
        }
        std::string letters;
        for (const render::Mark& m : bars) {
            const bool up = m.y == top;
            const bool down = m.y + m.height == bottom;
            letters += up && down ? 'F' : up ? 'A' : down ? 'D' : 'T';
        }
        const auto fields = imb_reader::read(letters);
        if (fields) serials.push_back(std::stoull(fields->tracking.substr(20 - places)));
    }
    return serials;
}

class ImbSerials : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"TVLTB12.SFL", "TVLTB10.SFL", "TVLHB12.SFL", "TVLHB10.SFL"})
            std::filesystem::copy_file(std::string(TARVINEL_BUILD_HOME) + "/" + name, path(name));
    }
    std::string path(const std::string& name) const { return home.path() + name; }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    pid_t start(const std::string& lpt1, const std::vector<std::string>& args,
                const std::string& err = {}) const {
        return spawn_program(home.path(), path(lpt1), args, err.empty() ? err : path(err));
    }
    std::string serial_line() const {
        const std::string ini = read("TVL.INI");
        const size_t at = ini.find("IMB_SERIAL=");
        return at == std::string::npos ? "" : ini.substr(at, ini.find('\n', at) - at);
    }
    HomeDir home;
};

TEST_F(ImbSerials, TwoRunsAtOnceNeverShareANumber) {
    write("TVL.INI", imb_settings("123456", "IMB_SERIAL=7"));
    write("TVL.ML", list_of(20));
    const pid_t a = start("a.pcl", {"--print-run", "TVL.ML"});
    const pid_t b = start("b.pcl", {"--print-run", "TVL.ML"});
    EXPECT_EQ(wait_program(a), 0);
    EXPECT_EQ(wait_program(b), 0);
    const std::vector<uint64_t> from_a = serials_in(read("a.pcl"));
    const std::vector<uint64_t> from_b = serials_in(read("b.pcl"));
    EXPECT_EQ(from_a.size(), 20u);
    EXPECT_EQ(from_b.size(), 20u);
    std::set<uint64_t> all(from_a.begin(), from_a.end());
    all.insert(from_b.begin(), from_b.end());
    // Each run has a block of its own: 7 to 26 and 27 to 46 between them.
    EXPECT_EQ(all.size(), 40u);
    EXPECT_EQ(*all.begin(), 7u);
    EXPECT_EQ(*all.rbegin(), 46u);
    EXPECT_EQ(serial_line(), "IMB_SERIAL=000000047");
}

TEST_F(ImbSerials, RunsKilledAtRandomMomentsNeverLeadToARepeat) {
    constexpr int envelopes = 100;
    write("TVL.INI", imb_settings("123456", "IMB_SERIAL=1"));
    write("TVL.ML", list_of(envelopes));
    using Clock = std::chrono::steady_clock;
    // Starts a run into `job` and waits until its first bytes reach the printer (or it ends).
    const auto start_printing = [this](const std::string& job) {
        const pid_t pid = start(job, {"--print-run", "TVL.ML"});
        for (int raw = 0;
             !std::filesystem::exists(path(job)) || std::filesystem::file_size(path(job)) == 0;) {
            if (::waitpid(pid, &raw, WNOHANG) == pid) return pid_t{-1};
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return pid;
    };
    // How long a run prints here; the kills fall anywhere within that time.
    const pid_t first = start_printing("whole.pcl");
    ASSERT_GT(first, 0);
    const auto printing = Clock::now();
    ASSERT_EQ(wait_program(first), 0);
    const long long span =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - printing).count();
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed) + ", printing " + std::to_string(span) + " us");
    std::mt19937 random(seed);
    std::uniform_int_distribution<long long> moment(0, span);
    std::vector<std::string> jobs = {"whole.pcl"};
    for (int k = 0; k < 8; ++k) {
        const std::string job = "killed" + std::to_string(k) + ".pcl";
        const pid_t pid = start_printing(job);
        if (pid <= 0) continue;
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(pid, SIGKILL);
        wait_program(pid);
        jobs.push_back(job);
    }
    ASSERT_EQ(wait_program(start("after.pcl", {"--print-run", "TVL.ML"})), 0);
    jobs.push_back("after.pcl");
    std::set<uint64_t> seen;
    for (const std::string& job : jobs)
        for (uint64_t serial : serials_in(read(job)))
            EXPECT_TRUE(seen.insert(serial).second) << serial << " again in " << job;
    EXPECT_EQ(serials_in(read("after.pcl")).size(), static_cast<size_t>(envelopes));
}

// SIGTERM and SIGHUP end a run as Esc does: the run stops between envelopes and ends cleanly.
TEST_F(ImbSerials, TermAndHangUpEndARunAsEscDoes) {
    for (const int signal_number : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal_number));
        write("TVL.INI", imb_settings("123456", "IMB_SERIAL=7"));
        write("TVL.ML", list_of(20));
        // A printer that takes little at a time.
        const std::string fifo = path("slow");
        std::filesystem::remove(fifo);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const int in = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(in, 0);
        ::fcntl(in, F_SETPIPE_SZ, 4096);
        const pid_t pid = start("slow", {"--print-run", "TVL.ML"}, "stderr.txt");
        std::string received;
        bool signalled = false;
        int status = -1000;
        for (bool ended = false;;) {
            char buffer[512];
            const ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n > 0) received.append(buffer, static_cast<size_t>(n));
            if (n <= 0 && ended) break;
            if (!signalled && !received.empty()) {
                ::kill(pid, signal_number);
                signalled = true;
            }
            int raw = 0;
            if (!ended && ::waitpid(pid, &raw, WNOHANG) == pid) {
                ended = true;
                status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
            }
            ::usleep(2000);
        }
        ::close(in);
        const std::string said = read("stderr.txt");
        EXPECT_EQ(status, 0) << said;
        EXPECT_NE(said.find("tarvinel: stopped after "), std::string::npos) << said;
        EXPECT_LT(serials_in(received).size(), 20u);
        // The job ends with the printer reset, and the block it took stays taken.
        EXPECT_EQ(received.substr(received.size() - 2), "\033E");
        EXPECT_EQ(serial_line(), "IMB_SERIAL=000000027");
    }
}

TEST_F(ImbSerials, ReadOnlySettingsRefuseTheCommandLineJob) {
    const std::string settings = imb_settings("123456", "IMB_SERIAL=7");
    write("TVL.INI", settings);
    ::chmod(path("TVL.INI").c_str(), 0444);
    write("TVL.ML", list_of(3));
    for (const char* option : {"--print-run", "--print-envelope"}) {
        SCOPED_TRACE(option);
        std::vector<std::string> args = {option};
        if (std::string(option) == "--print-run") args.push_back("TVL.ML");
        EXPECT_EQ(wait_program(start("out.pcl", args, "stderr.txt")), 1);
        EXPECT_EQ(read("out.pcl"), "");
        EXPECT_NE(read("stderr.txt")
                      .find(" NOTHING PRINTED: CAN'T SAVE THE IMB SERIAL NUMBER IN TVL.INI "),
                  std::string::npos)
            << read("stderr.txt");
        EXPECT_EQ(read("TVL.INI"), settings);
    }
}

// Jobs in the program itself: what each refusal leaves, and a window's older copy of the file.
class ImbRefusal : public PrintFixture {
protected:
    void SetUp() override {
        PrintFixture::SetUp();
        set_default_internal_fonts(true);
        std::memset(setup.dest_address, 0, sizeof setup.dest_address);
        std::strcpy(setup.dest_address[0], "JANE DOE");
        std::strcpy(setup.dest_address[1], "ANYTOWN ST 12345-6789");
    }
    void TearDown() override {
        copies = 1;
        forget_settings_file();
        PrintFixture::TearDown();
    }
    std::string on_disk() {
        std::ifstream in(home() + "TVL.INI", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(ImbRefusal, AJobThatCannotTakeItsNumbersPrintsNothingAndLeavesTheFile) {
    struct Row {
        const char* what;
        const char* mailer_id;
        const char* serial_line;  // line 5
        int copies;
        bool read_only;
        const char* message;
    };
    const Row rows[] = {
        {"letters", "123456", "IMB_SERIAL=12X4 ; mine", 1, false,
         " NOTHING PRINTED: TVL.INI LINE 5: BAD IMB_SERIAL "},
        {"no digits", "123456", "IMB_SERIAL=", 1, false,
         " NOTHING PRINTED: TVL.INI LINE 5: BAD IMB_SERIAL "},
        {"ten digits", "123456", "IMB_SERIAL=1234567890", 1, false,
         " NOTHING PRINTED: TVL.INI LINE 5: BAD IMB_SERIAL "},
        {"a sign", "123456", "IMB_SERIAL=-5", 1, false,
         " NOTHING PRINTED: TVL.INI LINE 5: BAD IMB_SERIAL "},
        {"seven digits beside a 9-digit mailer ID", "912345678", "IMB_SERIAL=1234567", 1, false,
         " NOTHING PRINTED: TVL.INI LINE 5: IMB_SERIAL HAS MORE THAN 6 DIGITS "},
        {"the largest number left", "123456", "IMB_SERIAL=999999999", 1, false,
         " NOTHING PRINTED: 1 IMB SERIAL NUMBERS NEEDED, 0 LEFT "},
        {"three copies, two numbers left", "123456", "IMB_SERIAL=999999997", 3, false,
         " NOTHING PRINTED: 3 IMB SERIAL NUMBERS NEEDED, 2 LEFT "},
        {"a 9-digit mailer ID's numbers run out", "912345678", "IMB_SERIAL=999998", 2, false,
         " NOTHING PRINTED: 2 IMB SERIAL NUMBERS NEEDED, 1 LEFT "},
        {"a read-only file", "123456", "IMB_SERIAL=5", 1, true,
         " NOTHING PRINTED: CAN'T SAVE THE IMB SERIAL NUMBER IN TVL.INI "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string file = imb_settings(row.mailer_id, row.serial_line);
        std::filesystem::remove(home() + "TVL.INI");
        write_home_file("TVL.INI", file);
        if (row.read_only) ::chmod((home() + "TVL.INI").c_str(), 0444);
        load_settings_file();
        record_messages();
        copies = row.copies;
        EXPECT_FALSE(print_envelope(false));
        EXPECT_EQ(take_printer_output(), "");
        EXPECT_EQ(on_disk(), file);
        EXPECT_EQ(shown_messages(), std::vector<std::string>{row.message});
    }
    // The last numbers themselves are used: the counter stops at the largest.
    std::filesystem::remove(home() + "TVL.INI");
    write_home_file("TVL.INI", imb_settings("912345678", "IMB_SERIAL=999997"));
    load_settings_file();
    copies = 2;
    ASSERT_TRUE(print_envelope(false));
    EXPECT_EQ(serials_in(take_printer_output(), 6), (std::vector<uint64_t>{999997, 999998}));
    EXPECT_EQ(on_disk(), imb_settings("912345678", "IMB_SERIAL=999999"));
}

TEST_F(ImbRefusal, AnOlderCopyOfTheFileNeverMovesTheCounterBack) {
    // The window read the file at 5; a command-line run took 200 numbers since.
    write_home_file("TVL.INI", imb_settings("123456", "IMB_SERIAL=5"));
    load_settings_file();
    write_home_file("TVL.INI", imb_settings("123456", "IMB_SERIAL=205"));
    // The bar-code dialog closed with the number it showed keeps the file's.
    ASSERT_TRUE(save_barcode_choice(BarcodeKind::imb, imb_tracking()));
    EXPECT_EQ(on_disk(), imb_settings("123456", "IMB_SERIAL=205"));
    ASSERT_TRUE(print_envelope(false));
    EXPECT_EQ(serials_in(take_printer_output()), std::vector<uint64_t>{205});
    EXPECT_EQ(on_disk(), imb_settings("123456", "IMB_SERIAL=000000206"));
    EXPECT_EQ(imb_tracking().serial, "000000206");
}

// Where Esc does nothing, the command line says how far the job is.
TEST_F(ImbSerials, CommandLineJobsSayHowFarTheyAre) {
    struct Row {
        const char* what;
        std::vector<std::string> args;
        int records;
        std::string said;  // standard error, whole
    };
    const Row rows[] = {
        {"labels: a line a sheet",
         {"--print-labels", "TVL.ML"},
         35,
         "tarvinel: printed 30 of 35 labels (sheet 1 of 2)\n"
         "tarvinel: printed 35 of 35 labels (sheet 2 of 2)\n"},
        {"labels from label 25",
         {"--print-labels", "TVL.ML", "--start", "25"},
         10,
         "tarvinel: printed 6 of 10 labels (sheet 1 of 2)\n"
         "tarvinel: printed 10 of 10 labels (sheet 2 of 2)\n"},
        {"envelopes: a line every ten",
         {"--print-run", "TVL.ML"},
         23,
         "tarvinel: printed 10 of 23 envelopes\ntarvinel: printed 20 of 23 envelopes\n"
         "tarvinel: printed 23 of 23 envelopes\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        write("TVL.ML", list_of(row.records));
        EXPECT_EQ(wait_program(start("out.pcl", row.args, "stderr.txt")), 0);
        // Only the downloads' messages before the job.
        std::string said = read("stderr.txt");
        const size_t first = said.find("tarvinel: printed");
        EXPECT_EQ(said.substr(first == std::string::npos ? 0 : first), row.said) << said;
        EXPECT_EQ(said.find("ESC to STOP"), std::string::npos);
    }
}

TEST_F(ImbSerials, OnATerminalOneLineIsRewritten) {
    write("TVL.ML", list_of(3));
    int terminal = -1;
    int far_end = -1;
    ASSERT_EQ(::openpty(&terminal, &far_end, nullptr, nullptr, nullptr), 0);
    const pid_t pid =
        spawn_program(home.path(), path("out.pcl"), {"--print-run", "TVL.ML"}, {}, far_end);
    ::close(far_end);
    std::string said;
    for (;;) {
        char buffer[256];
        const ssize_t n = ::read(terminal, buffer, sizeof buffer);
        if (n <= 0) break;  // the far end closed with the program
        said.append(buffer, static_cast<size_t>(n));
    }
    ::close(terminal);
    EXPECT_EQ(wait_program(pid), 0);
    // The terminal turns "\n" into "\r\n".
    EXPECT_NE(said.find("\rtarvinel: printed 1 of 3 envelopes\rtarvinel: printed 2 of 3 envelopes"
                        "\rtarvinel: printed 3 of 3 envelopes\r\n"),
              std::string::npos)
        << said;
}

}  // namespace
