// Time and sound. In a window, waits sleep while they keep the window alive; headless, time is
// virtual and advances at once.
#pragma once
#include <cstdint>

namespace platform {

uint64_t now_ms();
void delay(int ms);
// Called by every polling loop of the program once per poll: presents the picture, pumps
// events and sleeps a little (virtual time headless), so waiting uses no CPU.
void idle();
void tone(int hz, int ms);  // sounds for ms milliseconds, then silence

}  // namespace platform
