// A port that sends each job to a queue of the system's print service (cups:QUEUE, cups:
// alone the default queue): PCL as it is when the queue takes PCL, else the PDF a pdf: port
// makes; cups:QUEUE/pcl and cups:QUEUE/pdf choose. lp:QUEUE sends PCL untouched by any driver
// (raw), print:QUEUE the PDF, each to that queue (the default when the name is empty). The job
// is streamed as it is made, and followed after its end until the service has printed it.
#pragma once
#include <memory>
#include <string>

#include "platform/port_transport.h"
#include "platform/printer_target.h"

namespace platform {

// raw: PCL goes to the queue as it is even when the queue has a driver that takes PCL.
std::unique_ptr<PortTransport> make_service_transport(const std::string& queue, QueueFormat format,
                                                      bool raw = false);

}  // namespace platform
