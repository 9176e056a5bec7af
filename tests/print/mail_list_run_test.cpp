/*
 * Tests the mail-list envelope and label jobs end to end on a headless screen. Each test writes
 * TVL.ML into the home directory and scripts keys, clicks, waits and Ctrl-Break. It then runs
 * print_mail_list_run or print_mail_list_labels and inspects the captured printer bytes. The
 * fixture sets internal fonts, a known two-line destination address and no check before printing,
 * and it clears tags and closes the list file afterwards. Several tests point TARVINEL_LPT1 at a
 * raw printer target or /dev/null, then set it back to the home file port before the next row,
 * because later rows and tests read output from that file.
 */
#include "print/envelope_run.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/headless_screen.h"
#include "common/print_fixture.h"
#include "maillist/mail_list.h"
#include "platform/clock.h"
#include "platform/scope_guard.h"
#include "print/label_run.h"
#include "setup/check_settings.h"

namespace {

// PCL printer reset. A job that ends normally finishes its output with it.
const std::string reset = "\033E";

// A list of `count` records "NAME n" / "n MAIN ST" / "TOWN ST 1000n", as the program writes
// them: two separator lines before each record.
std::string list_of(const std::vector<int>& numbers) {
    // Example: list_of({2}) gives "*\r\n*\r\nNAME 2\r\n2 MAIN ST\r\nTOWN ST 10002\r\n", and
    // list_of({}) gives an empty file.
    std::string bytes;
    for (int n : numbers) {
        bytes += "*\r\n*\r\n";
        bytes += "NAME " + std::to_string(n) + "\r\n" + std::to_string(n) + " MAIN ST\r\n" +
                 "TOWN ST " + std::to_string(10000 + n) + "\r\n";
    }
    return bytes;
}
// Returns 1 through count in order, or an empty vector when count is below 1.
std::vector<int> one_to(int count) {
    std::vector<int> v;
    for (int n = 1; n <= count; ++n) v.push_back(n);
    return v;
}

// Zeroes every address line first, so lines after the second stay empty;
// expect_borrowed_things_back checks this through dest_address[2][0].
void set_dest(const char* first) {
    std::memset(setup.dest_address, 0, sizeof setup.dest_address);
    std::strcpy(setup.dest_address[0], first);
    std::strcpy(setup.dest_address[1], "TYPED BY HAND");
}

class MailListRun : public PrintFixture {
protected:
    void SetUp() override {
        PrintFixture::SetUp();
        set_default_internal_fonts(true);  // no soft font files needed
        set_dest("KEPT ADDRESS");
        // These are the jobs' own steps; the address check's question has tests of its own.
        ASSERT_TRUE(save_check_before_printing(false));
    }
    // Clears tags and closes the list even when an assertion ended the test early, so the next
    // test starts with no tags and no open file.
    void TearDown() override {
        clear_tags();
        close_mail_list_file();
        PrintFixture::TearDown();
    }

    // Runs a job with the given input events; true when it ended with Ctrl-Break.
    template <class Job>
    bool run_job(const std::string& script, Job job) {
        // The script drives the screen's input. Recording messages lets message_shown be asked
        // afterwards.
        open_screen(script);
        record_messages();
        // Ctrl-Break reaches the test as platform::BreakRequested thrown out of the job. Any other
        // exception still goes up to the test framework.
        try {
            job();
        } catch (const platform::BreakRequested&) {
            return true;
        }
        return false;
    }

