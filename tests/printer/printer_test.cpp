#include "printer/printer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "common/printer_fixture.h"
#include "platform/backend.h"
#include "platform/disk.h"
#include "platform/input.h"

namespace {

using ChannelTest = PrinterTest;

TEST_F(ChannelTest, FileTargetAppendsTheExactBytes) {
    {
        auto f = platform::OutputFile::create(path("LPT1.OUT"));
        f->write("old", 3);
        ASSERT_TRUE(f->finish());
    }
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    for (int round = 0; round < 20; ++round) {  // more than one buffer full
        for (char c : all) printer_send_byte(static_cast<uint8_t>(c));
    }
    std::string expected = "old";
    for (int round = 0; round < 20; ++round) expected += all;
    EXPECT_EQ(output("LPT1.OUT"), expected);
}

TEST_F(ChannelTest, CommandsAndTextAtPositions) {
    struct Case {
        const char* what;
        int x;
        int y;
        const char* text;
        const char* expected;
        int commands;
    };
    const Case cases[] = {
        // 1: an empty text sends nothing, not even the cursor move
        {"empty text", 100, 200, "", "", 0},
        // 2: the cursor move, then the text
        {"text", 2036, 1781, "A123455B", "\x1b*p2036x1781YA123455B", 1},
        // 3: negative positions are written as they are
        {"negative", -5, 0, "x", "\x1b*p-5x0Yx", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = std::string(c.what) + ".OUT";
        point_port(1, file);
        const uint16_t before = printer_command_count;
        printer_text_at(c.x, c.y, c.text);
        EXPECT_EQ(printer_command_count - before, c.commands);
        const std::string out = output(file);
        EXPECT_EQ(out == "<missing>" ? "" : out, c.expected);
    }
    const uint16_t before = printer_command_count;
    printer_send_command("E");
    printer_send_text("abc");
    EXPECT_EQ(printer_command_count, before + 1);
    EXPECT_EQ(output("negative.OUT"),
              "\x1b*p-5x0Yx\x1b"
              "Eabc");
}

TEST_F(ChannelTest, PortIsReadForEveryByte) {
    setup.printer_port = 0;
    printer_send_text("to one");
    setup.printer_port = 2;
    printer_send_text("to three");
    EXPECT_EQ(output("LPT1.OUT"), "to one");
    EXPECT_EQ(output("LPT3.OUT"), "to three");
}

TEST_F(ChannelTest, ChangedTargetRedirectsTheNextSend) {
    printer_send_text("first");
    point_port(1, "other.OUT");
    printer_send_text("second");
    EXPECT_EQ(output("LPT1.OUT"), "first");
    EXPECT_EQ(output("other.OUT"), "second");
}

TEST_F(ChannelTest, UnsetPortWritesItsFileInTheProgramDirectory) {
    ::setenv("TARVINEL_HOME", dir_.c_str(), 1);
    platform::init_program_directory("tarvinel");
    ::unsetenv("TARVINEL_HOME");
    ::unsetenv("TARVINEL_LPT2");
    setup.printer_port = 1;
    printer_send_text("default");
    EXPECT_EQ(output("LPT2.PCL"), "default");
}

TEST_F(ChannelTest, ReadinessByTarget) {
    // A port that nothing listens on: bound, never listening, so connections are refused.
    const int closed = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(closed, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ::getsockname(closed, reinterpret_cast<sockaddr*>(&a), &len);
    const std::string refused = "socket://127.0.0.1:" + std::to_string(ntohs(a.sin_port));

    const std::string busy = " PRINTER BUSY OR OFFLINE - JOB CANCELLED ";
    struct Case {
        const char* what;
        std::string target;
        bool ready;
        std::string message;  // what the check shows when the port is not ready
    };
    const Case cases[] = {
        {"1: a file that can be opened", path("ok.OUT"), true, ""},
        // A file that cannot be written is no printer's trouble: the file and the cause.
        {"2: a file in a missing directory", path("missing/x.OUT"), false,
         " ERROR: CAN'T WRITE ...essByTarget/missing/x.OUT.. ITS FOLDER IS GONE "},
        {"3: none, always busy", "none", false, busy},
        {"4: a refused connection", refused, false, busy},
        {"5: a bad network address", "socket://", false, busy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_port(1, c.target);
        shown_messages().clear();
        setup.text_colour = 3;
        setup.text_background_colour = 6;
        ui_style.text_colour = 3;
        ui_style.window_colour = 6;
        EXPECT_EQ(printer_ready_check(), c.ready);
        if (c.ready) {
            EXPECT_TRUE(shown_messages().empty());
        } else {
            ASSERT_EQ(shown_messages().size(), 1u);
            EXPECT_EQ(shown_messages()[0], c.message);
        }
        // The setup's colours are back after the message.
        EXPECT_EQ(ui_style.text_colour, 3);
        EXPECT_EQ(ui_style.window_colour, 6);
    }
    ::close(closed);
}

TEST_F(ChannelTest, SocketTargetReceivesTheExactBytes) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    std::string received;
    std::thread printer([&] {
        const int c = ::accept(listener, nullptr, nullptr);
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(c, buffer, sizeof buffer)) > 0) received.append(buffer, n);
        ::close(c);
    });
    set_port(1, "socket://127.0.0.1:" + std::to_string(ntohs(a.sin_port)));
    std::string sent;
    for (int i = 0; i < 10000; ++i) sent += static_cast<char>((i * 7) & 0xFF);
    ASSERT_TRUE(printer_ready_check());
    for (char c : sent) printer_send_byte(static_cast<uint8_t>(c));
    platform::printer_close_all();  // the connection ends with the job
    printer.join();
    ::close(listener);
    EXPECT_EQ(received, sent);
}

// The printer takes nothing for a while in the middle of the job, then everything: every
// byte arrives once, in order.
TEST_F(ChannelTest, BytesSentWhileThePortIsBusyArriveOnce) {
    const std::string fifo = path("busy");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ::fcntl(reader, F_SETPIPE_SZ, 4096);
    set_port(1, fifo);
    std::string sent;
    for (int i = 0; i < 30000; ++i) sent += static_cast<char>((i * 13 + i / 256) & 0xFF);
    std::string received;
    std::atomic<bool> done{false};
    std::thread printer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // busy: takes nothing
        char buffer[1000];
        for (;;) {
            const ssize_t n = ::read(reader, buffer, sizeof buffer);
            if (n > 0)
                received.append(buffer, static_cast<size_t>(n));
            else if (done)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    printer_set_unattended(10000);
    ASSERT_TRUE(printer_ready_check());
    for (char c : sent) printer_send_byte(static_cast<uint8_t>(c));
    const bool taken = printer_end_job();
    printer_set_unattended(0);
    done = true;
    printer.join();
    ::close(reader);
    EXPECT_TRUE(taken);
    EXPECT_EQ(received.size(), sent.size());
    EXPECT_TRUE(received == sent);
}

TEST_F(ChannelTest, UnattendedJobGivesUpOnAPrinterThatTakesNothing) {
    const std::string fifo = path("stuck");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // never read
    ASSERT_GE(reader, 0);
    set_port(1, fifo);
    printer_resources_loaded = 4;
    printer_set_unattended(200);
    ASSERT_TRUE(printer_ready_check());
    int sent = 0;
    try {
        for (; sent < 1'000'000; ++sent) printer_send_byte('x');
    } catch (const platform::BreakRequested&) {
    }
    printer_set_unattended(0);
    ::close(reader);
    EXPECT_LT(sent, 1'000'000);
    ASSERT_EQ(shown_messages().size(), 1u);
    EXPECT_EQ(shown_messages()[0], " PRINTER BUSY OR OFFLINE - JOB CANCELLED ");
    EXPECT_EQ(printer_resources_loaded, 0);
}

TEST_F(ChannelTest, CaptureKeepsEveryByteFromThePortAndLeavesTheCountsAsTheyWere) {
    struct Case {
        const char* what;
        const char* port;  // where LPT1 leads meanwhile
        bool breaks;       // the capture is left by Ctrl-Break
        bool nested;       // a second capture inside the first
    };
    const Case cases[] = {
        {"1: a port that takes bytes", "ONE.OUT", false, false},
        {"2: a port that is always busy", "none", false, false},
        {"3: left by Ctrl-Break", "THREE.OUT", true, false},
        {"4: a capture inside a capture", "FOUR.OUT", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_port(1, std::string(c.port) == "none" ? "none" : path(c.port));
        printer_command_count = 7;
        printer_resources_loaded = 3;
        shown_messages().clear();
        std::vector<uint8_t> outer_bytes, inner_bytes;
        try {
            PrinterCapture capture;
            EXPECT_EQ(printer_resources_loaded, 0);  // taken to hold nothing
            EXPECT_TRUE(printer_ready_check());
            printer_send_command("E");
            if (c.nested) {
                PrinterCapture inner;
                printer_text_at(5, 6, "IN");
                printer_resources_loaded = 1;
                inner_bytes = inner.take();
            }
            printer_send_text("AB");
            printer_send_byte(0);
            EXPECT_TRUE(printer_end_job());
            outer_bytes = capture.bytes();
            if (c.breaks) throw platform::BreakRequested{};
        } catch (const platform::BreakRequested&) {
            EXPECT_TRUE(c.breaks);
        }
        const std::vector<uint8_t> expected = {27, 'E', 'A', 'B', 0};
        EXPECT_EQ(outer_bytes, expected);
        if (c.nested) {
            const std::string in(inner_bytes.begin(), inner_bytes.end());
            EXPECT_EQ(in, "\x1b*p5x6YIN");
        }
        EXPECT_EQ(printer_command_count, 7);
        EXPECT_EQ(printer_resources_loaded, 3);
        EXPECT_TRUE(shown_messages().empty());
        if (std::string(c.port) != "none") {
            EXPECT_EQ(output(c.port), "<missing>");  // the port was never opened
            // Afterwards bytes go to the port again.
            printer_send_text("Z");
            EXPECT_EQ(output(c.port), "Z");
        }
    }
}

TEST_F(ChannelTest, EscAbandonsABlockedSend) {
    platform::BackendOptions options;
    options.headless = true;
    options.script_text = "key Esc\n";
    ASSERT_TRUE(platform::open_display(options));
    set_port(1, "none");
    printer_resources_loaded = 3;
    EXPECT_THROW(printer_send_byte('x'), platform::BreakRequested);
    platform::close_display();
    ASSERT_EQ(shown_messages().size(), 1u);
    EXPECT_EQ(shown_messages()[0], " PRINTER NOT READY - PRINTING STOPPED ");
    EXPECT_EQ(printer_resources_loaded, 0);  // the next job starts the printer afresh
}

}  // namespace
