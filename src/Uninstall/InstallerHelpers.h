// Removing an installed product by its upgrade code, and the runtime installers of the
// install side.
#pragma once

#include <windows.h>

#include <string>

namespace Morv {

// What became of the removal of an installed product.
struct MsiRemoval {
    std::u16string productCode;  // empty when nothing related was installed
    DWORD startError = 0;        // msiexec could not be started
    DWORD exitCode = 0;          // msiexec's answer
    bool remains = false;        // the product is still installed afterwards
};

// Removes the first installed product related to the upgrade code with msiexec and waits
// for it; true in every case. msiexec is run by its full path in the system folder, so no
// program of that name in the current folder or beside the uninstaller can stand in for it.
bool uninstallMsiProduct(LPCWSTR upgradeCode, MsiRemoval* removal = nullptr);

// The exit code with which a runtime installer asks for a restart (the caller notes it
// instead of failing).
constexpr DWORD kRebootRequiredExitCode = ERROR_SUCCESS_REBOOT_REQUIRED;

// Runs "<folder>\<installer>" unpacked into a fresh work folder in the drive's root, and
// waits for it; true when it was started. A command line above 259 characters is refused.
bool installVcredist2005(LPCWSTR folder, LPCWSTR installerFile, WORD showCommand, DWORD* exitCode);
// Runs "<folder>\<installer>" quietly without restart and waits for it; true when started.
bool runRuntimeInstaller(LPCWSTR folder, LPCWSTR installerFile, WORD showCommand, DWORD* exitCode);

}  // namespace Morv
