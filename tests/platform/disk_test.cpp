// Safe rewrites of files: the new copy never takes an existing file's name, keeps the old
// file's permissions, follows symbolic links, and never replaces a file the user may not write.
// Directory listings leave out names too long to be stored.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/home_dir.h"
#include "platform/disk.h"
#include "platform/file_io.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

std::string contents(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!platform::read_file(path, bytes)) return "(missing)";
    return {bytes.begin(), bytes.end()};
}

// Every name in dir (links not followed), sorted, each followed by a space.
std::string names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    std::string all;
    for (const auto& name : names) all += name + " ";
    return all;
}

TEST(Replacement, TheCopyNeverTakesAnExistingName) {
    HomeDir home;
    // Names a careless rewrite could use for its copy.
    for (const char* name : {"TVL.TMP", "tvl.tmp", "DATA.BIN", "DATA.BIN.tmp"}) {
        ASSERT_TRUE(platform::write_file_replacing(home.path() + name, bytes_of(name)));
    }
    for (const char* name : {"TVL.TMP", "tvl.tmp", "DATA.BIN"}) {
        ASSERT_TRUE(platform::write_file_replacing(home.path() + name, bytes_of("new")));
        EXPECT_EQ(contents(home.path() + name), "new") << name;
    }
    EXPECT_EQ(contents(home.path() + "DATA.BIN.tmp"), "DATA.BIN.tmp");
    EXPECT_EQ(names_in(home.path()), "DATA.BIN DATA.BIN.tmp TVL.TMP tvl.tmp ");
}

TEST(Replacement, TheNewCopyKeepsTheOldPermissions) {
    HomeDir home;
    const std::string path = home.path() + "LIST.ML";
    for (unsigned mode : {0600u, 0640u, 0604u, 0755u}) {
        ASSERT_TRUE(platform::write_file_replacing(path, bytes_of("old")));
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ASSERT_TRUE(platform::write_file_replacing(path, bytes_of("new")));
        EXPECT_EQ(mode_of(path), mode) << std::oct << mode;
        EXPECT_EQ(contents(path), "new");
    }
    // A new file gets the usual permissions: the creation mask decides.
    const mode_t mask = ::umask(027);
    ASSERT_TRUE(platform::write_file_replacing(home.path() + "NEW.ML", bytes_of("x")));
    ::umask(mask);
    EXPECT_EQ(mode_of(home.path() + "NEW.ML"), 0640u);
}

TEST(Replacement, ASymbolicLinkIsFollowedAndStays) {
    HomeDir home;
    fs::create_directory(home.path() + "elsewhere");
    const std::string real = home.path() + "elsewhere/REAL.OVL";
    const struct {
        const char* what;
        std::string link_text;
        bool target_exists;
    } rows[] = {
        /* 1 */ {"relative link", "elsewhere/REAL.OVL", true},
        /* 2 */ {"absolute link", real, true},
        /* 3 */ {"link to a link", "elsewhere/HOP.OVL", true},
        /* 4 */ {"link to a file not there yet", "elsewhere/REAL.OVL", false},
    };
    fs::create_symlink("REAL.OVL", home.path() + "elsewhere/HOP.OVL");
    const std::string link = home.path() + "TVL.OVL";
    for (const auto& r : rows) {
        fs::remove(link);
        fs::remove(real);
        if (r.target_exists) {
            ASSERT_TRUE(platform::write_file_replacing(real, bytes_of("old")));
            ::chmod(real.c_str(), 0600);
        }
        fs::create_symlink(r.link_text, link);
        ASSERT_TRUE(platform::write_file_replacing(link, bytes_of("new"))) << r.what;
        EXPECT_TRUE(fs::is_symlink(link)) << r.what;
        EXPECT_EQ(fs::read_symlink(link).string(), r.link_text) << r.what;
        EXPECT_EQ(contents(real), "new") << r.what;
        if (r.target_exists) {
            EXPECT_EQ(mode_of(real), 0600u) << r.what;
        }
        EXPECT_EQ(names_in(home.path()), "TVL.OVL elsewhere ") << r.what;
        EXPECT_EQ(names_in(home.path() + "elsewhere"), "HOP.OVL REAL.OVL ") << r.what;
    }
    // A loop of links is refused, and left as it was.
    fs::remove(link);
    fs::create_symlink("LOOP.OVL", link);
    fs::create_symlink("TVL.OVL", home.path() + "LOOP.OVL");
    EXPECT_FALSE(platform::write_file_replacing(link, bytes_of("x")));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(names_in(home.path()), "LOOP.OVL TVL.OVL elsewhere ");
}

