// The settings file TVL.INI: its lines as text, the checked reading of a setting, and its safe
// rewriting that keeps every line the program does not own.
#include "setup/settings_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "app/run_state.h"
#include "common/home_dir.h"
#include "platform/backend.h"
#include "platform/disk.h"
#include "setup/barcode_settings.h"
#include "ui/graphics.h"

namespace {

// Each row parses a text, reads one name, optionally sets it, and compares the whole rewritten
// text. A value is trimmed and ends at ';'. A set keeps the line's comment, its spacing before the
// comment and its own line end, but rewrites the name as passed and drops the blanks around '='. A
// new name is appended with the file's line end, or "\r\n" for an empty file. A lone final '\r' is
// completed to "\r\n" first. Only the first of two equal names is read and changed.
TEST(SettingsText, ReadsAndRewritesLines) {
    struct Row {
        const char* what;
        const char* file;
        const char* name;
        const char* value;      // nullptr: set nothing, only read
        const char* read;       // what get(name) gives before the set; nullptr for none
        const char* rewritten;  // the text after the set
    };
    const Row rows[] = {
        {"value with blanks around it and a comment",
         "; bar codes\r\nBARCODE = IMB   ; the new code\r\n", "BARCODE", nullptr, "IMB",
         "; bar codes\r\nBARCODE = IMB   ; the new code\r\n"},
        {"a changed value keeps its comment and the other lines",
         "; mine\nLABEL_STOCK=Avery 5160\nIMB_SERIAL=000000007 ; next\nFUTURE=x\n", "IMB_SERIAL",
         "000000008", "000000007",
         "; mine\nLABEL_STOCK=Avery 5160\nIMB_SERIAL=000000008 ; next\nFUTURE=x\n"},
        {"a new name is added at the end, in the file's line ends", "A=1\r\n", "B", "2", nullptr,
         "A=1\r\nB=2\r\n"},
        {"a new file", "", "BARCODE", "IMB", nullptr, "BARCODE=IMB\r\n"},
        {"the first of two lines counts", "X=1\nX=2\n", "X", "3", "1", "X=3\nX=2\n"},
        {"a name only in a comment is no setting", "; X=1\n", "X", "5", nullptr, "; X=1\nX=5\n"},
        {"an empty value", "X=\n", "X", nullptr, "", "X=\n"},
        {"a last line without its end", "A=1\nB=2", "B", "3", "2", "A=1\nB=3\n"},
        {"a value cannot bring a comment or a line in", "A=1\n", "A", "2;3\n4", "1", "A=234\n"},
        {"each line keeps its own end", "A=1\r\nB=2\nC=3\r\n", "B", "5", "2",
         "A=1\r\nB=5\nC=3\r\n"},
        {"names ignore case", "barcode = imb\n", "BARCODE", "POSTNET", "imb", "BARCODE=POSTNET\n"},
        {"a last line ended by a carriage return alone is ended before a new one", "A=1\r", "B",
         "2", nullptr, "A=1\r\nB=2\r\n"},
        {"a byte-order mark is no part of the first name, and stays",
         "\xEF\xBB\xBF"
         "BARCODE=IMB\n",
         "BARCODE", "POSTNET", "IMB",
         "\xEF\xBB\xBF"
         "BARCODE=POSTNET\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // get returns an empty optional when no line holds the name. It returns "" for a line with
        // an empty value, as in the "X=" row.
        SettingsText text(row.file);
        const auto got = text.get(row.name);
        EXPECT_EQ(got.has_value(), row.read != nullptr);
        if (got && row.read) {
            EXPECT_EQ(*got, row.read);
        }
        // A null value means no set, so rewritten must equal the input unchanged.
        if (row.value) text.set(row.name, row.value);
        // The row "2;3\n4" shows that ';', '\r' and '\n' are dropped from a set value, giving
        // "A=234".
        EXPECT_EQ(text.text(), row.rewritten);
    }
}

// Accepts exactly two ASCII digits and nothing else, and serves as the check of a SettingRule.
bool two_digits(std::string_view v) {
    return v.size() == 2 && v.find_first_not_of("0123456789") == std::string_view::npos;
}

TEST(SettingsText, DamagedValueIsNamedWithItsLineAndFactoryValue) {
    const SettingRule rule = {"IMB_BARCODE_ID", "00", two_digits};
    struct Row {
        const char* file;
        const char* value;
        const char* message;
    };
    const Row rows[] = {
        {"IMB_BARCODE_ID=12\n", "12", ""},
        {"", "00", ""},  // absent: the factory value, no message
        {"; x\n\nIMB_BARCODE_ID=1X ; typed by hand\n", "00",
         " TVL.INI LINE 3: BAD IMB_BARCODE_ID - USING 00 "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const SettingsText text(row.file);
        EXPECT_EQ(setting_value(text, rule), row.value);
        EXPECT_EQ(damaged_setting_message(text, rule), row.message);
    }
}

class SettingsFile : public ::testing::Test {
protected:
    // The headless back end is started only if no display is open yet, so repeated tests share
    // one. Run state is reset and messages are recorded before any load. path names the settings
    // file in this test's own HomeDir.
    void SetUp() override {
        if (!platform::display_open()) {
            platform::BackendOptions options;
            options.headless = true;
            start_graphics(options);
        }
        reset_run_state();
        record_messages();
        path = home.path() + "TVL.INI";
    }
    void TearDown() override {
        set_message_listener(nullptr);
        forget_settings_file();
    }
    void put(const std::string& text) {
        ASSERT_TRUE(platform::write_file_replacing(path, {text.begin(), text.end()}));
    }
    // "(none)" stands for a file that cannot be read; the tests use it to show that no file was
    // created.
    std::string on_disk() {
        std::vector<uint8_t> bytes;
        if (!platform::read_file(path, bytes)) return "(none)";
        return {bytes.begin(), bytes.end()};
    }
    HomeDir home;
    std::string path;
};

// With no file, the bar code kind is POSTNET, the mailer id is empty and no message is shown.
// Loading must not create the file.
TEST_F(SettingsFile, MissingFileMeansPostnetAndIsNotCreatedByReading) {
    load_program_settings();
    EXPECT_EQ(barcode_kind(), BarcodeKind::postnet);
    EXPECT_EQ(imb_tracking().mailer_id, "");
    EXPECT_TRUE(shown_messages().empty());
    EXPECT_EQ(on_disk(), "(none)");
}

// Each failing value gets one message naming its line and the value used instead. The mailer id
// falls back to "NONE", since its factory value is empty, while service type 300 passes. Saving
// the serial appends one line with the file's "\n" ending and leaves the damaged lines byte for
// byte.
TEST_F(SettingsFile, DamagedValuesAreReportedAndStayInTheFile) {
    const std::string file =
        "; my settings\nBARCODE=IMB\nIMB_MAILER_ID=12345X\nIMB_SERVICE_TYPE=300\n"
        "IMB_BARCODE_ID=07\nLABEL_STOCK=Avery 5160\n";
    put(file);
    load_program_settings();
    EXPECT_EQ(shown_messages(),
              (std::vector<std::string>{" TVL.INI LINE 3: BAD IMB_MAILER_ID - USING NONE ",
                                        " TVL.INI LINE 5: BAD IMB_BARCODE_ID - USING 00 "}));
    EXPECT_EQ(barcode_kind(), BarcodeKind::imb);
    EXPECT_EQ(imb_tracking().barcode_id, "00");
    // Saving another setting leaves the damaged lines for the user to mend.
    ASSERT_TRUE(save_imb_serial("000000005"));
    EXPECT_EQ(on_disk(), file + "IMB_SERIAL=000000005\n");
}

// A file the program cannot take as its settings is reported at start, read as empty and never
// rewritten; a name given twice is reported, naming the line used.
TEST_F(SettingsFile, FilesThatAreNoSettingsAreReportedAndNeverRewritten) {
    // The oversized file is the first line plus 1 << 20 = 1048576 semicolons. The explicit lengths
    // 8 and 13 are needed because these texts hold NUL bytes that would otherwise end the string
    // early. Each case must read as POSTNET, show its message first, refuse a save and leave the
    // bytes on disk unchanged.
    struct Row {
        const char* what;
        std::string file;
        const char* message;
    };
    const Row rows[] = {
        {"over 1 MB", "BARCODE=IMB\n" + std::string(1 << 20, ';'),
         " TVL.INI IS OVER 1 MB - NOT READ, NOT CHANGED "},
        {"UTF-16",
         std::string("\xFF\xFE"
                     "B\0A\0R\0",
                     8),
         " TVL.INI IS NOT A TEXT FILE - NOT READ, NOT CHANGED "},
        {"a NUL in a name", std::string("BAR\0CODE=IMB\n", 13),
         " TVL.INI IS NOT A TEXT FILE - NOT READ, NOT CHANGED "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        put(row.file);
        shown_messages().clear();
        load_program_settings();
        EXPECT_EQ(barcode_kind(), BarcodeKind::postnet);
        ASSERT_FALSE(shown_messages().empty());
        EXPECT_EQ(shown_messages()[0], row.message);
        EXPECT_FALSE(save_imb_serial("000000005"));
        EXPECT_EQ(on_disk(), row.file);
    }
}

// A save that fails names what stopped it; the disk's message stays for the disk.
TEST_F(SettingsFile, AFailedSaveNamesItsCause) {
    // Each row builds one obstacle in a fresh HomeDir, loads, then saves a single setting and
    // expects the last message to name the cause. A folder and a FIFO are already refused at load.
    // The read-only file and both links load silently. An injected write fault must read as a full
    // disk.
    struct Row {
        const char* what;
        std::function<void(const std::string& file, const std::string& dir)> make;
        const char* at_start;  // the message at start, nullptr for none
        const char* message;
    };
    const Row rows[] = {
        {"a folder", [](const std::string& file, const std::string&) { mkdir(file.c_str(), 0700); },
         " TVL.INI IS NOT A FILE - NOT READ, NOT CHANGED ",
         " ERROR: CAN'T SAVE MY TVL.INI FILE.. IT IS A FOLDER "},
        {"a FIFO", [](const std::string& file, const std::string&) { mkfifo(file.c_str(), 0600); },
         " TVL.INI IS NOT A FILE - NOT READ, NOT CHANGED ",
         " ERROR: CAN'T SAVE MY TVL.INI FILE.. IT IS NOT A FILE "},
        {"read-only",
         [](const std::string& file, const std::string&) {
             const std::string text = "BARCODE=IMB\n";
             platform::write_file_replacing(file, {text.begin(), text.end()});
             chmod(file.c_str(), 0444);
         },
         nullptr, " ERROR: CAN'T SAVE MY TVL.INI FILE.. IT IS READ-ONLY "},
        {"a link into a folder that is gone",
         [](const std::string& file, const std::string& dir) {
             symlink((dir + "gone/TVL.INI").c_str(), file.c_str());
         },
         nullptr, " ERROR: CAN'T SAVE MY TVL.INI FILE.. ITS LINK LEADS NOWHERE "},
        {"a link to a read-only file",
         [](const std::string& file, const std::string& dir) {
             const std::string text = "BARCODE=IMB\n";
             platform::write_file_replacing(dir + "real.ini", {text.begin(), text.end()});
             chmod((dir + "real.ini").c_str(), 0400);
             symlink((dir + "real.ini").c_str(), file.c_str());
         },
         nullptr, " ERROR: CAN'T SAVE MY TVL.INI FILE.. IT IS READ-ONLY "},
        {"a disk that fails the write",
         [](const std::string& file, const std::string&) {
             platform::inject_disk_fault(file, false, true);
         },
         nullptr, " ERROR: CAN'T SAVE MY TVL.INI FILE.. IS DISK FULL? "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        HomeDir place;
        path = place.path() + "TVL.INI";
        row.make(path, place.path());
        shown_messages().clear();
        load_program_settings();
        if (row.at_start) {
            ASSERT_FALSE(shown_messages().empty());
            EXPECT_EQ(shown_messages()[0], row.at_start);
        } else {
            EXPECT_TRUE(shown_messages().empty());
        }
        shown_messages().clear();
        // save_settings takes name and value pairs. It must return false here, and the fault is
        // cleared right after so later rows and tests write normally.
        EXPECT_FALSE(save_settings({{"LABEL_STOCK", "Avery 5160"}}));
        platform::inject_disk_fault("", false, false);
        ASSERT_FALSE(shown_messages().empty());
        EXPECT_EQ(shown_messages().back(), row.message);
        // The row may have left a file, a link, a FIFO or a folder, so all three removals are
        // tried. Each one simply fails on the kinds it does not fit.
        chmod(path.c_str(), 0600);
        rmdir(path.c_str());
        unlink(path.c_str());
    }
}

TEST_F(SettingsFile, ANameGivenTwiceIsReportedWithTheLineUsed) {
    put("; mine\nbarcode=imb\nIMB_MAILER_ID=123456\nBARCODE=POSTNET\n");
    load_program_settings();
    EXPECT_EQ(barcode_kind(), BarcodeKind::imb);  // the first line, whatever its case
    EXPECT_EQ(shown_messages(),
              (std::vector<std::string>{" TVL.INI: BARCODE ON LINES 2 AND 4 - LINE 2 USED "}));
}

// "4CB" is no known kind, so it reads as POSTNET with one message. The kind's value matches
// ignoring case, blanks and a trailing comment.
TEST_F(SettingsFile, BarcodeChoice) {
    struct Row {
        const char* file;
        BarcodeKind kind;
        bool message;
    };
    const Row rows[] = {
        {"BARCODE=IMB\n", BarcodeKind::imb, false},
        {"BARCODE = imb ; by hand\n", BarcodeKind::imb, false},
        {"BARCODE=POSTNET\n", BarcodeKind::postnet, false},
        {"BARCODE=4CB\n", BarcodeKind::postnet, true},
        {"barcode=IMB\n", BarcodeKind::imb, false},  // names ignore case
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        put(row.file);
        record_messages();
        load_program_settings();
        EXPECT_EQ(barcode_kind(), row.kind);
        EXPECT_EQ(shown_messages().size(), row.message ? 1u : 0u);
    }
}

// The save works from the file as it is now on disk, not from the text read at load. The comment
// and the LABEL_BARCODE line added meanwhile survive, and BARCODE is replaced in place. The four
// tracking values are appended in the order shown: barcode id, service type, mailer id, serial.
TEST_F(SettingsFile, SavingKeepsWhatOthersWroteMeanwhile) {
    put("BARCODE=POSTNET\n");
    load_program_settings();
    // Another feature, or the user, writes the file after it was read.
    put("BARCODE=POSTNET ; factory\nLABEL_BARCODE=1\n");
    ASSERT_TRUE(save_barcode_choice(BarcodeKind::imb, {"00", "300", "123456", "000000001"}));
    EXPECT_EQ(on_disk(),
              "BARCODE=IMB ; factory\nLABEL_BARCODE=1\nIMB_BARCODE_ID=00\nIMB_SERVICE_TYPE=300\n"
              "IMB_MAILER_ID=123456\nIMB_SERIAL=000000001\n");
    EXPECT_EQ(barcode_kind(), BarcodeKind::imb);
}

// A failed write returns false, leaves the old file whole, and shows exactly one disk-full
// message.
TEST_F(SettingsFile, AFailedWriteLeavesTheFileAndSaysSo) {
    put("BARCODE=POSTNET\n");
    load_program_settings();
    platform::inject_disk_fault(path, false, true);
    EXPECT_FALSE(save_barcode_choice(BarcodeKind::imb, {"00", "300", "123456", "000000001"}));
    platform::inject_disk_fault("", false, false);
    EXPECT_EQ(on_disk(), "BARCODE=POSTNET\n");
    EXPECT_EQ(shown_messages(),
              std::vector<std::string>{" ERROR: CAN'T SAVE MY TVL.INI FILE.. IS DISK FULL? "});
}

// The serial is zero-padded to 9 digits after a 6-digit mailer id and to 6 digits after a 9-digit
// one, 15 digits either way. Leading zeros beyond that width are dropped, so "000000042" becomes
// "000042". A serial with too many significant digits is kept whole.
TEST_F(SettingsFile, SerialIsMadeAsLongAsTheMailerIdAsks) {
    struct Row {
        const char* mailer_id;
        const char* serial;
        const char* used;
    };
    const Row rows[] = {
        {"123456", "42", "000000042"},
        {"912345678", "42", "000042"},
        {"912345678", "000000042", "000042"},     // leading zeros beyond its places
        {"912345678", "123456789", "123456789"},  // left for the check to refuse
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.mailer_id) + " " + row.serial);
        put(std::string("IMB_MAILER_ID=") + row.mailer_id + "\nIMB_SERIAL=" + row.serial + "\n");
        load_program_settings();
        EXPECT_EQ(imb_tracking().serial, row.used);
    }
}

}  // namespace
