// Forking a test process safely.
#include "wsi/testkit_fork.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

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

}  // namespace wsi::testkit
