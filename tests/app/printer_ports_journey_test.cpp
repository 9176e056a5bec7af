// Journeys through the printer ports dialog (menu two, O, item 4): a place chosen for a port is
// its line in TVL.INI; every way out before a choice leaves the file as it was, byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "common/program_run.h"

namespace {

const char* const open_dialog = "wait 100\nkey x\nkey 2\nkey o\nkey 4\nwait 100\n";
const char* const quit = "wait 100\nkey Esc\nkey Esc\nkey q\n";
const std::string kept_file = "; my printers\r\nLPT1=old.pcl ; the first\r\nLPT3=cups:Office\r\n";

struct PortJourney {
    const char* name;
    const char* keys;
    const char* expected;  // the whole settings file after the run
};

class PrinterPortsJourney : public ::testing::TestWithParam<PortJourney> {
protected:
    // No print service answers: the dialog offers files, network printers and devices.
    void SetUp() override { ::setenv("CUPS_SERVER", "127.0.0.1:1", 1); }
    void TearDown() override { ::unsetenv("CUPS_SERVER"); }
};

TEST_P(PrinterPortsJourney, KeepsTheChoiceInTheSettingsFile) {
    ProgramDir dir;
    std::ofstream(dir.path() / "TVL.INI", std::ios::binary) << kept_file;
    ASSERT_EQ(dir.run(std::string(open_dialog) + GetParam().keys + quit), 0) << dir.err();
    const auto bytes = dir.read("TVL.INI");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PrinterPortsJourney,
    ::testing::Values(
        PortJourney{"PdfFileForLpt1", "key Enter\nkey Enter\ntype envelopes.pdf\nkey Enter\n",
                    "; my printers\r\nLPT1=pdf:envelopes.pdf ; the first\r\nLPT3=cups:Office\r\n"},
        PortJourney{"PclFileForLpt3",
                    "key 3\nkey Enter\nkey Down\nkey Enter\ntype out.pcl\n"
                    "key Enter\n",
                    "; my printers\r\nLPT1=old.pcl ; the first\r\nLPT3=out.pcl\r\n"},
        PortJourney{"NetworkPrinterForLpt2",
                    "key 2\nkey Enter\nkey Down\nkey Down\nkey Enter\ntype 10.0.0.5\nkey Enter\n"
                    "key Enter\n",
                    "; my printers\r\nLPT1=old.pcl ; the first\r\nLPT3=cups:Office\r\n"
                    "LPT2=socket://10.0.0.5:9100\r\n"},
        PortJourney{"NetworkPrinterOwnPort",
                    "key 2\nkey Enter\nkey Down\nkey Down\nkey Enter\ntype 10.0.0.5\nkey Enter\n"
                    "type 9101\nkey Enter\n",
                    "; my printers\r\nLPT1=old.pcl ; the first\r\nLPT3=cups:Office\r\n"
                    "LPT2=socket://10.0.0.5:9101\r\n"},
        PortJourney{"DeviceForLpt1", "key Enter\nkey End\nkey Enter\n",
                    "; my printers\r\nLPT1=/dev/lp0 ; the first\r\nLPT3=cups:Office\r\n"},
        PortJourney{"EscInThePorts", "key Esc\n", kept_file.c_str()},
        PortJourney{"EscInTheList", "key Enter\nkey Esc\n", kept_file.c_str()},
        PortJourney{"EscInTheFileName", "key Enter\nkey Enter\ntype a.pdf\nkey Esc\nkey Esc\n",
                    kept_file.c_str()},
        PortJourney{"EscInTheNetworkPort",
                    "key Enter\nkey Down\nkey Down\nkey Enter\ntype h\nkey Enter\n"
                    "key Esc\nkey Esc\n",
                    kept_file.c_str()},
        PortJourney{"RightButtonInTheList", "key Enter\nrclick\n", kept_file.c_str()},
        PortJourney{"BreakInTheList", "key Enter\nbreak\n", kept_file.c_str()},
        PortJourney{"BreakInTheFileName", "key Enter\nkey Enter\ntype a.pdf\nbreak\n",
                    kept_file.c_str()}),
    [](const ::testing::TestParamInfo<PortJourney>& row) { return std::string(row.param.name); });

}  // namespace
