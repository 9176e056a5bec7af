// Bar codes on labels (LABEL_BARCODE=1): POSTNET or the IMb under the address, read back from
// the job's rules, only where the label has room for the code and its clear zone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "common/headless_screen.h"
#include "common/label_templates.h"
#include "common/print_fixture.h"
#include "maillist/mail_list.h"
#include "platform/scope_guard.h"
#include "print/imb_reader.h"
#include "print/label_library.h"
#include "print/label_run.h"
#include "print/label_stock.h"
#include "setup/settings_file.h"

namespace {

// A 4 x 2 in label, ten to a letter sheet.
const char* const templates = R"(<?xml version="1.0"?>
<Glabels-templates>
  <Template brand="Avery" part="5163" size="US-Letter" _description="Shipping Labels">
    <Label-rectangle id="0" width="4in" height="2in" round="0.0625in">
      <Markup-margin size="0.0625in"/>
      <Layout nx="2" ny="5" x0="0.15625in" y0="0.5in" dx="4.1875in" dy="2in"/>
    </Label-rectangle>
  </Template>
</Glabels-templates>
)";

const char* const postnet_digits[10] = {"FFHHH", "HHHFF", "HHFHF", "HHFFH", "HFHHF",
                                        "HFHFH", "HFFHH", "FHHHF", "FHHFH", "FHFHH"};

// The POSTNET codes of the job, one a label: the rules 6 dots wide, full (37) or half (15).
std::vector<std::string> postnet_codes(const std::string& job) {
    std::vector<std::string> codes;
    const std::regex rule("\033\\*p(\\d+)x(\\d+)Y\033\\*c(\\d+)b6a100g2P");
    std::string bars;
    int last_x = -1;
    for (auto it = std::sregex_iterator(job.begin(), job.end(), rule); it != std::sregex_iterator();
         ++it) {
        const int x = std::stoi((*it)[1]);
        if (last_x >= 0 && x != last_x + 14) {
            codes.push_back(bars);
            bars.clear();
        }
        last_x = x;
        bars += std::stoi((*it)[3]) == 37 ? 'F' : 'H';
    }
    if (!bars.empty()) codes.push_back(bars);
    // Each code as its digits between the frame bars.
    for (std::string& code : codes) {
        std::string digits;
        for (size_t at = 1; at + 5 < code.size(); at += 5) {
            char digit = '?';
            for (int d = 0; d < 10; ++d)
                if (code.compare(at, 5, postnet_digits[d]) == 0) digit = static_cast<char>('0' + d);
            digits += digit;
        }
        code = digits;
    }
    return codes;
}

// The IMb codes of the job: bars as "*p x y Y" and "*c h b0P", one letter each.
std::vector<std::string> imb_codes(const std::string& job) {
    std::vector<std::string> codes;
    const std::regex bar("\033\\*p(\\d+)x(\\d+)Y\033\\*c(\\d+)b0P");
    std::string bars;
    int first_top = 0;
    for (auto it = std::sregex_iterator(job.begin(), job.end(), bar); it != std::sregex_iterator();
         ++it) {
        const int y = std::stoi((*it)[2]);
        const int h = std::stoi((*it)[3]);
        if (bars.size() == 65) {
            codes.push_back(bars);
            bars.clear();
        }
        if (bars.empty()) first_top = h == 15 ? y - 14 : h == 29 && y > first_top ? y - 14 : y;
        const bool up = y == first_top;
        bars += h == 43 ? 'F' : h == 15 ? 'T' : up ? 'A' : 'D';
    }
    if (!bars.empty()) codes.push_back(bars);
    return codes;
}

class LabelBarcodes : public PrintFixture {
protected:
    void SetUp() override {
        PrintFixture::SetUp();
        set_default_internal_fonts(true);
        use_label_templates(home() + "templates", templates);
    }
    void TearDown() override {
        stop_using_label_templates();
        forget_settings_file();
        close_mail_list_file();
        PrintFixture::TearDown();
    }
    std::string print_with(const std::string& settings, const std::string& list) {
        write_home_file("TVL.INI", settings);
        load_settings_file();
        write_home_file("TVL.ML", list);
        std::strcpy(setup.mail_list_name, "TVL.ML");
        open_screen("key Enter\n");
        print_mail_list_labels();
        return take_printer_output();
    }
};

const std::string three_line =
    "*\r\n*\r\nANNA BERG\r\n12 HARBOUR ROAD\r\nBAYVIEW ME 04101\r\n"
    "*\r\n*\r\nBOB CHAN\r\n5 ELM ST\r\nSPRINGFIELD IL 62701-1234\r\n";
const std::string six_line =
    "*\r\n*\r\nANNA BERG\r\nBERG AND DAUGHTERS\r\nACCOUNTS\r\nSUITE 4\r\n12 HARBOUR ROAD\r\n"
    "BAYVIEW ME 04101\r\n";

