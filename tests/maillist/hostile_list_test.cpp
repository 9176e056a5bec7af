// A list in a hostile world: a disk that fills during an add, a list at its record limit, and a
// list name that is a FIFO or a directory. Each fault leaves the list's bytes as they were, tells
// the user, and never waits.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "list_fixture.h"

namespace {

namespace fs = std::filesystem;

const std::string cannot_create = " CANNOT CREATE DATABASE FILE! DISK FULL? ";
const std::string list_full = " SORRY: MAXIMUM 65534 RECORDS IN A LIST ";
const std::string three = "*\r\n*\r\nADAMS\r\n*\r\n*\r\nSMITH\r\n*\r\n*\r\nTAYLOR";
// An address long enough that a disk with a few bytes to spare takes only part of it.
const std::vector<std::string> long_address = {"ZED ZEBEDEE ZACHARY", "1234 LONG STREET NORTHWEST",
                                               "SPRINGFIELD IL 62701"};

void append_long() {
    std::memset(setup.dest_address, 0, sizeof setup.dest_address);
    for (size_t i = 0; i < long_address.size(); ++i)
        std::strcpy(setup.dest_address[i], long_address[i].c_str());
    append_record();
}
void insert_long_first() {
    std::memset(setup.dest_address, 0, sizeof setup.dest_address);
    std::strcpy(setup.dest_address[0], "AARON ABLE");
    for (size_t i = 1; i < long_address.size(); ++i)
        std::strcpy(setup.dest_address[i], long_address[i].c_str());
    insert_record_sorted();
}
void insert_long_last() {  // sorts after every record: appended
    std::memset(setup.dest_address, 0, sizeof setup.dest_address);
    for (size_t i = 0; i < long_address.size(); ++i)
        std::strcpy(setup.dest_address[i], long_address[i].c_str());
    insert_record_sorted();
}

class HostileList : public ListFixture {
protected:
    // Runs change in a child process whose files may grow to at most limit bytes, as on a disk
    // that fills; the child's exit status says whether the disk-full message was shown.
    static int run_with_file_limit(void (*change)(), rlim_t limit) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of killing
            const rlimit bound{limit, limit};
            if (::setrlimit(RLIMIT_FSIZE, &bound) != 0) ::_exit(3);
            shown_messages().clear();
            change();
            ::_exit(message_shown(cannot_create) ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
    }

    // n records "*\r\nR0000001\r\n"... (eight-character names, sorted).
    static std::string numbered_list(int n) {
        std::string list;
        list.reserve(size_t(n) * 13);
        char line[24];
        for (int i = 1; i <= n; ++i) {
            std::snprintf(line, sizeof line, "*\r\nR%07d\r\n", i);
            list += line;
        }
        return list;
    }
};

TEST_F(HostileList, AnAddOnAFullDiskLeavesTheListAsItWas) {
    const struct {
        const char* what;
        void (*change)();
        std::string list;
    } cases[] = {
        {"1 append", append_long, three},
        {"2 append to a list ending in a line end", append_long, three + "\r\n"},
        {"3 append in place of a closing Ctrl-Z", append_long, three + "\r\n\x1A"},
        {"4 sorted insert", insert_long_first, three},
        {"5 sorted insert after every record", insert_long_last, three},
        {"6 first record of an empty list", append_long, ""},
    };
    for (const auto& c : cases) {
        // Room for part of the record: some bytes reach the disk, not all.
        for (rlim_t spare : {rlim_t(0), rlim_t(5), rlim_t(30)}) {
            write_list(c.list);
            EXPECT_EQ(run_with_file_limit(c.change, c.list.size() + spare), 0)
                << c.what << " " << spare << ": the disk-full message";
            EXPECT_EQ(read_list(), c.list) << c.what << " " << spare;
            EXPECT_EQ(names_in_home(), "TEST.ML TVL.HLP ") << c.what << " " << spare;
        }
        // With room enough the same add goes through.
        write_list(c.list);
        EXPECT_EQ(run_with_file_limit(c.change, c.list.size() + 4096), 1) << c.what;
        EXPECT_NE(read_list().find("SPRINGFIELD IL 62701"), std::string::npos) << c.what;
    }
}

TEST_F(HostileList, AListAtItsRecordLimitTakesNoMore) {
    const std::string full = numbered_list(max_record_count);
    const std::string one_short = numbered_list(max_record_count - 1);
    const struct {
        const char* what;
        void (*change)();
        const std::string& list;
        bool refused;
        int count_after;
    } cases[] = {
        {"1 append to a full list", append_long, full, true, max_record_count},
        {"2 sorted insert into a full list", insert_long_first, full, true, max_record_count},
        {"3 sorted insert after every record", insert_long_last, full, true, max_record_count},
        {"4 append to a list one short", append_long, one_short, false, max_record_count},
        {"5 insert into a list one short", insert_long_first, one_short, false, max_record_count},
    };
    for (const auto& c : cases) {
        write_list(c.list);
        clear_tags();
        toggle_tag(2);
        shown_messages().clear();
        c.change();
        EXPECT_EQ(message_shown(list_full), c.refused) << c.what;
        EXPECT_FALSE(message_shown(cannot_create)) << c.what;
        if (c.refused) {
            EXPECT_EQ(read_list(), c.list) << c.what;
            EXPECT_EQ(tags(), std::vector<uint16_t>{2}) << c.what;
        }
        // Every record the list holds can still be reached.
        EXPECT_EQ(open_mail_list(), c.count_after) << c.what;
        ASSERT_EQ(load_record(uint16_t(c.count_after)), 1) << c.what;
        close_mail_list_file();
        EXPECT_EQ(names_in_home(), "TEST.ML TVL.HLP ") << c.what;
    }
}

TEST_F(HostileList, AListThatIsNotARegularFileIsRefusedAtOnce) {
    const struct {
        const char* what;
        void (*make)(const std::string& path);
    } kinds[] = {
        {"1 FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"2 directory", [](const std::string& p) { fs::create_directory(p); }},
        {"3 link to a FIFO",
         [](const std::string& p) {
             ASSERT_EQ(::mkfifo((p + ".FIFO").c_str(), 0644), 0);
             fs::create_symlink(p + ".FIFO", p);
         }},
    };
    const std::string missing = " DATABASE FILE TEST.ML IS MISSING ";
    for (const auto& kind : kinds) {
        kind.make(list_path());
        const auto type = fs::status(list_path()).type();
        shown_messages().clear();
        EXPECT_EQ(open_mail_list(), 0) << kind.what;
        EXPECT_TRUE(message_shown(missing)) << kind.what;
        EXPECT_FALSE(mail_list_file) << kind.what;
        EXPECT_EQ(open_mail_list_file(), 0) << kind.what;
        for (void (*add)() : {append_long, insert_long_first}) {
            shown_messages().clear();
            add();
            EXPECT_TRUE(message_shown(cannot_create)) << kind.what;
        }
        EXPECT_EQ(fs::status(list_path()).type(), type) << kind.what;
        fs::remove(list_path());
        fs::remove(list_path() + ".FIFO");
        EXPECT_EQ(names_in_home(), "TVL.HLP ") << kind.what;
    }
}

}  // namespace
