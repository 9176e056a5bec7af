// The print menu and the alignment menu driven as a user would: a mail-list run, one envelope,
// labels, the test sheet and both alignment sheets, one after another.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "common/program_run.h"

namespace {

constexpr size_t slot0 = 549;  // the first setup record of the setups file
constexpr size_t dest_offset = 1896;

std::string as_text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

bool same_pixels(const Shot& a, const Shot& b, int left, int top, int right, int bottom) {
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (a.at(x, y) != b.at(x, y)) return false;
    return true;
}

TEST(PrintJourney, EveryJobFromTheMenusAndTheScreenStillShowsTheTypedAddress) {
    ProgramDir dir;
    {
        std::ofstream list(dir.path() / "TVL.ML", std::ios::binary);
        list << "*\r\n*\r\nANNA BERG\r\n12 HARBOUR ROAD\r\nBAYVIEW ME 04101\r\n"
                "*\r\n*\r\nBOB CHAN\r\n5 ELM ST\r\nSPRINGFIELD IL 62701\r\n"
                "*\r\n*\r\nCARL DIAZ\r\n9 OAK AVE\r\nAUSTIN TX 78701";
    }
    // The jobs read keys between records: the next key waits until each job is surely done.
    const std::string script =
        "wait 100\nkey x\nwait 100\nshot before.png\n"
        "key p\nkey e\nwait 100\nshot confirm.png\nkey y\nwait 100\nshot progress.png\n"
        "wait 60000\nkey p\nkey p\n"
        "wait 5000\nshot after.png\n"
        "key p\nkey m\nkey Enter\nwait 5000\n"
        "key p\nkey f\nwait 5000\n"
        "key 2\nkey r\nkey 1\nkey 2\nkey Esc\nkey Esc\n"
        "key q\n";
    ASSERT_EQ(dir.run(script), 0) << dir.err();
    const std::string out = as_text(dir.read("LPT1.PCL"));

    // The run: three envelopes, then its closing reset; the single envelope after it starts
    // afresh and prints the address typed on the screen, not the list's last record.
    const size_t last = out.find("CARL DIAZ");
    ASSERT_NE(last, std::string::npos) << dir.err();
    EXPECT_EQ(out.substr(0, last).find("\f\033E"), std::string::npos);
    const size_t run_end = out.find("\f\033E", last);
    ASSERT_NE(run_end, std::string::npos);
    EXPECT_EQ(std::count(out.begin(), out.begin() + run_end + 1, '\f'), 3);
    const size_t envelope = out.find("MS. HARRIET OAKWOOD", run_end);
    ASSERT_NE(envelope, std::string::npos);
    EXPECT_NE(out.find("\033*c1F", run_end), std::string::npos);
    const size_t labels = out.find("\033&l0o6d0E", envelope);
    ASSERT_NE(labels, std::string::npos);
    EXPECT_NE(out.find("BOB CHAN", labels), std::string::npos);
    const size_t test_sheet = out.find("\033&l1h1X", labels);
    ASSERT_NE(test_sheet, std::string::npos);
    const size_t raw = out.find("FOLLOW THESE INSTRUCTIONS", test_sheet);
    ASSERT_NE(raw, std::string::npos);
    EXPECT_NE(out.find("ALIGNMENT VERIFICATION SHEET", raw), std::string::npos);

    // Quit stored the typed address.
    const auto setups = dir.read("TVL.OVL");
    ASSERT_GT(setups.size(), slot0 + dest_offset + 40);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&setups[slot0 + dest_offset])),
              "MS. HARRIET OAKWOOD");

    const Shot before = read_shot(dir.path() / "before.png");
    const Shot confirm = read_shot(dir.path() / "confirm.png");
    const Shot progress = read_shot(dir.path() / "progress.png");
    const Shot after = read_shot(dir.path() / "after.png");
    ASSERT_EQ(before.width, 640);
    ASSERT_EQ(after.width, 640);
    // The question has a red title bar, the progress window the usual green one.
    EXPECT_GT(confirm.count(vga_red, 110, 126, 450, 140), 3000);
    EXPECT_GT(progress.count(vga_green, 110, 126, 450, 140), 3000);
    EXPECT_EQ(progress.count(vga_red, 110, 126, 450, 140), 0);
    // The destination window shows the same address before and after the run.
    EXPECT_TRUE(same_pixels(before, after, 330, 322, 625, 455));
}

}  // namespace
