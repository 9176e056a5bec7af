// An installation into a prefix: every file where the desktop looks for it, and an installed
// program that keeps its files in the user's data directory and prints as the build tree's.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/program_run.h"

namespace {

std::vector<std::string> split(const std::string& list) {
    std::vector<std::string> parts;
    std::stringstream in(list);
    for (std::string part; std::getline(in, part, ',');) parts.push_back(part);
    return parts;
}

std::string read_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The regular files under root, as paths relative to it.
std::set<std::string> files_under(const fs::path& root) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) names.insert(fs::relative(entry.path(), root).string());
    return names;
}

// The factory envelope printed by the build tree's program in a fresh program directory.
std::string build_tree_envelope(const ProgramDir& dir) {
    for (const std::string& name : split(TARVINEL_RUNTIME_FILES))
        dir.copy_in(fs::path(TARVINEL_BUILD_HOME) / name);
    const fs::path out = dir.path() / "build.pcl";
    EXPECT_EQ(shell("cd '" + dir.path().string() + "' && TARVINEL_HOME='" + dir.path().string() +
                    "' TARVINEL_LPT1='" + out.string() + "' '" + TARVINEL_EXE +
                    "' --print-envelope >/dev/null 2>&1"),
              0);
    return read_bytes(out);
}

class Install : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prefix_ = new ProgramDir;
        const fs::path log = prefix_->path() / "install.log";
        install_status_ = shell(
            "'" + std::string(TARVINEL_CMAKE) + "' --install '" + TARVINEL_BUILD_DIR +
            "' --prefix '" + (prefix_->path() / "usr").string() + "' >'" + log.string() + "' 2>&1");
        install_log_ = read_bytes(log);
    }
    static void TearDownTestSuite() {
        delete prefix_;
        prefix_ = nullptr;
    }
    void SetUp() override { ASSERT_EQ(install_status_, 0) << install_log_; }

    static fs::path usr() { return prefix_->path() / "usr"; }

    static ProgramDir* prefix_;
    static int install_status_;
    static std::string install_log_;
};
ProgramDir* Install::prefix_ = nullptr;
int Install::install_status_ = -1;
std::string Install::install_log_;

TEST_F(Install, EachFileGoesWhereTheDesktopLooksForIt) {
    std::set<std::string> expected = {
        "bin/tarvinel",
        "share/man/man1/tarvinel.1.gz",
        "share/applications/org.tarvinel.Tarvinel.desktop",
        "share/metainfo/org.tarvinel.Tarvinel.metainfo.xml",
        "share/icons/hicolor/scalable/apps/tarvinel.svg",
        "share/doc/tarvinel/copyright",
        "share/doc/tarvinel/changelog.gz",
        "share/doc/tarvinel/README.md",
    };
    for (const std::string& name : split(TARVINEL_RUNTIME_FILES))
        expected.insert("share/tarvinel/" + name);
    for (const std::string& size : split(TARVINEL_ICON_SIZES))
        expected.insert("share/icons/hicolor/" + size + "x" + size + "/apps/tarvinel.png");
    EXPECT_EQ(files_under(usr()), expected);

    // The factory files are the build tree's, the icons as large as their folders say.
    for (const std::string& name : split(TARVINEL_RUNTIME_FILES))
        EXPECT_EQ(read_bytes(usr() / "share/tarvinel" / name),
                  read_bytes(fs::path(TARVINEL_BUILD_HOME) / name))
            << name;
    for (const std::string& size : split(TARVINEL_ICON_SIZES)) {
        const Shot icon =
            read_shot(usr() / "share/icons/hicolor" / (size + "x" + size) / "apps/tarvinel.png");
        EXPECT_EQ(icon.width, std::stoi(size));
        EXPECT_EQ(icon.height, std::stoi(size));
    }
    EXPECT_NE(fs::status(usr() / "bin/tarvinel").permissions() & fs::perms::owner_exec,
              fs::perms::none);
    // The README the installed program's title screen points to.
    EXPECT_EQ(read_bytes(usr() / "share/doc/tarvinel/README.md"),
              read_bytes(fs::path(TARVINEL_SOURCE_DIR) / "README.md"));
}

// The installed program, started with an empty home and no TARVINEL_HOME, makes its data
// directory with the factory files and prints the factory envelope as the build tree's does.
TEST_F(Install, InstalledProgramStartsInTheUsersDataDirectory) {
    ProgramDir reference;
    const std::string expected = build_tree_envelope(reference);
    ASSERT_GT(expected.size(), 1000u);

    struct Row {
        const char* what;
        const char* xdg_data_home;  // relative to the run's directory; null: unset
        const char* data_dir;       // where the files must appear, relative to the same
    };
    const Row rows[] = {
        {"home only", nullptr, "home/.local/share/tarvinel"},
        {"XDG_DATA_HOME set", "data", "data/tarvinel"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ProgramDir run;
        fs::create_directory(run.path() / "home");
        fs::create_directory(run.path() / "cwd");
        const fs::path out = run.path() / "installed.pcl";
        std::string env = "env -u TARVINEL_HOME -u XDG_DATA_HOME HOME='" +
                          (run.path() / "home").string() + "' TARVINEL_LPT1='" + out.string() + "'";
        if (row.xdg_data_home)
            env += " XDG_DATA_HOME='" + (run.path() / row.xdg_data_home).string() + "'";
        const fs::path log = run.path() / "log.txt";
        ASSERT_EQ(shell("cd '" + (run.path() / "cwd").string() + "' && " + env + " '" +
                        (usr() / "bin/tarvinel").string() + "' --print-envelope >'" + log.string() +
                        "' 2>&1"),
                  0)
            << read_bytes(log);
        const fs::path data = run.path() / row.data_dir;
        for (const std::string& name : split(TARVINEL_RUNTIME_FILES))
            EXPECT_EQ(read_bytes(data / name), read_bytes(usr() / "share/tarvinel" / name)) << name;
        EXPECT_EQ(fs::file_size(data / "TVL.OVL"), 52269u);
        EXPECT_EQ(read_bytes(out), expected);
        // Nothing is written beside the installed program or where it was started.
        EXPECT_FALSE(fs::exists(usr() / "share/tarvinel/TVL.OVL"));
        EXPECT_FALSE(fs::exists(usr() / "bin/TVL.OVL"));
        EXPECT_TRUE(fs::is_empty(run.path() / "cwd"));
    }
}

}  // namespace
