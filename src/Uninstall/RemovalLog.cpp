#include "Uninstall/RemovalLog.h"

#include <atomic>
#include <mutex>
#include <set>

#include "Uninstall/UninstallInfo.h"

namespace Morv {

namespace {

// Written by whichever thread runs the removal, read by the dialog and the exit after it.
std::atomic<bool> remaining{false};
// The items already named: a step and the check after the removal may find the same one.
std::mutex namedLock;
std::set<Q7String> named;

}  // namespace

void logRemovalNote(const Q7String& text) {
    if (InstallFileLog* log = InstallFileLog::instance()) log->print(text);
}

void logRemovalFailure(const Q7String& what, const Q7String& target, DWORD error) {
    // Joined, not formatted: a formatted piece is cut at 255 units, and paths can be longer.
    Q7String line = what + u" failed: " + target;
    line.appendFormat(u" (Windows error %u)", static_cast<unsigned>(error));
    logRemovalNote(line);
}

void logRemainingItem(const Q7String& item) {
    remaining.store(true);
    {
        const std::lock_guard<std::mutex> guard(namedLock);
        if (!named.insert(item).second) return;
    }
    logRemovalNote(Q7String(u"Remains after the removal: ") + item);
}

bool removalIncomplete() { return remaining.load(); }

void resetRemovalOutcome() {
    remaining.store(false);
    const std::lock_guard<std::mutex> guard(namedLock);
    named.clear();
}

}  // namespace Morv
