// Reading CSV and vCard address files into list records, merging them into a list, and
// writing a list out as CSV.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/table_rows.h"
#include "maillist/address_exchange.h"
#include "maillist/record_format.h"

namespace {

using table_rows::PrintTo;

// The records of a list as the reader sees them, lines joined by "|".
std::vector<std::string> records_of(const std::string& list) {
    // first_byte gives the list's separator character. Records are read with that separator, and
    // the lines are joined only up to the first empty line, so a record with a blank line in the
    // middle shows only the lines before it.
    MemoryInput input(list);
    LineReader reader(input);
    std::vector<std::string> out;
    int first = reader.first_byte();
    if (!is_separator_character(first)) return out;
    RecordLines lines;
    while (read_record(reader, char(first), lines)) {
        std::string r;
        for (int i = 0; i < record_line_count && lines[i][0]; ++i)
            r += (i ? "|" : "") + std::string(lines[i]);
        out.push_back(r);
    }
    return out;
}

// A failed read is reported through EXPECT_TRUE, but the merge still runs on whatever was read.
// The vcard flag from the read is passed on to the merge.
MergeResult import_into(const std::string& list, const std::string& file,
                        MergeOptions options = {}) {
    ImportResult read = read_addresses(file);
    EXPECT_TRUE(read.ok) << read.error;
    return merge_addresses(list, read.addresses, options, read.vcard);
}

struct FileRow {
    const char* name;
    std::string file;
    std::string list;  // the new list's bytes
};

class AddressImportFiles : public testing::TestWithParam<FileRow> {};

// Imported into an empty list, every record begins with two "*" separator lines, its lines are
// joined by CR LF, and the list ends with no trailing line break.
TEST_P(AddressImportFiles, BecomeTheExpectedListBytes) {
    MergeResult r = import_into("", GetParam().file);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.list, GetParam().list);
}

// These rows show how fields become list lines. A name is built from a title plus given and family
// names when needed. City, region and postal code share one line. "United States" is dropped while
// other countries stay. A row of empty fields adds nothing, and a quoted newline splits a field
// into two lines. Without a header, each non-empty column becomes a line. In vCards, the preferred
// ADR wins and otherwise the first one; the ORG unit is dropped. Text is converted to code page
// 437, with letters it lacks reduced to plain ones or "?".
const FileRow file_rows[] = {
    // Address book CSV with grouped column names.
    {"AddressBookCsv",
     "Name,Given Name,Family Name,Organization 1 - Name,Address 1 - Street,"
     "Address 1 - City,Address 1 - Region,Address 1 - Postal Code,Address 1 - Country\r\n"
     "Jane Doe,Jane,Doe,Widgets Inc,5 Elm St,Austin,TX,78701,United States\r\n",
     "*\r\n*\r\nJane Doe\r\nWidgets Inc\r\n5 Elm St\r\nAustin TX 78701"},
    // A spreadsheet with semicolons, a byte-order mark, quotes and a name from its parts.
    {"SpreadsheetWithSemicolons",
     "\xEF\xBB\xBFTitle;First Name;Last Name;Company;Business Street;Business City;"
     "Business State;Business Postal Code;Business Country/Region\r\n"
     "Dr.;Eva;Berg;;\"Box 7 \"\"A\"\";\nBack door\";Oslo;;0150;Norway\r\n"
     ";;;;;;;;\r\n"
     "Mr.;Al;Bo;Bo & Co;1 Rd;Reno;NV;89501;\r\n",
     "*\r\n*\r\nDr. Eva Berg\r\nBox 7 \"A\";\r\nBack door\r\nOslo 0150\r\nNorway"
     "\r\n*\r\n*\r\nMr. Al Bo\r\nBo & Co\r\n1 Rd\r\nReno NV 89501"},
    // Tabs and no header: one column per line.
    {"TabsWithoutHeader", "Acme\tPO Box 1\t\tSpringfield\nZed\t\t\tX\n",
     "*\r\n*\r\nAcme\r\nPO Box 1\r\nSpringfield\r\n*\r\n*\r\nZed\r\nX"},
    // vCard 3.0: a folded line, the preferred address, ORG with a unit.
    {"VCard30",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\n  Lee\r\nORG:Lee & Co;Sales\r\n"
     "item1.ADR;TYPE=home:;;1 Home Rd;Boston;MA;02101;USA\r\n"
     "ADR;TYPE=work,pref:;Floor 2;9 Work St;Boston;MA;02110;\r\nEND:VCARD\r\n",
     "*\r\n*\r\nAnn Lee\r\nLee & Co\r\nFloor 2\r\n9 Work St\r\nBoston MA 02110"},
    // vCard 4.0: N without FN, PREF=1, an escaped comma, a country.
    {"VCard40",
     "BEGIN:VCARD\nVERSION:4.0\nN:Stone;Kim;;Ms.;\nADR:;;Old St;Leeds;;LS1;UK\n"
     "ADR;PREF=1:;;2 Quay\\, Unit 5;York;;YO1 7HH;United Kingdom\nEND:VCARD\n",
     "*\r\n*\r\nMs. Kim Stone\r\n2 Quay, Unit 5\r\nYork YO1 7HH\r\nUnited Kingdom"},
    // vCard 2.1: quoted-printable with a soft line break, the first address when none is
    // preferred.
    {"VCard21",
     "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BC=\r\n"
     "ller;Hans\r\nADR;HOME:;;Hauptstr. 1;Berlin;;10115;Germany\r\n"
     "ADR;WORK:;;Werkstr. 2;Berlin;;10117;Germany\r\nEND:VCARD\r\n",
     "*\r\n*\r\nHans M\x81ller\r\nHauptstr. 1\r\nBerlin 10115\r\nGermany"},
    // Characters outside code page 437 become plain letters or "?".
    {"CharactersOutsideTheCodePage",
     "Name,City\nZo\xC3\xAB \xC5\x81uk \xE2\x80\x9CX\xE2\x80\x9D \xE4\xB8\xAD,Gda\xC5\x84sk\n",
     "*\r\n*\r\nZo\x89 Luk \"X\" ?\r\nGdansk"},
};
INSTANTIATE_TEST_SUITE_P(Rows, AddressImportFiles, testing::ValuesIn(file_rows),
                         table_rows::name_of<FileRow>);

