// A port that writes to a file, a printer device or a pipe (the factory target LPTn.PCL among
// them), and the port "none" that never takes a byte.
#pragma once
#include <memory>
#include <string>

#include "platform/port_transport.h"

namespace platform {

std::unique_ptr<PortTransport> make_file_transport(const std::string& path);
std::unique_ptr<PortTransport> make_no_transport();

}  // namespace platform
