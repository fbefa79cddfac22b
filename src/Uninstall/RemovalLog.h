// Failed removal steps go to the uninstall log: the exit code does not show them, so the log
// must, with the path or registry key and the Windows error.
#pragma once

#include <windows.h>

#include "Q7Foundation/Q7String.h"

namespace Morv {

// "<what> failed: <target> (Windows error <error>)" in the uninstall log, when it runs.
void logRemovalFailure(const Q7String& what, const Q7String& target, DWORD error);
// Any other line of the removal for the uninstall log, when it runs.
void logRemovalNote(const Q7String& text);

}  // namespace Morv
