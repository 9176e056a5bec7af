// SIGTERM and SIGHUP during a print run. Left to their default, they end the program in the
// middle of a page; while a run is sent they end the run as Esc does instead, so that it ends
// cleanly (the printer reset, the list closed, the user's address put back).
#pragma once

namespace platform {

// While one lives, SIGTERM and SIGHUP are noted instead of ending the program. When the last
// one ends, their former handling comes back; in a window (not headless) a signal noted is then
// raised again, so that it does what it would have done had no run been under way (the window
// closes as its close box closes it). A headless run (the command line's print jobs) goes on
// to its end and exit status as after Esc.
class StopSignalScope {
public:
    StopSignalScope();
    ~StopSignalScope();
    StopSignalScope(const StopSignalScope&) = delete;
    StopSignalScope& operator=(const StopSignalScope&) = delete;
};

// True when SIGTERM or SIGHUP arrived while a StopSignalScope lives.
bool stop_signalled();

}  // namespace platform
