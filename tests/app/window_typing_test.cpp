// Typing in the real window: characters come from the window system's text input and reach the
// program in code page 437. Runs the program on a virtual X display (Xvfb) and types with
// xdotool, as a user would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "common/program_run.h"

namespace {

constexpr size_t dest_line_0 = 549 + 1896;  // the first setup record's destination address

// A virtual X display on a free display number, for the life of the object.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // Xvfb writes the display number it took to descriptor 3.
            ::dup2(fds[1], 3);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten",
                     "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (pid_ > 0 && ::poll(&p, 1, 10000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    ~VirtualDisplay() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N", or empty when Xvfb could not start.
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// Starts the program in its window on the display, with dir as its program directory.
pid_t start_program(const std::string& display, const fs::path& dir) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("DISPLAY", display.c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("SDL_VIDEODRIVER");
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("TARVINEL_HOME", dir.c_str(), 1);
        // The window system's libraries (D-Bus, the GL driver) keep memory until the end; the
        // program's own leaks are looked for by the headless runs.
        const char* asan = std::getenv("ASAN_OPTIONS");
        ::setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
        const int out = ::open((dir / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::execl(TARVINEL_EXE, TARVINEL_EXE, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// The program's exit status, or -1 when it has not ended within the time (it is then ended).
int wait_for_exit(pid_t pid, int seconds) {
    for (int tenths = 0; tenths < seconds * 10; ++tenths) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

std::string field(const std::vector<uint8_t>& file, size_t offset) {
    std::string s;
    while (offset < file.size() && file[offset] != 0) s += static_cast<char>(file[offset++]);
    return s;
}

TEST(WindowTyping, AccentedLettersReachTheAddressInCodePage437) {
    VirtualDisplay display;
    if (display.name().empty()) GTEST_SKIP() << "Xvfb could not start";
    ProgramDir dir;
    const pid_t program = start_program(display.name(), dir.path());
    ASSERT_GT(program, 0);
    // Past the title screen, the destination entry: erase it, four lines, Esc, quit.
    const std::string keys =
        "export DISPLAY=" + display.name() +
        "; w=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tarvinel$' | head -1)"
        " && [ -n \"$w\" ]"
        " && xdotool windowfocus --sync \"$w\" mousemove --window \"$w\" 20 20"
        " && sleep 1 && xdotool key x && sleep 1"
        " && xdotool key d && sleep 0.5 && xdotool key Delete && sleep 0.3"
        " && xdotool type --delay 80 'Müller' && xdotool key Return && sleep 0.3"
        " && xdotool type --delay 80 'José' && xdotool key Return && sleep 0.3"
        // A German layout: AltGr with Q types "@", and is no Alt.
        " && setxkbmap de && sleep 0.5 && xdotool type a && xdotool key ISO_Level3_Shift+q"
        " && xdotool type b && xdotool key Return && sleep 0.3"
        // Alt with 1 3 0 on the numeric pad types code 130, as on a PC.
        " && xdotool keydown Alt_L key KP_1 KP_3 KP_0 keyup Alt_L && xdotool key Return"
        " && sleep 0.3"
        " && xdotool key Escape && sleep 0.5 && xdotool key q";
    const int typed = std::system(keys.c_str());
    const int status = wait_for_exit(program, 20);
    ASSERT_EQ(typed, 0) << "xdotool could not type into the window";
    ASSERT_EQ(status, 0) << dir.err();
    const std::vector<uint8_t> file = dir.read("TVL.OVL");
    ASSERT_EQ(file.size(), 52269u);
    EXPECT_EQ(field(file, dest_line_0), "M\x81ller");
    EXPECT_EQ(field(file, dest_line_0 + 40), "Jos\x82");
    EXPECT_EQ(field(file, dest_line_0 + 80), "a@b");
    EXPECT_EQ(field(file, dest_line_0 + 120), "\x82");
}

// The real window's clipboard and wheel: Ctrl+Insert copies the address to the desktop's
// clipboard, Shift+Insert pastes its first line back into a field (the rest cut off), and the
// wheel walks the main menu down to its last item, Quit, which Enter then chooses.
TEST(WindowTyping, ClipboardAndWheel) {
    VirtualDisplay display;
    if (display.name().empty()) GTEST_SKIP() << "Xvfb could not start";
    ProgramDir dir;
    const pid_t program = start_program(display.name(), dir.path());
    ASSERT_GT(program, 0);
    const std::string keys =
        "export DISPLAY=" + display.name() +
        "; w=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tarvinel$' | head -1)"
        " && [ -n \"$w\" ]"
        " && xdotool windowfocus --sync \"$w\" mousemove --window \"$w\" 20 20"
        " && sleep 1 && xdotool key x && sleep 1"
        " && xdotool key d && sleep 0.5 && xdotool key Delete && sleep 0.3"
        " && xdotool type --delay 50 'Ann' && xdotool key Return && sleep 0.3"
        " && xdotool type --delay 50 'Box 5' && xdotool key Return && sleep 0.3"
        " && xdotool key Return && sleep 0.5"
        " && xdotool key ctrl+Insert && sleep 0.3"
        " && xdotool key d && sleep 0.5 && xdotool key shift+Insert && sleep 0.5"
        " && xdotool key Return && sleep 0.3 && xdotool key Return && sleep 0.3"
        " && xdotool key Return && sleep 0.5"
        " && xdotool click --repeat 12 --delay 50 5 && sleep 0.5 && xdotool key Return";
    const int typed = std::system(keys.c_str());
    const int status = wait_for_exit(program, 20);
    ASSERT_EQ(typed, 0) << "xdotool could not type into the window";
    ASSERT_EQ(status, 0) << "the wheel did not reach Quit: " << dir.err();
    const std::vector<uint8_t> file = dir.read("TVL.OVL");
    ASSERT_EQ(file.size(), 52269u);
    EXPECT_EQ(field(file, dest_line_0), "AnnAnn");
    EXPECT_EQ(field(file, dest_line_0 + 40), "Box 5");
}

}  // namespace
