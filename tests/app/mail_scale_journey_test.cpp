// A person finds and tags the 40 addresses of one town in a list of 5,000 through the list
// view, sorts the list by ZIP code, prints the tagged addresses and untags them all.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "common/program_run.h"

namespace {

std::string as_text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// 5,000 records; the 40 of BAYVIEW are spread through the list with their ZIP codes out of order.
std::string town_list() {
    std::string list;
    char record[128];
    int bay = 0;
    for (int i = 0; i < 5000; ++i) {
        if (i % 125 == 60) {
            const int zip = 4100 + (bay * 17) % 40;  // every code 04100..04139 once
            std::snprintf(record, sizeof record,
                          "*\r\n*\r\nBAY PERSON %02d\r\n%d SHORE ROAD\r\nBayview ME %05d", bay, i,
                          zip);
            ++bay;
        } else {
            std::snprintf(record, sizeof record,
                          "*\r\n*\r\nNAME %04d\r\n%d HILL STREET\r\nHILLTOWN OH %05d", i, i,
                          43000 + (i * 7919) % 900);
        }
        if (i > 0) list += "\r\n";
        list += record;
    }
    return list;
}

TEST(MailScaleJourney, FindTagPrintInZipOrderAndUntag) {
    ProgramDir dir;
    {
        std::ofstream out(dir.path() / "TVL.ML", std::ios::binary);
        out << town_list();
    }
    // List view; find "bayview" (case ignored); T tags the 40 found; S, Z sorts by ZIP code; Esc.
    // Print menu, T, Y: the tagged run. Then the list view again: U untags all.
    const std::string script =
        "wait 100\nkey x\n"
        "key m\nkey 9\nkey f\ntype bayview\nkey Enter\nkey t\nwait 3000\n"
        "key s\nkey z\nwait 3000\nwait 100\nshot sorted.png\nkey Esc\nwait 100\n"
        "key p\nkey t\nwait 100\nkey y\nwait 400000\n"
        "key m\nkey 9\nkey u\nwait 100\nshot untagged.png\nkey Esc\nwait 100\n"
        "key p\nkey t\nwait 5000\n"
        "key q\n";
    ASSERT_EQ(dir.run(script), 0) << dir.err();
    const std::string out = as_text(dir.read("LPT1.PCL"));

    // The run printed the 40 tagged addresses, and only them, in ZIP-code order.
    EXPECT_EQ(out.find("NAME "), std::string::npos);
    std::vector<int> zips;
    for (size_t at = 0; (at = out.find("Bayview ME ", at)) != std::string::npos; ++at)
        zips.push_back(std::stoi(out.substr(at + 11, 5)));
    ASSERT_EQ(zips.size(), 40u) << dir.err();
    EXPECT_TRUE(std::is_sorted(zips.begin(), zips.end()));
    EXPECT_EQ(zips.front(), 4100);
    EXPECT_EQ(zips.back(), 4139);
    // One run only: the second T after the untagging printed nothing.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\f'), 40);

    // The list itself is in ZIP-code order now, every record kept.
    const std::string list = as_text(dir.read("TVL.ML"));
    EXPECT_EQ(list.size(), town_list().size());
    const size_t first_bay = list.find("Bayview ME 04100");
    const size_t first_hill = list.find("HILLTOWN OH");
    ASSERT_NE(first_bay, std::string::npos);
    EXPECT_LT(first_bay, first_hill);  // 04xxx before 43xxx

    // The view showed the 40 tags, then none.
    const Shot sorted = read_shot(dir.path() / "sorted.png");
    const Shot untagged = read_shot(dir.path() / "untagged.png");
    ASSERT_EQ(sorted.width, 640);
    ASSERT_EQ(untagged.width, 640);
    EXPECT_FALSE(std::equal(sorted.rgb.begin(), sorted.rgb.end(), untagged.rgb.begin()));
}

}  // namespace
