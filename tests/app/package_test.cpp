// The Debian package made by CPack from the build tree: its control fields and files, and the
// program installed from it run by a user whose home is empty. The desktop entry and the
// AppStream metadata pass their validators.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/program_run.h"

namespace {

// Runs a shell command; its standard output and error, and its exit status.
int capture(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return -1;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool have_tool(const std::string& name) {
    std::string ignored;
    return capture("command -v '" + name + "'", ignored) == 0;
}

// The value of one field of a control file ("" when it has none).
std::string field(const std::string& control, const std::string& name) {
    const std::string key = "\n" + name + ": ";
    const size_t at = ("\n" + control).find(key);
    if (at == std::string::npos) return "";
    const size_t start = at + key.size() - 1;
    return control.substr(start, control.find('\n', start) - start);
}

TEST(Package, ControlFieldsFilesAndAnInstalledRun) {
    for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps", "dpkg"})
        if (!have_tool(tool)) GTEST_SKIP() << tool << " is missing: no Debian package is made";
    ProgramDir work;
    std::string log;
    ASSERT_EQ(capture("cd '" + std::string(TARVINEL_BUILD_DIR) + "' && '" + TARVINEL_CPACK +
                          "' -G DEB -B '" + work.path().string() + "'",
                      log),
              0)
        << log;
    std::string arch;
    ASSERT_EQ(capture("dpkg --print-architecture", arch), 0);
    arch.pop_back();
    const fs::path deb = work.path() / ("tarvinel_1.0_" + arch + ".deb");
    ASSERT_TRUE(fs::exists(deb)) << log;

    std::string control;
    ASSERT_EQ(capture("dpkg-deb -f '" + deb.string() + "'", control), 0) << control;
    EXPECT_EQ(field(control, "Package"), "tarvinel");
    EXPECT_EQ(field(control, "Version"), "1.0");
    EXPECT_EQ(field(control, "Architecture"), arch);
    EXPECT_EQ(field(control, "Section"), "utils");
    EXPECT_NE(field(control, "Maintainer").find('@'), std::string::npos);
    EXPECT_EQ(field(control, "Description"), "address envelopes and labels on PCL laser printers");
    EXPECT_NE(control.find("\n .\n"), std::string::npos);  // a long description of paragraphs
    // The libraries the program links, found by dpkg-shlibdeps.
    const std::string depends = field(control, "Depends");
    for (const char* library : {"libc6", "libsdl2-2.0-0", "libcairo2", "libzint", "librsvg2-2",
                                "libfreetype6", "libpng16-16"})
        EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
    // The faces it draws with.
    for (const char* fonts : {"fonts-dejavu-core", "fonts-urw-base35"})
        EXPECT_NE(depends.find(fonts), std::string::npos) << fonts << " in " << depends;

    std::string listing;
    ASSERT_EQ(capture("dpkg-deb -c '" + deb.string() + "'", listing), 0) << listing;
    for (const char* path :
         {"./usr/bin/tarvinel", "./usr/share/tarvinel/TVL.HLP", "./usr/share/tarvinel/TVLHB10.SFL",
          "./usr/share/man/man1/tarvinel.1.gz", "./usr/share/doc/tarvinel/copyright",
          "./usr/share/doc/tarvinel/README.md",
          "./usr/share/applications/org.tarvinel.Tarvinel.desktop",
          "./usr/share/metainfo/org.tarvinel.Tarvinel.metainfo.xml",
          "./usr/share/icons/hicolor/48x48/apps/tarvinel.png",
          "./usr/share/icons/hicolor/scalable/apps/tarvinel.svg"})
        EXPECT_NE(listing.find(std::string(path) + "\n"), std::string::npos) << path;
    EXPECT_EQ(listing.find("./usr/lib"), std::string::npos);
    EXPECT_EQ(listing.find("./usr/include"), std::string::npos);

    // Installed into a throw-away root and run headless by a user with an empty home.
    const fs::path root = work.path() / "root";
    ASSERT_EQ(capture("dpkg-deb -x '" + deb.string() + "' '" + root.string() + "'", log), 0) << log;
    const fs::path home = work.path() / "home";
    fs::create_directory(home);
    {
        std::ofstream script(work.path() / "script.txt");
        script << "wait 100\nkey x\nkey d\nkey Delete\ntype FROM THE PACKAGE\nkey Enter\n"
                  "key Enter\nwait 100\nkey q\n";
    }
    ASSERT_EQ(
        capture("cd '" + work.path().string() +
                    "' && env -u TARVINEL_HOME -u XDG_DATA_HOME HOME='" + home.string() + "' '" +
                    (root / "usr/bin/tarvinel").string() + "' --headless --script script.txt",
                log),
        0)
        << log;
    const fs::path data = home / ".local/share/tarvinel";
    EXPECT_TRUE(fs::exists(data / "TVL.HLP"));
    EXPECT_TRUE(fs::exists(data / "TVLTB12.SFL"));
    ASSERT_EQ(fs::file_size(data / "TVL.OVL"), 52269u);
    std::ifstream setups(data / "TVL.OVL", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(setups)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.substr(549 + 1896, 17), std::string("FROM THE PACKAGE\0", 17));
    fs::remove_all(root);
    EXPECT_FALSE(fs::exists(root));
}

TEST(Package, DesktopEntryAndMetadataPassTheirValidators) {
    const std::string dist = std::string(TARVINEL_SOURCE_DIR) + "/dist/";
    struct Row {
        const char* tool;
        std::string command;
    };
    const Row rows[] = {
        {"desktop-file-validate",
         "desktop-file-validate '" + dist + "org.tarvinel.Tarvinel.desktop'"},
        {"appstreamcli",
         "appstreamcli validate --no-net '" + dist + "org.tarvinel.Tarvinel.metainfo.xml'"},
    };
    int ran = 0;
    for (const Row& row : rows) {
        if (!have_tool(row.tool)) {
            std::printf("%s is missing: its check is left out\n", row.tool);
            continue;
        }
        ++ran;
        std::string output;
        EXPECT_EQ(capture(row.command, output), 0) << output;
        // desktop-file-validate says nothing when all is well; hints are faults too.
        if (std::string(row.tool) == "desktop-file-validate") {
            EXPECT_EQ(output, "");
        }
    }
    if (ran == 0) GTEST_SKIP() << "neither desktop-file-validate nor appstreamcli is installed";
}

// CPack's install step builds nothing of its own: with a build tree of makefiles it would
// otherwise build every target first, the tests among them. Asked what making the package
// would do if a test's source had changed, make names no compile of it.
TEST(Package, MakingItBuildsNoTests) {
    const std::string build = TARVINEL_BUILD_DIR;
    if (!fs::exists(fs::path(build) / "Makefile") || !have_tool("make"))
        GTEST_SKIP() << "not a build tree of makefiles";
    const std::string test_source =
        std::string(TARVINEL_SOURCE_DIR) + "/tests/app/package_test.cpp";
    std::string plan;
    ASSERT_EQ(capture("make -n -C '" + build + "' -W '" + test_source + "' preinstall", plan), 0)
        << plan;
    EXPECT_EQ(plan.find("package_test.cpp"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("tarvinel_tests"), std::string::npos) << plan;
}

}  // namespace
