// Installing one program package from its Windows Installer package without the installer's
// own windows: UI level "none", the installer's messages through an external handler, a log
// beside the install folder; an installed version is removed first or repaired.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "Uninstall/InstallerHelpers.h"

namespace Morv {

// What an installer with a progress bar implements; this program attaches none.
class InstallProgressListener {
public:
    virtual ~InstallProgressListener() = default;
    virtual void setRange(int minimum, int maximum) = 0;
    virtual void setStep(int step) = 0;
    virtual void stepIt() = 0;
    virtual void offsetPosition(int delta) = 0;
};

// The repair mode of reinstall: file verify, machine data, user data and shortcuts.
constexpr int kMsiRepairMode = 928;
// What the package worker passes: anything but the repair mode removes and installs again.
constexpr int kMsiReinstallMode = 1984;

// A package's folder ({source}\{middle folder}) copied into a fresh work folder that only the
// system and the administrators may change, and checked there: the copy is whole, may run
// elevated, and opens as a package. Everything that can refuse the package runs here, before
// anything installed is removed for it; the Windows Installer then takes the package and its
// files from the copy alone.
class PreparedMsiPackage {
public:
    PreparedMsiPackage(const char16_t* source, const char16_t* package);
    // 0 when the copy is ready; ERROR_INSTALL_PACKAGE_OPEN_FAILED when the package's folder
    // could not be copied whole, ERROR_INSTALL_PACKAGE_REJECTED when the copy may not run
    // elevated, or the Windows Installer's answer to the package (MsiVerifyPackageW).
    UINT status() const { return status_; }
    // The source folder to install from: the work folder holding the copy.
    const std::u16string& source() const { return copy_.workFolder(); }

private:
    InstallerCopy copy_;
    UINT status_ = ERROR_SUCCESS;
};

class PackageInstallerMsi {
public:
    // Sets UI level "none" for the process and installs the handler for progress messages.
    PackageInstallerMsi();
    // Removes the handler; the UI level stays "none".
    ~PackageInstallerMsi();
    PackageInstallerMsi(const PackageInstallerMsi&) = delete;
    PackageInstallerMsi& operator=(const PackageInstallerMsi&) = delete;

    // Installs {source}\{package}\{package}.msi into the target folder with the log
    // {logFolder}\{package}.log; the Windows Installer's result (0 success).
    UINT install(const char16_t* source, const char16_t* target, const char16_t* logFolder, const char16_t* package,
                 bool hideFromProgramsList);
    // A first install when no version is registered; otherwise a repair (kMsiRepairMode) or
    // the removal of the registered version followed by the install.
    // Both install from a prepared copy of the package's folder (PreparedMsiPackage); a package
    // refused there leaves the registered version in place.
    UINT reinstall(const char16_t* source, const char16_t* target, const char16_t* logFolder, const char16_t* package,
                   bool hideFromProgramsList, int mode);
    // The same from a copy prepared beforehand (its status 0).
    UINT reinstall(const PreparedMsiPackage& prepared, const char16_t* target, const char16_t* logFolder,
                   const char16_t* package, bool hideFromProgramsList, int mode);

    // The external UI handler; the context is the installer object.
    static int uiHandler(LPVOID context, UINT messageType, LPCWSTR message);
    void removeUiHandler();

    InstallProgressListener* listener = nullptr;
    int commonDataKind = 0;
    int commonDataValue = 0;
    uint16_t language = 0;
    int progressKind = 0;
    int progressField2 = 0;
    int progressField3 = 0;
    int progressField4 = 0;
    int progressTotal = 0;
    int progressPosition = 0;
    int forward = 1;
    int scriptInProgress = 0;
    int actionDataEnabled = 1;

private:
    UINT repair(const char16_t* package, const char16_t* productCode);
    UINT installPrepared(const std::u16string& source, const char16_t* target, const char16_t* logFolder,
                         const char16_t* package, bool hideFromProgramsList);
    void reset();
    int handle(UINT messageType, const char16_t* message);
    int parseProgress(const char16_t* message);
    int parseCommonData(const char16_t* message);
};

// Converts the decimal number at the position up to the next blank (or the end) like _wtol
// and leaves the position at that blank (or the end).
int parseDecimalField(const char16_t*& position);

}  // namespace Morv
