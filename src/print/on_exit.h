// Putting back what a job borrowed on every way out of it: a return, Esc, or the Ctrl-Break
// exception. The action runs from a destructor, also while a break unwinds the stack, so it
// must not wait for input or time and must not send to the printer.
#pragma once

template <class Action>
class [[nodiscard]] OnExit {
public:
    explicit OnExit(Action action) : action_(action) {}
    ~OnExit() { action_(); }
    OnExit(const OnExit&) = delete;
    OnExit& operator=(const OnExit&) = delete;

private:
    Action action_;
};
