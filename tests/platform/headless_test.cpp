// Headless runs: scripted events reach the device that asks for them, in order, on a virtual
// clock; the program ends with status 3 or 4 when the script cannot go on; screenshots repeat.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/program_run.h"
#include "platform/backend.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "ui/graphics.h"

using namespace platform;

namespace {

void open_headless(const std::string& script) {
    close_display();
    BackendOptions options;
    options.headless = true;
    options.script_text = script;
    ASSERT_TRUE(open_display(options));
}

std::vector<uint8_t> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(Headless, EachEventGoesToTheDeviceThatAsksForIt) {
    open_headless("key a\nmove 7 8\npress\nkey b\nrelease\n");
    MouseState m = mouse_read();
    EXPECT_EQ(m.x, screen_width / 2) << "a loop watching the mouse does not swallow the key";
    ASSERT_TRUE(key_waiting());
    EXPECT_EQ(read_key(), 0x1E61);
    EXPECT_FALSE(key_waiting()) << "the next event is the mouse's";
    m = mouse_read();
    EXPECT_EQ(m.x, 7);
    EXPECT_EQ(m.y, 8);
    EXPECT_FALSE(m.left);
    EXPECT_FALSE(mouse_read().left)
        << "one mouse event per idle step: both readings of a poll agree";
    idle();
    EXPECT_TRUE(mouse_read().left);
    idle();
    EXPECT_TRUE(mouse_read().left) << "held while the key waits";
    EXPECT_EQ(read_key(), 0x3062);
    idle();
    EXPECT_FALSE(mouse_read().left);
}

TEST(Headless, WaitLetsVirtualTimePassBeforeTheNextEvent) {
    open_headless("key a\nwait 500\nkey b\n");
    EXPECT_EQ(read_key(), 0x1E61);
    const uint64_t start = now_ms();
    EXPECT_FALSE(key_waiting());
    EXPECT_EQ(read_key(), 0x3062);
    const uint64_t waited = now_ms() - start;
    EXPECT_GE(waited, 500u);
    EXPECT_LE(waited, 520u);
    const uint64_t before = now_ms();
    delay(3000);
    EXPECT_EQ(now_ms() - before, 3000u) << "delay advances the virtual clock at once";
}

TEST(Headless, ShotsThatFallDueInsideADelayAreTakenAtTheirTime) {
    char pattern[] = "/tmp/tarvinel-delay-XXXXXX";
    const fs::path dir = mkdtemp(pattern);
    const std::string a = (dir / "a.png").string(), b = (dir / "b.png").string();
    open_headless("wait 400\nshot " + a + "\nwait 200\nshot " + b + "\nbreak\nkey x\n");
    put_pixel(0, 0, RED);
    delay(500);  // a.png at 400 ms; b.png falls due after this delay
    EXPECT_EQ(now_ms(), 500u);
    EXPECT_TRUE(fs::exists(a));
    EXPECT_FALSE(fs::exists(b));
    put_pixel(0, 0, BLUE);
    delay(1000);  // b.png at 600 ms; the break waits for an input call
    EXPECT_EQ(now_ms(), 1500u);
    const Shot during_first = read_shot(a), during_second = read_shot(b);
    ASSERT_EQ(during_first.width, 640);
    ASSERT_EQ(during_second.width, 640);
    EXPECT_EQ(during_first.at(0, 0), 0xAA0000u);
    EXPECT_EQ(during_second.at(0, 0), 0x0000AAu);
    EXPECT_THROW(key_waiting(), BreakRequested);
    EXPECT_EQ(read_key(), 0x2D78);
    fs::remove_all(dir);
}

TEST(Headless, BreakIsRaisedAtTheNextInputCall) {
    open_headless("break\nkey a\n");
    EXPECT_THROW(key_waiting(), BreakRequested);
    EXPECT_EQ(read_key(), 0x1E61);
}

TEST(Headless, IgnoredBreaksDoNothing) {
    open_headless("break\nkey a\nbreak\nkey b\n");
    ignore_breaks(true);
    EXPECT_NO_THROW(EXPECT_EQ(read_key(), 0x1E61));
    EXPECT_NO_THROW(EXPECT_TRUE(key_waiting())) << "the ignored break kept the key behind it";
    ignore_breaks(false);
    EXPECT_EQ(read_key(), 0x3062);
}

TEST(Headless, ARunWithoutAMouseAnswersNoMouse) {
    open_headless("key a\n");
    EXPECT_TRUE(mouse_present());
    open_headless("mouse none\nkey a\n");
    EXPECT_FALSE(mouse_present());
    EXPECT_FALSE(mouse_read().left);
    EXPECT_EQ(read_key(), 0x1E61) << "the keys still come";
}

TEST(Headless, ScriptLinesThatCannotBeUnderstoodAreRefused) {
    const char* bad[] = {"key Enterr\n",
                         "move 640 10\n",
                         "click 5\n",
                         "wait -1\n",
                         "jump 1 2\n",
                         "press middle\n",
                         "mouse\n",
                         "mouse some\n",
                         "mouse none\nkey a\nrclick\n",
                         "click 5 5\nmouse none\n",
                         "wheel\n",
                         "wheel left\n",
                         "wheel up 0\n",
                         "wheel down 101\n",
                         "wheel up two\n",
                         "mclick 5 5\n",
                         "clipboard-file\n",
                         "mouse none\nwheel up\n",
                         "mclick\nmouse none\n"};
    for (const char* script : bad) {
        close_display();
        BackendOptions options;
        options.headless = true;
        options.script_text = script;
        EXPECT_FALSE(open_display(options)) << script;
    }
}

namespace {
int copies = 0;
void count_copy() { ++copies; }
}  // namespace

TEST(Headless, WheelClipboardAndCopyLines) {
    open_headless(
        "wheel up 2\nwheel down\nclipboard A\\tB\\n\\\\ é\nselection S\\tT\nkey Ctrl-Insert\n"
        "key a\n");
    set_copy_handler(count_copy);
    copies = 0;
    EXPECT_EQ(read_key(), 0x4800);
    EXPECT_EQ(read_key(), 0x4800);
    EXPECT_EQ(read_key(), 0x5000);
    EXPECT_EQ(read_key(), 0x1E61) << "Ctrl+Insert is no key";
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(clipboard_text(), "A\tB\n\\ \xC3\xA9");
    EXPECT_EQ(selection_text(), "S\tT") << "the selection is apart from the clipboard";
    set_clipboard_text("typed");
    EXPECT_EQ(clipboard_text(), "typed");
    EXPECT_EQ(selection_text(), "S\tT");
    set_copy_handler(nullptr);
}

using HeadlessDeath = ::testing::Test;

TEST(HeadlessDeath, UsedUpScriptEndsWithStatus3AndSaysWhere) {
    EXPECT_EXIT(
        {
            open_headless("key a\n");
            set_wait_context("the test's key loop");
            for (;;) read_key();
        },
        ::testing::ExitedWithCode(3), "the test's key loop");
}

TEST(HeadlessDeath, WaitingForTheOtherDeviceEndsWithStatus4AfterTenMinutes) {
    EXPECT_EXIT(
        {
            open_headless("key a\n");
            const uint64_t start = now_ms();
            for (;;) {
                mouse_read();
                idle();
                if (now_ms() - start > 11 * 60 * 1000) std::exit(9);
            }
        },
        ::testing::ExitedWithCode(4), "10 minutes");
}

TEST(HeadlessRun, TheSameScriptGivesTheSamePicture) {
    ProgramDir first, second;
    const std::string script = "# the main screen\nwait 100\nkey x\nwait 100\nshot d.png\nkey q\n";
    ASSERT_EQ(first.run(script), 0) << first.err();
    ASSERT_EQ(second.run(script), 0) << second.err();
    auto png = read_bytes(first.path() / "d.png");
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png, read_bytes(second.path() / "d.png")) << "the same script gives the same bytes";
}

TEST(HeadlessRun, StatusesForAUsedUpScriptAndABadOne) {
    ProgramDir dir;
    EXPECT_EQ(dir.run("shot a.png\n"), 3);
    EXPECT_NE(dir.err().find("title screen"), std::string::npos) << dir.err();
    EXPECT_TRUE(fs::exists(dir.path() / "a.png"));
    EXPECT_EQ(dir.run("key\n"), 2);
    EXPECT_NE(dir.err().find("line 1"), std::string::npos) << dir.err();
    EXPECT_EQ(dir.run("wait 100\nclick 3 4\nkey q\n"), 0) << "a click ends the wait as a key does";
}
