// Where each printer port prints, chosen inside the program: for LPT1..LPT3 one of the print
// service's queues (as the queue takes it, or PCL or PDF forced), a PDF or PCL file, a network
// printer that takes raw jobs, or a printer device. The choice is kept in the settings file
// (LPT1=..LPT3=, save_port_target); a port whose TARVINEL_LPTn is set keeps following it, and
// the dialog says so.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/print_service.h"

// The dialog, its bar first on port `port` (0..2). Esc, Ctrl-Break or the right button at any
// step change nothing; only a destination chosen is saved.
void printer_ports_dialog(int port);

// The rules on their own, without the screen.
// What a queue is sent: as the queue takes it, or PCL or PDF whatever it takes.
enum class QueueFormat { automatic, pcl, pdf };
// The port target for a queue: cups:NAME, cups:NAME/pcl or cups:NAME/pdf.
std::string queue_target(const std::string& name, QueueFormat format);
// socket://HOST:PORT for a network printer (an empty port: 9100); empty when the host or the
// port cannot be a printer's.
std::string network_target(std::string_view host, std::string_view port);
// A file port: pdf:NAME, or for PCL the name as a path (made to start with "./" when it would
// read as another kind of target); empty when the name cannot be used.
std::string file_target(bool pdf, std::string_view name);
// One line of the queue list, `width` characters: '*' before the default's name, the name,
// PCL or PDF (what the queue is sent as it takes it), make and model, and its state.
std::string queue_row(const platform::PrintQueue& queue, size_t width);
// Where a target prints, in words for the dialog ("PRINT QUEUE Office", "PDF FILE a.pdf");
// the empty target is port's factory file.
std::string target_description(const std::string& target, int port);
// Puts the printer ports window and the text entry window it asks for a target in in the
// window table as the program starts.
void define_printer_ports_windows();
