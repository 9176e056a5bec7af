// "tarvinel --print-envelope" and "--print-test-sheet" run as their own process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/disk.h"
#include "platform/file_io.h"

extern char** environ;

namespace {

// Reads the whole file through platform::InputFile. A file that cannot be opened gives an empty
// string, so a missing output compares equal to "". The second resize trims the buffer to the
// count read actually returned.
std::string read_all(const std::string& path) {
    std::string bytes;
    if (auto file = platform::InputFile::open(path)) {
        bytes.resize(file->size());
        bytes.resize(file->read(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()));
    }
    return bytes;
}

// Each test gets a fresh temporary program home holding only the four font files copied from the
// build home. TearDown deletes the home with everything the run wrote into it.
class PrintOnly : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the XXXXXX in place, so the pattern must be a writable string. The
        // trailing '/' lets file names be appended directly to home_.
        std::string pattern = std::filesystem::temp_directory_path().string() + "/tvlonlyXXXXXX";
        home_ = ::mkdtemp(pattern.data());
        home_ += '/';
        for (const char* name : {"TVLTB12.SFL", "TVLTB10.SFL", "TVLHB12.SFL", "TVLHB10.SFL"})
            std::filesystem::copy_file(std::string(TARVINEL_BUILD_HOME) + "/" + name, home_ + name);
    }
    void TearDown() override { std::filesystem::remove_all(home_); }

    // Runs the program with the option; LPT1 as given (null: unset). Returns the exit status.
    int run(const char* option, const char* lpt1) {
        // Copies this process's environment, leaving out any TARVINEL_HOME or TARVINEL_LPT1
        // entries (rfind at 0 is a prefix test). The child then sees only the values set below,
        // and an unset LPT1 stays unset.
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            if (v.rfind("TARVINEL_HOME=", 0) == 0 || v.rfind("TARVINEL_LPT1=", 0) == 0) continue;
            env.push_back(v);
        }
        env.push_back("TARVINEL_HOME=" + home_);
        if (lpt1) env.push_back(std::string("TARVINEL_LPT1=") + lpt1);
        // envp points into the strings held by env, so env must stay alive until posix_spawn has
        // run.
        std::vector<char*> envp;
        for (std::string& v : env) envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string exe = TARVINEL_EXE;
        std::string opt = option;
        char* argv[] = {exe.data(), opt.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string err = home_ + "stderr.txt";
        // The child's standard error (descriptor 2) is opened truncated on stderr.txt. This way
        // stderr_text_ holds only this run's messages.
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t pid = 0;
        int status = -1;
        // If the spawn fails there is no wait, and status stays -1.
        if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data()) == 0)
            waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
        stderr_text_ = read_all(err);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string home_;
    std::string stderr_text_;
};

// With no TVL.INI and no TARVINEL_LPT1, the envelope lands in LPT1.PCL in the home. The test
// checks the opening command bytes, the return address, one positioning sequence and the closing
// form feed.
TEST_F(PrintOnly, FreshDirectoryPrintsTheFactoryEnvelopeIntoLpt1File) {
    ASSERT_EQ(run("--print-envelope", nullptr), 0) << stderr_text_;
    const std::string out = read_all(home_ + "LPT1.PCL");
    const std::string start = "\x1b" "E\x1b&l2H\x1b&l1X\x1b&l0E\x1b&a0l0M\x1b*c1F\x1b&l1o8d0E\x1b&a0l0M"
                              "\x1b*c200D\x1b)s64W";
    EXPECT_EQ(out.substr(0, start.size()), start);
    EXPECT_NE(out.find("RETURN ADDRESS 1"), std::string::npos);
    EXPECT_NE(out.find("\x1b(205X\x1b*p2036x1781Y"), std::string::npos);
    EXPECT_EQ(out.back(), '\f');
    EXPECT_EQ(std::filesystem::file_size(home_ + "TVL.OVL"), 52269u);  // made as at start-up
    EXPECT_NE(stderr_text_.find(" PRINTING ENVELOPE DATA "), std::string::npos);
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
        // "none" is handed to the program as it stands rather than as a path under home. For that
        // row the output is read from LPT1.PCL, which must then be empty.
        const bool to_file = std::string(row.lpt1) != "none";
        EXPECT_EQ(run(row.option, to_file ? target.c_str() : row.lpt1), row.status)
            << "row " << row.number << ": " << row.what << "\n" << stderr_text_;
        const std::string out = to_file ? read_all(target) : read_all(home_ + "LPT1.PCL");
        if (row.in_output)
            EXPECT_NE(out.find(row.in_output), std::string::npos) << "row " << row.number;
        else
            EXPECT_EQ(out, "") << "row " << row.number;
        EXPECT_NE(stderr_text_.find(row.in_stderr), std::string::npos)
            << "row " << row.number << ": " << stderr_text_;
    }
}

}  // namespace
