// The program directory, bare-name look-ups and the file services under them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/home_dir.h"
#include "platform/disk.h"
#include "ui/windows.h"

namespace {

// Turns the text into bytes and passes them to write_file_replacing, returning its success. Test
// files therefore go through the same replacing write that ReplacingAFileLeavesOnlyTheNewCopy
// checks.
bool write_text(const std::string& path, const std::string& text) {
    return platform::write_file_replacing(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// With a HomeDir in scope, the program directory is expected to equal its path. help_file_path is
// expected to be that path followed by the bare file name. The home variable is then pointed at a
// mixed-case subdirectory written without a trailing slash. set_program_directory must add the
// slash and keep "Mixed" as written, whatever its argument says.
TEST(ProgramDir, HomeVariableWinsAndKeepsItsCase) {
    HomeDir home;
    EXPECT_EQ(platform::program_directory(), home.path());
    EXPECT_EQ(std::string(help_file_path()), home.path() + "TVL.HLP");
    const std::string mixed = home.path() + "Mixed/";
    ASSERT_TRUE(std::filesystem::create_directory(mixed));
    ::setenv("TARVINEL_HOME", (home.path() + "Mixed").c_str(), 1);  // no trailing slash
    set_program_directory("x");
    EXPECT_EQ(std::string(program_file_path("TVL.OVL")), mixed + "TVL.OVL");
}

// Each row starts in a directory below home, sets a relative home value, and then moves to the
// root before any look-up. The 6-byte TVL.OVL written here must still be found, so the relative
// value has to be resolved when set_program_directory runs, not at each later look-up.
TEST(ProgramDir, ARelativeHomeIsTakenFromWhereTheProgramStarts) {
    HomeDir home;
    ASSERT_TRUE(write_text(home.path() + "TVL.OVL", "setups"));
    ASSERT_TRUE(std::filesystem::create_directory(home.path() + "sub"));
    const std::string before = platform::current_directory();
    const struct {
        const char* what;
        const char* started_in;  // below the home directory
        const char* home;
    } rows[] = {
        /* 1 */ {"the current directory", "", "."},
        /* 2 */ {"the parent directory", "sub", ".."},
        /* 3 */ {"a path with a trailing slash", "", "sub/../"},
    };
    // For row 2, starting in home/sub with ".." must resolve to home itself, where TVL.OVL was
    // written.
    for (const auto& r : rows) {
        ASSERT_TRUE(platform::change_directory(home.path() + r.started_in));
        ::setenv("TARVINEL_HOME", r.home, 1);
        set_program_directory("x");
        // The file selector walks directories: the program's files stay where they were.
        ASSERT_TRUE(platform::change_directory("/"));
        const std::string dir = platform::program_directory();
        EXPECT_EQ(dir.front(), '/') << r.what;
        EXPECT_EQ(dir.back(), '/') << r.what;
        EXPECT_EQ(file_size(program_file_path("TVL.OVL")), 6) << r.what << ": " << dir;
        EXPECT_EQ(std::string(help_file_path()), dir + "TVL.HLP") << r.what;
    }
    // Returns to the starting directory so that later tests do not run from the root.
    EXPECT_TRUE(platform::change_directory(before));
}

// With the variable unset, the test starts from the root and passes an argv0 that names no real
// place. The directory is still expected to hold the test executable. So the result comes from the
// running program, not from its argument.
TEST(ProgramDir, WithoutHomeItIsTheExecutablesDirectoryWhateverArgv0Says) {
    ::unsetenv("TARVINEL_HOME");
    const std::string before = platform::current_directory();
    ASSERT_TRUE(platform::change_directory("/"));
    set_program_directory("nowhere/at/all");
    EXPECT_TRUE(platform::change_directory(before));
    const std::string dir = platform::program_directory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    // A length of zero or more is taken to show that the executable lies in the reported
    // directory.
    EXPECT_GE(platform::file_length(dir + "tarvinel_tests"), 0) << dir;
}

// program_file_path returns a pointer into one buffer that is shared by every call. A caller that
// needs a path after the next call must copy it first, as copy does here. After the second call,
// first reads the second name.
TEST(ProgramDir, TheStaticPathIsOverwrittenByTheNextCall) {
    HomeDir home;
    const char* first = program_file_path("ONE.ML");
    const std::string copy = first;
    const char* second = program_file_path("TWO.ML");
    EXPECT_EQ(copy, home.path() + "ONE.ML");
    EXPECT_EQ(std::string(second), home.path() + "TWO.ML");
    EXPECT_EQ(static_cast<const void*>(first), static_cast<const void*>(second))
        << "one buffer for every call";
    EXPECT_EQ(std::string(first), home.path() + "TWO.ML");
}

// Bare names are looked up in the program directory ignoring case, and an exact match wins. Among
// several case-insensitive matches, the first in byte order wins: "BOTH.ML" and "Both.ML" first
// differ at 'O' (0x4F) against 'o' (0x6F), so "BOTH.ML" comes first. A name with no file is kept
// as given, and a name with a path part is joined without any search.
TEST(ProgramDir, BareNamesAreFoundIgnoringCase) {
    HomeDir home;
    ASSERT_TRUE(write_text(home.path() + "tvltb12.sfl", "x"));
    ASSERT_TRUE(write_text(home.path() + "Both.ML", "x"));
    ASSERT_TRUE(write_text(home.path() + "BOTH.ML", "x"));
    struct Row {
        const char* what;
        const char* name;
        const char* found;
    };
    const Row rows[] = {
        /* 1 */ {"only in lower case", "TVLTB12.SFL", "tvltb12.sfl"},
        /* 2 */ {"exact match preferred", "Both.ML", "Both.ML"},
        /* 3 */ {"two case matches: the first in byte order", "both.ml", "BOTH.ML"},
        /* 4 */ {"no file: the name as given", "NEW.ML", "NEW.ML"},
        /* 5 */ {"not a bare name: never searched", "../tvltb12.SFL", "../tvltb12.SFL"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(std::string(program_file_path(r.name)), home.path() + r.found) << r.what;
    }
}

// A name stops being bare if it is empty, is "." or "..", or holds a slash, a backslash or a drive
// colon. "..ML" stays bare because it is neither dot entry and has no separator.
TEST(ProgramDir, BareNames) {
    struct Row {
        const char* name;
        bool bare;
    };
    const Row rows[] = {
        /* 1 */ {"TVL.ML", true},    /* 2 */ {"", false},       /* 3 */ {".", false},
        /* 4 */ {"..", false},       /* 5 */ {"a/b.ML", false}, /* 6 */ {"a\\b.ML", false},
        /* 7 */ {"C:TVL.ML", false}, /* 8 */ {"..ML", true},    /* 9 */ {"/TVL.ML", false},
    };
    for (const Row& r : rows) EXPECT_EQ(platform::is_bare_name(r.name), r.bare) << r.name;
}

// file_size gives 0 for a missing file, an empty file and a directory alike, so a 0 cannot tell
// these cases apart.
TEST(ProgramDir, FileSize) {
    HomeDir home;
    ASSERT_TRUE(write_text(home.path() + "EMPTY", ""));
    ASSERT_TRUE(write_text(home.path() + "FIVE", "12345"));
    EXPECT_EQ(file_size((home.path() + "MISSING").c_str()), 0);
    EXPECT_EQ(file_size((home.path() + "EMPTY").c_str()), 0);
    EXPECT_EQ(file_size((home.path() + "FIVE").c_str()), 5);
    EXPECT_EQ(file_size(home.path().c_str()), 0);  // a directory is no file
}

// After a replacing write, only the new bytes remain and no second copy is left in the directory.
// find_files lists ".." first, so the file is the second entry.
TEST(ProgramDir, ReplacingAFileLeavesOnlyTheNewCopy) {
    HomeDir home;
    const std::string path = home.path() + "DATA.BIN";
    ASSERT_TRUE(write_text(path, "old contents"));
    ASSERT_TRUE(write_text(path, "new"));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(platform::read_file(path, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
    const auto entries = platform::find_files(home.path(), "*");
    ASSERT_EQ(entries.size(), 2u);  // the parent entry and the file: no copy left behind
    EXPECT_EQ(entries[1].name, "DATA.BIN");

    // With a fault set on this path the write must fail while the old contents stay readable. The
    // later call with an empty path is what the tests use to clear the fault before reading again.
    platform::inject_disk_fault(path, false, true);
    EXPECT_FALSE(write_text(path, "lost"));
    platform::inject_disk_fault("", false, false);
    ASSERT_TRUE(platform::read_file(path, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
    EXPECT_FALSE(write_text(home.path() + "NO/SUCH/DIR", "x"));
}

// find_files matches files and directories ignoring case and returns them sorted in byte order, so
// upper case comes before lower case. "*.ML" catches the directory SUB.ML, and "?" stands for
// exactly one character. "*.*" also matches names without a dot and the ".." entry. "x.ml.bak"
// fails "*.ML" because the pattern must cover the whole name.
TEST(ProgramDir, FindFilesMatchesIgnoringCaseAndSorts) {
    HomeDir home;
    for (const char* name : {"b.ml", "A.ML", "c.txt", "README", "x.ml.bak"}) {
        ASSERT_TRUE(write_text(home.path() + name, "1234"));
    }
    ASSERT_TRUE(std::filesystem::create_directory(home.path() + "SUB.ML"));
    struct Row {
        const char* pattern;
        const char* names;
    };
    const Row rows[] = {
        /* 1 */ {"*.ML", "A.ML SUB.ML b.ml "},
        /* 2 */ {"?.ml", "A.ML b.ml "},
        /* 3 */ {"*.*", ".. A.ML README SUB.ML b.ml c.txt x.ml.bak "},
        /* 4 */ {"READ*", "README "},
        /* 5 */ {"*.PCX", ""},
    };
    for (const Row& r : rows) {
        std::string names;
        for (const auto& e : platform::find_files(home.path(), r.pattern)) names += e.name + " ";
        EXPECT_EQ(names, r.names) << r.pattern;
    }
    // Each entry carries a directory flag, and for plain files a size. Every file here was written
    // with four bytes.
    for (const auto& e : platform::find_files(home.path(), "*.ML")) {
        EXPECT_EQ(e.is_directory, e.name == "SUB.ML") << e.name;
        if (!e.is_directory) {
            EXPECT_EQ(e.size, 4u);
        }
    }
}

// shown collects each text handed to the listener, and remember is the listener installed by
// set_message_listener.
std::vector<std::string> shown;
void remember(const char* text) { shown.emplace_back(text); }

// The listener must receive the text exactly as given, blanks included. It is detached before the
// check so that later tests record nothing here.
TEST(ProgramDir, TimedMessageShowsItsText) {
    shown.clear();
    set_message_listener(remember);
    timed_message(10, " HELLO ", 3000);
    set_message_listener(nullptr);
    EXPECT_EQ(shown, std::vector<std::string>{" HELLO "});
}

}  // namespace
