// The uninstaller program: the framework's entry runs the application object's start-up and
// exit and ends the process with its exit code.
#include <afxwin.h>

#include "Q7ProductInfo/Q7ServiceProductInfo.h"
#include "Q7Setup/EventItemNames.h"
#include "Q7Setup/UserConfigDefaults.h"
#include "Quarnel/DatabaseStartupObjects.h"
#include "Uninstall/UninstallApp.h"
#include "admin/AdminConstants.h"
#include "admin/ProtocolWords.h"
#include "admin/QueryItem.h"
#include "admin/ServerCommands.h"
#include "admin/ServiceBasicInfo.h"
#include "admin/ServiceNetworkInfo.h"

CUninstallApp theApp;

namespace {

// The suite's process-wide constants that no code of this program reads live in files that
// nothing here names, and a static library leaves such a file out of the program together with
// its initialisers. Naming one object of each file keeps them all.
[[gnu::used]] const void* const startUpConstants[] = {
    &Morv::databaseUtf8Locale,
    reinterpret_cast<const void*>(&Morv::sharedAdminServiceInfo),
    &Morv::itemName::Use,
    &Morv::defaultUserConfigGroup,
    &Morv::serviceTable,
    &Morv::defaultServiceNetworkInfo,
    reinterpret_cast<const void*>(&Morv::registerRequestQueryItem),
    &Morv::adminColors,
    &Morv::httpWords,
    &Morv::serverCommands,
};

}  // namespace

// The whole 32-bit exit code (1603 for an incomplete removal) goes to the process's end, as
// the run time hands the result of the entry to ExitProcess.
int main() { ExitProcess(static_cast<UINT>(AfxWinMain(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), SW_SHOW))); }
