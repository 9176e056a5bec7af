// The program's own jobs through a pdf: port: every kind of job gives a PDF that qpdf finds
// clean and whose text reads back; the PDF's picture is the rendered page's; a run stopped
// part way gives the pages printed so far; a full disk or a killed run leaves the old file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/render_command.h"
#include "common/headless_screen.h"
#include "common/pdf_info.h"
#include "entry/options.h"
#include "maillist/mail_list.h"
#include "platform/printer_port.h"
#include "platform/scope_guard.h"
#include "print/envelope_job.h"
#include "print/envelope_run.h"
#include "print/font_samples.h"
#include "print/label_run.h"
#include "printer/printer.h"
#include "render/pdf_writer.h"
#include "render_fixture.h"

namespace {

const char* const three_records[][3] = {
    {"ANNA BERG", "12 HARBOUR ROAD", "BAYVIEW ME 04101"},
    {"JOS\x90 M\x82NDEZ", "5 ELM STREET", "SPRINGFIELD IL 62701"},
    {"CARL DIAZ", "9 OAK AVENUE", "AUSTIN TX 78701"},
};

std::string list_of_records(int copies) {
    std::string list;
    for (int copy = 0; copy < copies; ++copy)
        for (const auto& r : three_records)
            list += std::string("*\r\n*\r\n") + r[0] + "\r\n" + r[1] + "\r\n" + r[2] + "\r\n";
    return list;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The text with each run of spaces one space, as pdftotext gives a gap.
std::string single_spaced(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ' || out.empty() || out.back() != ' ') out += c;
    return out;
}

// True when each of the lines is found in the text, one after another (spacing aside);
// missing names the first that is not.
bool lines_in_order(const std::string& spaced_text, const std::vector<std::string>& lines,
                    std::string& missing) {
    const std::string text = single_spaced(spaced_text);
    size_t at = 0;
    for (const std::string& spaced_line : lines) {
        const std::string line = single_spaced(spaced_line);
        const size_t found = text.find(line, at);
        if (found == std::string::npos) {
            missing = line;
            return false;
        }
        at = found + line.size();
    }
    return true;
}

class PdfOutput : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        install_job_renderer();
        pdf_ = home() + "out.pdf";
        ::setenv("TARVINEL_LPT1", ("pdf:" + pdf_).c_str(), 1);
        write_home_file("TVL.ML", list_of_records(1));
        std::strcpy(setup.mail_list_name, "TVL.ML");
    }
    void TearDown() override {
        close_mail_list_file();
        platform::printer_close_all();
        platform::set_job_renderer(nullptr);
        RenderFixture::TearDown();
    }
    std::string pdf_;
};

TEST_F(PdfOutput, EveryKindOfJobGivesACleanPdfWhoseTextReadsBack) {
    struct Row {
        const char* what;
        const char* script;
        void (*run)();
        int pages;
        std::vector<std::string> lines;  // in the PDF's text, in this order
    };
    const std::vector<std::string> factory = {setup.dest_address[0], setup.dest_address[1],
                                              setup.dest_address[2], setup.dest_address[3]};
    const Row rows[] = {
        {"1 the factory envelope", "", [] { print_envelope(false); }, 1, factory},
        {"2 a run of three envelopes",
         "key y\n",
         [] { print_mail_list_run(false); },
         3,
         {"ANNA BERG", "12 HARBOUR ROAD", "BAYVIEW ME 04101", "JOS\u00c9 M\u00e9NDEZ",
          "5 ELM STREET", "SPRINGFIELD IL 62701", "CARL DIAZ", "9 OAK AVENUE", "AUSTIN TX 78701"}},
        {"3 a label sheet in the printer's Courier",
         "key Enter\n",  // start at the first label
         [] {
             set_default_internal_fonts(true);
             print_mail_list_labels();
         },
         1,
         {"ANNA BERG", "12 HARBOUR ROAD", "BAYVIEW ME 04101", "JOS\u00c9 M\u00e9NDEZ",
          "5 ELM STREET", "SPRINGFIELD IL 62701", "CARL DIAZ", "9 OAK AVENUE", "AUSTIN TX 78701"}},
        {"4 the font sample sheet", "", [] { print_font_samples(); }, 1, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::filesystem::remove(pdf_);
        open_screen(row.script);
        row.run();
        close_mail_list_file();
        const PdfInfo info = pdf_info(pdf_);
        ASSERT_TRUE(info.opened);
        EXPECT_EQ(info.pages, row.pages);
        const std::string check = command_output("qpdf --check '" + pdf_ + "' 2>&1; echo rc=$?");
        EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
        EXPECT_EQ(check.find("WARNING"), std::string::npos) << check;
        EXPECT_NE(check.find("rc=0"), std::string::npos) << check;
        const std::string text = command_output("pdftotext '" + pdf_ + "' - 2>/dev/null");
        std::string missing;
        EXPECT_TRUE(lines_in_order(text, row.lines, missing)) << missing << " in\n" << text;
        if (row.lines.empty()) {
            EXPECT_GT(text.size(), 20u) << "the samples carry their text";
        }
    }
}

// The words of the text, sorted.
std::vector<std::string> sorted_words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    std::sort(words.begin(), words.end());
    return words;
}

