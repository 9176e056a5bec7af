// A port that hands each job to a spooler command ("lp") of its own: lp:QUEUE as it is,
// print:QUEUE made into a PDF first.
#pragma once
#include <memory>
#include <string>

#include "platform/port_transport.h"

namespace platform {

std::unique_ptr<PortTransport> make_spooler_transport(const std::string& queue, bool pdf);

}  // namespace platform
