// Forking a test process safely.
#include "wsi/testkit_fork.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <thread>

#include "wsi/testkit.h"

namespace wsi::testkit {

namespace {

size_t threadsOfThisProcess() {
    std::error_code ec;
    size_t count = 0;
    for (std::filesystem::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec))
        ++count;
    return ec ? size_t{1} : count;  // a process without /proc cannot tell: it forks
}

// The threads of a process none of whose own threads is left. ThreadSanitizer starts a thread
// of its own together with the first thread the program makes (before that one) and keeps it
// to the end; it takes no program lock. A thread of the program, leaving or not, comes on top
// of it, so a third thread is still waited for there.
#if defined(__SANITIZE_THREAD__)
constexpr size_t threadsWhenAlone = 2;
#else
constexpr size_t threadsWhenAlone = 1;
#endif

}  // namespace

pid_t forkAlone() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (threadsOfThisProcess() > threadsWhenAlone) {
        if (std::chrono::steady_clock::now() >= end) {
            errno = EBUSY;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return ::fork();
}

ForkedProgram::ForkedProgram(bool elevated, const std::function<void(ForkedProgram&)>& work) {
    if (::pipe(toChild_) != 0 || ::pipe(fromChild_) != 0) return;
    pid_ = forkAlone();
    // Each side keeps only its own ends, so that either sees the other's end as the pipe's.
    const int unused[2] = {pid_ == 0 ? toChild_[1] : toChild_[0], pid_ == 0 ? fromChild_[0] : fromChild_[1]};
    for (const int fd : unused) ::close(fd);
    if (pid_ == 0) {
        toChild_[1] = fromChild_[0] = -1;
        child_ = true;
        runElevated(elevated);
        work(*this);
        std::_Exit(0);
    }
}

ForkedProgram::~ForkedProgram() {
    if (pid_ > 0) {
        // The end of the pipe is its last line: a write could find the process already gone.
        ::close(toChild_[1]);
        toChild_[1] = -1;
        ::waitpid(pid_, nullptr, 0);
    }
    for (const int fd : {toChild_[1], fromChild_[0]})
        if (fd >= 0) ::close(fd);
}

void ForkedProgram::send(const std::string& line) {
    const std::string text = line + "\n";
    (void)!::write(child_ ? fromChild_[1] : toChild_[1], text.data(), text.size());
}

std::string ForkedProgram::receive() {
    std::string line;
    char c = 0;
    while (::read(child_ ? toChild_[0] : fromChild_[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    return line;
}

}  // namespace wsi::testkit
