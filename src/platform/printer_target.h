// Where a printer port goes, as its target text says: TARVINEL_LPTn, a LPTn= line of the
// settings file, or a command line's --printer.
#pragma once
#include <string>
#include <string_view>

namespace platform {

enum class TargetKind {
    none,     // "none": nothing takes the port's bytes
    file,     // a file, a printer device or a pipe (the factory target: LPTn.PCL)
    socket,   // "socket://HOST[:PORT]", a network printer that takes raw jobs
    spooler,  // "lp:QUEUE", each job to a queue of the print service as it is (raw)
    pdf,      // "pdf:FILE", each job rendered into that PDF file
    print,    // "print:QUEUE", each job rendered into a PDF for a queue of the print service
    service,  // "cups:QUEUE[/pcl|/pdf]", PCL or PDF to a queue of the print service
};

// What a cups: target sends: chosen by the queue's formats, or as the target says.
enum class QueueFormat { chosen, pcl, pdf };

struct PrinterTarget {
    TargetKind kind = TargetKind::file;
    // The file of file and pdf, the queue of spooler, print and service (empty: the service's
    // default queue); empty for the factory file.
    std::string path;
    // A socket's host and port (9100 when the target names none); an empty host is no host.
    std::string host;
    std::string service;
    QueueFormat format = QueueFormat::chosen;
};

// The target a text names; the empty text is the factory file.
PrinterTarget parse_printer_target(std::string_view text);

// A target text of the forms above: "socket://" with a host (no blank, '/', '@' or bracket in
// it; a colon only in an address in brackets) and a port from 1 to 65535, "pdf:" with a file
// name, queue names the print service allows after "lp:", "print:" and "cups:", no other
// "scheme://", no control characters; and a text the settings file keeps as it is (no ';',
// no blank at either end).
bool printer_target_valid(std::string_view target);

}  // namespace platform