TEST(Replacement, AFileThatMayNotBeWrittenIsNeverReplaced) {
    HomeDir home;
    const std::string path = home.path() + "TVL.OVL";
    const struct {
        const char* what;
        unsigned mode;
        bool replaced;
    } rows[] = {
        /* 1 */ {"read-only for all", 0444, false},
        /* 2 */ {"read-only for the owner alone", 0400, false},
        /* 3 */ {"no permissions at all", 0000, false},
        /* 4 */ {"writable by the group only", 0464, true},
        /* 5 */ {"writable by the owner", 0644, true},
    };
    for (const auto& r : rows) {
        fs::remove(path);
        ASSERT_TRUE(platform::write_file_replacing(path, bytes_of("old")));
        ASSERT_EQ(::chmod(path.c_str(), r.mode), 0);
        EXPECT_EQ(platform::may_write(path), r.replaced) << r.what;
        EXPECT_EQ(platform::write_file_replacing(path, bytes_of("new")), r.replaced) << r.what;
        ::chmod(path.c_str(), 0600);
        EXPECT_EQ(contents(path), r.replaced ? "new" : "old") << r.what;
        EXPECT_EQ(names_in(home.path()), "TVL.OVL ") << r.what;
        ::chmod(path.c_str(), r.mode);
        EXPECT_EQ(mode_of(path), r.mode) << r.what;
    }
    // A read-only file behind a link, a directory and a missing directory: refused too.
    fs::remove(path);
    ASSERT_TRUE(platform::write_file_replacing(home.path() + "REAL", bytes_of("old")));
    ::chmod((home.path() + "REAL").c_str(), 0444);
    fs::create_symlink("REAL", path);
    EXPECT_FALSE(platform::may_write(path));
    EXPECT_FALSE(platform::write_file_replacing(path, bytes_of("new")));
    EXPECT_EQ(contents(path), "old");
    fs::create_directory(home.path() + "DIR.ML");
    EXPECT_FALSE(platform::may_write(home.path() + "DIR.ML"));
    EXPECT_FALSE(platform::write_file_replacing(home.path() + "DIR.ML", bytes_of("new")));
    EXPECT_TRUE(fs::is_directory(home.path() + "DIR.ML"));
    EXPECT_TRUE(platform::may_write(home.path() + "NOT.YET"));  // creating decides
    EXPECT_FALSE(platform::write_file_replacing(home.path() + "NO/SUCH.DIR", bytes_of("x")));
}

TEST(Replacement, AnUncommittedCopyIsRemovedAndTheOldFileStays) {
    HomeDir home;
    const std::string path = home.path() + "LIST.ML";
    ASSERT_TRUE(platform::write_file_replacing(path, bytes_of("old")));
    {
        auto copy = platform::ReplacementFile::begin(path);
        ASSERT_TRUE(copy);
        copy->file().write("new", 3);
        EXPECT_EQ(platform::find_files(home.path(), "TVL??????.TMP").size(), 1u);
    }  // abandoned
    EXPECT_EQ(contents(path), "old");
    EXPECT_EQ(names_in(home.path()), "LIST.ML ");

    // The copy cannot be made in the directory, or the rename fails: the old file stays.
    for (const std::string& fault : {home.path(), path}) {
        platform::inject_disk_fault(fault, false, true);
        EXPECT_FALSE(platform::write_file_replacing(path, bytes_of("new"))) << fault;
        platform::inject_disk_fault("", false, false);
        EXPECT_EQ(contents(path), "old") << fault;
        EXPECT_EQ(names_in(home.path()), "LIST.ML ") << fault;
    }
}

