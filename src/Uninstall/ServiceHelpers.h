// Creating, configuring, starting, stopping, deleting and probing Windows services. Every
// function keeps no state and answers 0 or the Windows error code (fixed codes: 2 missing,
// 5 not in the wanted state after the wait, 258 gave up waiting).
#pragma once

#include <windows.h>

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

}  // namespace Morv
