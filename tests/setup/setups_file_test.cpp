// The setups file: creation, loading, saving, slot reading and every failure message.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/run_state.h"
#include "common/home_dir.h"
#include "setup/setup.h"
#include "setup/setups_file.h"
#include "ui/graphics.h"
#include "ui/windows.h"

namespace {

const char read_error[] = " ERROR: CAN'T READ MY TVL.OVL FILE ";
const char create_error[] = " ERROR: CAN'T CREATE MY TVL.OVL FILE ";
const char save_error[] = "ERROR: CAN'T SAVE MY TVL.OVL FILE.. IS DISK FULL?";

std::vector<std::string> shown;
void remember(const char* text) { shown.emplace_back(text); }

std::vector<uint8_t> record_bytes(const Setup& s) {
    std::vector<uint8_t> bytes(setup_record_size);
    serialize_setup(s, bytes.data());
    return bytes;
}

std::vector<uint8_t> slot_bytes(const std::vector<uint8_t>& file, int n) {
    const auto start = file.begin() + 549 + 2586 * n;
    return std::vector<uint8_t>(start, start + 2586);
}

// A file of the right form whose slot n holds text_colour n (so a slot shows which it is).
std::vector<uint8_t> marked_file() {
    std::vector<uint8_t> file = build_setups_file();
    for (int n = 0; n < 20; ++n) file[549 + 2586 * n] = static_cast<uint8_t>(n % 16);
    return file;
}

class SetupsFile : public ::testing::Test {
protected:
    void SetUp() override {
        reset_run_state();
        shown.clear();
        set_message_listener(remember);
        path = home.path() + "TVL.OVL";
    }
    void TearDown() override {
        set_message_listener(nullptr);
        current_setup_number = 0;
        reset_setup_to_defaults();
    }
    std::vector<uint8_t> file_bytes() const {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(platform::read_file(path, bytes));
        return bytes;
    }
    void put_file(const std::vector<uint8_t>& bytes) const {
        ASSERT_TRUE(platform::write_file_replacing(path, bytes));
    }
    void expect_fresh_file() const {
        const std::vector<uint8_t> file = file_bytes();
        ASSERT_EQ(file.size(), 52269u);
        for (int i = 0; i < 62; ++i) EXPECT_TRUE(file[i] >= 32 && file[i] < 127) << "byte " << i;
        EXPECT_EQ(file[62], 13);
        EXPECT_EQ(file[63], 10);
        EXPECT_EQ(file[64], 26);
        EXPECT_EQ(file[65], 0);
        EXPECT_EQ(std::string(file.begin() + 66, file.begin() + 69), "201");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[69])), "DEFAULT SETUP 01       ");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[69 + 24 * 19])),
                  "DEFAULT SETUP 20       ");
        for (int n = 0; n < 20; ++n) {
            char expected[40];  // room for any number the format could take
            std::snprintf(expected, sizeof expected, "DEFAULT SETUP %02d       ", n + 1);
            EXPECT_EQ(std::memcmp(&file[69 + 24 * n], expected, 24), 0) << "description " << n;
            EXPECT_STREQ(setup_descriptions[n], expected);
            EXPECT_EQ(slot_bytes(file, n), record_bytes(factory_setup())) << "slot " << n;
        }
    }

    HomeDir home;
    std::string path;
};

TEST_F(SetupsFile, MissingFileIsCreated) {
    load_setups_file();
    expect_fresh_file();
    EXPECT_EQ(current_setup_number, 0);
    EXPECT_EQ(record_bytes(setup), record_bytes(factory_setup()));
    EXPECT_TRUE(shown.empty());
}

