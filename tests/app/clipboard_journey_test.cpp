// The clipboard in whole runs: a pasted name with accents lands in the setups file in code page
// 437, and Ctrl+Insert copies the destination address shown, as UTF-8 text, from the main menu
// or from inside the address entry.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "common/program_run.h"

namespace {

constexpr size_t dest_line_0 = 549 + 1896;  // the first setup record's destination address

std::string field(const std::vector<uint8_t>& file, size_t offset) {
    std::string s;
    while (offset < file.size() && file[offset] != 0) s += static_cast<char>(file[offset++]);
    return s;
}

TEST(ClipboardJourney, PasteAnAddressAndCopyItBack) {
    struct Case {
        const char* stands_for;
        std::string script;
        std::string copied;  // the clipboard at the end
    };
    // Erase the destination address, paste a name, type a street, leave the entry.
    const std::string enter =
        "wait 100\nkey x\nkey d\nkey Delete\nclipboard José Müller\\nsecond line\n"
        "key Shift-Insert\nkey Enter\ntype 12 MAIN ST\nkey Enter\n";
    const Case cases[] = {
        {"from the main menu", enter + "key Enter\nwait 100\nkey Ctrl-Insert\n",
         "José Müller\n12 MAIN ST"},
        {"inside the entry, as typed so far", enter + "key Ctrl-Insert\nkey Enter\n",
         "José Müller\n12 MAIN ST"},
        {"an empty address leaves the clipboard",
         "wait 100\nkey x\nkey d\nkey Delete\nkey Enter\nclipboard KEPT\nkey Ctrl-Insert\n",
         "KEPT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stands_for);
        ProgramDir dir;
        ASSERT_EQ(dir.run(c.script + "clipboard-file copied.txt\nwait 100\nkey q\n"), 0)
            << dir.err();
        std::ifstream in(dir.path() / "copied.txt", std::ios::binary);
        const std::string copied{std::istreambuf_iterator<char>(in),
                                 std::istreambuf_iterator<char>()};
        EXPECT_EQ(copied, c.copied);
        if (c.copied != "KEPT") {
            const std::vector<uint8_t> file = dir.read("TVL.OVL");
            ASSERT_EQ(file.size(), 52269u);
            EXPECT_EQ(field(file, dest_line_0), "Jos\x82 M\x81ller");
            EXPECT_EQ(field(file, dest_line_0 + 40), "12 MAIN ST");
        }
    }
}

}  // namespace
