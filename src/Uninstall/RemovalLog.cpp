#include "Uninstall/RemovalLog.h"

#include <atomic>

#include "Uninstall/UninstallInfo.h"

namespace Morv {

namespace {

// Written by whichever thread runs the removal, read by the dialog and the exit after it.
std::atomic<bool> remaining{false};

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
    logRemovalNote(Q7String(u"Remains after the removal: ") + item);
}

bool removalIncomplete() { return remaining.load(); }

void resetRemovalOutcome() { remaining.store(false); }

}  // namespace Morv
