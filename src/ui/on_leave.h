// Runs a piece of clean-up when the scope ends, however it ends (a return, a Ctrl-Break).
// A small stand-in used by the option, setup, colour and printer-type dialogs until the shared
// scope guard is in the toolkit; then these uses move over to it.
#pragma once
#include <utility>

template <class F>
class OnLeave {
public:
    explicit OnLeave(F f) : f_(std::move(f)) {}
    ~OnLeave() { f_(); }
    OnLeave(const OnLeave&) = delete;
    OnLeave& operator=(const OnLeave&) = delete;

private:
    F f_;
};
