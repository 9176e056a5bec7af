// Printed pages as files: "--render" of a saved job, and the program's jobs sent to a pdf: or a
// print: port.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/render_command.h"
#include "common/command_test.h"
#include "common/pdf_info.h"
#include "common/program_run.h"
#include "entry/options.h"
#include "render/bitmap_png.h"
#include "setup/setup.h"
#include "setup/setups_file.h"

namespace {

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Two envelopes: a Com-10 and a DL, each ended by a form feed.
const std::string two_envelopes = "\033E\033&l1h81a1OHELLO\f\033&l1h90a1O\033*p100x200YDL\f\033E";

class RenderCommand : public CommandTest {
protected:
    // The files the directory holds, by name.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(home.path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(RenderCommand, SavedJobsBecomeAPdfOrPictures) {
    std::filesystem::copy_file(std::string(TARVINEL_TEST_DATA) + "/factory_envelope.pcl",
                               path("factory.pcl"));
    write_bytes(path("two.pcl"), two_envelopes);
    struct Row {
        const char* job;
        const char* output;
        std::vector<std::pair<int, int>> pdf_sizes;  // points; empty for pictures
        std::vector<std::string> pictures;
        const char* says;
    };
    const Row rows[] = {
        {"factory.pcl", "env.pdf", {{792, 612}}, {}, ": 1 page written to "},
        {"two.pcl", "two.PDF", {{684, 297}, {624, 312}}, {}, ": 2 pages written to "},
        {"factory.pcl", "env.png", {}, {"env.png"}, ": 1 page written to "},
        {"two.pcl", "sheet.PNG", {}, {"sheet-1.PNG", "sheet-2.PNG"}, ": 2 pages written to "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.output);
        std::FILE* said = std::tmpfile();
        EXPECT_EQ(run_render(path(row.job), path(row.output), false, said, err), 0)
            << stream_text(err);
        EXPECT_EQ(
            stream_text(said),
            path(row.job) + row.says +
                path(row.pictures.empty() ? row.output : row.pictures.front()) +
                (row.pictures.size() > 1 ? " ... " + path(row.pictures.back()) : std::string()) +
                "\n");
        std::fclose(said);
        if (!row.pdf_sizes.empty()) {
            const PdfInfo info = pdf_info(path(row.output));
            EXPECT_EQ(info.pages, static_cast<int>(row.pdf_sizes.size()));
            EXPECT_EQ(info.sizes, row.pdf_sizes);
            continue;
        }
        EXPECT_EQ(std::count(row.pictures.begin(), row.pictures.end(), row.output),
                  row.pictures.size() == 1 ? 1 : 0);
        for (const std::string& name : row.pictures) {
            const auto sheet = render::read_bitmap_png(path(name));
            ASSERT_TRUE(sheet) << name;
            EXPECT_GT(sheet->width, sheet->height);  // the envelopes and the letter landscape
            int ink = 0;
            for (int y = 0; y < sheet->height; ++y)
                for (int x = 0; x < sheet->width; ++x) ink += sheet->ink(x, y);
            EXPECT_GT(ink, 50) << name;
        }
    }
    const auto first = render::read_bitmap_png(path("sheet-1.PNG"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width, 2850);  // Com-10 landscape at 300 dpi
    EXPECT_FALSE(fs::exists(path("sheet.PNG")));
}

TEST_F(RenderCommand, ErrorsWriteNothing) {
    write_bytes(path("two.pcl"), two_envelopes);
    write_bytes(path("reset.pcl"), "\033E");
    write_bytes(path("kept.pdf"), "old");
    write_bytes(path("kept.png"), "old");
    // A job far over the size of any job of the program; sparse, so it costs no disk.
    write_bytes(path("huge.pcl"), "");
    ASSERT_EQ(::truncate(path("huge.pcl").c_str(), (off_t{257} << 20)), 0);
    ::mkdir(path("dir").c_str(), 0755);
    write_bytes(path("ro.pdf"), "old");
    ::chmod(path("ro.pdf").c_str(), 0444);
    const std::vector<std::string> before = files();
    struct Row {
        std::string job;
        std::string output;
        const char* says;
    };
    const Row rows[] = {
        {path("none.pcl"), path("kept.pdf"), "none.pcl: cannot be read"},
        {path("dir"), path("kept.pdf"), "dir: cannot be read"},
        {"/dev/zero", path("kept.pdf"), "/dev/zero: cannot be read"},  // no end: not read
        {path("huge.pcl"), path("kept.pdf"), "huge.pcl: over 256 MB, too long for a printer job"},
        {path("reset.pcl"), path("kept.pdf"), "reset.pcl: the job prints no page"},
        {path("reset.pcl"), path("kept.png"), "reset.pcl: the job prints no page"},
        {path("two.pcl"), path("out.txt"), "out.txt: the output must be a .pdf or a .png file"},
        {path("two.pcl"), path("missing/out.pdf"), "missing/out.pdf: cannot be written"},
        {path("two.pcl"), path("ro.pdf"), "ro.pdf: cannot be written"},
        {path("two.pcl"), path("missing/out.png"), "missing/out.png: cannot be written"},
        {path("two.pcl"), path("dir"), "dir: the output must be"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.job + " -> " + row.output);
        std::FILE* e = std::tmpfile();
        EXPECT_EQ(run_render(row.job, row.output, false, out, e), 1);
        const std::string said = stream_text(e);
        std::fclose(e);
        EXPECT_NE(said.find(row.says), std::string::npos) << said;
        EXPECT_EQ(files(), before);
    }
    EXPECT_EQ(read_text(path("kept.pdf")), "old");
    EXPECT_EQ(read_text(path("kept.png")), "old");
    EXPECT_EQ(stream_text(out), "");
}

// Jobs made to cost without end end soon: each bound that stops one is named, the pages before
// it are written and nothing else changes; a job within the bounds is written whole. (How soon
// and in how much memory is measured by the benchmarks.)
TEST_F(RenderCommand, HostileJobsEndAtABoundWithAMessage) {
    const auto esc = [](const std::string& rest) { return "\033" + rest; };
    const auto repeat = [](const std::string& s, int n) {
        std::string all;
        for (int i = 0; i < n; ++i) all += s;
        return all;
    };
    const std::string small_rule = esc("*c5a5b0P");
    const std::string full_rule = esc("*p0x0Y") + esc("*c2400a3000b0P");  // 7.2 million dots
    struct Row {
        const char* what;
        std::string job;
        const char* output;
        const char* says;  // on standard error; "" for nothing
        int pages;         // said written
        std::vector<std::string> files;
    };
    const Row rows[] = {
        {"a macro of 30,000 rules called 10,000 times",
         esc("&f1y0X") + repeat(small_rule, 30'000) + esc("&f1X") + repeat(esc("&f1y2X"), 10'000),
         "macro.pdf",
         "too large to render whole (over 1000000 characters and marks on one page); the first "
         "page only",
         1,
         {"macro.pdf"}},
        {"a million rules printed 999 times",
         esc("&l999X") + repeat(small_rule, 1'000'000) + "\f",
         "copies.pdf",
         "",
         1,
         {"copies.pdf"}},
        {"100 KB of form feeds",
         small_rule + std::string(100'000, '\f'),
         "feeds.pdf",
         "",
         100'000,
         {"feeds.pdf"}},
        {"form feeds on more sheets than pictures are written",
         esc("&l80A") + small_rule + std::string(1'001, '\f'),
         "feeds.png",
         "over 1000 pages; the first 1000 as pictures (a .pdf holds them all)",
         1'000,
         {}},
        {"a page inked over and over",
         esc("&f1y0X") + full_rule + esc("&f1X") + repeat(esc("&f1y2X"), 150'000),
         "ink.pdf",
         "too large to render whole (over 118835 letter sheets of ink); the first page only",
         1,
         {"ink.pdf"}},
        {"a page inked over and over, as a picture",
         esc("&f1y0X") + full_rule + esc("&f1X") + repeat(esc("&f1y2X"), 2'300),
         "ink.png",
         "too large to render whole (over 1901 letter sheets of ink); the first page only",
         1,
         {"ink.png"}},
    };
    write_bytes(path("kept.pdf"), "old");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        write_bytes(path("job.pcl"), "\033E" + row.job);
        std::vector<std::string> expected = files();
        std::vector<std::string> made = row.files;
        if (made.empty())
            for (int n = 1; n <= row.pages; ++n)
                made.push_back("feeds-" + std::to_string(n) + ".png");
        expected.insert(expected.end(), made.begin(), made.end());
        std::sort(expected.begin(), expected.end());
        std::FILE* said = std::tmpfile();
        std::FILE* e = std::tmpfile();
        EXPECT_EQ(run_render(path("job.pcl"), path(row.output), false, said, e), 0);
        const std::string errors = stream_text(e);
        if (*row.says)
            EXPECT_EQ(errors, "tarvinel: " + path("job.pcl") + ": " + row.says + "\n");
        else
            EXPECT_EQ(errors, "");
        EXPECT_NE(stream_text(said).find(": " + std::to_string(row.pages) + " page"),
                  std::string::npos);
        std::fclose(said);
        std::fclose(e);
        EXPECT_EQ(files(), expected);
        for (const std::string& name : made) fs::remove(path(name));
    }
    EXPECT_EQ(read_text(path("kept.pdf")), "old");
}

// Copies of a page are pages of the PDF.
TEST_F(RenderCommand, CopiesArePagesOfThePdf) {
    write_bytes(path("job.pcl"), "\033E\033&l5X\033*c5a5b0P\f\033&l2X\033*c5a5b0P\f");
    ASSERT_EQ(run_render(path("job.pcl"), path("copies.pdf"), false, out, err), 0);
    EXPECT_EQ(pdf_info(path("copies.pdf")).pages, 7);
}

// The pages a PDF file holds, by the sizes pdfinfo reads.
std::vector<std::pair<int, int>> pdf_sizes(const fs::path& file) {
    return pdf_info(file.string()).sizes;
}

// "--render JOB OUT --envelope": each sheet cut to the envelope of the setup the program would
// open, read from the program directory's setups file without changing it.
TEST_F(RenderCommand, EnvelopeCutsEachSheetToTheEnvelopeOfTheCurrentSetup) {
    std::filesystem::copy_file(std::string(TARVINEL_TEST_DATA) + "/factory_envelope.pcl",
                               path("factory.pcl"));
    // A setups file whose start-up slot 3 feeds DL envelopes from their tray.
    std::vector<uint8_t> setups = build_setups_file();
    ::Setup dl = factory_setup();
    apply_tray(dl, 6);
    serialize_setup(dl, setups.data() + setups_records_offset + 3 * setup_record_size);
    setups[65] = 3;  // the start-up slot
    struct Row {
        const char* what;
        bool setups_file;
        const char* output;
        std::pair<int, int> points;
        int x, y;  // the cut's corner on the sheet
    };
    const Row rows[] = {
        {"no setups file: the factory #10, manual feed, centred",
         false,
         "ten.png",
         {684, 297},
         450,
         656},
        {"the start-up slot's DL tray", true, "dl.png", {624, 312}, 0, 0},
    };
    const auto run = [&](const std::string& args) {
        const std::string command = "cd '" + home.path() + "' && TARVINEL_HOME='" + home.path() +
                                    "' '" + TARVINEL_EXE + "' --render " + args +
                                    " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    ASSERT_EQ(run("factory.pcl sheet.png"), 0);
    const auto sheet = render::read_bitmap_png(path("sheet.png"));
    ASSERT_TRUE(sheet);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.setups_file) write_bytes(path("TVL.OVL"), {setups.begin(), setups.end()});
        const std::string pdf = std::string(row.output).substr(0, 3) + ".pdf";
        ASSERT_EQ(run("factory.pcl " + pdf + " --envelope"), 0);
        // The setups file is read, never made.
        EXPECT_EQ(std::filesystem::exists(path("TVL.OVL")), row.setups_file);
        EXPECT_EQ(pdf_sizes(path(pdf)), (std::vector<std::pair<int, int>>{row.points}));
        // The picture is the sheet's, from the envelope's corner.
        ASSERT_EQ(run("factory.pcl " + std::string(row.output) + " --envelope"), 0);
        const auto cut = render::read_bitmap_png(path(row.output));
        ASSERT_TRUE(cut);
        long differing = 0, ink = 0;
        for (int y = 0; y < cut->height; ++y)
            for (int x = 0; x < cut->width; ++x) {
                differing += cut->ink(x, y) != sheet->ink(row.x + x, row.y + y);
                ink += cut->ink(x, y);
            }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(ink, 1000);
    }
    EXPECT_EQ(read_text(path("TVL.OVL")), std::string(setups.begin(), setups.end()));
}

TEST(RenderedPorts, AMailListRunToAPdfPortGivesOneFileWithAnEnvelopePageForEachEnvelope) {
    ProgramDir dir;
    {
        std::ofstream list(dir.path() / "TVL.ML", std::ios::binary);
        for (int n = 1; n <= 5; ++n)
            list << "*\r\n*\r\nNAME " << n << "\r\n"
                 << n << " MAIN ST\r\nTOWN ST 1000" << n << "\r\n";
    }
    // The run's own pages: the address check's question has tests of its own.
    std::ofstream(dir.path() / "TVL.INI", std::ios::binary) << "CHECK_BEFORE_PRINTING=0\r\n";
    const std::string pdf = (dir.path() / "run.pdf").string();
    ::setenv("TARVINEL_LPT1", ("pdf:" + pdf).c_str(), 1);
    // The run (its messages about missing soft fonts take their time), then quit, which sends
    // its reset as a job of its own.
    const int status =
        dir.run("wait 100\nkey x\nwait 100\nkey p\nkey e\nwait 100\nkey y\nwait 60000\nkey q\n");
    ::unsetenv("TARVINEL_LPT1");
    ASSERT_EQ(status, 0) << dir.err();
    // Each page is the factory setup's #10 envelope, 9 1/2 by 4 1/8 inches.
    EXPECT_EQ(pdf_sizes(pdf), (std::vector<std::pair<int, int>>(5, {684, 297})));
    EXPECT_FALSE(dir.exists("LPT1.PCL"));
    // No temporary copy is left beside it.
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_NE(e.path().extension(), ".TMP") << e.path();
}

}  // namespace
