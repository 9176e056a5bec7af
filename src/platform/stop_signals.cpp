#include "platform/stop_signals.h"

#include <signal.h>

#include "platform/backend.h"

namespace platform {

namespace {

constexpr int stop_signals[] = {SIGTERM, SIGHUP};
volatile sig_atomic_t caught_signal = 0;
struct sigaction former[2];
int scopes = 0;

void note_signal(int number) { caught_signal = number; }

}  // namespace

StopSignalScope::StopSignalScope() {
    if (scopes++ > 0) return;
    caught_signal = 0;
    struct sigaction noting {};
    noting.sa_handler = note_signal;
    sigemptyset(&noting.sa_mask);
    noting.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i) ::sigaction(stop_signals[i], &noting, &former[i]);
}

StopSignalScope::~StopSignalScope() {
    if (--scopes > 0) return;
    for (int i = 0; i < 2; ++i) ::sigaction(stop_signals[i], &former[i], nullptr);
    const int caught = caught_signal;
    caught_signal = 0;
    if (caught != 0 && !is_headless()) ::raise(caught);
}

bool stop_signalled() { return caught_signal != 0; }

}  // namespace platform
