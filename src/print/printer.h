// The printer channel: every byte for the laser printer goes through here, one at a time, to
// the port the live setup names (read again for every byte, so a change takes effect at once).
#pragma once
#include <cstdint>

// Escape sequences sent since the program started; the quit sequence resets the printer only
// when it is non-zero.
extern uint16_t printer_command_count;
// 0: the printer holds none of our fonts or pictures, so the next envelope job resets it and
// downloads them again. Each download adds 1.
extern uint16_t printer_resources_loaded;

// Waits while the port reports busy, then sends; the status returned by the send. While it
// waits, Esc abandons the job: a message says so and BreakRequested returns to the main loop.
uint8_t printer_send_byte(uint8_t byte);
// The bytes of a NUL-terminated text, nothing before or after.
void printer_send_text(const char* text);
// ESC and the text; counts the command.
void printer_send_command(const char* text);
// True when the port reports not busy; otherwise the busy message for 3 seconds, false.
bool printer_ready_check();
// The cursor move ESC "*p%dx%dY" and the text; nothing at all for an empty text.
void printer_text_at(int x, int y, const char* text);