// The POSTNET bar code is printed in the bar-code font, whose codes are letters and digits
// ("A4321012340B"); the PDF carries it as the bars it draws, while its text holds the addresses
// and nothing else, wherever the code stands.
TEST_F(PdfOutput, BarCodesStayOutOfTheText) {
    struct Row {
        const char* what;
        int barcode_position;
        const char* script;
        void (*run)();
        std::vector<std::string> lines;  // every line of text the PDF holds
    };
    const std::string return_line = setup.return_addresses[0][0];
    std::vector<std::string> factory = {return_line};
    for (int i = 0; i < 4; ++i) factory.push_back(setup.dest_address[i]);
    std::vector<std::string> run;
    for (const auto& r : three_records) run.insert(run.end(), {return_line, r[0], r[1], r[2]});
    run[5] = "JOS\u00c9 M\u00e9NDEZ";
    const Row rows[] = {
        {"1 the factory envelope, lower right", 1, "", [] { print_envelope(false); }, factory},
        {"2 above the destination", 2, "", [] { print_envelope(false); }, factory},
        {"3 below the destination", 3, "", [] { print_envelope(false); }, factory},
        {"4 a run of three envelopes", 1, "key y\n", [] { print_mail_list_run(false); }, run},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::filesystem::remove(pdf_);
        open_screen(row.script);
        setup.barcode_position = static_cast<int16_t>(row.barcode_position);
        row.run();
        close_mail_list_file();
        const std::string text = command_output("pdftotext '" + pdf_ + "' - 2>/dev/null");
        std::string expected;
        for (const std::string& line : row.lines) expected += line + "\n";
        EXPECT_EQ(sorted_words(text), sorted_words(expected)) << text;
    }
}

// Counts the dots where the PDF's picture and the kept one differ, leaving out the rim: dots
// with both ink and paper among their neighbours in the kept picture, where a face's outline
// and its rendering at the printer's resolution may part by a dot.
long differing_off_the_rim(const render::Bitmap& kept, const render::Bitmap& got) {
    if (kept.width != got.width || kept.height != got.height) return -1;
    long differing = 0;
    for (int y = 0; y < kept.height; ++y)
        for (int x = 0; x < kept.width; ++x) {
            if (kept.ink(x, y) == got.ink(x, y)) continue;
            bool ink = false, paper = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) (kept.ink(x + dx, y + dy) ? ink : paper) = true;
            if (!(ink && paper)) ++differing;
        }
    return differing;
}

