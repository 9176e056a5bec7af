// Where an installed program keeps the user's files: the user's data directory, made on first
// start with the factory files copied in; a program in any other place keeps them beside
// itself.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/home_dir.h"
#include "platform/disk.h"

namespace {

namespace fs = std::filesystem;

std::string contents(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!platform::read_file(path, bytes)) return "(missing)";
    return {bytes.begin(), bytes.end()};
}

void write(const std::string& path, const std::string& text) {
    ASSERT_TRUE(platform::write_file_replacing(path, {text.begin(), text.end()}));
}

// Sets an environment variable (null: unsets it) for the life of the object.
class EnvValue {
public:
    EnvValue(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvValue() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DataDirectory, OnlyAnInstalledExecutableIsSentToTheUsersDirectory) {
    HomeDir dir;
    const std::string root = dir.path();
    fs::create_directories(root + "usr/bin");
    fs::create_directories(root + "usr/share/tarvinel");
    write(root + "usr/share/tarvinel/TVL.HLP", "help");
    fs::create_directories(root + "bare/bin");
    fs::create_directories(root + "bare/share/tarvinel");  // no help file: not an installation
    fs::create_directories(root + "build");
    struct Row {
        std::string executable_dir;
        std::string factory;  // empty: not installed
        std::string documentation;
    };
    const Row rows[] = {
        {root + "usr/bin/", root + "usr/share/tarvinel/", root + "usr/share/doc/tarvinel/"},
        {root + "usr/bin", root + "usr/share/tarvinel/", root + "usr/share/doc/tarvinel/"},
        {root + "bare/bin/", "", ""},
        {root + "build/", "", ""},
        {root + "usr/share/tarvinel/", "", ""},
        {"/", "", ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(platform::installed_data_directory(row.executable_dir), row.factory)
            << row.executable_dir;
        EXPECT_EQ(platform::installed_documentation_directory(row.executable_dir),
                  row.documentation)
            << row.executable_dir;
    }
}

TEST(DataDirectory, XdgDataHomeThenTheHomesLocalShare) {
    struct Row {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Row rows[] = {
        {"/x/data", "/home/u", "/x/data/tarvinel/"},
        {"/x/data/", "/home/u", "/x/data/tarvinel/"},
        {nullptr, "/home/u", "/home/u/.local/share/tarvinel/"},
        {"", "/home/u", "/home/u/.local/share/tarvinel/"},
        {"relative/data", "/home/u/", "/home/u/.local/share/tarvinel/"},  // not absolute: ignored
    };
    for (const Row& row : rows) {
        const EnvValue xdg("XDG_DATA_HOME", row.xdg);
        const EnvValue home("HOME", row.home);
        EXPECT_EQ(platform::user_data_directory(), row.expected)
            << (row.xdg ? row.xdg : "(unset)") << " " << row.home;
    }
}

TEST(DataDirectory, FactoryFilesAreCopiedInOnlyWhereTheUserHasNone) {
    HomeDir dir;
    const std::string factory = dir.path() + "factory/";
    fs::create_directories(factory + "sub");
    write(factory + "TVL.HLP", "factory help");
    write(factory + "TVLTB12.SFL", "factory font");
    const std::string user = dir.path() + "home/.local/share/tarvinel/";

    ASSERT_TRUE(platform::prepare_user_directory(user, factory));
    EXPECT_EQ(contents(user + "TVL.HLP"), "factory help");
    EXPECT_EQ(contents(user + "TVLTB12.SFL"), "factory font");
    EXPECT_FALSE(fs::exists(user + "sub"));
    struct stat st {};
    ASSERT_EQ(::stat(user.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The user's own (changed or emptied) file stays; a deleted factory file comes back.
    write(user + "TVL.HLP", "");
    fs::remove(user + "TVLTB12.SFL");
    ASSERT_TRUE(platform::prepare_user_directory(user, factory));
    EXPECT_EQ(contents(user + "TVL.HLP"), "");
    EXPECT_EQ(contents(user + "TVLTB12.SFL"), "factory font");

    // A directory that cannot be made is reported.
    write(dir.path() + "file", "x");
    EXPECT_FALSE(platform::prepare_user_directory(dir.path() + "file/tarvinel/", factory));
}

}  // namespace