    // A job borrows the typed destination address, the tagged-only flag, the list file and message
    // windows. Whichever way the job ends, all of them must be back as the fixture left them.
    void expect_borrowed_things_back(const std::string& what) {
        EXPECT_STREQ(setup.dest_address[0], "KEPT ADDRESS") << what;
        EXPECT_STREQ(setup.dest_address[1], "TYPED BY HAND") << what;
        EXPECT_EQ(setup.dest_address[2][0], '\0') << what;
        EXPECT_EQ(print_tagged_only, 0) << what;
        EXPECT_EQ(mail_list_file, nullptr) << what;
        EXPECT_EQ(message_stack_depth(), 0) << what;
    }
};

TEST_F(MailListRun, TaggedRunPrintsTheTaggedRecordsInFileOrder) {
    // Reference: an untagged run over a list holding only records 2 and 5.
    write_home_file("TVL.ML", list_of({2, 5}));
    // The reference is an untagged run over a list of just records 2 and 5. Matching it shows that
    // a tagged run prints exactly those records and nothing else.
    ASSERT_FALSE(run_job("key y\n", [] { print_mail_list_run(false); }));
    const std::string reference = take_printer_output();

    write_home_file("TVL.ML", list_of(one_to(5)));
    // Tags are set in the order 5, then 2, so the check on output order shows that file order wins
    // over tag order.
    toggle_tag(5);
    toggle_tag(2);
    print_tagged_only = 1;
    ASSERT_FALSE(run_job("key y\n", [] { print_mail_list_run(true); }));
    print_tagged_only = 0;
    const std::string out = take_printer_output();
    EXPECT_EQ(readable(out), readable(reference));

    // Reset, job set-up, the download, then per record its items and a form feed; a reset last.
    const std::string head =
        "\033E\033&l2H\033&l1X\033&l0E\033&a0l0M\033*c1F\033&l1o8d0E\033&a0l0M";
    EXPECT_EQ(out.substr(0, head.size()), head) << readable(out);
    // "\033*c1F" also appears in the head, so a count of one means the job does its set-up and
    // download once, not once per record.
    EXPECT_EQ(count_of(out, "\033*c1F"), 1);
    EXPECT_EQ(count_of(out, "TARVINEL POSTNET BAR CODES"), 1);  // the bar-code font, once
    const size_t two = out.find("NAME 2");
    const size_t five = out.find("NAME 5");
    ASSERT_NE(two, std::string::npos);
    ASSERT_NE(five, std::string::npos);
    // NAME 2 comes before the first form feed and NAME 5 after it: each record gets its own
    // envelope.
    EXPECT_LT(two, out.find('\f'));
    EXPECT_LT(out.find('\f'), five);
    for (const char* absent : {"NAME 1", "NAME 3", "NAME 4", "KEPT ADDRESS"})
        EXPECT_EQ(out.find(absent), std::string::npos) << absent;
    // Two records give two form feeds. The output then ends with a reset after the last one, for
    // two resets in all, counting the opening one.
    EXPECT_EQ(count_of(out, "\f"), 2);
    EXPECT_EQ(out.substr(out.size() - 3), "\f\033E");
    EXPECT_EQ(count_of(out, "\033E"), 2);
    EXPECT_EQ(printer_resources_loaded, 0);  // the closing reset dropped the fonts
    expect_borrowed_things_back("tagged run");
}

TEST_F(MailListRun, EveryWayOutPutsBackTheAddressTheFlagAndTheList) {
    struct Row {
        const char* what;
        const char* lpt1;  // null: the file port; "feed": a paper feed (a network printer)
        const char* script;
        bool tagged;
        bool breaks;
        int envelopes;  // form feeds sent
        const char* message;
    };
    // Rows 5 and 8 press their key three seconds into the pause after the first envelope, so
    // exactly one envelope is printed. Row 7 names a port that takes nothing, which gives the busy
    // message and no output.
    const Row rows[] = {
        {"1 whole run to its end", nullptr, "key y\n", false, false, 3, nullptr},
        {"2 tagged run to its end", nullptr, "key y\n", true, false, 2, nullptr},
        {"3 N at the question", nullptr, "key n\n", false, false, 0, nullptr},
        {"4 a click at the question", nullptr, "click 320 240\n", false, false, 0, nullptr},
        {"5 Esc before the second record", "feed", "key y\nwait 3000\nkey Esc\n", false, false, 1,
         nullptr},
        {"6 other keys do not stop it", "feed", "key y\nwait 3000\nkey x\n", false, false, 3,
         nullptr},
        {"7 printer busy", "none", "", false, false, 0,
         " PRINTER BUSY OR OFFLINE - JOB CANCELLED "},
        {"8 Ctrl-Break during a tagged run", "feed", "key y\nwait 3000\nbreak\n", true, true, 1,
         nullptr},
        {"9 Ctrl-Break at the question", nullptr, "break\n", false, true, 0, nullptr},
    };
    // A network printer (a paper feed) puts each job in the file port's file.
    const RawPrinter printer(home() + "LPT1.PCL");
    const std::string feed = printer.target();
    for (const Row& row : rows) {
        write_home_file("TVL.ML", list_of(one_to(3)));
        clear_tags();
        toggle_tag(3);
        toggle_tag(1);
        // A "feed" row sends LPT1 to the raw printer's target. Any other non-null value is used as
        // given, and a null row keeps the file port.
        const bool to_feed = row.lpt1 && std::string(row.lpt1) == "feed";
        if (row.lpt1) ::setenv("TARVINEL_LPT1", to_feed ? feed.c_str() : row.lpt1, 1);
        // The printer's taking the job's end is awaited on the wall clock, after the script has
        // ended.
        printer_set_unattended(to_feed ? 10000 : 0);
        // Attended mode comes back even if this row fails or throws, so later rows and tests are
        // not left waiting on the wall clock.
        const ScopeExit attended([] { printer_set_unattended(0); });
        const bool broke = run_job(row.script, [&] {
            if (!row.tagged) return print_mail_list_run(false);
            print_tagged_only = 1;
            // The test sets the flag itself, so this destructor clears it again when Ctrl-Break
            // unwinds out of the lambda.
            struct Untag {
                ~Untag() { print_tagged_only = 0; }
            } untag;
            print_mail_list_run(true);
        });
        ::setenv("TARVINEL_LPT1", (home() + "LPT1.PCL").c_str(), 1);
        if (row.breaks) {
            // A break leaves the message stack to the main loop's tidying.
            while (message_stack_depth() > 0) close_message();
        }
        const std::string out = take_printer_output();
        EXPECT_EQ(broke, row.breaks) << row.what;
        EXPECT_EQ(count_of(out, "\f"), row.envelopes) << row.what << ": " << readable(out);
        // Zero envelopes means nothing at all reached the printer, not even a reset.
        if (row.envelopes == 0) {
            EXPECT_EQ(out, "") << row.what;
        }
        if (!row.breaks && !out.empty()) {
            EXPECT_TRUE(out.ends_with(reset)) << row.what;
        }
        // A broken run is not required to end with a reset, only to leave no printer resources
        // counted as loaded.
        if (row.breaks) {
            EXPECT_EQ(printer_resources_loaded, 0) << row.what;
        }
        if (row.message) {
            EXPECT_TRUE(message_shown(row.message)) << row.what;
        }
        expect_borrowed_things_back(row.what);
    }
}

TEST_F(MailListRun, OnlyAPaperFeedGetsThePauseBetweenEnvelopes) {
    const RawPrinter printer(home() + "LPT1.PCL");
    const std::string feed = printer.target();
    struct Row {
        const char* lpt1;            // null: the file port
        uint64_t least_ms, most_ms;  // on the virtual clock, for three envelopes
    };
    // On a paper feed or /dev/null, each of the three envelopes is followed by a 6000 ms pause, so
    // the job takes 18000 to 23999 ms of virtual clock. The file port must finish in under 6000
    // ms.
    const Row rows[] = {
        {nullptr, 0, 5999},
        {feed.c_str(), 3 * 6000, 3 * 6000 + 5999},
        {"/dev/null", 3 * 6000, 3 * 6000 + 5999},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lpt1 ? row.lpt1 : "file");
        write_home_file("TVL.ML", list_of(one_to(3)));
        if (row.lpt1) ::setenv("TARVINEL_LPT1", row.lpt1, 1);
        printer_set_unattended(10000);
        const ScopeExit attended([] { printer_set_unattended(0); });
        open_screen("key y\n");
        const uint64_t start = platform::now_ms();
        print_mail_list_run(false);
        const uint64_t took = platform::now_ms() - start;
        ::setenv("TARVINEL_LPT1", (home() + "LPT1.PCL").c_str(), 1);
        EXPECT_GE(took, row.least_ms);
        EXPECT_LE(took, row.most_ms);
        // /dev/null keeps no output, so form feeds are counted only for the file and feed rows.
        if (std::string(row.lpt1 ? row.lpt1 : "") != "/dev/null") {
            EXPECT_EQ(count_of(take_printer_output(), "\f"), 3);
        }
    }
}