struct MalformedRow {
    const char* name;
    std::string file;
    const char* error;
};

class AddressImportMalformed : public testing::TestWithParam<MalformedRow> {};

// The read must fail with an error that names the line or card where reading stopped.
TEST_P(AddressImportMalformed, IsRefusedWithItsPlace) {
    ImportResult r = read_addresses(GetParam().file);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, GetParam().error);
}

// "Al" followed by 1000 commas makes 1001 fields, which is one over the limit. A vCard without
// END:VCARD is blamed on the card where it began, even when another BEGIN follows. A file holding
// nothing but line ends counts as holding no addresses.
const MalformedRow malformed_rows[] = {
    {"UnterminatedQuote", "Name,City\nJo,\"Paris\nKim,Rome\n", "line 2: unterminated quote"},
    {"CardWithoutEnd", "BEGIN:VCARD\nFN:A\nADR:;;1 St;X;;;\nBEGIN:VCARD\nFN:B\nEND:VCARD\n",
     "card 1: no END:VCARD"},
    {"CardCutShort", "BEGIN:VCARD\nFN:A\n", "card 1: no END:VCARD"},
    {"Latin1NotUtf8", "Name,City\nJo,Par\xE9s\n", "line 2: not UTF-8 text"},
    {"Utf8CutShort", "Name,City\nJo,Pa\xC3", "line 2: not UTF-8 text"},
    {"EmptyFile", "", "the file holds no addresses"},
    {"LineEndsOnly", "\r\n\r\n", "the file holds no addresses"},
    {"HeaderOnly", "First Name;Last Name;City\r\n", "the file holds a header and no addresses"},
    // More fields in a row than any address book writes; a form error after a row that is
    // not text is the one reported.
    {"TooManyFieldsAfterAddresses", "Name,City\nJo,Rome\nAl" + std::string(1000, ','),
     "line 3: more than 1000 fields"},
    {"TooManyFieldsInTheFirstRow", std::string(5000, ','), "line 1: more than 1000 fields"},
    {"FormErrorAfterARowNotText", "Name,City\nJo,Par\xE9s\nKim,\"Rome\n",
     "line 3: unterminated quote"},
};
INSTANTIATE_TEST_SUITE_P(Rows, AddressImportMalformed, testing::ValuesIn(malformed_rows),
                         table_rows::name_of<MalformedRow>);

