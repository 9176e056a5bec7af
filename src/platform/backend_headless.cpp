// The headless backend: no window, input from a script, a virtual clock, screenshots as PNG.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/backend_impl.h"
#include "platform/canvas.h"
#include "platform/keymap.h"

namespace platform::detail {
namespace {

constexpr int idle_step_ms = 10;
constexpr uint64_t mismatch_limit_ms = 10 * 60 * 1000;
// A loop that polls without ever idling still lets virtual time pass now and then.
constexpr long polls_per_idle = 10'000'000;

enum class EventKind {
    key,
    move,
    press,
    release,
    wait,
    brk,
    shot,
    middle,          // a click of the middle button
    wheel,           // wheel steps, positive away from the user
    clipboard,       // the clipboard's text becomes file
    clipboard_file,  // the clipboard's text is written to file
    selection,       // the primary selection's text becomes file
};

struct Event {
    EventKind kind;
    int a = 0;  // key word, x, button (0 left, 1 right), milliseconds
    int b = 0;  // y
    std::string file;
    int line = 0;
};

bool is_mouse_event(EventKind k) {
    return k == EventKind::move || k == EventKind::press || k == EventKind::release;
}

// The middle button and the wheel give keys (or nothing): they are taken, as keys are, when the
// program next reads the keyboard.
bool gives_keys(EventKind k) { return k == EventKind::middle || k == EventKind::wheel; }

// Clipboard text written in a script: \t a tab, \n a line break, \r a carriage return, \\ a
// backslash; UTF-8 as it is.
std::string unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

// "" or a relative FILE taken from the directory the program was started in.
std::string from_start_directory(std::string_view file) {
    std::string path(file);
    char here[4096];
    if (!path.empty() && path.front() != '/' && ::getcwd(here, sizeof here) != nullptr)
        path = std::string(here) + "/" + path;
    return path;
}

bool parse_int(std::string_view text, int low, int high, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && out >= low && out <= high;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Splits "X Y" into two numbers on the screen.
bool parse_point(std::string_view args, int& x, int& y) {
    size_t space = args.find(' ');
    if (space == std::string_view::npos) return false;
    return parse_int(trim(args.substr(0, space)), 0, screen_width - 1, x) &&
           parse_int(trim(args.substr(space + 1)), 0, screen_height - 1, y);
}

// Reads one script into events, and whether the run has a mouse ("mouse none" takes it away);
// on a wrong line, says which and returns false.
bool parse_script(const std::string& text, const std::string& source, std::vector<Event>& events,
                  bool& mouse) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    mouse = true;
    int first_mouse_line = 0;
    while (std::getline(in, raw)) {
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string_view line = raw;
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front())))
            line.remove_prefix(1);
        if (line.empty() || line.front() == '#') continue;
        size_t space = line.find(' ');
        std::string command(line.substr(0, space));
        for (char& c : command) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string_view rest = space == std::string_view::npos ? "" : line.substr(space + 1);
        std::string_view args = trim(rest);
        auto add = [&](EventKind kind, int a = 0, int b = 0) {
            if ((is_mouse_event(kind) || gives_keys(kind)) && first_mouse_line == 0)
                first_mouse_line = number;
            events.push_back(Event{kind, a, b, {}, number});
        };
        bool ok = true;
        if (command == "key") {
            uint16_t word = named_key_word(rest.size() == 1 ? rest : args);
            ok = word != 0;
            add(EventKind::key, word);
        } else if (command == "type") {
            for (char c : rest) add(EventKind::key, char_key_word(static_cast<uint8_t>(c)));
            ok = !rest.empty();
        } else if (command == "move" || command == "click") {
            int x = 0, y = 0;
            ok = parse_point(args, x, y);
            add(EventKind::move, x, y);
            if (command == "click") {
                add(EventKind::press, 0);
                add(EventKind::release, 0);
            }
        } else if (command == "rclick" && args.empty()) {
            add(EventKind::press, 1);
            add(EventKind::release, 1);
        } else if ((command == "press" || command == "release") &&
                   (args.empty() || args == "right" || args == "left")) {
            add(command == "press" ? EventKind::press : EventKind::release, args == "right");
        } else if (command == "mclick" && args.empty()) {
            add(EventKind::middle);
        } else if (command == "wheel") {
            // wheel up|down [STEPS]
            const std::string_view way = args.substr(0, args.find(' '));
            const std::string_view count =
                way.size() < args.size() ? trim(args.substr(way.size())) : std::string_view("1");
            int steps = 0;
            ok = (way == "up" || way == "down") && parse_int(count, 1, 100, steps);
            add(EventKind::wheel, way == "up" ? steps : -steps);
        } else if (command == "clipboard") {
            add(EventKind::clipboard);
            events.back().file = unescape(rest);
        } else if (command == "selection") {
            add(EventKind::selection);
            events.back().file = unescape(rest);
        } else if (command == "clipboard-file" && !args.empty()) {
            add(EventKind::clipboard_file);
            events.back().file = from_start_directory(args);
        } else if (command == "wait") {
            int ms = 0;
            ok = parse_int(args, 0, 24 * 60 * 60 * 1000, ms);
            add(EventKind::wait, ms);
        } else if (command == "mouse" && args == "none") {
            mouse = false;
        } else if (command == "break" && args.empty()) {
            add(EventKind::brk);
        } else if (command == "shot" && !args.empty()) {
            add(EventKind::shot);
            // Relative to where the program started, even after a dialog changed directory.
            events.back().file = from_start_directory(args);
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "tarvinel: %s line %d: cannot understand \"%s\"\n", source.c_str(),
                         number, raw.c_str());
            return false;
        }
    }
    // Without a mouse its events would never be taken: the run would only wait.
    if (!mouse && first_mouse_line != 0) {
        std::fprintf(stderr, "tarvinel: %s line %d: a mouse event in a run without a mouse\n",
                     source.c_str(), first_mouse_line);
        return false;
    }
    return true;
}