TEST_F(MailListRun, EscAndCtrlBreakInThePauseAnswerAtOnce) {
    // Pressed three seconds into the six-second pause after the first envelope, on a network
    // printer (a paper feed).
    const RawPrinter printer(home() + "LPT1.PCL");
    struct Row {
        const char* what;
        const char* script;
        bool breaks;
    };
    const Row rows[] = {
        {"1 Esc", "key y\nwait 3000\nkey Esc\n", false},
        {"2 Ctrl-Break", "key y\nwait 3000\nbreak\n", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        write_home_file("TVL.ML", list_of(one_to(3)));
        ::setenv("TARVINEL_LPT1", printer.target().c_str(), 1);
        printer_set_unattended(10000);
        const ScopeExit attended([] { printer_set_unattended(0); });
        uint64_t start = 0;
        const bool broke = run_job(row.script, [&] {
            // The start time is taken inside the job, after the screen has opened, so the measured
            // time covers only the job.
            start = platform::now_ms();
            print_mail_list_run(false);
        });
        const uint64_t took = platform::now_ms() - start;
        ::setenv("TARVINEL_LPT1", (home() + "LPT1.PCL").c_str(), 1);
        while (message_stack_depth() > 0) close_message();
        EXPECT_EQ(broke, row.breaks);
        // The script waits 3000 ms before the key, so the job cannot end sooner than that.
        EXPECT_GE(took, 3000u);
        EXPECT_LE(took, 3000u + 100u + 50u);  // a tenth of a second, and the job's own steps
        // Only the first envelope was printed before the key cut the pause short.
        EXPECT_EQ(count_of(take_printer_output(), "\f"), 1);
        expect_borrowed_things_back(row.what);
    }
}

TEST_F(MailListRun, ListThatCannotBePrintedShowsItsHelpPage) {
    struct Row {
        const char* what;
        const char* list;  // null: no file
    };
    const Row rows[] = {
        {"1 missing", nullptr},
        {"2 not a mail list", "NAME 1\r\n"},
        {"3 no records", "*\r\n*\r\n"},
    };
    // The help page needs the help file in the home directory.
    std::filesystem::copy_file(std::string(TARVINEL_BUILD_HOME) + "/TVL.HLP", home() + "TVL.HLP");
    for (const Row& row : rows) {
        // The list is removed first, so row 1 really has no file and no earlier row's list is left
        // over.
        platform::remove_file(home() + "TVL.ML");
        if (row.list) write_home_file("TVL.ML", row.list);
        // The help page waits for a key; the job then stops without a question.
        EXPECT_FALSE(run_job("wait 100\nkey Esc\n", [] { print_mail_list_run(false); }))
            << row.what;
        EXPECT_EQ(take_printer_output(), "") << row.what;
        expect_borrowed_things_back(row.what);
    }
}

TEST(ConfirmationLines, ShowTheJobSettings) {
    ::Setup s = factory_setup();
    std::vector<std::string> expected = {
        "MAIL FILE: CLIENTS.ML\n",
        "PRINTING 7 RECORDS FROM THE MAIL LIST\n",
        "1 COPY OF EACH ENVELOPE\n",
        "ENVELOPE SIZE: #10   \n",
        " 4 1/8 x 9 1/2 \n",
        "TRAY: MANUAL FEED\n",
        "PRINTER  PORT: LPT1\n",
        "BARCODES ENABLED - FIMCODES ENABLED\n",
        "\n ARE YOU READY TO GO? [Y]es [N]o ",
    };
    // One copy gives the singular "COPY". Below, 12 copies give "COPIES", and 5 3/8 by 10 0/8
    // inches shows as "5.375 x 10.000".
    EXPECT_EQ(run_confirmation_lines(s, "CLIENTS.ML", 7, 1), expected);

    s.envelope_size = custom_envelope_size;
    s.custom_height_inches = 5;
    s.custom_height_eighths = 3;
    s.custom_width_inches = 10;
    s.custom_width_eighths = 0;
    s.tray = 4;
    s.printer_port = 2;
    s.barcode_position = 0;
    s.fim_codes = 0;
    expected[1] = "PRINTING 70000 RECORDS FROM THE MAIL LIST\n";
    expected[2] = "12 COPIES OF EACH ENVELOPE\n";
    expected[3] = "ENVELOPE SIZE: CUSTOM\n";
    expected[4] = "5.375 x 10.000\n";
    expected[5] = "TRAY: ENVELOPE\n";
    expected[6] = "PRINTER  PORT: LPT3\n";
    expected[7] = "BARCODES DISABLED - FIMCODES DISABLED\n";
    EXPECT_EQ(run_confirmation_lines(s, "CLIENTS.ML", 70000, 12), expected);
    // Only the tray line changes: tray 1 is auto feed, where tray 4 above was the envelope tray.
    s.tray = 1;
    EXPECT_EQ(run_confirmation_lines(s, "X", 1, 1)[5], "TRAY: AUTO FEED\n");
}

TEST_F(MailListRun, LabelSheetsOfThirtyAndAPartLastPage) {
    // 32 records fill one sheet of thirty labels and two labels of a second sheet.
    write_home_file("TVL.ML", list_of(one_to(32)));
    ASSERT_FALSE(run_job("key Enter\n", [] { print_mail_list_labels(); }));
    const std::string out = take_printer_output();
    const std::string head =
        "\033E\033&l0o6d0E\033&a0l80M\033(10U\033(s0p12.00h10.00v0s0b3T\033&l2H\033&l1X"
        "\033&l0E\033&a0l0M"
        "\033*p51x282YNAME 1\033*p51x332Y1 MAIN ST\033*p51x382YTOWN ST 10001"
        "\033*p51x582YNAME 2";
    EXPECT_EQ(out.substr(0, head.size()), head) << readable(out);
    EXPECT_NE(out.find("\033*p1728x2982YNAME 30\033*p1728x3032Y30 MAIN ST"), std::string::npos);
    // After the thirtieth label the page is ejected and the 31st starts at the top left.
    EXPECT_NE(out.find("TOWN ST 10030\f\033*p51x282YNAME 31"), std::string::npos) << readable(out);
    // Only the full first sheet is ejected by a form feed.
    EXPECT_EQ(count_of(out, "\f"), 1);
    // The closing reset ejects the part-filled second page.
    EXPECT_TRUE(out.ends_with("TOWN ST 10032\033E")) << readable(out);
    EXPECT_TRUE(message_shown(" PRINTING 32 LABELS - ESC to STOP "));
    expect_borrowed_things_back("labels");
}

TEST_F(MailListRun, LabelJobCases) {
    struct Row {
        const char* what;
        int tray;
        int h, v;  // corrections
        std::vector<int> tags;
        const char* script;
        std::vector<std::string> present;
        std::vector<std::string> absent;
        const char* message;
    };
    // clang-format off
    const Row rows[] = {
        {"1 tagged records only, in file order", 2, 0, 0, {3, 1}, "key Enter\n",
         {"\033*p51x282YNAME 1", "\033*p51x582YNAME 3"}, {"NAME 2", "\f"},
         " PRINTING 2 LABELS - ESC to STOP "},
        {"2 Esc stops before the next label", 2, 0, 0, {}, "key Enter\nkey Esc\n",
         {"\033&a0l0M\033E"}, {"NAME 1", "\f"}, nullptr},
        {"3 corrections move the labels", 1, 30, 40, {}, "key Enter\n",
         {"\033&l1H", "\033*p70x312YNAME 1", "\033*p70x612YNAME 2"}, {"p51x"}, nullptr},
        {"4 an envelope tray is refused", 3, 0, 0, {}, "", {}, {"\033"},
         " USE --> MENU TWO - OPTION T "},
    };
    // clang-format on
    for (const Row& row : rows) {
        write_home_file("TVL.ML", list_of(one_to(3)));
        clear_tags();
        // Tags are cleared and then set per row, so earlier rows' tags do not carry over.
        for (int t : row.tags) toggle_tag(static_cast<uint16_t>(t));
        // Tray and corrections are set on the shared setup for every row, so each row states all
        // three.
        setup.tray = static_cast<int16_t>(row.tray);
        setup.horizontal_adjust = static_cast<int16_t>(row.h);
        setup.vertical_adjust = static_cast<int16_t>(row.v);
        ASSERT_FALSE(run_job(row.script, [] { print_mail_list_labels(); })) << row.what;
        const std::string out = take_printer_output();
        for (const std::string& s : row.present)
            EXPECT_NE(out.find(s), std::string::npos) << row.what << ": " << readable(out);
        for (const std::string& s : row.absent)
            EXPECT_EQ(out.find(s), std::string::npos) << row.what << ": " << readable(out);
        if (row.message) {
            EXPECT_TRUE(message_shown(row.message)) << row.what;
        }
        expect_borrowed_things_back(row.what);
    }
}

}  // namespace
