#include "Uninstall/RemovalLog.h"

#include "Uninstall/UninstallInfo.h"

namespace Morv {

void logRemovalNote(const Q7String& text) {
    if (InstallFileLog* log = InstallFileLog::instance()) log->print(text);
}

void logRemovalFailure(const Q7String& what, const Q7String& target, DWORD error) {
    // Joined, not formatted: a formatted piece is cut at 255 units, and paths can be longer.
    Q7String line = what + u" failed: " + target;
    line.appendFormat(u" (Windows error %u)", static_cast<unsigned>(error));
    logRemovalNote(line);
}

}  // namespace Morv
