// The uninstaller's application object: start-up up to the main flow, and the clean-up and
// exit code at the end.
#pragma once

#include <afxwin.h>

#include <cstdint>
#include <vector>

#include "Uninstall/SuiteFolder.h"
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
// Why the registry the removal needs cannot be read (the suite's key or its "Path" value as
// read at start, or the user's suite key); empty when each is readable or truly absent.
Morv::Q7String unreadableRegistry(LSTATUS rootRead);
// The clean-up at exit of a run that did not fail: once the suite's key is truly gone, the
// install folder goes but for the day's log (the run's account stays) and the list of unpacked
// files, and then the install root if nothing is left in it.
void removeOwnTracesWhenSuiteGone(const UninstallInfo& info);