// The copies killed runs left go, at start and before a rewrite in their folder; a copy a
// running rewrite holds, and every other name, stays.
TEST(Replacement, LeftoverCopiesOfKilledRunsAreRemoved) {
    HomeDir home;
    const std::string dir = home.path();
    const std::string path = dir + "LIST.ML";
    ASSERT_TRUE(platform::write_file_replacing(path, bytes_of("old")));
    // Three runs killed while they wrote their copies: the copies stay, their locks gone with
    // the runs. The runs are under way together, so that none removes another's copy.
    auto killed_rewrites = [&] {
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        pid_t children[3];
        for (pid_t& child : children) {
            int ready[2];
            ASSERT_EQ(::pipe(ready), 0);
            child = ::fork();
            if (child == 0) {
                auto copy = platform::ReplacementFile::begin(path);
                copy->file().write("half", 4);
                ::close(ready[1]);  // the copy exists and is held
                char byte;
                ::close(go[1]);
                (void)::read(go[0], &byte, 1);
                ::_exit(0);  // no destructor runs: as under kill -9
            }
            ::close(ready[1]);
            char byte;
            (void)::read(ready[0], &byte, 1);
            ::close(ready[0]);
        }
        ::close(go[0]);
        ::close(go[1]);
        for (pid_t child : children) ::waitpid(child, nullptr, 0);
    };
    // Names that are not copies, however close.
    const std::string others[] = {"TVLABCDE.TMP", "TVLABCDEFG.TMP", "tvlabcdef.tmp",
                                  "XTVLABCDEF.TMP", "TVLAB-DEF.TMP"};
    for (const std::string& name : others)
        ASSERT_TRUE(platform::write_file_replacing(dir + name, bytes_of(name)));
    fs::create_directory(dir + "TVLDIRECT.TMP");
    fs::create_symlink(dir + "LIST.ML", dir + "TVLLINKED.TMP");
    const std::string kept_names =
        "LIST.ML TVLAB-DEF.TMP TVLABCDE.TMP TVLABCDEFG.TMP TVLDIRECT.TMP TVLLINKED.TMP "
        "XTVLABCDEF.TMP tvlabcdef.tmp ";
    // What the pattern lists besides copies (it ignores case and takes any character).
    const auto copies = [&] { return platform::find_files(dir, "TVL??????.TMP").size() - 4; };

    const struct {
        const char* what;
        void (*clean)(const std::string& dir, const std::string& path);
    } ways[] = {
        {"1 at start",
         [](const std::string& d, const std::string&) { platform::remove_leftover_copies(d); }},
        {"2 before a rewrite in the folder",
         [](const std::string& d, const std::string&) {
             ASSERT_TRUE(platform::write_file_replacing(d + "OTHER.ML", bytes_of("x")));
             platform::remove_file(d + "OTHER.ML");
         }},
    };
    for (const auto& way : ways) {
        killed_rewrites();
        ASSERT_EQ(copies(), 3u) << way.what;
        // A rewrite under way here holds its copy: it is never taken for a leftover.
        auto running = platform::ReplacementFile::begin(path);
        ASSERT_TRUE(running);
        way.clean(dir, path);
        EXPECT_EQ(copies(), 1u) << way.what;
        running->file().write("new", 3);
        EXPECT_TRUE(running->commit()) << way.what;
        EXPECT_EQ(contents(path), "new") << way.what;
        EXPECT_EQ(names_in(dir), kept_names) << way.what;
        for (const std::string& name : others) EXPECT_EQ(contents(dir + name), name) << way.what;
        ASSERT_TRUE(platform::write_file_replacing(path, bytes_of("old")));
    }
    // A file being replaced that has a copy's name is never removed as one.
    const std::string named_like_a_copy = dir + "TVLAAAAAA.TMP";
    ASSERT_TRUE(platform::write_file_replacing(named_like_a_copy, bytes_of("list")));
    ASSERT_TRUE(platform::write_file_replacing(named_like_a_copy, bytes_of("list 2")));
    EXPECT_EQ(contents(named_like_a_copy), "list 2");
}

TEST(FindFiles, NamesLongerThanTheirFieldAreLeftOut) {
    HomeDir home;
    for (const char* name : {"SHORT.ML", "TWELVE12.ABC", "THIRTEEN1.ABC", "A.ML"}) {
        ASSERT_TRUE(platform::write_file_replacing(home.path() + name, bytes_of("*\n")));
    }
    const struct {
        size_t longest;
        const char* names;
    } rows[] = {
        /* 1 */ {12, ".. A.ML SHORT.ML TWELVE12.ABC "},
        /* 2 */ {8, ".. A.ML SHORT.ML "},
        /* 3 */ {std::string::npos, ".. A.ML SHORT.ML THIRTEEN1.ABC TWELVE12.ABC "},
    };
    for (const auto& r : rows) {
        std::string names;
        for (const auto& e : platform::find_files(home.path(), "*", r.longest))
            names += e.name + " ";
        EXPECT_EQ(names, r.names) << r.longest;
    }
}

}  // namespace
