// The uninstaller program: the framework's entry runs the application object's start-up and
// exit and ends the process with its exit code.
#include <afxwin.h>

#include "Uninstall/UninstallApp.h"

CUninstallApp theApp;

// The whole 32-bit exit code (1603 for an incomplete removal) goes to the process's end, as
// the run time hands the result of the entry to ExitProcess.
int main() { ExitProcess(static_cast<UINT>(AfxWinMain(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), SW_SHOW))); }
