// "tarvinel --print-envelope" and "--print-test-sheet" run as their own process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/print_only.h"
#include "platform/disk.h"
#include "platform/file_io.h"
#include "platform/program_dir.h"

extern char** environ;

namespace {

std::string read_all(const std::string& path) {
    std::string bytes;
    if (auto file = platform::InputFile::open(path)) {
        bytes.resize(file->size());
        bytes.resize(file->read(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()));
    }
    return bytes;
}

class PrintOnly : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/tvlonlyXXXXXX";
        home_ = ::mkdtemp(pattern.data());
        home_ += '/';
        for (const char* name : {"TVLTB12.SFL", "TVLTB10.SFL", "TVLHB12.SFL", "TVLHB10.SFL"})
            std::filesystem::copy_file(std::string(TARVINEL_BUILD_HOME) + "/" + name, home_ + name);
    }
    void TearDown() override { std::filesystem::remove_all(home_); }

    // Runs the program with the option; LPT1 as given (null: unset). Returns the exit status.
    int run(const char* option, const char* lpt1) { return finish(start(option, lpt1)); }

    // Starts the program with the option; LPT1 as given (null: unset), the program directory
    // first on PATH (where a test puts its own "lp").
    pid_t start(const char* option, const char* lpt1) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            if (v.rfind("TARVINEL_HOME=", 0) == 0 || v.rfind("TARVINEL_LPT1=", 0) == 0 ||
                v.rfind("PATH=", 0) == 0)
                continue;
            env.push_back(v);
        }
        env.push_back("TARVINEL_HOME=" + home_);
        const char* path = std::getenv("PATH");
        env.push_back("PATH=" + home_ + ":" + (path ? path : "/usr/bin:/bin"));
        if (lpt1) env.push_back(std::string("TARVINEL_LPT1=") + lpt1);
        std::vector<char*> envp;
        for (std::string& v : env) envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string exe = TARVINEL_EXE;
        std::string opt = option;
        char* argv[] = {exe.data(), opt.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string err = home_ + "stderr.txt";
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t pid = 0;
        if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    // Waits for the program to end; its exit status.
    int finish(pid_t pid) {
        int status = -1;
        if (pid > 0) waitpid(pid, &status, 0);
        stderr_text_ = read_all(home_ + "stderr.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The bytes of the factory envelope, printed into a plain file.
    std::string reference_job() {
        EXPECT_EQ(run("--print-envelope", (home_ + "reference.pcl").c_str()), 0) << stderr_text_;
        return read_all(home_ + "reference.pcl");
    }

    // A pipe for LPT1 that holds little, its reading end open here.
    int make_small_fifo(const std::string& name) {
        const std::string path = home_ + name;
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
        EXPECT_GE(fd, 0);
        ::fcntl(fd, F_SETPIPE_SZ, 4096);
        return fd;
    }

    std::string home_;
    std::string stderr_text_;
};

TEST_F(PrintOnly, FreshDirectoryPrintsTheFactoryEnvelopeIntoLpt1File) {
    ASSERT_EQ(run("--print-envelope", nullptr), 0) << stderr_text_;
    const std::string out = read_all(home_ + "LPT1.PCL");
    const std::string start =
        "\x1b"
        "E\x1b&l2H\x1b&l1X\x1b&l0E\x1b&a0l0M\x1b*c1F\x1b&l1o8d0E\x1b&a0l0M"
        "\x1b*c200D\x1b)s64W";
    EXPECT_EQ(out.substr(0, start.size()), start);
    EXPECT_NE(out.find("RETURN ADDRESS 1"), std::string::npos);
    EXPECT_NE(out.find("\x1b(205X\x1b*p2036x1781Y"), std::string::npos);
    EXPECT_EQ(out.back(), '\f');
    EXPECT_EQ(std::filesystem::file_size(home_ + "TVL.OVL"), 52269u);  // made as at start-up
    EXPECT_NE(stderr_text_.find(" PRINTING ENVELOPE DATA "), std::string::npos);
}

TEST_F(PrintOnly, PrintEnvelopeHonoursTheBarCodeChoice) {
    const std::string settings = "BARCODE=IMB\nIMB_MAILER_ID=123456\nIMB_SERIAL=41\n";
    ASSERT_TRUE(
        platform::write_file_replacing(home_ + "TVL.INI", {settings.begin(), settings.end()}));
    ASSERT_EQ(run("--print-envelope", nullptr), 0) << stderr_text_;
    const std::string out = read_all(home_ + "LPT1.PCL");
    // Rules where POSTNET's bars go (text at 2036, 1781; its first bar 63 dots on, its top a
    // row above), no font.
    EXPECT_EQ(out.find("\x1b(205X"), std::string::npos);
    EXPECT_EQ(out.find("\x1b*c205D"), std::string::npos);  // no bar-code font sent
    EXPECT_NE(out.find("\x1b*c6A"), std::string::npos);
    EXPECT_TRUE(out.find("\x1b*p2099x1780Y") != std::string::npos ||
                out.find("\x1b*p2099x1794Y") != std::string::npos);
    EXPECT_NE(read_all(home_ + "TVL.INI").find("IMB_SERIAL=000000042\n"), std::string::npos);
}

TEST_F(PrintOnly, TestSheetAndBusyPrinter) {
    struct Row {
        int number;
        const char* what;
        const char* option;
        const char* lpt1;
        int status;
        const char* in_output;  // null: nothing printed
        const char* in_stderr;
    };
    const Row rows[] = {
        {1, "test sheet", "--print-test-sheet", "sheet.pcl", 0, "\x1b&l1h1X\x1b*c1F",
         " DOWNLOADING FONT:   TVLTB12.SFL "},
        {2, "printer never ready", "--print-envelope", "none", 1, nullptr,
         " PRINTER BUSY OR OFFLINE - JOB CANCELLED "},
    };
    for (const Row& row : rows) {
        const std::string target = home_ + row.lpt1;
        const bool to_file = std::string(row.lpt1) != "none";
        EXPECT_EQ(run(row.option, to_file ? target.c_str() : row.lpt1), row.status)
            << "row " << row.number << ": " << row.what << "\n"
            << stderr_text_;
        const std::string out = to_file ? read_all(target) : read_all(home_ + "LPT1.PCL");
        if (row.in_output)
            EXPECT_NE(out.find(row.in_output), std::string::npos) << "row " << row.number;
        else
            EXPECT_EQ(out, "") << "row " << row.number;
        EXPECT_NE(stderr_text_.find(row.in_stderr), std::string::npos)
            << "row " << row.number << ": " << stderr_text_;
    }
}

// A command-line job whose pdf: file or plain file cannot be written ends with status 1 and a
// message naming the file and the cause; nothing is written.
TEST_F(PrintOnly, AFileThatCannotBeWrittenIsNamedWithItsCause) {
    ASSERT_EQ(::mkdir((home_ + "f.pdf").c_str(), 0755), 0);
    ASSERT_EQ(::symlink((home_ + "gone/real.pdf").c_str(), (home_ + "l.pdf").c_str()), 0);
    struct Row {
        const char* what;
        const char* option;
        std::string lpt1;
        const char* in_stderr;  // the end of the message: the file's name and the cause
    };
    const Row rows[] = {
        {"a pdf: file that is a folder", "--print-envelope", "pdf:" + home_ + "f.pdf",
         "f.pdf.. IT IS A FOLDER "},
        {"a pdf: link that leads nowhere", "--print-test-sheet", "pdf:" + home_ + "l.pdf",
         "l.pdf.. ITS LINK LEADS NOWHERE "},
        {"a plain file in a folder that is gone", "--print-envelope", home_ + "g/o.pcl",
         "g/o.pcl.. ITS FOLDER IS GONE "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(run(row.option, row.lpt1.c_str()), 1) << stderr_text_;
        EXPECT_NE(stderr_text_.find(" ERROR: CAN'T WRITE "), std::string::npos) << stderr_text_;
        EXPECT_NE(stderr_text_.find(row.in_stderr), std::string::npos) << stderr_text_;
        EXPECT_EQ(stderr_text_.find("PRINTER BUSY"), std::string::npos) << stderr_text_;
        EXPECT_FALSE(std::filesystem::exists(home_ + "gone"));
        EXPECT_FALSE(std::filesystem::exists(home_ + "g"));
    }
}

TEST_F(PrintOnly, SlowPrinterGetsTheWholeJob) {
    const std::string expected = reference_job();
    ASSERT_GT(expected.size(), 20000u);
    const int fifo = make_small_fifo("slow");
    const pid_t pid = start("--print-envelope", (home_ + "slow").c_str());
    // The printer takes a little at a time: the program must wait for it again and again.
    std::string received;
    for (bool ended = false;;) {
        char buffer[512];
        const ssize_t n = ::read(fifo, buffer, sizeof buffer);
        if (n > 0) received.append(buffer, static_cast<size_t>(n));
        if (n <= 0 && ended) break;
        int status = 0;
        if (!ended && ::waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            stderr_text_ = read_all(home_ + "stderr.txt");
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << stderr_text_;
        }
        ::usleep(2000);
    }
    ::close(fifo);
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
    EXPECT_EQ(stderr_text_.find("PRINTER BUSY"), std::string::npos) << stderr_text_;
}

// The run in a fresh copy of this test program, with a stall limit short enough for a test.
using PrintOnlyDeathTest = PrintOnly;
TEST_F(PrintOnlyDeathTest, PrinterThatTakesNothingEndsTheRunWithStatusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int fifo = make_small_fifo("stuck");  // open, never read
    EXPECT_EXIT(
        {
            ::setenv("TARVINEL_HOME", home_.c_str(), 1);
            ::setenv("TARVINEL_LPT1", (home_ + "stuck").c_str(), 1);
            set_program_directory("tarvinel");
            std::exit(run_print_only(false, 300));
        },
        ::testing::ExitedWithCode(1),
        // The job was under way when the printer stopped taking bytes.
        " DOWNLOADING FONT:   TVLTB12\\.SFL .* PRINTER BUSY OR OFFLINE - JOB CANCELLED ");
    ::close(fifo);
}

// A network printer on 127.0.0.1 whose receive buffer is small, so that what it does not read
// stays with the sender; the run is this test program's own, with a stall limit per row.
TEST_F(PrintOnly, ANetworkPrinterHasTheJobOnlyWhenItHasTakenIt) {
    const std::string expected = reference_job();
    enum class Printer { reads_all, never_reads, closes_at_once };
    struct Row {
        int number;
        const char* what;
        Printer printer;
        int stall_limit_ms;
        int status;
    };
    const Row rows[] = {
        {1, "the printer reads the whole job", Printer::reads_all, 60'000, 0},
        {2, "the printer accepts and never reads", Printer::never_reads, 300, 1},
        // Reported at once, not after the stall limit.
        {3, "the printer accepts and closes at once", Printer::closes_at_once, 60'000, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("row " + std::to_string(row.number) + ": " + row.what);
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(server, 0);
        const int small = 4096;
        ::setsockopt(server, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), length), 0);
        ASSERT_EQ(::listen(server, 1), 0);
        ASSERT_EQ(::getsockname(server, reinterpret_cast<sockaddr*>(&address), &length), 0);
        const std::string lpt1 = "socket://127.0.0.1:" + std::to_string(ntohs(address.sin_port));

        const auto started = std::chrono::steady_clock::now();
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(server);
            const int err = ::open((home_ + "stderr.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ::dup2(err, 2);
            ::setenv("TARVINEL_HOME", home_.c_str(), 1);
            ::setenv("TARVINEL_LPT1", lpt1.c_str(), 1);
            set_program_directory("tarvinel");
            ::_exit(run_print_only(false, row.stall_limit_ms));
        }
        ASSERT_GT(child, 0);
        std::string received;
        int connection = -1;
        int status = -1;
        for (;;) {
            if (row.printer != Printer::never_reads) {
                pollfd f{connection >= 0 ? connection : server, POLLIN, 0};
                if (::poll(&f, 1, 10) == 1) {
                    if (connection < 0) {
                        connection = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
                        if (row.printer == Printer::closes_at_once) ::close(connection);
                    } else {
                        char buffer[4096];
                        const ssize_t n = ::read(connection, buffer, sizeof buffer);
                        if (n > 0) received.append(buffer, size_t(n));
                    }
                }
            } else {
                ::usleep(10000);
            }
            if (::waitpid(child, &status, WNOHANG) == child) break;
            if (std::chrono::steady_clock::now() - started > std::chrono::seconds(120)) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                ADD_FAILURE() << "the run did not end";
                break;
            }
        }
        const auto took = std::chrono::steady_clock::now() - started;
        if (connection >= 0 && row.printer == Printer::reads_all) {
            char buffer[4096];
            for (ssize_t n; (n = ::read(connection, buffer, sizeof buffer)) > 0;)
                received.append(buffer, size_t(n));
            ::close(connection);
        }
        ::close(server);
        stderr_text_ = read_all(home_ + "stderr.txt");
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), row.status) << stderr_text_;
        if (row.printer == Printer::reads_all) {
            EXPECT_TRUE(received == expected);
        }
        const bool reported =
            stderr_text_.find(" PRINTER BUSY OR OFFLINE - JOB CANCELLED ") != std::string::npos;
        EXPECT_EQ(reported, row.status != 0) << stderr_text_;
        if (row.printer == Printer::closes_at_once) {
            EXPECT_LT(took, std::chrono::seconds(30));  // well inside the 60 s stall limit
        }
    }
}

}  // namespace
