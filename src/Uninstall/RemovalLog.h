// The uninstaller's one log helper. Failed removal steps and what the removal leaves of the
// suite go to the uninstall log with the path or registry key and the Windows error; what
// remains also makes the run incomplete, which the completion dialog and the exit code show.
#pragma once

#include <windows.h>

#include <cstdint>

#include "Q7Foundation/Q7String.h"

namespace Morv {

// The exit code of a removal that left part of the suite behind (the installer's "fatal error
// during installation", which management tools read as a failed removal).
constexpr int32_t kRemovalIncompleteExitCode = 1603;

// Any line of the uninstaller for the uninstall log, when it runs.
void logRemovalNote(const Q7String& text);
// "<what> failed: <target> (Windows error <error>)" in the uninstall log, when it runs.
void logRemovalFailure(const Q7String& what, const Q7String& target, DWORD error);
// "Remains after the removal: <item>" in the uninstall log, once for each item; the run is
// incomplete from here on.
void logRemainingItem(const Q7String& item);

// Whether anything of the suite was found remaining since the last reset.
bool removalIncomplete();
// Starts the account of one removal afresh.
void resetRemovalOutcome();

}  // namespace Morv
