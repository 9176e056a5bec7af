// Where the title screen sends the reader for setup, printers and support.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_loop.h"

namespace {

TEST(TitleLines, SupportLinesNameWhereTheReadmeIs) {
    struct Row {
        const char* what;
        std::string documentation_dir;
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        {"1 run where it was built: beside it", "", {"see README.md beside the program."}},
        {"2 installed in /usr",
         "/usr/share/doc/tarvinel/",
         {"see README.md in", "/usr/share/doc/tarvinel/"}},
        {"3 installed in a long prefix: the folder's end",
         "/home/someone/programs/envelopes/share/doc/tarvinel/",
         {"see README.md in", "...eone/programs/envelopes/share/doc/tarvinel/"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(title_support_lines(row.documentation_dir), row.lines) << row.what;
}

}  // namespace
