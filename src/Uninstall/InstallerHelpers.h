// Removing an installed product by its upgrade code, and the runtime installers of the
// install side.
#pragma once

#include <windows.h>

#include <string>

#include "Uninstall/FileSystemHelpers.h"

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

// Whether a runtime installer's exit code leaves the runtime installed: success, success with
// a restart to come (asked for or begun), or the same or a newer version already there.
bool runtimeInstalled(DWORD exitCode);

// An installer with the files it needs (its folder's plain files and folders, links left out),
// copied from wherever the media lie into a fresh work folder that only the system and the
// administrators may change, and checked there (mayRunElevated) before anything runs it: the
// media's own place, and any later change of it, never reaches the elevated run. The folder
// goes when the copy ends.
class InstallerCopy {
public:
    // Copies the folder's tree into <work folder>\<name> (into the work folder itself when the
    // name is empty).
    InstallerCopy(const std::u16string& folder, const std::u16string& name = {});
    InstallerCopy(const InstallerCopy&) = delete;
    InstallerCopy& operator=(const InstallerCopy&) = delete;

    // Whether the copy is whole and the given file of it may run elevated; what failed goes to
    // the install log.
    bool holds(const std::u16string& file) const;
    // The work folder, and the folder the tree was copied to.
    const std::u16string& workFolder() const { return work_.path(); }
    const std::u16string& folder() const { return folder_; }

private:
    TempFolder work_;
    std::u16string source_;
    std::u16string folder_;
    bool whole_ = false;
};

// Runs "<folder>\<installer>" from its copy (InstallerCopy): it unpacks itself into a second
// fresh work folder in the drive's root and there runs the system's msiexec on the package,
// both named by their full paths; waits for it. The work folders are created with a list that
// lets in only the system and the administrators. True when the installer was started. A
// copy that cannot be made or checked, and a work folder that cannot be made, are refused.
bool installVcredist2005(LPCWSTR folder, LPCWSTR installerFile, WORD showCommand, DWORD* exitCode);
// Runs "<folder>\<installer>" from its copy (InstallerCopy) quietly without restart and waits
// for it; true when started.
bool runRuntimeInstaller(LPCWSTR folder, LPCWSTR installerFile, WORD showCommand, DWORD* exitCode);

}  // namespace Morv
