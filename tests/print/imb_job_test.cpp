// Envelopes with the Intelligent Mail barcode: the bars as the printer lays them down, read
// back from the rendered page; the serial numbers of envelopes and runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../print/imb_reader.h"
#include "common/headless_screen.h"
#include "common/print_fixture.h"
#include "maillist/mail_list.h"
#include "platform/input.h"
#include "platform/scope_guard.h"
#include "print/envelope_job.h"
#include "print/envelope_run.h"
#include "print/imb.h"
#include "render/page.h"
#include "setup/barcode_settings.h"
#include "setup/settings_file.h"

namespace {

// The bars of one page: the rectangles 6 dots wide (the FIM's are 9), left to right, as
// letters, with their geometry checked on the way.
std::string bars_on_page(const render::Page& page) {
    std::vector<render::Mark> bars;
    for (const render::Mark& m : page.marks)
        if (m.kind == render::Mark::Kind::rectangle && m.width == 6) bars.push_back(m);
    std::sort(bars.begin(), bars.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    EXPECT_EQ(bars.size(), 65u);
    if (bars.empty()) return {};
    int top = bars[0].y;
    int bottom = bars[0].y + bars[0].height;
    std::set<int> heights;
    for (const render::Mark& m : bars) {
        top = std::min(top, m.y);
        bottom = std::max(bottom, m.y + m.height);
        heights.insert(m.height);
        EXPECT_EQ(m.shade_percent, 100);
    }
    // Full 43 dots, ascender and descender 29, tracker 15.
    EXPECT_EQ(heights, (std::set<int>{15, 29, 43}));
    EXPECT_EQ(bottom - top, 43);
    std::string letters;
    for (size_t i = 0; i < bars.size(); ++i) {
        if (i > 0) {
            EXPECT_EQ(bars[i].x - bars[i - 1].x, 14) << "pitch after bar " << i;
        }
        const bool up = bars[i].y == top;
        const bool down = bars[i].y + bars[i].height == bottom;
        // A tracker lies in the middle band: 14 dots below the top, 14 above the bottom.
        if (!up && !down) {
            EXPECT_EQ(bars[i].y, top + 14);
        }
        letters += up && down ? 'F' : up ? 'A' : down ? 'D' : 'T';
    }
    return letters;
}

std::vector<render::Page> pages_of(const std::string& bytes) {
    return render::render_pcl({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}).pages;
}

std::string list_of(int count) {
    std::string bytes;
    for (int n = 1; n <= count; ++n)
        bytes += "*\r\n*\r\nNAME " + std::to_string(n) + "\r\n" + std::to_string(n) +
                 " MAIN ST\r\nTOWN ST 2040" + std::to_string(n) + "-1234\r\n";
    return bytes;
}

class ImbJob : public PrintFixture {
protected:
    void SetUp() override {
        PrintFixture::SetUp();
        set_default_internal_fonts(true);  // no soft font files needed
        std::memset(setup.dest_address, 0, sizeof setup.dest_address);
        std::strcpy(setup.dest_address[0], "JANE DOE");
        std::strcpy(setup.dest_address[1], "1 MAIN ST");
        std::strcpy(setup.dest_address[2], "ANYTOWN ST 12345-6789");
    }
    void TearDown() override {
        close_mail_list_file();
        forget_settings_file();
        PrintFixture::TearDown();
    }
    void choose_imb(const std::string& serial) {
        // The runs here are about serial numbers; the address check's question has its own
        // tests.
        write_home_file(
            "TVL.INI",
            "CHECK_BEFORE_PRINTING=0\nBARCODE=IMB\nIMB_BARCODE_ID=00\nIMB_SERVICE_TYPE=300\n"
            "IMB_MAILER_ID=123456\nIMB_SERIAL=" +
                serial + "\n");
        load_settings_file();
    }
    std::string saved_serial() {
        load_settings_file();
        return program_settings().get("IMB_SERIAL").value_or("(none)");
    }
    // The serial number of each page's code, each code read back whole.
    std::vector<std::string> serials_printed(const std::string& bytes, const char* routing) {
        std::vector<std::string> serials;
        for (const render::Page& page : pages_of(bytes)) {
            const auto fields = imb_reader::read(bars_on_page(page));
            EXPECT_TRUE(fields.has_value());
            if (!fields) continue;
            EXPECT_EQ(fields->tracking.substr(0, 11), "00300123456");
            if (routing) {
                EXPECT_EQ(fields->routing, routing);
            }
            serials.push_back(fields->tracking.substr(11));
        }
        return serials;
    }
};

TEST_F(ImbJob, EnvelopeBarsReadBackToTheFields) {
    choose_imb("41");
    ASSERT_TRUE(print_envelope(false));
    const std::string out = take_printer_output();
    // Rules only: no bar-code font is sent or selected.
    EXPECT_EQ(out.find("(205X"), std::string::npos);
    EXPECT_EQ(out.find("*c205D"), std::string::npos);
    EXPECT_EQ(serials_printed(out, "123456789"), std::vector<std::string>{"000000041"});
    EXPECT_EQ(saved_serial(), "000000042");
}

// The bounding box of the ink that page a has and page b lacks: {left, top, right, bottom}.
std::vector<int> ink_only_in(const render::Bitmap& a, const render::Bitmap& b) {
    std::vector<int> box = {a.width, a.height, -1, -1};
    for (int y = 0; y < a.height; ++y) {
        for (int byte = 0; byte < a.stride; ++byte) {
            const size_t at =
                static_cast<size_t>(y) * static_cast<size_t>(a.stride) + static_cast<size_t>(byte);
            if ((a.bits[at] & ~b.bits[at]) == 0) continue;
            for (int x = byte * 8; x < byte * 8 + 8; ++x) {
                if (!a.ink(x, y) || b.ink(x, y)) continue;
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x),
                       std::max(box[3], y)};
            }
        }
    }
    return box;
}

