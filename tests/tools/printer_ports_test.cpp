#include "tools/printer_ports.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TargetRow {
    const char* name;
    std::string made;
    const char* expected;  // "" when refused
};

class PortTargets : public ::testing::TestWithParam<TargetRow> {};

TEST_P(PortTargets, AreMadeInTheFormsTheSettingsFileKeeps) {
    EXPECT_EQ(GetParam().made, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PortTargets,
    ::testing::Values(
        TargetRow{"QueueAsItTakesIt", queue_target("Office", QueueFormat::automatic),
                  "cups:Office"},
        TargetRow{"QueueForcedPcl", queue_target("Office", QueueFormat::pcl), "cups:Office/pcl"},
        TargetRow{"QueueForcedPdf", queue_target("Office", QueueFormat::pdf), "cups:Office/pdf"},
        TargetRow{"NetworkDefaultPort", network_target("10.0.0.5", ""), "socket://10.0.0.5:9100"},
        TargetRow{"NetworkOwnPort", network_target("printer.lan", "9101"),
                  "socket://printer.lan:9101"},
        TargetRow{"NetworkPortTooHigh", network_target("10.0.0.5", "65536"), ""},
        TargetRow{"NetworkPortNotANumber", network_target("10.0.0.5", "91x"), ""},
        TargetRow{"NetworkNoHost", network_target("", "9100"), ""},
        TargetRow{"NetworkHostWithPath", network_target("a/b", "9100"), ""},
        TargetRow{"NetworkHostWithBlank", network_target("a b", "9100"), ""},
        TargetRow{"PdfFile", file_target(true, "envelopes.pdf"), "pdf:envelopes.pdf"},
        TargetRow{"PdfFileNoName", file_target(true, ""), ""},
        TargetRow{"PdfFileBlanks", file_target(true, "   "), ""},
        TargetRow{"PclFile", file_target(false, "out.pcl"), "out.pcl"},
        TargetRow{"PclFileAbsolute", file_target(false, "/tmp/out.pcl"), "/tmp/out.pcl"},
        TargetRow{"PclFileLikeAQueue", file_target(false, "cups:x"), "./cups:x"},
        TargetRow{"PclFileLikeNetwork", file_target(false, "socket://h"), ""},
        TargetRow{"PclFileNamedNone", file_target(false, "none"), "./none"},
        TargetRow{"PclFileControlCharacter", file_target(false, "a\tb"), ""},
        // The settings file would keep "pdf:ab.pdf" or "out.pcl": another file.
        TargetRow{"PdfFileWithSemicolon", file_target(true, "a;b.pdf"), ""},
        TargetRow{"PclFileEndingInABlank", file_target(false, "out.pcl "), ""}),
    [](const ::testing::TestParamInfo<TargetRow>& row) { return std::string(row.param.name); });

struct DescriptionRow {
    const char* name;
    const char* target;
    int port;
    const char* expected;
};

class TargetDescriptions : public ::testing::TestWithParam<DescriptionRow> {};

TEST_P(TargetDescriptions, SayWhereThePortPrints) {
    EXPECT_EQ(target_description(GetParam().target, GetParam().port), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TargetDescriptions,
    ::testing::Values(DescriptionRow{"Factory", "", 1, "FILE LPT2.PCL IN THE PROGRAM DIRECTORY"},
                      DescriptionRow{"Queue", "cups:Office", 0, "PRINT QUEUE Office"},
                      DescriptionRow{"QueuePcl", "cups:Office/pcl", 0, "PRINT QUEUE Office (PCL)"},
                      DescriptionRow{"QueuePdf", "cups:Office/pdf", 0, "PRINT QUEUE Office (PDF)"},
                      DescriptionRow{"DefaultQueue", "cups:", 0, "THE DEFAULT PRINT QUEUE"},
                      DescriptionRow{"Network", "socket://10.0.0.5:9100", 0,
                                     "NETWORK PRINTER 10.0.0.5:9100"},
                      DescriptionRow{"PdfFile", "pdf:a.pdf", 0, "PDF FILE a.pdf"},
                      DescriptionRow{"Device", "/dev/usb/lp0", 0, "PRINTER DEVICE /dev/usb/lp0"},
                      DescriptionRow{"PclFile", "out.pcl", 2, "PCL FILE out.pcl"},
                      DescriptionRow{"None", "none", 0, "NOWHERE (ALWAYS BUSY)"},
                      DescriptionRow{"Lp", "lp:Office", 0, "PRINT QUEUE Office (LP)"}),
    [](const ::testing::TestParamInfo<DescriptionRow>& row) {
        return std::string(row.param.name);
    });

platform::PrintQueue queue(const char* name, bool pcl, bool is_default,
                           platform::QueueState state) {
    platform::PrintQueue q;
    q.name = name;
    q.make_and_model = "Maker Model 1";
    q.takes_pcl = pcl;
    q.is_default = is_default;
    q.state = state;
    return q;
}

TEST(QueueRows, MarkTheDefaultAndSayWhatEachIsSentAndItsState) {
    const std::string pcl = queue_row(queue("laser", true, false, platform::QueueState::idle), 76);
    EXPECT_EQ(pcl.size(), 76u);
    EXPECT_EQ(pcl.rfind(" laser                PCL Maker Model 1", 0), 0u) << pcl;
    EXPECT_NE(pcl.find(" idle"), std::string::npos) << pcl;
    platform::PrintQueue stopped = queue("office", false, true, platform::QueueState::stopped);
    stopped.reasons = {"media-empty-error"};
    const std::string pdf = queue_row(stopped, 76);
    EXPECT_EQ(pdf.rfind("*office               PDF ", 0), 0u) << pdf;
    EXPECT_NE(pdf.find("stopped (media-empty"), std::string::npos) << pdf;
}

}  // namespace
