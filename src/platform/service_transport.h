// A port that sends each job to a queue of the system's print service (cups:QUEUE, cups:
// alone the default queue): PCL as it is when the queue takes PCL, else the PDF a pdf: port
// makes; cups:QUEUE/pcl and cups:QUEUE/pdf choose. The job is streamed as it is made, and
// followed after its end until the service has printed it.
#pragma once
#include <memory>
#include <string>

#include "platform/port_transport.h"
#include "platform/printer_target.h"

namespace platform {

std::unique_ptr<PortTransport> make_service_transport(const std::string& queue, QueueFormat format);

}  // namespace platform
