// The screen table: every row is a headless script in tests/data/screens (NAME.script) and the
// picture it must end on (NAME.png), compared pixel for pixel. The program starts in a fresh
// output directory, with a fresh program directory holding the program's run-time files and,
// when the row has one, the files of NAME.home/; NAME.env, when there is one, points printer
// ports elsewhere for the run (lines TARVINEL_LPTn=VALUE). No print service answers a row
// (CUPS_SERVER leads nowhere), so the machine's printers never show in a picture.
//
// On a difference the test writes the picture it got (NAME.png) and the differing pixels
// (NAME.diff.png) into screens/ of the test's build directory and names the first differing
// pixels. scripts/refresh-screens rewrites kept pictures on purpose; this test never does
// unless TARVINEL_REFRESH_SCREENS=1 is set (which that script does).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "screens/screen_pictures.h"

namespace {

const fs::path rows_dir = fs::path(TARVINEL_TEST_DATA) / "screens";

// Every row of the table: the names of the scripts, in name order.
std::vector<std::string> screen_rows() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(rows_dir)) {
        if (entry.path().extension() == ".script") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool usable_name(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
}

// A row whose name cannot name a test is reported by RowNames, not run.
std::vector<std::string> runnable_rows() {
    std::vector<std::string> names = screen_rows();
    std::erase_if(names, [](const std::string& n) { return !usable_name(n); });
    return names;
}

TEST(ScreenRows, NamesAreLettersDigitsAndUnderscores) {
    for (const std::string& name : screen_rows())
        EXPECT_TRUE(usable_name(name)) << name << ".script: rename it (letters, digits, _)";
}

TEST(ScreenRows, EveryKeptPictureHasItsScript) {
    const std::vector<std::string> rows = screen_rows();
    for (const auto& entry : fs::directory_iterator(rows_dir)) {
        if (entry.path().extension() != ".png") continue;
        const std::string name = entry.path().stem().string();
        EXPECT_TRUE(std::find(rows.begin(), rows.end(), name) != rows.end())
            << entry.path().filename() << " has no " << name << ".script";
    }
}

// The program and output directories of one row, at fixed paths, held under the lock.
class RowDirs {
public:
    RowDirs() : lock_(::open("/tmp/tarvinel-screen.lock", O_CREAT | O_RDWR, 0666)) {
        if (lock_ >= 0) ::flock(lock_, LOCK_EX);
        fs::remove_all(root_);
        fs::create_directories(home_);
        fs::create_directories(out_);
    }
    ~RowDirs() {
        fs::remove_all(root_);
        if (lock_ >= 0) ::close(lock_);  // closing gives the lock up
    }
    RowDirs(const RowDirs&) = delete;
    RowDirs& operator=(const RowDirs&) = delete;
    const fs::path& home() const { return home_; }
    const fs::path& out() const { return out_; }

private:
    int lock_;
    const fs::path root_ = "/tmp/tarvinel-screen";
    const fs::path home_ = root_ / "home";
    const fs::path out_ = root_ / "out";
};

class ScreenTable : public ::testing::TestWithParam<std::string> {};

TEST_P(ScreenTable, MatchesKeptPicture) {
    const std::string name = GetParam();
    const RowDirs dirs;
    copy_runtime_files(dirs.home());
    const fs::path home_files = rows_dir / (name + ".home");
    if (fs::is_directory(home_files)) {
        // A row's own file replaces a run-time file of the same name, even by a folder.
        for (const auto& entry : fs::directory_iterator(home_files)) {
            const fs::path target = dirs.home() / entry.path().filename();
            fs::remove_all(target);
            fs::copy(entry.path(), target, fs::copy_options::recursive);
        }
    }

    // The row's printer ports, for its run only.
    std::vector<std::string> ports;
    ::setenv("CUPS_SERVER", "127.0.0.1:1", 1);
    ports.push_back("CUPS_SERVER");
    {
        std::ifstream env(rows_dir / (name + ".env"));
        for (std::string line; std::getline(env, line);) {
            const size_t equals = line.find('=');
            const std::string var = line.substr(0, equals);
            ASSERT_TRUE(equals != std::string::npos && var.size() == 13 &&
                        var.rfind("TARVINEL_LPT", 0) == 0 && var[12] >= '1' && var[12] <= '3')
                << name << ".env: " << line;
            ::setenv(var.c_str(), line.substr(equals + 1).c_str(), 1);
            ports.push_back(var);
        }
    }
    // The log lives beside the output directory, so the program never sees it.
    const fs::path log = screen_output_dir() / (name + ".log");
    const int status = run_program(dirs.home(), dirs.out(), rows_dir / (name + ".script"), log);
    for (const std::string& var : ports) ::unsetenv(var.c_str());
    std::string said;
    {
        std::ifstream in(log);
        said.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A row ends on its picture while the program waits for more input (3), or quits (0).
    ASSERT_TRUE(status == 3 || status == 0) << "exit status " << status << ": " << said;
    const fs::path got = dirs.out() / (name + ".png");
    ASSERT_TRUE(fs::exists(got)) << "the script took no shot " << name << ".png: " << said;
    check_picture(name, read_shot(got), rows_dir / (name + ".png"));
}

INSTANTIATE_TEST_SUITE_P(Rows, ScreenTable, ::testing::ValuesIn(runnable_rows()),
                         [](const ::testing::TestParamInfo<std::string>& row) {
                             return row.param;
                         });

}  // namespace
