// The uninstaller program: the framework's entry runs the application object's start-up and
// exit and ends the process with its exit code.
#include <afxwin.h>

#include "Uninstall/UninstallApp.h"

CUninstallApp theApp;

int main() { return AfxWinMain(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), SW_SHOW); }