TEST_F(PdfOutput, ThePdfShowsTheKeptPictures) {
    struct Row {
        const char* kept;
        void (*run)();
        long most_rim_dots;  // outlines in place of the printer's own glyph pictures (52,390)
    };
    const Row rows[] = {
        {"factory_envelope", [] { print_envelope(false); }, 0},
        {"label_sheet",
         [] {
             set_default_internal_fonts(true);
             print_mail_list_labels();
         },
         60000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kept);
        const std::string pcl = home() + "job.pcl";
        ::setenv("TARVINEL_LPT1", pcl.c_str(), 1);
        std::filesystem::remove(pcl);
        const bool labels = std::string(row.kept) == "label_sheet";
        if (labels) write_home_file("TVL.ML", list_of_records(12));
        open_screen(labels ? "key Enter\n" : "");  // labels: start at the first label
        row.run();
        close_mail_list_file();
        platform::printer_flush_all();
        const std::string bytes = file_text(pcl);
        const render::Document doc =
            render::render_pcl({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
        ASSERT_FALSE(doc.pages.empty());
        render::Document first;
        first.pages = {doc.pages[0]};
        ASSERT_TRUE(render::write_pdf(first, pdf_));
        const auto kept = render::read_bitmap_png(std::string(TARVINEL_TEST_DATA) + "/render/" +
                                                  row.kept + ".png");
        ASSERT_TRUE(kept);
        const render::Bitmap got = pdf_page_dots(pdf_, 1, home());
        EXPECT_EQ(differing_off_the_rim(*kept, got), 0);
        long rim = 0;
        for (int y = 0; y < kept->height; ++y)
            for (int x = 0; x < kept->width; ++x) rim += kept->ink(x, y) != got.ink(x, y);
        EXPECT_LE(rim, row.most_rim_dots);
    }
}

TEST_F(PdfOutput, ARunStoppedWithEscGivesThePagesPrintedSoFar) {
    write_home_file("TVL.ML", list_of_records(2));
    // Esc is read before each envelope; the keys before it let two envelopes go.
    open_screen("key y\nkey x\nkey x\nkey Esc\n");
    print_mail_list_run(false);
    close_mail_list_file();
    const PdfInfo info = pdf_info(pdf_);
    EXPECT_EQ(info.pages, 2);
    std::string missing;
    const std::string text = command_output("pdftotext '" + pdf_ + "' - 2>/dev/null");
    EXPECT_TRUE(lines_in_order(text, {"ANNA BERG", "NDEZ"}, missing)) << missing;
    EXPECT_EQ(text.find("CARL DIAZ"), std::string::npos);
}

// A child process sends a job of many pages to a pdf: port over an existing file; the file
// stays as it was when the disk fills (the child's file size limit) or the child is killed.
TEST_F(PdfOutput, AFullDiskOrAKilledRunLeavesTheOldFile) {
    struct Row {
        const char* what;
        bool killed;  // else the disk fills
    };
    const Row rows[] = {{"1 the disk fills", false}, {"2 the run is killed", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        { std::ofstream(pdf_) << "old"; }
        const std::string ready = home() + "ready";
        std::filesystem::remove(ready);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (!row.killed) {
                ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
                const rlimit limit{20000, 20000};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            const std::string page = "\033E\033(s0p10h12v0s0b3TPAGE OF A LONG RUN\f";
            for (int n = 0; n < 4000; ++n)
                for (char c : page) platform::printer_send(0, static_cast<uint8_t>(c));
            if (row.killed) {
                std::ofstream(ready) << "1";
                for (;;) ::pause();
            }
            ::_exit(platform::printer_end_job(0) == platform::JobEnd::failed ? 0 : 1);
        }
        int status = 0;
        if (row.killed) {
            for (int waited = 0; waited < 3000 && !std::filesystem::exists(ready); ++waited)
                ::usleep(10000);
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            EXPECT_TRUE(WIFSIGNALED(status));
        } else {
            ::waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the job failed";
            for (const auto& e : std::filesystem::directory_iterator(home()))
                EXPECT_NE(e.path().extension(), ".TMP") << e.path();
        }
        EXPECT_EQ(file_text(pdf_), "old");
    }
}

}  // namespace
