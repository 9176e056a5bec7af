// The window backend: the 640 x 480 screen in an SDL2 window, scaled by a whole factor.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/backend_impl.h"
#include "platform/button_latch.h"
#include "platform/canvas.h"
#include "platform/keymap.h"

namespace platform::detail {
namespace {

// Input wakes the wait at once; the time-out only bounds how long a poll may sleep.
constexpr int idle_wait_ms = 50;
constexpr int audio_rate = 44100;

// The square wave for tones, read by SDL's audio thread.
struct ToneGenerator {
    std::atomic<int> hz{0};
    int rate = audio_rate;
    double phase = 0;
};

void fill_audio(void* user, Uint8* stream, int length) {
    auto* gen = static_cast<ToneGenerator*>(user);
    auto* out = reinterpret_cast<int16_t*>(stream);
    int samples = length / 2;
    int hz = gen->hz.load();
    for (int i = 0; i < samples; ++i) {
        if (hz <= 0) {
            out[i] = 0;
            continue;
        }
        gen->phase += static_cast<double>(hz) / gen->rate;
        if (gen->phase >= 1.0) gen->phase -= std::floor(gen->phase);
        out[i] = gen->phase < 0.5 ? 4000 : -4000;
    }
}

class SdlBackend : public Backend {
public:
    bool open() {
        // Without a window system SDL would fall back to an invisible off-screen driver; that is
        // no display for the user, so it counts as none unless asked for by name.
        const bool driver_named = std::getenv("SDL_VIDEODRIVER") != nullptr;
        if (!driver_named && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            return false;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
        video_ = true;
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver_named && driver &&
            (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
            return false;
        int scale = 2;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
            while (scale > 1 &&
                   (screen_width * scale > usable.w || screen_height * scale > usable.h))
                --scale;
        }
        window_ =
            SDL_CreateWindow("Tarvinel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             screen_width * scale, screen_height * scale, SDL_WINDOW_RESIZABLE);
        if (!window_) return false;
        SDL_SetWindowMinimumSize(window_, screen_width, screen_height);
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_) return false;
        SDL_RenderSetLogicalSize(renderer_, screen_width, screen_height);
        SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, screen_width, screen_height);
        if (!texture_) return false;
        SDL_ShowCursor(SDL_DISABLE);  // our own pointer is drawn instead, over the window only
        SDL_StartTextInput();         // characters come as text, in the user's layout
        shown_.assign(screen_width * screen_height, 0xFF);
        rgb_.assign(screen_width * screen_height, 0);
        last_frame_ms_ = SDL_GetTicks64();
        return true;
    }

