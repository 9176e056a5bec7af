// A port that sends each job over a connection of its own to a network printer that takes raw
// jobs (socket://HOST:PORT): the printer ends the job when the connection closes.
#pragma once
#include <memory>
#include <string>

#include "platform/port_transport.h"

namespace platform {

std::unique_ptr<PortTransport> make_socket_transport(const std::string& host,
                                                     const std::string& service);

}  // namespace platform
