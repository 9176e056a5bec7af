// "--convert-picture IN OUT.PCX [--width INCHES]": the PCX file it writes, and the errors that
// write nothing.
#include "app/convert_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/command_test.h"
#include "common/picture_sources.h"
#include "pictures/pcx.h"

namespace {

uint8_t block(int x, int y) { return x < 10 && y < 5 ? 0 : 255; }

class ConvertCommand : public CommandTest {
protected:
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    PcxHeader header_of(const std::string& name) {
        std::ifstream in(path(name), std::ios::binary);
        const std::string f{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return read_pcx_header(reinterpret_cast<const uint8_t*>(f.data()), f.size());
    }
};

TEST_F(ConvertCommand, WritesTheOneBitPcx) {
    write("logo.png", grey_png(40, 20, block));
    write("logo.svg", svg_logo);
    struct Row {
        const char* input;
        std::optional<std::string> width;
        int dots_wide, lines;
    } rows[] = {
        {"logo.png", std::nullopt, 40, 20},
        {"logo.png", "1", 300, 150},
        {"logo.svg", "2 3/8", 713, 357},
        {"logo.svg", "0.5", 150, 75},
    };
    for (const Row& r : rows) {
        std::filesystem::remove(path("OUT.PCX"));
        EXPECT_EQ(run_convert_picture(path(r.input), path("OUT.PCX"), r.width, out, err), 0)
            << stream_text(err);
        const PcxHeader h = header_of("OUT.PCX");
        EXPECT_EQ(pcx_true_width(h), r.dots_wide) << r.input;
        EXPECT_EQ(pcx_height(h), r.lines) << r.input;
        EXPECT_EQ(h.planes, 1);
        EXPECT_EQ(h.bits_per_pixel, 1);
    }
    EXPECT_NE(stream_text(out).find("OUT.PCX: 150 x 75 dots"), std::string::npos);
}

TEST_F(ConvertCommand, ErrorsWriteNothing) {
    write("logo.png", grey_png(40, 20, block));
    write("cut.png", grey_png(40, 20, block).substr(0, 50));
    write("bad.svg", "<svg");
    write("logo.gif", "GIF89a");
    write("keep.pcx", "kept");
    struct Row {
        const char* input;
        std::optional<std::string> width;
        const char* output;
        const char* says;
    } rows[] = {
        {"cut.png", std::nullopt, "keep.pcx", "damaged or not a PNG file"},
        {"bad.svg", "1", "keep.pcx", "damaged or not an SVG file"},
        {"logo.gif", "1", "keep.pcx", "not a .png, .svg or .pcx file"},
        {"missing.png", "1", "keep.pcx", "cannot be read"},
        {"logo.png", "2 1/3", "keep.pcx", "give inches in whole eighths"},
        {"logo.png", "4", "keep.pcx",
         "4 inches wide would make a 90000-byte picture, over the 65534 bytes a picture may "
         "take; at most 3 3/8 inches wide fits"},
        {"logo.png", "1", "no-such-dir/OUT.PCX", "cannot be written"},
    };
    for (const Row& r : rows) {
        std::FILE* e = std::tmpfile();
        EXPECT_EQ(run_convert_picture(path(r.input), path(r.output), r.width, out, e), 1);
        EXPECT_NE(stream_text(e).find(r.says), std::string::npos) << stream_text(e);
        std::fclose(e);
    }
    std::ifstream kept(path("keep.pcx"));
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(std::filesystem::exists(path("no-such-dir")));
}

TEST_F(ConvertCommand, TheCommandLineRunsIt) {
    write("logo.png", grey_png(40, 20, block));
    const std::string exe = TARVINEL_EXE;
    auto status_of = [&](const std::string& arguments) {
        const std::string command =
            "cd '" + home.path() + "' && '" + exe + "' " + arguments + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(status_of("--convert-picture logo.png A.PCX --width '1 1/2'"), 0);
    EXPECT_EQ(pcx_true_width(header_of("A.PCX")), 450);
    EXPECT_EQ(status_of("--convert-picture logo.png B.PCX --width 99"), 1);
    EXPECT_FALSE(std::filesystem::exists(path("B.PCX")));
    EXPECT_EQ(status_of("--convert-picture logo.png"), 2);
    EXPECT_EQ(status_of("--render a.pcl b.pdf --width 1"), 2);
}

}  // namespace