// 999 commas make exactly 1000 fields, which is still read. The empty fields are dropped, leaving
// a single line.
TEST(AddressImport, ARowOfExactlyTheMostFieldsIsRead) {
    ImportResult r = read_addresses("Al" + std::string(999, ',') + "\n");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.addresses.size(), 1u);
    EXPECT_EQ(r.addresses[0].lines, std::vector<std::string>{"Al"});
}

TEST(AddressImport, ReplacedCharactersAndLongLinesAreReportedByRecord) {
    const std::string file =
        "Name,Street\nAl,1 St\n\xC5\x81"
        "ee,2 St\n"
        "Bo,1234567890123456789012345678901234567890\n";
    ImportResult read = read_addresses(file);
    ASSERT_TRUE(read.ok);
    MergeResult refused = merge_addresses("*\r\n*\r\n", read.addresses, {}, false);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.reports, (std::vector<std::string>{"line 3: characters replaced",
                                                         "line 4: line 2 has 40 characters"}));
    MergeResult cut = merge_addresses("*\r\n*\r\n", read.addresses, {false, true}, false);
    ASSERT_TRUE(cut.ok);
    EXPECT_EQ(cut.reports.back(), "line 4: line 2 has 40 characters (cut)");
    EXPECT_EQ(records_of(cut.list),
              (std::vector<std::string>{"Al|1 St", "Lee|2 St",
                                        "Bo|123456789012345678901234567890123456789"}));
}

// The first row has seven fields, so it has one line too many; cutting keeps the first six.
// Cutting strips separators and blanks from the start of a line until neither is left: "* * c"
// becomes "c" and "*star" becomes "star".
TEST(AddressImport, SevenLinesAndTheSeparatorAtALineStartAreNeverStoredSilently) {
    // The last row's line starts with separators and blanks mixed: cutting must leave no line
    // that still begins with the separator, or the list would read it as a record boundary.
    ImportResult read = read_addresses("a\tb\tc\td\te\tf\tg\n*star\tx\n\"* * c\"\ty\n");
    ASSERT_TRUE(read.ok);
    MergeResult refused = merge_addresses("", read.addresses, {}, false);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.reports, (std::vector<std::string>{
                                   "line 1: 7 lines", "line 2: line 1 begins with the separator",
                                   "line 3: line 1 begins with the separator"}));
    MergeResult cut = merge_addresses("", read.addresses, {false, true}, false);
    ASSERT_TRUE(cut.ok);
    EXPECT_EQ(records_of(cut.list), (std::vector<std::string>{"a|b|c|d|e|f", "star|x", "c|y"}));
    EXPECT_EQ(cut.reports,
              (std::vector<std::string>{"line 1: 7 lines (cut)",
                                        "line 2: line 1 begins with the separator (cut)",
                                        "line 3: line 1 begins with the separator (cut)"}));
}

struct NoAddressRow {
    const char* name;
    std::string file;
    std::vector<std::string> reports;
    std::vector<std::string> records;
};

class AddressImportNoAddress : public testing::TestWithParam<NoAddressRow> {};

// A record with neither a name nor an address is skipped and reported, while a blank row is
// dropped without a report. In every row, two records remain.
TEST_P(AddressImportNoAddress, RecordsWithoutAnAddressAreReportedAndBlankRowsAreNot) {
    const NoAddressRow& row = GetParam();
    const MergeResult r = import_into("", row.file);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.reports, row.reports);
    EXPECT_EQ(records_of(r.list), row.records);
    EXPECT_EQ(r.added, 2);
}

