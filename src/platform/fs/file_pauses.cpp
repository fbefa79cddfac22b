// The test kit's watches on file calls (see file_pauses.h).
#include "wsi/file_pauses.h"

#include <fnmatch.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "wsi/machine.h"
#include "wsi/path.h"

namespace wsi {

namespace {

// Counts file calls by kind and leaf name, and can hold a matching call until it is let go. The
// noteFileCall forms reduce a name or descriptor to its leaf, and note counts it in the watches it
// matches. A test thread waits for the count with watchedFileCalls, then frees the held call
// through releaseFileCall or unwatchFileCall. One lock guards the table, and one condition
// variable wakes both sides.
struct Watch {
    PausedCall call;
    std::string pattern;
    bool pause;
    bool released = false;
    int calls = 0;
};

std::mutex watchesLock;
std::condition_variable watchesChanged;
std::map<int, Watch> watches;
// Starts at 1 because note uses 0 for "no watch pauses this call".
int nextWatch = 1;
// Lets noteFileCall return without the lock or any name work while no watch exists.
std::atomic<bool> anyWatch{false};

void note(PausedCall call, const std::string& leaf) {
    std::unique_lock<std::mutex> held(watchesLock);
    int pausedBy = 0;
    for (auto& [number, watch] : watches) {
        if (watch.call != call || ::fnmatch(watch.pattern.c_str(), leaf.c_str(), 0) != 0) continue;
        ++watch.calls;
        // Only a watch's first call is held; later ones are just counted. If several watches would
        // hold it, the lowest number does.
        if (watch.pause && !watch.released && watch.calls == 1 && pausedBy == 0) pausedBy = number;
    }
    watchesChanged.notify_all();
    if (pausedBy == 0) return;
    // Waiting gives up the lock, so the watch may be erased meanwhile; it is looked up again by
    // number on each wake. There is no timeout.
    watchesChanged.wait(held, [&] {
        const auto found = watches.find(pausedBy);
        return found == watches.end() || found->second.released;
    });
}

}  // namespace

int watchFileCall(PausedCall call, const std::string& namePattern, bool pause) {
    std::lock_guard<std::mutex> held(watchesLock);
    const int number = nextWatch++;
    watches.emplace(number, Watch{call, namePattern, pause});
    anyWatch.store(true);
    return number;
}

// Returns the count at the end of the wait, which is below the one asked for after a timeout. An
// unknown watch counts as 0.
int watchedFileCalls(int watch, int count, int timeoutMs) {
    std::unique_lock<std::mutex> held(watchesLock);
    const auto calls = [&] {
        const auto found = watches.find(watch);
        return found == watches.end() ? 0 : found->second.calls;
    };
    watchesChanged.wait_for(held, std::chrono::milliseconds(timeoutMs), [&] { return calls() >= count; });
    return calls();
}

// The release lasts: given before the first call, it keeps that call from pausing at all.
void releaseFileCall(int watch) {
    std::lock_guard<std::mutex> held(watchesLock);
    const auto found = watches.find(watch);
    if (found != watches.end()) found->second.released = true;
    watchesChanged.notify_all();
}

void unwatchFileCall(int watch) {
    std::lock_guard<std::mutex> held(watchesLock);
    watches.erase(watch);
    anyWatch.store(!watches.empty());
    watchesChanged.notify_all();
}

void noteFileCall(PausedCall call, std::u16string_view windowsName) {
    if (!anyWatch.load()) return;
    const size_t cut = windowsName.find_last_of(u"\\/");
    note(call, toUtf8(cut == std::u16string_view::npos ? windowsName : windowsName.substr(cut + 1)));
}

void noteFileCall(PausedCall call, int fd) {
    if (!anyWatch.load()) return;
    const std::string path = pathOfFd(fd);
    // Without a slash, find_last_of gives npos, and adding 1 wraps to 0, so the whole text is the
    // leaf.
    note(call, path.substr(path.find_last_of('/') + 1));
}

}  // namespace wsi
