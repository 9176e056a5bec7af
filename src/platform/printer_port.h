// The three printer ports LPT1..LPT3 (port 0..2), in the shape of the old printer service: a
// status byte whose 0x80 bit means "not busy", and sending one byte at a time. Where each port
// goes is set by TARVINEL_LPT1..3 (a file in the program directory by default). Bytes are
// buffered per port and flushed at every wait, at exit and when the buffer fills.
#pragma once
#include <cstdint>

namespace platform {

constexpr uint8_t printer_not_busy = 0x80;

// Reads the port's status now (the target is opened on first use and re-read from the
// environment when TARVINEL_LPTn changed since).
uint8_t printer_status(int port);
// Queues one byte; returns the status after the send (0x80 set when the byte was taken).
uint8_t printer_send(int port, uint8_t byte);
void printer_flush_all();
void printer_close_all();

}  // namespace platform
