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

// Whether the installer may run with this process's administrator rights: only the system and
// the administrators can change it, its folder, the links on its way and everything in its
// folder's tree, which it may load or install (othersThanAdministratorsCanChangeProgram of
// each). When others can, the install log says so and the installer is not run.
bool mayRunElevated(const std::u16string& installer);

// Runs "<folder>\<installer>", which unpacks itself into a fresh work folder in the drive's
// root and there runs the system's msiexec on the package, both named by their full paths;
// waits for it. The work folder is created with a list that lets in only the system and the
// administrators, so nobody else can put a program or package in it. True when the installer
// was started. A command line above 259 characters, an installer that others than the
// administrators may change (mayRunElevated) and a work folder that cannot be made are refused.
bool installVcredist2005(LPCWSTR folder, LPCWSTR installerFile, WORD showCommand, DWORD* exitCode);
// Runs "<folder>\<installer>" quietly without restart and waits for it; true when started. An
// installer that others than the administrators may change is not run (mayRunElevated).
bool runRuntimeInstaller(LPCWSTR folder, LPCWSTR installerFile, WORD showCommand, DWORD* exitCode);

}  // namespace Morv
