// What a change of a list does to the file around its records: any list name is safe (even the
// name rewrites once used for their copy), a rewritten list keeps its permissions and its
// symbolic link, a read-only list is never changed, a closing Ctrl-Z is no record, and tags
// follow their records.
#include <sys/stat.h>

#include "list_fixture.h"

namespace {

namespace fs = std::filesystem;

const std::string cannot_create = " CANNOT CREATE DATABASE FILE! DISK FULL? ";
const std::string three = "*\r\n*\r\nADAMS\r\n*\r\n*\r\nSMITH\r\n*\r\n*\r\nTAYLOR";

// The three changes a list sees, each on the list as it is named in the live setup.
void insert_brown() {
    std::memset(setup.dest_address, 0, sizeof setup.dest_address);
    std::strcpy(setup.dest_address[0], "BROWN");
    insert_record_sorted();
}
void append_zed() {
    std::memset(setup.dest_address, 0, sizeof setup.dest_address);
    std::strcpy(setup.dest_address[0], "ZED");
    append_record();
}
void delete_second() {
    if (open_mail_list() >= 2) delete_record(2);
    close_mail_list_file();
}

const struct Change {
    const char* what;
    void (*run)();
    std::string after;  // of the list three
} changes[] = {
    {"insert", insert_brown,
     "*\r\n*\r\nADAMS\r\n*\r\n*\r\nBROWN\r\n*\r\n*\r\nSMITH\r\n*\r\n*\r\nTAYLOR"},
    {"append", append_zed, three + "\r\n*\r\n*\r\nZED"},
    {"delete", delete_second, "*\r\n*\r\nADAMS\r\n*\r\n*\r\nTAYLOR"},
};

class ListRewrite : public ListFixture {
protected:
    void use_list(const char* name) { std::strcpy(setup.mail_list_name, name); }
};

TEST_F(ListRewrite, AnyListNameSurvivesAChangeEvenTheOldTemporaryName) {
    for (const char* name : {"TVL.TMP", "tvl.tmp", "Tvl.Tmp", "TVLAAAAAA.TMP"}) {
        for (const Change& change : changes) {
            use_list(name);
            write_file(name, three);
            change.run();
            EXPECT_EQ(read_file(home() + name), change.after) << name << " " << change.what;
            EXPECT_EQ(names_in_home(), std::string("TVL.HLP ") + name + " ")
                << name << " " << change.what;
            platform::remove_file(home() + name);
        }
    }
    EXPECT_FALSE(message_shown(cannot_create));
}

TEST_F(ListRewrite, AChangedListKeepsItsPermissions) {
    for (unsigned mode : {0600u, 0640u, 0664u}) {
        for (const Change& change : changes) {
            write_list(three);
            ASSERT_EQ(::chmod(list_path().c_str(), mode), 0);
            change.run();
            EXPECT_EQ(read_list(), change.after) << change.what;
            EXPECT_EQ(mode_of(list_path()), mode) << std::oct << mode << " " << change.what;
        }
    }
}

TEST_F(ListRewrite, AListThatIsALinkStaysALinkAndItsTargetChanges) {
    fs::create_directory(home() + "lists");
    const struct {
        const char* what;
        std::string link_text;
    } links[] = {
        {"1 relative link into a sub-directory", "lists/REAL.ML"},
        {"2 absolute link", home() + "lists/REAL.ML"},
        {"3 link to a link", "lists/HOP.ML"},
    };
    fs::create_symlink("REAL.ML", home() + "lists/HOP.ML");
    for (const auto& link : links) {
        for (const Change& change : changes) {
            fs::remove(list_path());
            write_file("lists/REAL.ML", three);
            ::chmod((home() + "lists/REAL.ML").c_str(), 0600);
            fs::create_symlink(link.link_text, list_path());
            change.run();
            EXPECT_TRUE(fs::is_symlink(list_path())) << link.what << " " << change.what;
            EXPECT_EQ(fs::read_symlink(list_path()).string(), link.link_text) << link.what;
            EXPECT_EQ(read_file(home() + "lists/REAL.ML"), change.after)
                << link.what << " " << change.what;
            EXPECT_EQ(mode_of(home() + "lists/REAL.ML"), 0600u) << link.what << change.what;
            EXPECT_TRUE(fs::is_symlink(home() + "lists/HOP.ML"));
            std::string in_lists;
            for (const auto& e : platform::find_files(home() + "lists", "*"))
                in_lists += e.name + " ";
            EXPECT_EQ(in_lists, ".. HOP.ML REAL.ML ") << link.what << " " << change.what;
            EXPECT_EQ(names_in_home(), "TEST.ML TVL.HLP lists ") << link.what << change.what;
        }
    }
    EXPECT_FALSE(message_shown(cannot_create));
}

TEST_F(ListRewrite, AReadOnlyListIsNeverChanged) {
    // The superuser may write any file: the missing write bits alone make the list read-only.
    for (unsigned mode : {0444u, 0400u}) {
        for (const Change& change : changes) {
            write_list(three);
            ASSERT_EQ(::chmod(list_path().c_str(), mode), 0);
            shown_messages().clear();
            change.run();
            EXPECT_EQ(read_list(), three) << change.what;
            EXPECT_EQ(mode_of(list_path()), mode) << change.what;
            EXPECT_TRUE(message_shown(cannot_create)) << change.what;
            EXPECT_EQ(names_in_home(), "TEST.ML TVL.HLP ") << change.what;
            EXPECT_EQ(message_stack_depth(), 0) << change.what;
            ::chmod(list_path().c_str(), 0644);
        }
    }
    // Not a regular file: nothing is put in its place.
    fs::remove(list_path());
    fs::create_directory(list_path());
    shown_messages().clear();
    insert_brown();
    append_zed();
    EXPECT_TRUE(fs::is_directory(list_path()));
    EXPECT_TRUE(message_shown(cannot_create));
}

TEST_F(ListRewrite, AClosingCtrlZIsNoRecordAndNothingFollowsIt) {
    const struct {
        const char* what;
        std::string tail;
    } endings[] = {
        {"1 Ctrl-Z right after the last line", "\x1A"},
        {"2 Ctrl-Z on a line of its own", "\r\n\x1A"},
        {"3 Ctrl-Z followed by CR LF", "\r\n\x1A\r\n"},
        {"4 Ctrl-Z followed by LF only", "\x1A\n"},
    };
    for (const auto& ending : endings) {
        const std::string list = three + ending.tail;
        // The text before the mark, as the changes above leave it: line ends before the mark
        // stay, the mark and what follows it go.
        const std::string kept = list.substr(0, list.find('\x1A'));
        write_list(list);
        ASSERT_EQ(open_mail_list(), 3) << ending.what;
        EXPECT_EQ(load_record(3), 1) << ending.what;
        EXPECT_EQ(address(), std::vector<std::string>{"TAYLOR"}) << ending.what;
        EXPECT_EQ(load_record(4), 0) << ending.what;
        ASSERT_EQ(load_record(3), 1);
        EXPECT_EQ(read_next_record(), 0) << ending.what;
        close_mail_list_file();

        const struct {
            const char* what;
            void (*run)();
            std::string after;
        } cases[] = {
            {"append", append_zed, kept + (kept.back() == '\n' ? "" : "\r\n") + "*\r\n*\r\nZED"},
            {"insert", insert_brown, changes[0].after + kept.substr(three.size())},
            {"delete", delete_second, changes[2].after + kept.substr(three.size())},
        };
        for (const auto& c : cases) {
            write_list(list);
            ::chmod(list_path().c_str(), 0600);
            c.run();
            EXPECT_EQ(read_list(), c.after) << ending.what << " " << c.what;
            EXPECT_EQ(mode_of(list_path()), 0600u) << ending.what << " " << c.what;
            ASSERT_EQ(open_mail_list(), c.run == delete_second ? 2 : 4) << ending.what << c.what;
            close_mail_list_file();
        }
        // Appended after, the new record is the last and no Ctrl-Z is left inside.
        write_list(list);
        insert_brown();
        append_zed();
        ASSERT_EQ(open_mail_list(), 5);
        ASSERT_EQ(load_record(5), 1);
        EXPECT_EQ(address(), std::vector<std::string>{"ZED"}) << ending.what;
        close_mail_list_file();
        EXPECT_EQ(read_list().find('\x1A'), std::string::npos) << ending.what;
    }
    // A list that is nothing but the mark is an empty list: an add makes it anew.
    for (void (*add)() : {append_zed, insert_brown}) {
        write_list("\x1A\r\n");
        add();
        EXPECT_EQ(read_list(), std::string("*\r\n*\r\n") + (add == append_zed ? "ZED" : "BROWN"));
    }
    EXPECT_FALSE(message_shown(cannot_create));
}

TEST_F(ListRewrite, TagsFollowTheirRecordsOnASortedInsert) {
    const struct {
        const char* what;
        const char* first_line;
        std::vector<uint16_t> after;  // of the tags 3, 1, 2 (TAYLOR, ADAMS, SMITH)
    } cases[] = {
        {"1 before every record", "AARON", {4, 2, 3}},
        {"2 between the first and second", "BROWN", {4, 1, 3}},
        {"3 before the last", "SMYTHE", {4, 1, 2}},
        {"4 after every record (appended)", "ZED", {3, 1, 2}},
    };
    for (const auto& c : cases) {
        write_list(three);
        clear_tags();
        for (uint16_t n : {3, 1, 2}) toggle_tag(n);
        set_address({c.first_line});
        insert_record_sorted();
        EXPECT_EQ(tags(), c.after) << c.what;
        // Each tag still names the record it was put on.
        ASSERT_EQ(open_mail_list(), 4) << c.what;
        const char* names[] = {"TAYLOR", "ADAMS", "SMITH"};
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(load_record(tagged_records[i]), 1) << c.what;
            EXPECT_EQ(address(), std::vector<std::string>{names[i]}) << c.what;
        }
        close_mail_list_file();
    }
    // A failed insert moves no tag.
    write_list(three);
    clear_tags();
    toggle_tag(2);
    platform::inject_disk_fault(list_path(), false, true);
    set_address({"BROWN"});
    insert_record_sorted();
    platform::inject_disk_fault("", false, false);
    EXPECT_EQ(tags(), std::vector<uint16_t>{2});
    EXPECT_EQ(read_list(), three);
}

}  // namespace