// An E-mail value alone does not make a record. A card that has a name but no ADR is still added,
// with a "no postal address" report.
const NoAddressRow no_address_rows[] = {
    // A row of unknown columns only, a blank row.
    {"Csv",
     "Name,E-mail,City\r\nAl,,Reno\r\n,al@example.com,\r\n,,\r\nBo,,\r\n",
     {"line 3: no name or address (skipped)"},
     {"Al|Reno", "Bo"}},
    // An empty card, a card without ADR.
    {"VCard",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Al\r\nADR:;;1 St;Reno;NV;89501;\r\nEND:VCARD\r\n"
     "BEGIN:VCARD\r\nVERSION:3.0\r\nEMAIL:x@example.com\r\nEND:VCARD\r\n"
     "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bo\r\nORG:Acme\r\nEND:VCARD\r\n",
     {"card 2: no name or address (skipped)", "card 3: no postal address"},
     {"Al|1 St|Reno NV 89501", "Bo|Acme"}},
};
INSTANTIATE_TEST_SUITE_P(Rows, AddressImportNoAddress, testing::ValuesIn(no_address_rows),
                         table_rows::name_of<NoAddressRow>);

struct FaultRow {
    const char* name;
    std::string file, list;
    bool bad_file, needs_cut;
};

class AddressImportFault : public testing::TestWithParam<FaultRow> {};

// bad_file tells a fault in the imported file apart from a fault in the list. needs_cut marks a
// failure that the cutting option would have let through.
TEST_P(AddressImportFault, AWholeImportSaysWhoseFaultAFailureIs) {
    const FaultRow& row = GetParam();
    const MergeResult r = import_addresses(row.file, row.list, {});
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(r.bad_file, row.bad_file);
    EXPECT_EQ(r.needs_cut, row.needs_cut);
}

const FaultRow fault_rows[] = {
    {"EmptyFile", "", "*\r\n*\r\n", true, false},
    {"UnterminatedQuote", "Name\n\"Al\n", "", true, false},
    {"NotAMailList", "Al\n", "Not a list", false, false},
    {"LongLine", "1234567890123456789012345678901234567890\n", "", false, true},
};
INSTANTIATE_TEST_SUITE_P(Rows, AddressImportFault, testing::ValuesIn(fault_rows),
                         table_rows::name_of<FaultRow>);

// The second "Al" counts as a duplicate, so two of the three rows are imported. The last count is
// the number of reports.
TEST(AddressImport, AWholeImportSumsUpWhatItDid) {
    const MergeResult done = import_addresses("Al\nAl\nBo\n", "", {});
    ASSERT_TRUE(done.ok);
    EXPECT_EQ(import_summary(done), "2 addresses imported, 1 duplicates skipped, 0 reported");
}

struct NewNumbersRow {
    const char* name;
    MergeOptions options;
    std::vector<uint16_t> new_numbers;
};

class AddressImportNewNumbers : public testing::TestWithParam<NewNumbersRow> {};

// new_numbers holds, for each record already in the list and in its order, its 1-based number in
// the merged list. Appended records leave these at 1-3. Sorted into AARON, ADAMS, BAKER, MILLS,
// NASH, TAYLOR, ZED, the old records move to 2, 4 and 6.
TEST_P(AddressImportNewNumbers, TheListsRecordsNewNumbersFollowTheInserts) {
    const NewNumbersRow& row = GetParam();
    const std::string list = "*\r\n*\r\nADAMS\r\n*\r\n*\r\nMILLS\r\n*\r\n*\r\nTAYLOR";
    const MergeResult r = import_into(list, "ZED\nBAKER\nAARON\nNASH\n", row.options);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.new_numbers, row.new_numbers);
    const std::vector<std::string> records = records_of(r.list);
    // Each old record must appear unchanged at the number the merge gave it.
    for (size_t k = 0; k < row.new_numbers.size(); ++k)
        EXPECT_EQ(records[row.new_numbers[k] - 1], records_of(list)[k]);
}

const NewNumbersRow new_numbers_rows[] = {
    {"Appended", {false, false}, {1, 2, 3}},
    {"Sorted", {true, false}, {2, 4, 6}},
};
INSTANTIATE_TEST_SUITE_P(Rows, AddressImportNewNumbers, testing::ValuesIn(new_numbers_rows),
                         table_rows::name_of<NewNumbersRow>);

