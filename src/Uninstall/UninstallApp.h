// The uninstaller's application object: start-up up to the main flow, and the clean-up and
// exit code at the end.
#pragma once

#include <afxwin.h>

#include <cstdint>
#include <vector>

#include "Uninstall/UninstallInfo.h"

class CUninstallApp : public CWinApp {
public:
    CUninstallApp();
    ~CUninstallApp() override;

    // Always false: the framework goes on with ExitInstance.
    BOOL InitInstance() override;
    // The failure flag, which becomes the exit code.
    int ExitInstance() override;

    // Program type, setupProgramType and the switches "/quiet" and "/purge"; always true.
    bool parseCommandLine();
    // Fills the product identity from "setup.config" beside the executable's folder.
    bool loadSetupConfig();

    UninstallInfo uninstallInfo;
    Morv::InstallFileLog installLog;
    // The exit code: 0; 1 when the user cancelled or lacks administrator rights; 1603 when
    // the registry cannot be read or the removal left part of the suite behind.
    int32_t failed = 0;

private:
    // Unloads the skin of the kit and forgets its windows.
    void unloadSkin();

    HANDLE m_mutex = nullptr;
};

// The arguments of a command line after the program name, split as the framework splits them.
std::vector<Morv::Q7String> commandLineArguments(const char16_t* commandLine);
// 1 when the one and only argument is "UPDATE", exactly; else 0.
int32_t updateModeFor(const std::vector<Morv::Q7String>& arguments);
// "/quiet" and "/purge", in any case and with blanks around them; other arguments are ignored.
void applySwitches(UninstallInfo& info, const std::vector<Morv::Q7String>& arguments);
// The install root made full as Windows makes it ("C:\Program Files\MALVO" for
// "c:/Program Files/MALVO/" or "C:\Program Files\MALVO\Update\.."), or empty, with the reason,
// when the text is no folder of the suite's own: empty, not a full local path, a drive root,
// the Windows folder or a folder in it or above it, a folder of programs (of either bitness)
// or of program data, the user profiles or a user's profile. A root that is a link or lies
// below one is judged by the folder it reaches: refused when that folder is refused, and
// else taken only when the running program (programPath) lies in that folder's
// "InstallUpdate", as in a suite moved elsewhere and reached through a link at its old place.
Morv::Q7String checkedInstallRoot(const Morv::Q7String& text, Morv::Q7String* reason,
                                  const Morv::Q7String& programPath = Morv::Q7String());
// Whether a service of the suite is registered for a program below the root.
bool suiteServiceRegisteredBelow(const Morv::Q7String& root);
// Whether an installed product of the suite was installed at the root or below it, as its
// entry in the programs list ("InstallLocation") tells.
bool suiteProductInstalledAt(const Morv::Q7String& root);
// The install root the program's own place gives: the folder above its folder when that
// folder is "InstallUpdate", the root is sound and the machine's records of the suite agree
// with it (a service of the suite registered below it, or an installed product of the suite
// placed there); else empty, with the reason.
Morv::Q7String installRootOfProgramPlace(const Morv::Q7String& programPath, Morv::Q7String* reason = nullptr);
// A record of the suite still on the machine (its key, the user's key, a registered service
// or an installed product of the suite), named; empty when none is left.
Morv::Q7String suiteRecordLeft();
// Why the registry the removal needs cannot be read (the suite's key or its "Path" value as
// read at start, or the user's suite key); empty when each is readable or truly absent.
Morv::Q7String unreadableRegistry(LSTATUS rootRead);
// The clean-up at exit of a run that did not fail: once the suite's key is truly gone, the
// install folder goes (but for a list of unpacked files still on the machine) and then the
// install root if nothing is left in it.
void removeOwnTracesWhenSuiteGone(const UninstallInfo& info);
