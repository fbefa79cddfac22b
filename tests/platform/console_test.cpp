// The console functions over a terminal: a pseudo-terminal stands in for the process's
// terminal while the standard output is pointed at it.
#include <gtest/gtest.h>

#include <windows.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Points the standard output at a stream for the life of the object.
class StdoutRedirect {
public:
    // Flushing first sends text already buffered in stdio to the old stream; after dup2 it would
    // land in the target.
    explicit StdoutRedirect(int target) {
        std::fflush(stdout);
        saved_ = ::dup(1);
        ::dup2(target, 1);
    }
    ~StdoutRedirect() {
        // What was printed during the redirection is flushed while descriptor 1 still points at
        // the target, and only then is the old stream put back.
        std::fflush(stdout);
        ::dup2(saved_, 1);
        ::close(saved_);
    }

private:
    // An owned duplicate of the original descriptor 1, closed once it has been restored.
    int saved_;
};

// A raw pseudo-terminal of 100 columns and 40 rows.
class Terminal {
public:
    Terminal() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        // An early return leaves slave_ at -1, so ready() reports the failure, and the destructor
        // still closes whatever was opened.
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
        // Raw mode turns off output processing, so the bytes read from the master are exactly
        // those written to the slave.
        termios mode{};
        ::tcgetattr(slave_, &mode);
        ::cfmakeraw(&mode);
        ::tcsetattr(slave_, TCSANOW, &mode);
        winsize size{};
        size.ws_col = 100;
        size.ws_row = 40;
        ::ioctl(master_, TIOCSWINSZ, &size);
    }
    ~Terminal() {
        if (slave_ >= 0) ::close(slave_);
        if (master_ >= 0) ::close(master_);
    }
    bool ready() const { return slave_ >= 0; }
    int slave() const { return slave_; }
    // Everything written to the terminal so far.
    std::string output() {
        std::string bytes;
        // The loop ends once 100 ms pass with nothing to read, so read() is not left blocking on
        // an idle terminal. Bytes are consumed: a second call returns only what came later.
        pollfd ready{master_, POLLIN, 0};
        while (::poll(&ready, 1, 100) == 1) {
            char buffer[256];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) break;
            bytes.append(buffer, static_cast<size_t>(n));
        }
        return bytes;
    }

private:
    int master_ = -1;
    int slave_ = -1;
};

}  // namespace

TEST(Console, WritesTextAndColoursToTheTerminal) {
    Terminal terminal;
    ASSERT_TRUE(terminal.ready());
    const HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
    ASSERT_NE(console, INVALID_HANDLE_VALUE);
    ASSERT_NE(console, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO before{}, after{};
    DWORD written = 0;
    BOOL gotInfo = FALSE, coloured = FALSE, wrote = FALSE, restored = FALSE;
    {
        // The handle was fetched before the redirection, so the calls must go by where descriptor
        // 1 points now. Results are kept in variables and checked after the block, which keeps the
        // test framework's own messages out of the captured bytes.
        StdoutRedirect redirect(terminal.slave());
        gotInfo = GetConsoleScreenBufferInfo(console, &before);
        // Bright red on blue.
        coloured = SetConsoleTextAttribute(console, FOREGROUND_RED | FOREGROUND_INTENSITY | BACKGROUND_BLUE);
        // The count is in UTF-16 units, 3 here, although the terminal receives 1 + 2 + 3 = 6 bytes
        // of UTF-8.
        wrote = WriteConsoleW(console, u"h\u00E9\u20AC", 3, &written, nullptr);
        GetConsoleScreenBufferInfo(console, &after);
        restored = SetConsoleTextAttribute(console, before.wAttributes);
    }
    ASSERT_TRUE(gotInfo);
    EXPECT_EQ(before.dwSize.X, 100);
    EXPECT_EQ(before.dwSize.Y, 40);
    // The window's edges are inclusive, so 100 columns end at 99 and 40 rows at 39.
    EXPECT_EQ(before.srWindow.Right, 99);
    EXPECT_EQ(before.srWindow.Bottom, 39);
    EXPECT_EQ(before.wAttributes, 7);
    EXPECT_TRUE(coloured);
    EXPECT_TRUE(wrote);
    EXPECT_EQ(written, 3u);
    // Red 0x04, intensity 0x08 and blue background 0x10 add up to 0x1C.
    EXPECT_EQ(after.wAttributes, 0x1C);
    EXPECT_TRUE(restored);
    // 91 is bright red and 44 a blue background, each set after a reset; going back to attribute 7
    // sends the reset alone.
    EXPECT_EQ(terminal.output(), "\x1b[0;91;44m" "h\xC3\xA9\xE2\x82\xAC" "\x1b[0m");
}

// A standard output that goes to a pipe is no console, as on Windows.
TEST(Console, ARedirectedStreamIsNoConsole) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    // Starting values are the opposite of the expected ones, so a call that leaves them alone
    // fails the test.
    DWORD written = 7;
    BOOL gotInfo = TRUE, coloured = TRUE, wrote = TRUE;
    DWORD error = 0;
    {
        StdoutRedirect redirect(pipeEnds[1]);
        gotInfo = GetConsoleScreenBufferInfo(console, &info);
        // Read at once, before the next failing call can replace the error.
        error = GetLastError();
        coloured = SetConsoleTextAttribute(console, 12);
        wrote = WriteConsoleW(console, u"x", 1, &written, nullptr);
    }
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    EXPECT_FALSE(gotInfo);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(coloured);
    EXPECT_FALSE(wrote);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(GetStdHandle(5), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(WriteConsoleW(nullptr, u"x", 1, &written, nullptr));
}