TEST_F(SetupsFile, WrongSizeOrVersionIsReplaced) {
    struct Row {
        const char* what;
        int size_change;
        const char* version;
        int slot_byte;
        int slot_after;
    };
    const Row rows[] = {
        /* 1 */ {"one byte short", -1, "201", 3, 0},
        /* 2 */ {"one byte long", +1, "201", 3, 0},
        /* 3 */ {"older version: the slot number read stays", 0, "200", 7, 7},
        /* 4 */ {"older version with a slot past 19", 0, "200", 25, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        current_setup_number = 0;
        std::vector<uint8_t> old = marked_file();
        std::memcpy(&old[66], r.version, 3);
        old[65] = static_cast<uint8_t>(r.slot_byte);
        old.resize(old.size() + r.size_change, 0x55);
        put_file(old);
        load_setups_file();
        expect_fresh_file();
        EXPECT_EQ(current_setup_number, r.slot_after);
        EXPECT_EQ(record_bytes(setup), record_bytes(factory_setup()));
    }
}

TEST_F(SetupsFile, TheHeadNamesTheSlotToLoad) {
    struct Row {
        const char* what;
        int slot_byte;
        int slot;
    };
    const Row rows[] = {
        /* 1 */ {"slot 0", 0, 0},
        /* 2 */ {"slot 5", 5, 5},
        /* 3 */ {"slot 19", 19, 19},
        /* 4 */ {"past the last slot: slot 0", 25, 0},
        /* 5 */ {"255: slot 0", 255, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<uint8_t> file = marked_file();
        file[65] = static_cast<uint8_t>(r.slot_byte);
        std::strcpy(reinterpret_cast<char*>(&file[69 + 24 * 2]), "MY THIRD SETUP");
        put_file(file);
        load_setups_file();
        EXPECT_EQ(current_setup_number, r.slot);
        EXPECT_EQ(setup.text_colour, r.slot % 16);
        EXPECT_STREQ(setup_descriptions[2], "MY THIRD SETUP");
        EXPECT_EQ(file_bytes(), file);  // loading never writes
        EXPECT_EQ(ui_style.text_colour, setup.text_colour);
        EXPECT_EQ(ui_style.desktop_pattern, setup.screen_fill_pattern);
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(SetupsFile, ALoadedRecordIsMadeSafe) {
    ::Setup bad = factory_setup();
    bad.tray = 9;
    bad.envelope_size = 40;
    std::strcpy(bad.mail_list_name, "../../x.ML");
    std::memset(bad.attention_line, 'A', sizeof bad.attention_line);
    std::vector<uint8_t> file = build_setups_file();
    serialize_setup(bad, &file[549]);
    std::memset(&file[69], 'D', 24);  // a description without its terminator
    put_file(file);
    load_setups_file();
    EXPECT_EQ(setup.tray, 2);
    EXPECT_EQ(setup.envelope_size, 6);
    EXPECT_STREQ(setup.mail_list_name, "TVL.ML");
    EXPECT_EQ(std::strlen(setup.attention_line), 39u);
    EXPECT_EQ(std::string(setup_descriptions[0]), std::string(23, 'D'));
}

TEST_F(SetupsFile, SaveWritesTheSlotAndDescriptionsAndKeepsTheHead) {
    load_setups_file();
    const std::vector<uint8_t> before = file_bytes();
    current_setup_number = 3;
    setup.text_colour = 9;
    std::strcpy(setup.attention_line, "ATTN: ORDER DESK");
    std::strcpy(setup_descriptions[3], "TWENTY-THREE CHARACTERS");  // fills the field
    save_current_setup();
    const std::vector<uint8_t> after = file_bytes();
    ASSERT_EQ(after.size(), 52269u);
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 69, after.begin()));
    EXPECT_EQ(std::memcmp(&after[69 + 72], "TWENTY-THREE CHARACTERS", 23), 0);
    EXPECT_EQ(after[69 + 72 + 23], 0);
    EXPECT_EQ(slot_bytes(after, 3), record_bytes(setup));
    for (int n : {0, 2, 4, 19}) EXPECT_EQ(slot_bytes(after, n), slot_bytes(before, n)) << n;
    EXPECT_TRUE(shown.empty());

    // Reading the slot back brings the saved setup.
    reset_setup_to_defaults();
    EXPECT_TRUE(read_setup_slot(3));
    EXPECT_EQ(setup.text_colour, 9);
    EXPECT_STREQ(setup.attention_line, "ATTN: ORDER DESK");
    EXPECT_EQ(ui_style.text_colour, 9);
}

// Quitting saves as a save does and names the slot in the head, so the next start opens it;
// a plain save after it leaves that head byte alone.
TEST_F(SetupsFile, SavingForTheNextStartNamesTheSlotInTheHead) {
    struct Row {
        const char* what;
        int slot;
    };
    const Row rows[] = {
        {"slot C", 2},
        {"slot T", 19},
        {"back to slot A", 0},
    };
    put_file(marked_file());
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        load_setups_file();
        const std::vector<uint8_t> before = file_bytes();
        current_setup_number = r.slot;
        setup.text_colour = 7;
        std::strcpy(setup.attention_line, "ATTN: KEPT AT QUIT");
        save_setup_for_next_start();
        const std::vector<uint8_t> after = file_bytes();
        ASSERT_EQ(after.size(), 52269u);
        EXPECT_EQ(after[65], r.slot);
        EXPECT_TRUE(std::equal(before.begin(), before.begin() + 65, after.begin()));
        EXPECT_TRUE(std::equal(before.begin() + 66, before.begin() + 69, after.begin() + 66));
        EXPECT_EQ(slot_bytes(after, r.slot), record_bytes(setup));

        reset_setup_to_defaults();
        current_setup_number = 0;
        load_setups_file();  // the next start
        EXPECT_EQ(current_setup_number, r.slot);
        EXPECT_STREQ(setup.attention_line, "ATTN: KEPT AT QUIT");
        EXPECT_EQ(file_bytes(), after);
    }
    // A save from the setups menu keeps the start-up slot that the last quit wrote.
    current_setup_number = 5;
    save_current_setup();
    EXPECT_EQ(file_bytes()[65], 0);
    EXPECT_TRUE(shown.empty());
}

TEST_F(SetupsFile, ReadingASlotTakesThatRecord) {
    put_file(marked_file());
    EXPECT_TRUE(read_setup_slot(12));
    EXPECT_EQ(setup.text_colour, 12);
    EXPECT_TRUE(read_setup_slot(19));
    EXPECT_EQ(setup.text_colour, 3);
    EXPECT_TRUE(shown.empty());
}

TEST_F(SetupsFile, UnreadableFileAtStartKeepsTheFactorySetupAndTheFile) {
    std::vector<uint8_t> file = marked_file();
    file[65] = 4;
    put_file(file);
    platform::inject_disk_fault(path, true, false);
    load_setups_file();
    platform::inject_disk_fault("", false, false);
    EXPECT_EQ(shown, std::vector<std::string>{read_error});
    EXPECT_EQ(current_setup_number, 0);
    EXPECT_EQ(record_bytes(setup), record_bytes(factory_setup()));
    EXPECT_EQ(file_bytes(), file);
}

TEST_F(SetupsFile, FileThatCannotBeCreatedIsReportedAndSavesFailToo) {
    ::setenv("TARVINEL_HOME", (home.path() + "missing-dir").c_str(), 1);
    set_program_directory("x");
    load_setups_file();
    EXPECT_EQ(record_bytes(setup), record_bytes(factory_setup()));
    save_current_setup();
    EXPECT_EQ((std::vector<std::string>{create_error, save_error}), shown);
}

TEST_F(SetupsFile, UnwritableFileAtSaveIsReportedAndLeftAsItWas) {
    load_setups_file();
    const std::vector<uint8_t> before = file_bytes();
    setup.text_colour = 2;
    platform::inject_disk_fault(path, false, true);
    save_current_setup();
    platform::inject_disk_fault("", false, false);
    EXPECT_EQ(shown, std::vector<std::string>{save_error});
    EXPECT_EQ(file_bytes(), before);
}

TEST_F(SetupsFile, AReadOnlyFileIsNeverReplaced) {
    // The superuser may write any file: the missing write bits alone make it read-only.
    for (unsigned mode : {0444u, 0400u}) {
        SCOPED_TRACE(mode);
        // 1 at a save (quit): the message, the file as it was.
        std::vector<uint8_t> file = marked_file();
        put_file(file);
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        shown.clear();
        load_setups_file();
        setup.text_colour = 2;
        std::strcpy(setup_descriptions[0], "CHANGED");
        save_current_setup();
        EXPECT_EQ(shown, std::vector<std::string>{save_error});
        EXPECT_EQ(file_bytes(), file);
        EXPECT_EQ(mode_of(path), mode);

        // 2 of another version at start: not rebuilt over.
        file[66] = '1';
        ::chmod(path.c_str(), 0644);
        put_file(file);
        ::chmod(path.c_str(), mode);
        shown.clear();
        load_setups_file();
        EXPECT_EQ(shown, std::vector<std::string>{create_error});
        EXPECT_EQ(file_bytes(), file);
        EXPECT_EQ(mode_of(path), mode);
        ::chmod(path.c_str(), 0644);
    }
}

TEST_F(SetupsFile, ARewriteKeepsPermissionsAndLinks) {
    namespace fs = std::filesystem;
    const std::string real = home.path() + "keep/SETUPS.BIN";
    fs::create_directory(home.path() + "keep");
    const struct {
        const char* what;
        bool link;
        unsigned mode;
    } rows[] = {
        /* 1 */ {"private file", false, 0600},
        /* 2 */ {"group-readable file", false, 0640},
        /* 3 */ {"link into another directory", true, 0600},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        fs::remove(path);
        const std::string file_path = r.link ? real : path;
        const std::vector<uint8_t> wrong_version = [] {
            auto f = marked_file();
            f[66] = '1';
            return f;
        }();
        ASSERT_TRUE(platform::write_file_replacing(file_path, wrong_version));
        ASSERT_EQ(::chmod(file_path.c_str(), r.mode), 0);
        if (r.link) fs::create_symlink("keep/SETUPS.BIN", path);

        load_setups_file();  // rebuilt: another version
        current_setup_number = 1;
        setup.text_colour = 11;
        save_current_setup();
        EXPECT_TRUE(shown.empty());
        EXPECT_EQ(fs::is_symlink(path), r.link);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(platform::read_file(file_path, bytes));
        ASSERT_EQ(bytes.size(), 52269u);
        EXPECT_EQ(bytes[66], '2');
        EXPECT_EQ(slot_bytes(bytes, 1), record_bytes(setup));
        EXPECT_EQ(mode_of(file_path), r.mode);
        // No copy left behind, here or where the link leads.
        EXPECT_EQ(platform::find_files(home.path(), "*.TMP").size(), 0u);
        EXPECT_EQ(platform::find_files(home.path() + "keep", "*").size(), r.link ? 2u : 1u);
    }
}

TEST_F(SetupsFile, UnreadableSlotLeavesTheLiveSetup) {
    struct Case {
        int row;
        const char* stands_for;
        bool file;
        int slot;
    };
    const Case cases[] = {
        {1, "no file at all", false, 2},
        {2, "a slot below the first", true, -1},
        {3, "a slot past the last", true, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + ": " + c.stands_for);
        if (c.file) put_file(marked_file());
        shown.clear();
        setup.text_colour = 7;
        EXPECT_FALSE(read_setup_slot(c.slot));
        EXPECT_EQ(setup.text_colour, 7);
        EXPECT_EQ(shown, std::vector<std::string>{read_error});
    }
}

}  // namespace

TEST_F(SetupsFile, ASetupsFileThatIsNotARegularFileIsRefusedAtOnce) {
    namespace fs = std::filesystem;
    const struct {
        const char* what;
        void (*make)(const std::string& path);
    } kinds[] = {
        {"1 FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"2 link to a FIFO",
         [](const std::string& p) {
             ASSERT_EQ(::mkfifo((p + ".FIFO").c_str(), 0644), 0);
             fs::create_symlink(p + ".FIFO", p);
         }},
    };
    for (const auto& kind : kinds) {
        kind.make(path);
        const auto type = fs::status(path).type();
        // At start, then at quit: the usual messages, never a wait for a writer or a reader.
        shown.clear();
        load_setups_file();
        EXPECT_EQ(record_bytes(setup), record_bytes(factory_setup())) << kind.what;
        save_current_setup();
        save_setup_for_next_start();
        EXPECT_FALSE(read_setup_slot(1)) << kind.what;
        EXPECT_EQ(shown,
                  (std::vector<std::string>{create_error, save_error, save_error, read_error}))
            << kind.what;
        EXPECT_EQ(fs::status(path).type(), type) << kind.what;
        fs::remove(path);
        fs::remove(path + ".FIFO");
    }
}