// Duplicates are whole records compared without regard to case: "john smith / 1 Main St" matches
// the listed record and ANN matches Ann. "John Smith" alone differs in its line count, so it is
// added after Ann in file order.
TEST(AddressImport, DuplicatesOfTheListAndOfTheFileAreSkippedIgnoringCase) {
    const std::string list = "*\r\n*\r\nJOHN SMITH\r\n1 MAIN ST";
    MergeResult r = import_into(list, "john smith\t1 Main St\nAnn\nANN\nJohn Smith\n");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.added, 2);
    EXPECT_EQ(r.duplicates, 2);
    EXPECT_EQ(r.list, list + "\r\n*\r\n*\r\nAnn\r\n*\r\n*\r\nJohn Smith");
}

TEST(AddressImport, SortedImportPlacesEachAsTheSortedInsertDoes) {
    // New records go before existing ones with the same first line; the list keeps two
    // separator lines before every record.
    const std::string list = "*\r\n*\r\nADAMS\r\n*\r\n*\r\nSMITH JOHN\r\n*\r\n*\r\nTAYLOR";
    // Only "baker" counts as a duplicate. "Taylor / 2 Rd" has two lines and so differs from
    // TAYLOR, and "smith" is a different record from "SMITH JOHN" and sorts before it, ignoring
    // case.
    MergeResult r = import_into(list, "ZZZ\nsmith\nBaker\nbaker\nTaylor\t2 Rd\n", {true, false});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.duplicates, 1);
    EXPECT_EQ(r.list,
              "*\r\n*\r\nADAMS\r\n*\r\n*\r\nBaker\r\n*\r\n*\r\nsmith\r\n*\r\n*\r\n"
              "SMITH JOHN\r\n*\r\n*\r\nTaylor\r\n2 Rd\r\n*\r\n*\r\nTAYLOR\r\n*\r\n*\r\nZZZ");
    // A list out of order: each goes before the first record that sorts after it.
    const std::string unsorted = "#\r\n#\r\nM\r\n#\r\n#\r\nB";
    // The list uses "#" as its separator. A and C both go before M, the first record that sorts
    // after them. Z finds no such record and goes at the end.
    MergeResult u = import_into(unsorted, "C\nA\nZ\n", {true, false});
    ASSERT_TRUE(u.ok);
    EXPECT_EQ(records_of(u.list), (std::vector<std::string>{"A", "C", "M", "B", "Z"}));
}

TEST(AddressImport, AppendKeepsTheListAndDropsItsClosingCtrlZ) {
    // The merged list keeps the list's own "@" separator for the new record, and the closing
    // Ctrl-Z is not carried over.
    MergeResult r = import_into("@\r\n@\r\nOld\r\n\x1A", "New\n");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.list, "@\r\n@\r\nOld\r\n@\r\n@\r\nNew");
    MergeResult bad = import_into("Not a list", "New\n");
    EXPECT_FALSE(bad.ok);
}

// A record holds at most six lines, so "Seventh" is read as a third record, and {3} marks that
// record as tagged. On export, code page 437 text becomes UTF-8. Fields with a comma, a quote or
// outer spaces are quoted, with inner quotes doubled.
TEST(AddressExport, ListGoesOutAsCsvAndComesBackAsTheSameRecords) {
    const std::string list =
        "*\r\n*\r\nM\x81ller, Hans\r\nSay \"hi\"\r\n x \r\n*\r\n*\r\n"
        "A\r\nB\r\nC\r\nD\r\nE\r\nF\r\nSeventh\r\n";
    std::string csv;
    ASSERT_TRUE(export_csv(list, {3}, csv));
    EXPECT_EQ(csv,
              "Line 1,Line 2,Line 3,Line 4,Line 5,Line 6,Tagged\r\n"
              "\"M\xC3\xBCller, Hans\",\"Say \"\"hi\"\"\",\" x \",,,,\r\n"
              "A,B,C,D,E,F,\r\nSeventh,,,,,,Yes\r\n");
    MergeResult back = import_into("", csv);
    ASSERT_TRUE(back.ok);
    std::vector<std::string> want = records_of(list);
    want[0] = "M\x81ller, Hans|Say \"hi\"|x";  // lines are taken without outer spaces
    EXPECT_EQ(records_of(back.list), want);
    // Text that is not a list is refused.
    EXPECT_FALSE(export_csv("no list", {}, csv));
}

}  // namespace
