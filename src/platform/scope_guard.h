// Putting back what a dialog borrowed, on every way out of it: a normal return, Esc, or the
// Ctrl-Break exception. Lives in the lowest layer so that every layer can use it.
//
// The actions run from destructors, also while a break unwinds the stack: they must not wait
// for input or time (no idle, delay, key or mouse reading), since those can raise a break.
#pragma once
#include <utility>

// Runs an action when the scope is left, however it is left.
template <class Action>
class [[nodiscard]] ScopeExit {
public:
    explicit ScopeExit(Action action) : action_(std::move(action)) {}
    ~ScopeExit() {
        if (armed_) action_();
    }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

    // The action is not wanted any more (it ran early, or the borrowing became for good).
    void dismiss() { armed_ = false; }

private:
    Action action_;
    bool armed_ = true;
};

// Keeps a variable's value and puts it back when the scope is left; the second form sets the
// value for the scope at once.
template <class T>
class [[nodiscard]] KeepValue {
public:
    explicit KeepValue(T& variable) : variable_(variable), kept_(variable) {}
    template <class U>
    KeepValue(T& variable, U&& value) : KeepValue(variable) {
        variable_ = std::forward<U>(value);
    }
    ~KeepValue() { variable_ = std::move(kept_); }
    KeepValue(const KeepValue&) = delete;
    KeepValue& operator=(const KeepValue&) = delete;

private:
    T& variable_;
    T kept_;
};