class HeadlessBackend : public Backend {
public:
    HeadlessBackend(std::vector<Event> events, bool mouse)
        : events_(std::move(events)), mouse_present_(mouse) {}

    const char* name() const override { return "headless"; }
    bool headless() const override { return true; }
    bool has_mouse() const override { return mouse_present_; }

    void poll_keys() override {
        count_poll();
        run_free_events();
        if (head_ready() && events_[next_].kind == EventKind::key) {
            push_key(static_cast<uint16_t>(events_[next_].a));
            delivered();
        } else {
            take_key_giving_mouse_event();
        }
    }

    MouseState poll_mouse() override {
        count_poll();
        run_free_events();
        // At most one mouse event per idle step: a poll that reads the buttons twice (left,
        // then right) sees one state, as it would with a real mouse read in quick succession.
        if (head_ready() && is_mouse_event(events_[next_].kind) && !mouse_moved_this_step_) {
            mouse_moved_this_step_ = true;
            const Event& e = events_[next_];
            if (e.kind == EventKind::move) {
                mouse_.x = e.a;
                mouse_.y = e.b;
            } else {
                bool down = e.kind == EventKind::press;
                (e.a ? mouse_.right : mouse_.left) = down;
            }
            delivered();
        }
        return mouse_;
    }

    void set_mouse_position(int x, int y) override {
        mouse_.x = x;
        mouse_.y = y;
    }

    void idle() override {
        polls_ = 0;
        mouse_moved_this_step_ = false;
        run_free_events();
        if (next_ >= events_.size() && key_buffer_empty()) {
            std::fprintf(stderr,
                         "tarvinel: the script is used up while the program waits for input (%s)\n",
                         wait_context());
            exit_program(3);
        }
        // Waiting, yet not for the device the next event belongs to.
        if (!key_buffer_empty() || head_ready()) {
            mismatch_ms_ += idle_step_ms;
            if (mismatch_ms_ >= mismatch_limit_ms) {
                bool key_next = !key_buffer_empty() || events_[next_].kind == EventKind::key;
                std::fprintf(stderr,
                             "tarvinel: the program waited 10 minutes for %s while the script's "
                             "next event is %s (line %d; %s)\n",
                             key_next ? "the mouse" : "a key", key_next ? "a key" : "for the mouse",
                             next_ < events_.size() ? events_[next_].line : 0, wait_context());
                exit_program(4);
            }
        }
        now_ += idle_step_ms;
    }

