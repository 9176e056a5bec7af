// The list operations on files in a program directory: opening and indexing, reading records
// into the destination address, adding, deleting, tagging, and the messages the user sees.
#include <algorithm>

#include "list_fixture.h"

namespace {

// The text of the message shown when the list file cannot be written, spaces included.
const std::string cannot_create = " CANNOT CREATE DATABASE FILE! DISK FULL? ";
// Record 1 has two lines, and the last record has no final line end.
const std::string three_records =
    "*\r\n*\r\nADAMS\r\n1 Main St\r\n*\r\n*\r\nSMITH JOHN\r\n*\r\n*\r\nTAYLOR";

using MailList = ListFixture;

// In each case the list starts with before (or no file when before is null), and the address is
// then appended. The new record uses the list's own separator, taken from "#" in case 2. A CRLF is
// added first only when the list does not already end in a line end. An LF-only list keeps its LFs
// while the new lines get CRLFs.
TEST_F(MailList, AppendWritesTwoSeparatorsAndTheLines) {
    const struct {
        const char* what;
        const char* before;  // null: no list
        std::vector<std::string> address;
        std::string after;
    } cases[] = {
        {"1 a missing list is created",
         nullptr,
         {"Ann Lee", "2 Elm"},
         "*\r\n*\r\nAnn Lee\r\n2 Elm"},
        {"2 the list's own separator", "#\r\n#\r\nA", {"B"}, "#\r\n#\r\nA\r\n#\r\n#\r\nB"},
        {"3 after a line end no empty line", "*\r\n*\r\n", {"B"}, "*\r\n*\r\n*\r\n*\r\nB"},
        {"4 no line end: exactly one first", "*\r\n*\r\nA", {"B"}, "*\r\n*\r\nA\r\n*\r\n*\r\nB"},
        {"5 empty address: nothing written", "*\r\n*\r\nA", {}, "*\r\n*\r\nA"},
        {"6 empty address, missing list: none made", nullptr, {}, "(missing)"},
        {"7 empty lines between filled lines left out",
         "*\n",
         {"A", "", "C"},
         "*\n*\r\n*\r\nA\r\nC"},
        {"8 an empty list counts as missing", "", {"B"}, "*\r\n*\r\nB"},
    };
    for (const auto& c : cases) {
        // The list is removed so that a case never sees the list left by the one before it.
        platform::remove_file(list_path());
        if (c.before) write_list(c.before);
        set_address(c.address);
        append_record();
        EXPECT_EQ(read_list(), c.after) << c.what;
    }
    // None of the cases, not even those with a missing or empty list, shows a message.
    EXPECT_TRUE(shown_messages().empty());
}

TEST_F(MailList, AppendToAFileThatIsNoListShowsHelpAndWritesNothing) {
    // The queued Esc key is taken by the help page. The key_waiting check below relies on this to
    // show that the page appeared.
    open_screen("key Esc\n");
    write_list("ADAMS\r\n");
    set_address({"B"});
    append_record();
    EXPECT_EQ(read_list(), "ADAMS\r\n");
    EXPECT_FALSE(platform::key_waiting());  // the help page took the key
}

// The new record goes just after the separator pair of the first record that sorts at or after it.
// Its own lines and a new separator pair follow, and then that record's first line.
TEST_F(MailList, SortedInsertGoesBeforeTheFirstRecordSortingAtOrAfter) {
    const std::string list =
        "*\r\n*\r\nADAMS\r\n*\r\n*\r\nSMITH JOHN\r\n1 Elm\r\n*\r\n*\r\nTAYLOR\r\n";
    // before_smith and from_smith split the list at the first byte of "SMITH JOHN", where cases 1
    // and 2 insert.
    const std::string before_smith = "*\r\n*\r\nADAMS\r\n*\r\n*\r\n";
    const std::string from_smith = "SMITH JOHN\r\n1 Elm\r\n*\r\n*\r\nTAYLOR\r\n";
    const struct {
        const char* what;
        std::vector<std::string> address;
        std::string after;
    } cases[] = {
        {"1 same first line goes first",
         {"SMITH JOHN", "9 Oak"},
         before_smith + "SMITH JOHN\r\n9 Oak\r\n*\r\n*\r\n" + from_smith},
        {"2 smith sorts before SMITH JOHN",
         {"smith"},
         before_smith + "smith\r\n*\r\n*\r\n" + from_smith},
        {"3 ZZZ is appended", {"ZZZ"}, list + "*\r\n*\r\nZZZ"},
        {"4 before the first record",
         {"aaron"},
         "*\r\n*\r\naaron\r\n*\r\n*\r\nADAMS\r\n" +
             list.substr(std::string("*\r\n*\r\nADAMS\r\n").size())},
    };
    for (const auto& c : cases) {
        write_list(list);
        set_address(c.address);
        insert_record_sorted();
        EXPECT_EQ(read_list(), c.after) << c.what;
        // Only the list and the help file remain in the directory, so no working copy is left
        // behind by the insert.
        EXPECT_EQ(names_in_home(), "TEST.ML TVL.HLP ") << c.what;  // no copy left behind
    }
    // A missing list is created as by an append.
    platform::remove_file(list_path());
    set_address({"NEW"});
    insert_record_sorted();
    EXPECT_EQ(read_list(), "*\r\n*\r\nNEW");
    EXPECT_TRUE(shown_messages().empty());
}

// The last record has seven lines, so it reads as two records and opening counts six.
TEST_F(MailList, OpenCountsRecordsAndIndexesKeyLetters) {
    write_list(
        "*\r\n*\r\nJohn Smith\r\n*\r\n*\r\nMrs. Ann Lee\r\n*\r\n*\r\n1st Bank\r\n*\r\n*\r\n"
        "Sam Spade\r\n*\r\n*\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n");
    // Key 0 indexes the first name's letter and key 1 the last name's, with titles skipped. For
    // example, "Mrs. Ann Lee" gives A under key 0 and L under key 1. letter_first holds the first
    // record with that letter, or 0 for none.
    const struct {
        uint8_t key;
        std::vector<std::pair<char, int>> first;
    } cases[] = {
        {0, {{'J', 1}, {'A', 2}, {'S', 4}, {'L', 0}, {'B', 0}}},
        {1, {{'S', 1}, {'L', 2}, {'B', 3}, {'J', 0}, {'A', 0}}},
    };
    for (const auto& c : cases) {
        setup.mail_list_search_key = c.key;
        // A stale value is set before each open, so that the check below shows opening resets it
        // to 0.
        letter_next[3] = 7;
        EXPECT_EQ(open_mail_list(), 6);  // the seven-line record reads as six and one
        EXPECT_EQ(record_count, 6);
        for (auto [letter, record] : c.first)
            EXPECT_EQ(letter_first[letter - 'A'], record) << "key " << int(c.key) << " " << letter;
        EXPECT_EQ(letter_next[3], 0);
        EXPECT_TRUE(mail_list_file != nullptr);
    }
    // The wait message was shown, and a stack depth of 0 shows that every message put up was taken
    // down again.
    EXPECT_TRUE(message_shown(" WAIT - READING TEST.ML "));
    EXPECT_EQ(message_stack_depth(), 0);
}

TEST_F(MailList, OpenFailures) {
    // 1 missing list: the message, in white on red, then the setup's colours again.
    EXPECT_EQ(open_mail_list(), 0);
    EXPECT_TRUE(message_shown(" DATABASE FILE TEST.ML IS MISSING "));
    // After the red message, the text and window colours are those of the setup again.
    EXPECT_EQ(ui_style.text_colour, setup.text_colour);
    EXPECT_EQ(ui_style.window_colour, setup.text_background_colour);
    EXPECT_TRUE(mail_list_file == nullptr);

    // 2 not a list: a help page (it waits for a key), the file closed.
    open_screen("key Esc\n");
    write_list("ADAMS\r\n");
    EXPECT_EQ(open_mail_list(), 0);
    EXPECT_TRUE(mail_list_file == nullptr);
    EXPECT_FALSE(platform::key_waiting());

    // 3 a name with a path is refused even when that file exists.
    std::filesystem::create_directory(home() + "sub");
    write_file("sub/X.ML", three_records);
    std::strcpy(setup.mail_list_name, "sub/X.ML");
    // Messages are cleared so that the missing-list check sees only this open's message.
    shown_messages().clear();
    EXPECT_EQ(open_mail_list(), 0);
    EXPECT_TRUE(message_shown(" DATABASE FILE sub/X.ML IS MISSING "));
    set_address({"B"});
    append_record();
    insert_record_sorted();
    EXPECT_TRUE(message_shown(cannot_create));
    EXPECT_EQ(read_file(home() + "sub/X.ML"), three_records);
}

TEST_F(MailList, LoadAndReadRecordsIntoTheDestinationAddress) {
    write_list(three_records);
    ASSERT_EQ(open_mail_list(), 3);
    const struct {
        uint16_t n;
        int found;
        std::vector<std::string> lines;
        uint32_t first_line, last_line;
    } cases[] = {
        {2, 1, {"SMITH JOHN"}, 5, 7},
        {1, 1, {"ADAMS", "1 Main St"}, 1, 4},
        {3, 1, {"TAYLOR"}, 8, 10},
        {4, 0, {}, 0, 0},
    };
    for (const auto& c : cases) {
        set_address({"old", "lines"});
        EXPECT_EQ(load_record(c.n), c.found) << c.n;
        EXPECT_EQ(address(), c.lines) << c.n;
        EXPECT_EQ(record_span.first_line, c.first_line) << c.n;
        EXPECT_EQ(record_span.last_line, c.last_line) << c.n;
    }
    // After a rewind the records come in file order, then the end.
    load_record(1);
    // After load_record(1), reading goes on from record 2.
    ASSERT_EQ(read_next_record(), 1);
    EXPECT_EQ(address(), (std::vector<std::string>{"SMITH JOHN"}));
    ASSERT_EQ(read_next_record(), 1);
    EXPECT_EQ(address(), (std::vector<std::string>{"TAYLOR"}));
    // At the end 0 is returned and the address is emptied.
    EXPECT_EQ(read_next_record(), 0);
    EXPECT_TRUE(address().empty());

    // Only one title word is skipped, so "Mrs." is taken as the name and its M is at position 4.
    std::strcpy(setup.dest_address[0], "Dr. Mrs. Jones");
    setup.mail_list_search_key = 0;
    EXPECT_EQ(key_letter_position(), 4u);
}

// Tags 2, 3, 5 and 7 are set, and record 3 is deleted. Tag 3 goes, and 5 and 7 move down to 4 and
// 6. The list is reopened on the new file, so record 3 is now D.
TEST_F(MailList, DeleteRemovesTheRecordAndRenumbersTags) {
    write_list(three_records + "\r\n*\r\n*\r\nD\r\n*\r\n*\r\nE\r\n*\r\n*\r\nF\r\n*\r\n*\r\nG");
    ASSERT_EQ(open_mail_list(), 7);
    for (uint16_t n : {2, 3, 5, 7}) toggle_tag(n);
    shown_messages().clear();
    delete_record(3);
    EXPECT_EQ(read_list(),
              "*\r\n*\r\nADAMS\r\n1 Main St\r\n*\r\n*\r\nSMITH JOHN\r\n*\r\n*\r\nD\r\n"
              "*\r\n*\r\nE\r\n*\r\n*\r\nF\r\n*\r\n*\r\nG");
    EXPECT_EQ(tags(), (std::vector<uint16_t>{2, 4, 6}));
    EXPECT_EQ(record_count, 6);
    EXPECT_TRUE(mail_list_file != nullptr);  // open again on the new list
    EXPECT_EQ(load_record(3), 1);
    EXPECT_EQ(address(), (std::vector<std::string>{"D"}));
    EXPECT_TRUE(message_shown(" RECORD 3 DELETED "));
    EXPECT_TRUE(message_shown(" 003 RECORDS TAGGED FOR PRINTING "));
    EXPECT_EQ(message_stack_depth(), 0);
    EXPECT_EQ(names_in_home(), "TEST.ML TVL.HLP ");
}

// Each case opens a fresh list, tags only record 1 and deletes record n. count_line is the tag
// counter message drawn after the delete, or null when none should be drawn.
TEST_F(MailList, DeleteEdgeCases) {
    const struct {
        const char* what;
        std::string before;
        uint16_t n;
        std::string after;
        int count_after;
        const char* count_line;  // the tag counter drawn afresh; null: not drawn
    } cases[] = {
        {"1 record 1 of three", three_records, 1, "*\r\n*\r\nSMITH JOHN\r\n*\r\n*\r\nTAYLOR", 2,
         " 000 RECORDS TAGGED FOR PRINTING "},
        {"2 the last record", three_records, 3,
         "*\r\n*\r\nADAMS\r\n1 Main St\r\n*\r\n*\r\nSMITH JOHN\r\n", 2,
         " 001 RECORDS TAGGED FOR PRINTING "},
        {"3 the only record", "#\r\n#\r\nADAMS\r\n", 1, "*\r\n", 0,
         " 000 RECORDS TAGGED FOR PRINTING "},
        {"4 past the end: nothing", three_records, 4, three_records, 3, nullptr},
        {"5 a six-line record followed by a line", "*\n*\nA\n*\n*\n1\n2\n3\n4\n5\n6\n7\n", 2,
         "*\n*\nA\n*\n*\n7\n", 2, " 001 RECORDS TAGGED FOR PRINTING "},
    };
    for (const auto& c : cases) {
        close_mail_list_file();
        write_list(c.before);
        open_mail_list();
        clear_tags();
        toggle_tag(1);
        shown_messages().clear();
        // In case 5, record 2 is six lines long and "7" is a record of its own. Deleting record 2
        // removes its separators and its six lines, and "7" keeps its place.
        delete_record(c.n);
        EXPECT_EQ(read_list(), c.after) << c.what;
        EXPECT_EQ(record_count, c.count_after) << c.what;
        // Record 1's tag survives every delete except that of record 1 itself.
        EXPECT_EQ(is_tagged(1), c.n != 1) << c.what;
        const auto& shown = shown_messages();
        // A tag counter message is one whose " RECORDS TAGGED" starts at index 4, after a space
        // and three digits such as " 000".
        EXPECT_EQ(
            std::count_if(shown.begin(), shown.end(),
                          [](const std::string& m) { return m.find(" RECORDS TAGGED") == 4; }),
            c.count_line ? 1 : 0)
            << c.what;
        if (c.count_line) {
            EXPECT_EQ(shown.back(), c.count_line) << c.what;
        }
    }
}

// Tagging 1 to 300 one at a time brings the count to 300, and the counter is redrawn each time.
TEST_F(MailList, TagsToggleUpToTheLargestList) {
    for (uint16_t n = 1; n <= 300; ++n) toggle_tag(n);
    EXPECT_EQ(tagged_count, 300);
    EXPECT_TRUE(message_shown(" 300 RECORDS TAGGED FOR PRINTING "));
    EXPECT_EQ(ui_style.text_colour, setup.text_colour);

    // Tags are kept only while the program runs: every record of the largest list may be one.
    std::vector<uint16_t> all;
    for (int n = 1; n <= max_record_count; ++n) all.push_back(uint16_t(n));
    // Only the records not tagged already are counted as added, so 65534 − 300 are added and the
    // table is full.
    EXPECT_EQ(tag_records(all), max_record_count - 300);
    show_tag_count();
    EXPECT_TRUE(message_shown(" 65534 RECORDS TAGGED FOR PRINTING "));
    EXPECT_EQ(tagged_count, 65534);
    EXPECT_TRUE(is_tagged(65534));

    // At 65534 tags, tagging another record is refused with a message and the table is left as it
    // was.
    toggle_tag(65535);
    EXPECT_TRUE(message_shown(" SORRY: MAXIMUM 65534 RECORDS ARE TAGGED "));
    EXPECT_EQ(tagged_count, 65534);
    EXPECT_FALSE(is_tagged(65535));

    // Untagging 17 shifts the later entries down one place and keeps their order, so index 16 now
    // holds 18. The freed place then takes 65535, at the end.
    toggle_tag(17);  // untagging makes room
    EXPECT_TRUE(message_shown(" UN-TAGGING THIS RECORD "));
    EXPECT_EQ(tagged_count, 65533);
    EXPECT_EQ(tagged_records[16], 18);
    EXPECT_FALSE(is_tagged(17));
    toggle_tag(65535);
    EXPECT_EQ(tagged_count, 65534);
    EXPECT_EQ(tagged_records[65533], 65535);
    EXPECT_TRUE(is_tagged(65535));

    // Clearing zeroes every entry of the table, not just the count.
    clear_tags();
    EXPECT_EQ(tagged_count, 0);
    EXPECT_FALSE(is_tagged(1));
    for (uint16_t t : tagged_records) EXPECT_EQ(t, 0);
    EXPECT_EQ(message_stack_depth(), 0);
}

// Tags set straight into the table (as a run's --tagged list is) are seen at once.
TEST_F(MailList, TagsSetInTheTableAreSeen) {
    // is_tagged reads the table and the count directly, so changes written straight into them are
    // seen without any other call.
    EXPECT_FALSE(is_tagged(2));
    tagged_records[0] = 2;
    tagged_count = 1;
    EXPECT_TRUE(is_tagged(2));
    tagged_records[1] = 9;
    tagged_count = 2;
    EXPECT_TRUE(is_tagged(9));
    EXPECT_FALSE(is_tagged(3));
}

}  // namespace
