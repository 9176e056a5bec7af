#include "print/label_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/label_templates.h"
#include "platform/disk.h"

namespace {

// The gLabels library as Debian installs it: every rectangular template on a paper the printer
// takes is offered, and nothing else.
TEST(LabelStock, TheInstalledLibrary) {
    const std::string dir = "/usr/share/libglabels-3.0/templates/";
    if (!std::filesystem::exists(dir + "avery-us-templates.xml"))
        GTEST_SKIP() << "the gLabels template library (package glabels-data) is not installed";
    const LabelLibrary library = read_label_library(dir);
    EXPECT_TRUE(library.note.empty());
    ASSERT_GT(library.stocks.size(), 1u);
    EXPECT_TRUE(library.stocks[0].built_in);

    // Counted apart with a plain text scan: templates of a rectangle on US letter or A4, and
    // the parts equal to them; round, CD and other shapes never appear.
    std::set<std::string> rectangles, others, offered;
    std::vector<std::pair<std::string, std::string>> equivalents;
    const std::regex template_start(
        R"re(<Template\s[^>]*?brand="([^"]*)"\s+part="([^"]*)"([^>]*)>)re");
    const std::regex equiv_of(R"re(equiv="([^"]*)")re");
    const std::regex size_of(R"re(size="([^"]*)")re");
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with("-templates.xml")) continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string xml = text.str();
        for (auto it = std::sregex_iterator(xml.begin(), xml.end(), template_start);
             it != std::sregex_iterator(); ++it) {
            const std::string key = (*it)[1].str() + " " + (*it)[2].str();
            const std::string rest = (*it)[3].str();
            std::smatch m;
            if (std::regex_search(rest, m, equiv_of)) {
                equivalents.emplace_back(key, (*it)[1].str() + " " + m[1].str());
                continue;
            }
            const size_t body = static_cast<size_t>(it->position() + it->length());
            const size_t end = xml.find("</Template>", body);
            const std::string inner = xml.substr(body, end - body);
            const bool rect = inner.find("<Label-rectangle") != std::string::npos;
            std::string size;
            if (std::regex_search(rest, m, size_of)) size = m[1].str();
            (rect ? rectangles : others).insert(key);
            if (rect && (size == "US-Letter" || size == "A4" || size == "US-Legal" ||
                         size == "A3" || size == "US-Executive"))
                offered.insert(key);
        }
    }
    for (size_t before = 0; before != offered.size();) {  // equivalents of equivalents
        before = offered.size();
        for (const auto& [part, base] : equivalents)
            if (offered.count(base)) offered.insert(part);
    }
    std::set<std::string> read;
    for (size_t i = 1; i < library.stocks.size(); ++i) read.insert(library.stocks[i].name());
    // Templates on "Other" paper of letter or A4 size come on top of the scan's count.
    EXPECT_GE(read.size(), offered.size());
    for (const std::string& key : offered) EXPECT_TRUE(read.count(key)) << key;
    for (const std::string& key : others) EXPECT_FALSE(read.count(key)) << key;
    std::cout << "[ INFO     ] the library offers " << read.size() << " label stocks from "
              << rectangles.size() << " rectangular templates\n";

    const LabelStock* avery = find_label_stock(library, "avery 5160");
    ASSERT_TRUE(avery);
    EXPECT_EQ(avery->count(), 30);
    EXPECT_NEAR(avery->width, 787.5, 1e-6);
    const LabelStock* l7160 = find_label_stock(library, "Avery L7160");
    ASSERT_TRUE(l7160);
    EXPECT_EQ(l7160->count(), 21);
    EXPECT_STREQ(l7160->paper->id, "A4");
    EXPECT_EQ(find_label_stock(library, ""), &library.stocks[0]);
}

TEST(LabelStock, WithoutTheLibraryOnlyTheBuiltInStock) {
    const LabelLibrary library = read_label_library("/nonexistent/templates/");
    ASSERT_EQ(library.stocks.size(), 1u);
    EXPECT_TRUE(library.stocks[0].built_in);
    EXPECT_NE(library.note.find("glabels-data"), std::string::npos);
    EXPECT_EQ(find_label_stock(library, "Avery 5160"), nullptr);
}

// A template file too large is not read and is named.
TEST(LabelStock, ATemplateFileTooLargeIsNamedAndNotRead) {
    const auto dir = std::filesystem::temp_directory_path() / "tvl-large-templates";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "big-templates.xml")
        << template_xml(rectangle_template("BIG", R"(<Layout nx="1" ny="1" x0="0" y0="0"/>)") +
                        std::string(5 << 20, ' '));
    const LabelLibrary library = read_label_library(dir.string() + "/");
    EXPECT_EQ(library.stocks.size(), 1u);  // the built-in sheet
    EXPECT_NE(library.refused.find("big-templates.xml IS OVER 4 MB"), std::string::npos);
    EXPECT_EQ(library.note, library.refused);  // no "install the package"
    std::filesystem::remove_all(dir);
}

// Template files that are there but cannot be read, or are no template files, are named: they
// are no missing package.
TEST(LabelStock, TemplateFilesThatCannotBeReadAreNamed) {
    struct Row {
        const char* what;
        std::string name;
        std::string bytes;  // a folder of that name when empty
        const char* refused;
    };
    const Row rows[] = {
        {"not well-formed", "cut-templates.xml", "<?xml version=\"1.0\"?><Glabels-templates><Tem",
         "cut-templates.xml IS NO TEMPLATE FILE: NOT READ"},
        {"another kind of XML", "svg-templates.xml", "<svg xmlns='http://www.w3.org/2000/svg'/>",
         "svg-templates.xml IS NO TEMPLATE FILE: NOT READ"},
        {"UTF-16 bytes", "wide-templates.xml", std::string("\xFF\xFE<\0?\0", 6),
         "wide-templates.xml IS NO TEMPLATE FILE: NOT READ"},
        {"a folder", "folder-templates.xml", "", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto dir = std::filesystem::temp_directory_path() / "tvl-unread-templates";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        if (row.bytes.empty())
            std::filesystem::create_directories(dir / row.name);
        else
            std::ofstream(dir / row.name, std::ios::binary) << row.bytes;
        const LabelLibrary library = read_label_library(dir.string() + "/");
        EXPECT_EQ(library.stocks.size(), 1u);  // the built-in sheet
        if (row.refused) {
            EXPECT_EQ(library.refused, row.refused);
            EXPECT_EQ(library.note, library.refused);
        } else {
            // A folder that happens to have such a name is no file: nothing to say of it.
            EXPECT_EQ(library.refused, "");
            EXPECT_EQ(library.note, "MORE LABEL STOCKS: INSTALL THE PACKAGE glabels-data");
        }
        std::filesystem::remove_all(dir);
    }
    // A file the disk will not give.
    const auto dir = std::filesystem::temp_directory_path() / "tvl-unread-templates";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "lost-templates.xml")
        << template_xml(rectangle_template("LOST", R"(<Layout nx="1" ny="1" x0="0" y0="0"/>)"));
    platform::inject_disk_fault((dir / "lost-templates.xml").string(), true, false);
    const LabelLibrary library = read_label_library(dir.string() + "/");
    platform::inject_disk_fault("", false, false);
    EXPECT_EQ(library.refused, "lost-templates.xml CANNOT BE READ");
    std::filesystem::remove_all(dir);
}

}  // namespace