    void delay(int ms) override {
        const uint64_t end = now_ + static_cast<uint64_t>(ms);
        // Waits and screenshots that fall due inside the delay happen at their own time, so a
        // script can picture a message that is shown only for the length of a delay.
        while (next_ < events_.size() && std::max(now_, ready_at_) <= end &&
               (events_[next_].kind == EventKind::wait || events_[next_].kind == EventKind::shot)) {
            now_ = std::max(now_, ready_at_);
            run_wait_or_shot(events_[next_]);
            delivered();
        }
        now_ = end;
        mouse_moved_this_step_ = false;
    }
    uint64_t now_ms() override { return now_; }
    void tone(int, int ms) override { now_ += static_cast<uint64_t>(ms); }
    void present() override {}
    std::string clipboard() override { return clipboard_; }
    void set_clipboard(const std::string& utf8) override { clipboard_ = utf8; }
    std::string selection() override { return selection_; }

private:
    void take_key_giving_mouse_event() {
        if (!head_ready() || !gives_keys(events_[next_].kind)) return;
        if (events_[next_].kind == EventKind::middle)
            middle_button();
        else
            wheel(events_[next_].a);
        delivered();
    }

    bool head_ready() const { return next_ < events_.size() && now_ >= ready_at_; }

    void delivered() {
        ++next_;
        mismatch_ms_ = 0;
    }

    void count_poll() {
        if (++polls_ >= polls_per_idle) idle();
    }

    // Waits, breaks and screenshots belong to no device: they happen as soon as the program
    // asks for input or idles.
    void run_free_events() {
        while (head_ready()) {
            const Event& e = events_[next_];
            if (e.kind == EventKind::brk) {
                request_break();
                delivered();
                return;
            }
            if (e.kind == EventKind::clipboard) {
                clipboard_ = e.file;
            } else if (e.kind == EventKind::selection) {
                selection_ = e.file;
            } else if (e.kind == EventKind::clipboard_file) {
                std::ofstream out(e.file, std::ios::binary | std::ios::trunc);
                out << clipboard_;
                if (!out.flush()) {
                    std::fprintf(stderr, "tarvinel: cannot write the clipboard to %s (line %d)\n",
                                 e.file.c_str(), e.line);
                    exit_program(2);
                }
            } else if (e.kind == EventKind::wait || e.kind == EventKind::shot) {
                run_wait_or_shot(e);
            } else {
                return;
            }
            delivered();
        }
    }

    void run_wait_or_shot(const Event& e) {
        if (e.kind == EventKind::wait) {
            ready_at_ = now_ + static_cast<uint64_t>(e.a);
        } else if (!write_png(e.file)) {
            std::fprintf(stderr, "tarvinel: cannot write the screenshot %s (line %d)\n",
                         e.file.c_str(), e.line);
            exit_program(2);
        }
    }

    std::vector<Event> events_;
    size_t next_ = 0;
    uint64_t now_ = 0;
    uint64_t ready_at_ = 0;
    uint64_t mismatch_ms_ = 0;
    long polls_ = 0;
    bool mouse_moved_this_step_ = false;
    bool mouse_present_ = true;
    std::string clipboard_;
    std::string selection_;
    MouseState mouse_{screen_width / 2, screen_height / 2, false, false};
};

}  // namespace

std::unique_ptr<Backend> make_headless_backend(const BackendOptions& options) {
    std::string text = options.script_text;
    std::string source = "script";
    if (!options.script_path.empty()) {
        std::ifstream in(options.script_path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "tarvinel: cannot read the script %s\n",
                         options.script_path.c_str());
            return nullptr;
        }
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
        source = options.script_path;
    }
    std::vector<Event> events;
    bool mouse = true;
    if (!parse_script(text, source, events, mouse)) return nullptr;
    return std::make_unique<HeadlessBackend>(std::move(events), mouse);
}

}  // namespace platform::detail
