// Mail list journeys through the whole program: a new list, browsing to a record, deleting one.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "common/program_run.h"

namespace {

// Offsets into TVL.OVL: the first setup record starts at 549, and within a record the list name
// sits at 439 and the destination at 1896.
constexpr size_t slot0 = 549;  // the first setup record
constexpr size_t list_name_offset = 439;
constexpr size_t dest_offset = 1896;

// Reads characters from `offset` until a NUL, the end of the file or 40 characters, whichever
// comes first.
std::string text_at(const std::vector<uint8_t>& file, size_t offset) {
    std::string s;
    while (offset < file.size() && file[offset] != 0 && s.size() < 40) s += char(file[offset++]);
    return s;
}

const char* const start = "wait 100\nkey x\n";
const char* const three_records =
    "*\r\n*\r\nAMY STONE\r\n1 A ST\r\n*\r\n*\r\nBOB SMITH\r\n2 B ST\r\n*\r\n*\r\n"
    "CAL TUCKER\r\n3 C ST\r\n";

void write(const ProgramDir& dir, const std::string& name, const std::string& bytes) {
    std::ofstream(dir.path() / name, std::ios::binary) << bytes;
}
std::string read_text(const ProgramDir& dir, const std::string& name) {
    const auto bytes = dir.read(name);
    return {bytes.begin(), bytes.end()};
}

TEST(MailListJourney, ANewListBecomesTheActiveOne) {
    ProgramDir dir;
    ASSERT_EQ(dir.run(std::string(start) + "key m\nkey 5\ntype Southern\nkey Enter\nkey q\n"), 0)
        << dir.err();
    // The typed name "Southern" becomes SOUTHERN.ML in upper case, holding one empty record.
    EXPECT_EQ(read_text(dir, "SOUTHERN.ML"), "*\r\n*\r\n");
    EXPECT_EQ(text_at(dir.read("TVL.OVL"), slot0 + list_name_offset), "SOUTHERN.ML");
}

TEST(MailListJourney, TheRecordChosenInTheBrowserIsTheDestination) {
    ProgramDir dir;
    write(dir, "TVL.ML", three_records);
    ASSERT_EQ(dir.run(std::string(start) + "key m\nkey 2\nkey Down\nkey Down\nkey Enter\nkey q\n"),
              0)
        << dir.err();
    const auto setups = dir.read("TVL.OVL");
    // Two Downs from the first record choose the third; its name and its street, 40 bytes further
    // on, become the destination.
    EXPECT_EQ(text_at(setups, slot0 + dest_offset), "CAL TUCKER");
    EXPECT_EQ(text_at(setups, slot0 + dest_offset + 40), "3 C ST");
    EXPECT_EQ(read_text(dir, "TVL.ML"), three_records);
}

TEST(MailListJourney, DeletingInTheBrowserChangesOnlyThatRecord) {
    ProgramDir dir;
    write(dir, "TVL.ML", three_records);
    // One Down then Delete removes BOB SMITH, the second record, and leaves the other two byte for
    // byte.
    ASSERT_EQ(dir.run(std::string(start) + "key m\nkey 2\nkey Down\nkey Delete\nkey Esc\nkey q\n"),
              0)
        << dir.err();
    EXPECT_EQ(read_text(dir, "TVL.ML"),
              "*\r\n*\r\nAMY STONE\r\n1 A ST\r\n*\r\n*\r\nCAL TUCKER\r\n3 C ST\r\n");
    EXPECT_EQ(text_at(dir.read("TVL.OVL"), slot0 + dest_offset), "CAL TUCKER");
}

TEST(MailListJourney, ChoosingAnotherListFromTheSettingsPanelStartsInTheProgramDirectory) {
    ProgramDir dir;
    write(dir, "TVL.ML", three_records);
    write(dir, "OTHER.ML", "*\r\n");
    // Started elsewhere: the selector still lists the program directory's lists.
    const auto elsewhere = dir.path() / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    write(dir, "elsewhere/WRONG.ML", "*\r\n");
    // The run's working directory is `elsewhere`, where only WRONG.ML exists, yet OTHER.ML from
    // the program directory is the list chosen.
    ASSERT_EQ(dir.run(std::string(start) + "key m\nkey 4\ntype OTHER.ML\nkey q\n", elsewhere), 0)
        << dir.err();
    EXPECT_EQ(text_at(dir.read("TVL.OVL"), slot0 + list_name_offset), "OTHER.ML");
}

}  // namespace
