// Creating, configuring, starting, stopping, deleting and probing Windows services. Every
// function keeps no state and answers 0 or the Windows error code (fixed codes: 2 missing,
// 5 not in the wanted state after the wait, 258 gave up waiting).
#pragma once

#include <windows.h>

#include <string>

namespace Morv {

// How long stopService waits before it also ends the service's program by name, that
// program's time-out, and how long it waits in all before it gives up with 258.
constexpr DWORD kServiceForcedStopAfterMs = 180000;
constexpr DWORD kServiceProgramEndTimeoutMs = 60000;
constexpr DWORD kServiceStopGiveUpAfterMs = 600000;

DWORD createService(LPCWSTR serviceName, LPCWSTR programPath, bool restartOnFailure, LPCWSTR description,
                    LPCWSTR dependencies, bool delayedStart);
DWORD configureService(LPCWSTR serviceName, LPCWSTR description, LPCWSTR dependencies, LPCWSTR programPath);
DWORD startService(LPCWSTR serviceName);
DWORD stopService(LPCWSTR serviceName);
DWORD deleteService(LPCWSTR serviceName);
bool serviceExists(LPCWSTR serviceName);
// The program a service runs, from its registered command line as the service manager reads
// it (an expandable value expanded as the 64-bit manager expands it, quotes and arguments
// taken off, the "\??\" form in its drive form); empty when the service or its command line
// cannot be read.
std::u16string serviceProgramPath(LPCWSTR serviceName);
// Whether the service's registration is for a program below the folder: the program Windows
// runs for it, or the one its command line is written for, lies there. Only then is it the
// suite's to stop or delete (another vendor's service may carry a name the suite uses).
bool serviceRegisteredBelow(LPCWSTR serviceName, const std::u16string& folder);

}  // namespace Morv