TEST_F(ImbJob, BarsStandWherePostnetStands) {
    // At each place of the bar code (lower right, above and below the destination) the IMb's
    // first bar starts where POSTNET's does, its top on POSTNET's top.
    const auto sheet = [this] {
        EXPECT_TRUE(print_envelope(false));
        const std::vector<render::Page> pages = pages_of(take_printer_output());
        EXPECT_EQ(pages.size(), 1u);
        return pages.empty() ? render::Bitmap() : render::rasterize(pages[0]);
    };
    setup.fim_codes = 0;
    setup.barcode_position = 0;
    const render::Bitmap none = sheet();
    for (int position : {1, 2, 3}) {
        SCOPED_TRACE(position);
        setup.barcode_position = static_cast<int16_t>(position);
        forget_settings_file();
        const std::vector<int> postnet = ink_only_in(sheet(), none);
        choose_imb("1");
        const std::vector<int> imb = ink_only_in(sheet(), none);
        EXPECT_EQ(imb[0], postnet[0]);  // left
        EXPECT_EQ(imb[1], postnet[1]);  // top
        EXPECT_EQ(imb[2] - imb[0] + 1, 64 * 14 + 6);
        EXPECT_EQ(imb[3] - imb[1] + 1, 43);
    }
}

TEST_F(ImbJob, FimIsUnchanged) {
    // The FIM's bars, from their rule size to the page's end.
    const auto fim_of = [](const std::string& out) {
        const size_t at = out.find("\033*c9a188B");
        return at == std::string::npos ? std::string() : out.substr(at, out.rfind('\f') - at);
    };
    ASSERT_TRUE(print_envelope(false));
    const std::string postnet = fim_of(take_printer_output());
    choose_imb("1");
    ASSERT_TRUE(print_envelope(false));
    EXPECT_NE(postnet, "");
    EXPECT_EQ(fim_of(take_printer_output()), postnet);
}