TEST_F(LabelBarcodes, PostnetWhereThereIsRoom) {
    struct Row {
        const char* what;
        std::string settings;
        const std::string* list;
        std::vector<std::string> codes;  // the ZIP digits and the correction digit (sum to 10s)
    };
    const Row rows[] = {
        {"1 off: none", "", &three_line, {}},
        {"2 the built-in sheet", "LABEL_BARCODE=1\n", &three_line, {"041014", "6270112344"}},
        {"3 six lines leave no room", "LABEL_BARCODE=1\n", &six_line, {}},
        {"4 a 4 x 2 in stock", "LABEL_BARCODE=1\nLABEL_STOCK=Avery 5163\n", &six_line, {"041014"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string job = print_with(r.settings, *r.list);
        EXPECT_EQ(postnet_codes(job), r.codes);
        EXPECT_EQ(job.find("\033(205X"), std::string::npos);  // no bar-code font on labels
    }
}

TEST_F(LabelBarcodes, ImbOnlyOnALabelWideEnough) {
    const std::string imb = "BARCODE=IMB\nIMB_MAILER_ID=123456\nIMB_SERIAL=41\nLABEL_BARCODE=1\n";
    // 3 in of bars and their quarter-inch clear zones: wider than the built-in labels.
    EXPECT_TRUE(imb_codes(print_with(imb, three_line)).empty());
    std::ifstream before(home() + "TVL.INI");
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(before), {}).find("IMB_SERIAL=41"),
              std::string::npos);  // no number used

    const std::vector<std::string> codes =
        imb_codes(print_with(imb + "LABEL_STOCK=Avery 5163\n", three_line));
    ASSERT_EQ(codes.size(), 2u);
    const auto first = imb_reader::read(codes[0]);
    const auto second = imb_reader::read(codes[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->tracking, "00300123456000000041");
    EXPECT_EQ(first->routing, "04101");
    EXPECT_EQ(second->tracking, "00300123456000000042");
    EXPECT_EQ(second->routing, "627011234");
    std::ifstream after(home() + "TVL.INI");
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(after), {}).find("IMB_SERIAL=000000043"),
              std::string::npos);
}

// Labels whose bar code has no room are counted and said before the job prints.
TEST_F(LabelBarcodes, LabelsWithoutRoomAreSaidBeforeTheJob) {
    use_label_templates(home() + "avery");
    const std::string imb = "BARCODE=IMB\nIMB_MAILER_ID=123456\nIMB_SERIAL=41\n";
    struct Row {
        const char* what;
        std::string settings;
        const char* message;  // null: none of its kind
        size_t postnet_codes;
    };
    const Row rows[] = {
        {"1 POSTNET on 5160: the ZIP+4 is too wide", "LABEL_BARCODE=1\nLABEL_STOCK=Avery 5160\n",
         " 1 LABELS WITHOUT BAR CODE - NO ROOM ", 1},
        {"2 the IMb on 5160: none fits", imb + "LABEL_BARCODE=1\nLABEL_STOCK=Avery 5160\n",
         " 2 LABELS WITHOUT BAR CODE - NO ROOM ", 0},
        {"3 the built-in sheet takes both", "LABEL_BARCODE=1\n", nullptr, 2},
        {"4 bar codes off: nothing to say", "LABEL_STOCK=Avery 5160\n", nullptr, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        record_messages();
        const std::string job = print_with(r.settings, three_line);
        EXPECT_EQ(postnet_codes(job).size(), r.postnet_codes);
        bool said = false;
        for (const std::string& m : shown_messages())
            if (m.find("WITHOUT BAR CODE") != std::string::npos) {
                EXPECT_EQ(m, r.message ? r.message : "");
                said = true;
            }
        EXPECT_EQ(said, r.message != nullptr);
    }
}

TEST_F(LabelBarcodes, TheImbFitsOnlyLabelsWideEnough) {
    EXPECT_FALSE(imb_fits_label_stock(built_in_label_stock()));
    const LabelStock* wide = find_label_stock(label_library(), "Avery 5163");
    ASSERT_TRUE(wide);
    EXPECT_TRUE(imb_fits_label_stock(*wide));
    use_label_templates(home() + "avery");
    for (const char* name : {"Avery 5160", "Avery L7160"}) {
        const LabelStock* narrow = find_label_stock(label_library(), name);
        ASSERT_TRUE(narrow) << name;
        EXPECT_FALSE(imb_fits_label_stock(*narrow)) << name;
    }
}

TEST_F(LabelBarcodes, ImbLabelsPrintOneCopyOfEachSheet) {
    // The printer's copies of a sheet would repeat its codes.
    const std::string imb =
        "BARCODE=IMB\nIMB_MAILER_ID=123456\nIMB_SERIAL=41\nLABEL_BARCODE=1\n"
        "LABEL_STOCK=Avery 5163\n";
    copies = 2;
    const ScopeExit one_copy([] { copies = 1; });
    record_messages();
    EXPECT_EQ(print_with(imb, three_line), "");
    EXPECT_TRUE(message_shown(" NOTHING PRINTED: IMB LABELS PRINT ONE COPY AT A TIME "));
    std::ifstream after(home() + "TVL.INI");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), imb);
    // Labels without room for the code take no number and print as many copies as asked.
    EXPECT_NE(print_with(imb.substr(0, imb.find("LABEL_STOCK")), three_line).find("\033&l2X"),
              std::string::npos);
}

}  // namespace
