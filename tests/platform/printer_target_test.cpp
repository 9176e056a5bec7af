// What a port's target text names: the kind of target, its file or queue, a network printer's
// host and port, and what a print service queue is sent.
#include "platform/printer_target.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::QueueFormat;
using platform::TargetKind;

// Each row is one expected parse. The text is handed to parse_printer_target, and every other
// field is its expected result. Path, host and service are given as empty strings where the kind
// leaves them unset.
struct TargetRow {
    const char* name;
    const char* text;
    TargetKind kind;
    const char* path;
    const char* host;
    const char* service;
    QueueFormat format;
};

class PrinterTargetParse : public ::testing::TestWithParam<TargetRow> {};

// Every field is compared on every row, so each row also checks that the fields its kind does not
// use come back empty.
TEST_P(PrinterTargetParse, NamesTheKindAndItsParts) {
    const TargetRow& row = GetParam();
    const platform::PrinterTarget t = platform::parse_printer_target(row.text);
    EXPECT_EQ(t.kind, row.kind);
    EXPECT_EQ(t.path, row.path);
    EXPECT_EQ(t.host, row.host);
    EXPECT_EQ(t.service, row.service);
    EXPECT_EQ(t.format, row.format);
}

// This is the format expected for any text without a "/pcl" or "/pdf" suffix, including the file,
// socket, lp: and print: kinds.
constexpr QueueFormat chosen = QueueFormat::chosen;

INSTANTIATE_TEST_SUITE_P(
    Rows, PrinterTargetParse,
    ::testing::Values(
        TargetRow{"factory_file", "", TargetKind::file, "", "", "", chosen},
        TargetRow{"file", "out/LPT.PCL", TargetKind::file, "out/LPT.PCL", "", "", chosen},
        TargetRow{"device", "/dev/usb/lp0", TargetKind::file, "/dev/usb/lp0", "", "", chosen},
        TargetRow{"none", "none", TargetKind::none, "", "", "", chosen},
        TargetRow{"socket_default_port", "socket://10.0.0.5", TargetKind::socket, "", "10.0.0.5",
                  "9100", chosen},
        TargetRow{"socket_port", "socket://printer.local:9101", TargetKind::socket, "",
                  "printer.local", "9101", chosen},
        TargetRow{"socket_ipv6", "socket://[fd00::5]:9102", TargetKind::socket, "", "fd00::5",
                  "9102", chosen},
        TargetRow{"socket_ipv6_default_port", "socket://[fd00::5]", TargetKind::socket, "",
                  "fd00::5", "9100", chosen},
        TargetRow{"socket_ipv6_unclosed", "socket://[fd00::5", TargetKind::socket, "", "", "9100",
                  chosen},
        TargetRow{"lp_queue", "lp:office", TargetKind::spooler, "office", "", "", chosen},
        TargetRow{"lp_default", "lp:", TargetKind::spooler, "", "", "", chosen},
        TargetRow{"pdf_file", "pdf:/tmp/e.pdf", TargetKind::pdf, "/tmp/e.pdf", "", "", chosen},
        TargetRow{"print_queue", "print:office", TargetKind::print, "office", "", "", chosen},
        TargetRow{"cups_default", "cups:", TargetKind::service, "", "", "", chosen},
        TargetRow{"cups_queue", "cups:Office", TargetKind::service, "Office", "", "", chosen},
        TargetRow{"cups_pcl", "cups:Office/pcl", TargetKind::service, "Office", "", "",
                  QueueFormat::pcl},
        TargetRow{"cups_pdf", "cups:Office/pdf", TargetKind::service, "Office", "", "",
                  QueueFormat::pdf},
        TargetRow{"cups_default_pdf", "cups:/pdf", TargetKind::service, "", "", "",
                  QueueFormat::pdf}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
