// A rewrite of a list that fails or is interrupted at any point leaves either the old list or
// the new one, whole: the new copy is written under a fresh name and renamed over the list only
// when all of it reached the disk.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include "list_fixture.h"

namespace {

const std::string cannot_create = " CANNOT CREATE DATABASE FILE! DISK FULL? ";

std::string big_list(int records) {
    std::string list;
    char line[64];
    for (int i = 0; i < records; ++i) {
        std::snprintf(line, sizeof line, "*\r\n*\r\nNAME %05d\r\n%d Long Street\r\nSPRINGFIELD", i,
                      i);
        list += line;
        if (i + 1 < records) list += "\r\n";
    }
    return list;
}

class CrashSafety : public ListFixture {
protected:
    // Runs work in a child process with the given file size limit (0 = none); at the limit the
    // child dies or its write fails. Returns the child's status.
    int run_child(void (*work)(), rlim_t size_limit, bool die_at_limit) {
        pid_t pid = fork();
        if (pid == 0) {
            rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            if (size_limit) {
                rlimit limit{size_limit, size_limit};
                setrlimit(RLIMIT_FSIZE, &limit);
                // Either the write fails (disk full) or the process dies in the middle of it.
                std::signal(SIGXFSZ, die_at_limit ? SIG_DFL : SIG_IGN);
            }
            work();
            _exit(message_shown(cannot_create) ? 2 : 0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }
};

void insert_middle() {
    std::memset(setup.dest_address, 0, sizeof setup.dest_address);
    std::strcpy(setup.dest_address[0], "NAME 05000x");
    std::strcpy(setup.dest_address[1], "New Road");
    insert_record_sorted();
}

void delete_middle() {
    if (open_mail_list() > 0) delete_record(5000);
}

TEST_F(CrashSafety, InterruptedRewriteLeavesOldOrNewList) {
    const std::string old_list = big_list(10000);
    const struct {
        const char* what;
        void (*work)();
    } operations[] = {{"insert", insert_middle}, {"delete", delete_middle}};
    for (const auto& op : operations) {
        write_list(old_list);
        op.work();
        close_mail_list_file();
        const std::string new_list = read_list();
        ASSERT_NE(new_list, old_list) << op.what;
        const rlim_t size = new_list.size();
        const struct {
            const char* what;
            rlim_t limit;
            bool die;
            bool completes;
        } cases[] = {
            {"1 killed before the first byte", 1, true, false},
            {"2 killed after one buffer", 64 * 1024 + 10, true, false},
            {"3 killed half way", size / 2, true, false},
            {"4 killed one byte short", size - 1, true, false},
            {"5 disk full half way", size / 2, false, false},
            {"6 disk full on the last byte", size - 1, false, false},
            {"7 room enough", size + 1000, true, true},
        };
        for (const auto& c : cases) {
            write_list(old_list);
            shown_messages().clear();
            int status = run_child(op.work, c.limit, c.die);
            const std::string now = read_list();
            if (c.completes) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << op.what << c.what;
                EXPECT_EQ(now, new_list) << op.what << c.what;
            } else {
                EXPECT_TRUE(now == old_list) << op.what << " " << c.what;
                if (c.die) {
                    EXPECT_TRUE(WIFSIGNALED(status)) << op.what << c.what;
                } else {
                    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << op.what << c.what;
                }
            }
        }
    }
}

TEST_F(CrashSafety, KilledAtAnyMomentOfALargeInsert) {
    const std::string old_list = big_list(20000);
    write_list(old_list);
    insert_middle();
    const std::string new_list = read_list();
    // The size of the copy being written, 0 while there is none.
    const auto copy_size = [&] {
        const auto copies = platform::find_files(home(), "TVL*.TMP");
        return copies.empty() ? 0 : static_cast<long long>(copies[0].size);
    };
    // Kill points: as the copy reaches a share of its size, or at once.
    for (int share : {0, 10, 30, 50, 70, 90, 99, 100}) {
        write_list(old_list);
        for (const auto& copy : platform::find_files(home(), "TVL*.TMP"))
            platform::remove_file(home() + copy.name);
        pid_t pid = fork();
        if (pid == 0) {
            insert_middle();
            _exit(0);
        }
        const long long goal = (long long)new_list.size() * share / 100;
        int status = 0;
        while (share > 0 && waitpid(pid, &status, WNOHANG) == 0 && copy_size() < goal) usleep(50);
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        const std::string now = read_list();
        EXPECT_TRUE(now == old_list || now == new_list) << "kill at " << share << "%";
    }
    // Copies left behind by killed rewrites do not hinder the next one, which removes them (no
    // program holds them any more).
    write_list(old_list);
    insert_middle();
    EXPECT_EQ(read_list(), new_list);
    EXPECT_EQ(names_in_home(), "TEST.ML TVL.HLP ");
}

TEST_F(CrashSafety, FailedCreateOrRenameKeepsListAndTags) {
    const std::string list = "*\r\n*\r\nADAMS\r\n*\r\n*\r\nBAKER\r\n*\r\n*\r\nCOLE";
    const struct {
        const char* what;
        bool copy_fails;  // else the rename over the list fails
    } cases[] = {{"1 no copy can be created", true}, {"2 the rename fails", false}};
    for (const auto& c : cases) {
        write_list(list);
        platform::inject_disk_fault(c.copy_fails ? home() : list_path(), false, true);

        shown_messages().clear();
        set_address({"BROWN"});
        insert_record_sorted();
        EXPECT_EQ(read_list(), list) << c.what;
        EXPECT_TRUE(message_shown(cannot_create)) << c.what;

        ASSERT_EQ(open_mail_list(), 3) << c.what;
        clear_tags();
        toggle_tag(3);
        shown_messages().clear();
        delete_record(2);
        EXPECT_EQ(read_list(), list) << c.what;
        EXPECT_TRUE(message_shown(cannot_create)) << c.what;
        EXPECT_EQ(tags(), std::vector<uint16_t>{3}) << c.what;
        EXPECT_EQ(record_count, 3) << c.what;
        EXPECT_EQ(load_record(3), 1) << c.what;  // the list is still open and readable
        EXPECT_EQ(address(), std::vector<std::string>{"COLE"}) << c.what;
        EXPECT_EQ(message_stack_depth(), 0) << c.what;
        EXPECT_EQ(names_in_home(), "TEST.ML TVL.HLP ") << c.what;  // the copy went

        close_mail_list_file();
        platform::inject_disk_fault("", false, false);
    }
}

}  // namespace