TEST_F(ImbJob, SerialNumbersAcrossRuns) {
    // A network printer (a paper feed, so a run pauses between envelopes) puts each job in the
    // file port's file.
    const RawPrinter printer(home() + "LPT1.PCL");
    const std::string feed = printer.target();
    struct Row {
        const char* what;
        const char* lpt1;    // null: the file port; "feed": the network printer
        const char* script;  // the answer and what stops the run
        bool breaks;
        std::vector<std::string> serials;
        const char* saved;
    };
    // Each row starts where the one before left the counter: the restart is the next row. A
    // run takes its whole block of numbers before its first envelope, so a run that is stopped
    // leaves the rest of its block unused.
    const Row rows[] = {
        {"a run of five",
         nullptr,
         "key y\n",
         false,
         {"000000007", "000000008", "000000009", "000000010", "000000011"},
         "000000012"},
        {"Esc after the second envelope",
         "feed",
         "key y\nwait 9000\nkey Esc\n",
         false,
         {"000000012", "000000013"},
         "000000017"},
        {"the next run goes on from there",
         nullptr,
         "key y\n",
         false,
         {"000000017", "000000018", "000000019", "000000020", "000000021"},
         "000000022"},
        {"Ctrl-Break after the second envelope",
         "feed",
         "key y\nwait 9000\nbreak\n",
         true,
         {"000000022", "000000023"},
         "000000027"},
        {"answered N: no envelope, no number", nullptr, "key n\n", false, {}, "000000027"},
    };
    choose_imb("7");
    write_home_file("TVL.ML", list_of(5));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        load_settings_file();  // as a new start of the program would
        if (row.lpt1) ::setenv("TARVINEL_LPT1", feed.c_str(), 1);
        printer_set_unattended(row.lpt1 ? 10000 : 0);
        const ScopeExit attended([] { printer_set_unattended(0); });
        open_screen(row.script);
        record_messages();
        bool broke = false;
        try {
            print_mail_list_run(false);
        } catch (const platform::BreakRequested&) {
            broke = true;
        }
        ::setenv("TARVINEL_LPT1", (home() + "LPT1.PCL").c_str(), 1);
        while (message_stack_depth() > 0) close_message();
        EXPECT_EQ(broke, row.breaks);
        EXPECT_EQ(serials_printed(take_printer_output(), nullptr), row.serials);
        EXPECT_EQ(saved_serial(), row.saved);
    }
}

TEST_F(ImbJob, CopiesAreSentAsPagesOfTheirOwn) {
    // The printer's copies of one page would repeat one code.
    choose_imb("1");
    copies = 3;
    ASSERT_TRUE(print_envelope(false));
    const std::string one = take_printer_output();
    EXPECT_NE(one.find("\033&l1X"), std::string::npos);
    EXPECT_EQ(one.find("\033&l3X"), std::string::npos);
    EXPECT_EQ(serials_printed(one, "123456789"),
              (std::vector<std::string>{"000000001", "000000002", "000000003"}));

    copies = 2;
    write_home_file("TVL.ML", list_of(2));
    open_screen("key y\n");
    print_mail_list_run(false);
    EXPECT_EQ(serials_printed(take_printer_output(), nullptr),
              (std::vector<std::string>{"000000004", "000000005", "000000006", "000000007"}));
    EXPECT_EQ(saved_serial(), "000000008");
}

TEST_F(ImbJob, FieldsThatFailTheirChecksPrintNoBarCodeAndSaySo) {
    write_home_file("TVL.INI", "CHECK_BEFORE_PRINTING=0\nBARCODE=IMB\nIMB_MAILER_ID=12345\n");
    load_settings_file();
    ASSERT_TRUE(print_envelope(false));
    const std::string out = take_printer_output();
    EXPECT_EQ(count_of(out, "\033*c6A"), 0);
    EXPECT_EQ(out.find("(205X"), std::string::npos);
    EXPECT_TRUE(message_shown(" IMB NOT PRINTED: MAILER ID MUST BE 6 OR 9 DIGITS "));
    EXPECT_EQ(program_settings().get("IMB_SERIAL"), std::nullopt);  // nothing used, nothing saved
}

TEST_F(ImbJob, CaptureAndTestSheetTakeNoNumber) {
    choose_imb("5");
    const std::vector<uint8_t> captured = capture_envelope_job(false);
    const std::string bytes(captured.begin(), captured.end());
    EXPECT_EQ(serials_printed(bytes, "123456789"), std::vector<std::string>{"000000005"});
    ASSERT_TRUE(print_envelope(true));
    take_printer_output();
    EXPECT_EQ(saved_serial(), "5");
}

}  // namespace
