// Removing an installed product by its upgrade code, and the runtime installers of the
// install side.
#pragma once

#include <windows.h>

namespace Morv {

// Removes the first installed product related to the upgrade code with msiexec and waits
// for it; true in every case.
bool uninstallMsiProduct(LPCWSTR upgradeCode);

// The exit code with which a runtime installer asks for a restart (the caller notes it
// instead of failing).
constexpr DWORD kRebootRequiredExitCode = ERROR_SUCCESS_REBOOT_REQUIRED;

// Runs "<folder>\<installer>" unpacked into a fresh work folder in the drive's root, and
// waits for it; true when it was started. A command line above 259 characters is refused.
bool installVcredist2005(LPCWSTR folder, LPCWSTR installerFile, WORD showCommand, DWORD* exitCode);
// Runs "<folder>\<installer>" quietly without restart and waits for it; true when started.
bool runRuntimeInstaller(LPCWSTR folder, LPCWSTR installerFile, WORD showCommand, DWORD* exitCode);

}  // namespace Morv
