// One mouse button of the window as the program reads it. A press stays down for every reading
// until the next idle step after a reading saw it, even when the button came up meanwhile: a
// click that comes and goes between two polls is never lost, and two readings in one poll (left,
// then right) agree.
#pragma once

namespace platform {

class ButtonLatch {
public:
    void press() {
        down_ = true;
        seen_ = false;
        release_pending_ = false;
    }
    void release() {
        if (down_) release_pending_ = true;
    }
    bool read() {
        seen_ = true;
        return down_;
    }
    bool down() const { return down_; }
    // The program idles: a release that came after a reading saw the press takes effect.
    void step() {
        if (release_pending_ && seen_) *this = ButtonLatch{};
    }
    void reset() { *this = ButtonLatch{}; }

private:
    bool down_ = false;
    bool seen_ = true;
    bool release_pending_ = false;
};

}  // namespace platform