    ~SdlBackend() override {
        if (audio_ != 0) SDL_CloseAudioDevice(audio_);
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (audio_tried_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    const char* name() const override { return "SDL2 window"; }
    bool headless() const override { return false; }
    bool has_mouse() const override { return true; }

    void poll_keys() override {
        pump(0);
        present_now_and_then();
    }

    MouseState poll_mouse() override {
        pump(0);
        present_now_and_then();
        // A button that was pressed stays down for every reading until the next idle step, even
        // when it was released meanwhile: a click that came and went between two polls is seen,
        // and two readings in one poll (left, then right) agree.
        mouse_.left = buttons_[0].read();
        mouse_.right = buttons_[1].read();
        return mouse_;
    }

    void set_mouse_position(int x, int y) override {
        mouse_.x = std::clamp(x, 0, screen_width - 1);
        mouse_.y = std::clamp(y, 0, screen_height - 1);
        // Window pixels of that screen pixel, with the same whole-number scale and letterbox.
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        int scale = std::max(1, std::min(w / screen_width, h / screen_height));
        int left = (w - screen_width * scale) / 2, top = (h - screen_height * scale) / 2;
        SDL_WarpMouseInWindow(window_, left + mouse_.x * scale + scale / 2,
                              top + mouse_.y * scale + scale / 2);
    }

    void idle() override {
        apply_pending_releases();
        present();
        pump(idle_wait_ms);
    }

    void apply_pending_releases() {
        for (ButtonLatch& b : buttons_) b.step();
        mouse_.left = buttons_[0].down();
        mouse_.right = buttons_[1].down();
    }

    void delay(int ms) override {
        apply_pending_releases();
        uint64_t end = SDL_GetTicks64() + static_cast<uint64_t>(ms);
        for (;;) {
            present();
            uint64_t now = SDL_GetTicks64();
            if (now >= end) break;
            pump(static_cast<int>(std::min<uint64_t>(end - now, 50)));
        }
    }

    uint64_t now_ms() override { return SDL_GetTicks64(); }

    void tone(int hz, int ms) override {
        open_audio();
        if (audio_ != 0) {
            generator_.hz = hz;
            SDL_PauseAudioDevice(audio_, 0);
        }
        delay(ms);
        if (audio_ != 0) generator_.hz = 0;
    }

    // Shows the framebuffer with the pointer over it, when anything changed since last time.
    std::string clipboard() override {
        char* text = SDL_GetClipboardText();
        std::string utf8 = text ? text : "";
        SDL_free(text);
        return utf8;
    }
    void set_clipboard(const std::string& utf8) override { SDL_SetClipboardText(utf8.c_str()); }
    std::string selection() override {
#if SDL_VERSION_ATLEAST(2, 26, 0)
        char* text = SDL_GetPrimarySelectionText();
        std::string utf8 = text ? text : "";
        SDL_free(text);
        return utf8;
#else
        // SDL before 2.26 cannot read the primary selection: the clipboard stands in for it.
        return clipboard();
#endif
    }

    void present() override {
        last_frame_ms_ = SDL_GetTicks64();
        const uint8_t* frame = framebuffer();
        const uint16_t* masks = pointer_masks();
        bool pointer = pointer_visible() && pointer_in_window_;
        bool same = !dirty_ && std::memcmp(frame, shown_.data(), shown_.size()) == 0 &&
                    pointer == shown_pointer_ &&
                    (!pointer || (mouse_.x == shown_x_ && mouse_.y == shown_y_ &&
                                  std::memcmp(masks, shown_masks_, sizeof shown_masks_) == 0));
        if (same) return;
        std::memcpy(shown_.data(), frame, shown_.size());
        const uint32_t* pal = palette();
        for (size_t i = 0; i < rgb_.size(); ++i) rgb_[i] = 0xFF000000u | pal[frame[i] & 15];
        if (pointer) composite_pointer(frame, rgb_.data(), mouse_.x, mouse_.y, masks);
        shown_pointer_ = pointer;
        shown_x_ = mouse_.x;
        shown_y_ = mouse_.y;
        std::memcpy(shown_masks_, masks, sizeof shown_masks_);
        dirty_ = false;
        SDL_UpdateTexture(texture_, nullptr, rgb_.data(), screen_width * 4);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

private:
    // Loops that poll without idling still get the picture shown every frame or so.
    void present_now_and_then() {
        if (SDL_GetTicks64() - last_frame_ms_ >= 16) present();
    }

    // Handles the events waiting, or the first that comes within wait_ms.
    void pump(int wait_ms) {
        SDL_Event event;
        bool got =
            wait_ms > 0 ? SDL_WaitEventTimeout(&event, wait_ms) != 0 : SDL_PollEvent(&event) != 0;
        while (got) {
            handle(event);
            got = SDL_PollEvent(&event) != 0;
        }
        flush_keys();
    }

    // The key words made so far go to the key buffer, before what a later event gives.
    void flush_keys() {
        keys_.end_of_events();
        for (uint16_t word : keys_.take_words()) push_key(word);
    }

    void handle(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:
                // Closing the window ends the program as the program's own quit does.
                run_close_handler();
            case SDL_KEYDOWN: {
                SDL_Keycode sym = event.key.keysym.sym;
                uint16_t mods = event.key.keysym.mod;
                if (sdl_is_break(sym, mods)) {
                    keys_.end_of_events();
                    keys_.take_words();  // the break empties the key buffer
                    request_break();
                    break;
                }
                keys_.key_down(sym, mods);
                break;
            }
            case SDL_KEYUP: keys_.key_up(event.key.keysym.sym); break;
            case SDL_TEXTINPUT: keys_.text(event.text.text); break;
            case SDL_MOUSEMOTION:
                move_to(event.motion.x, event.motion.y);
                pointer_in_window_ = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                bool down = event.type == SDL_MOUSEBUTTONDOWN;
                move_to(event.button.x, event.button.y);
                int index = event.button.button == SDL_BUTTON_LEFT    ? 0
                            : event.button.button == SDL_BUTTON_RIGHT ? 1
                                                                      : -1;
                if (index >= 0) {
                    ButtonLatch& b = buttons_[static_cast<size_t>(index)];
                    if (down)
                        b.press();
                    else
                        b.release();
                }
                mouse_.left = buttons_[0].down();
                mouse_.right = buttons_[1].down();
                if (down && event.button.button == SDL_BUTTON_MIDDLE) {
                    flush_keys();
                    middle_button();
                }
                break;
            }
            case SDL_MOUSEWHEEL: {
                const bool flipped = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED;
                flush_keys();
                wheel(flipped ? -event.wheel.y : event.wheel.y);
                break;
            }
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_LEAVE) pointer_in_window_ = false;
                if (event.window.event == SDL_WINDOWEVENT_ENTER) pointer_in_window_ = true;
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    // Buttons released outside the window would otherwise stay down.
                    for (ButtonLatch& b : buttons_) b.reset();
                    mouse_.left = mouse_.right = false;
                }
                dirty_ = true;
                break;
            default: break;
        }
    }

    // Event coordinates are already in screen pixels (logical size); the letterbox may give
    // values just outside it.
    void move_to(int x, int y) {
        mouse_.x = std::clamp(x, 0, screen_width - 1);
        mouse_.y = std::clamp(y, 0, screen_height - 1);
    }

    void open_audio() {
        if (audio_tried_) return;
        audio_tried_ = true;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
        SDL_AudioSpec want{}, have{};
        want.freq = audio_rate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 512;
        want.callback = fill_audio;
        want.userdata = &generator_;
        audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (audio_ != 0 && (have.format != AUDIO_S16SYS || have.channels != 1)) {
            SDL_CloseAudioDevice(audio_);
            audio_ = 0;
        }
        if (audio_ != 0) generator_.rate = have.freq;
    }

    bool video_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::vector<uint8_t> shown_;
    std::vector<uint32_t> rgb_;
    bool dirty_ = true;
    bool shown_pointer_ = false;
    int shown_x_ = -1, shown_y_ = -1;
    uint16_t shown_masks_[32] = {};
    bool pointer_in_window_ = false;
    uint64_t last_frame_ms_ = 0;
    MouseState mouse_{screen_width / 2, screen_height / 2, false, false};
    ButtonLatch buttons_[2];
    KeyTranslator keys_;
    bool audio_tried_ = false;
    SDL_AudioDeviceID audio_ = 0;
    ToneGenerator generator_;
};

}  // namespace

std::unique_ptr<Backend> make_sdl_backend() {
    auto backend = std::make_unique<SdlBackend>();
    if (!backend->open()) return nullptr;
    return backend;
}

}  // namespace platform::detail
