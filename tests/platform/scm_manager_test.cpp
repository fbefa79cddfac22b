// A machine whose Service Control Manager refuses every connection.
#include <gtest/gtest.h>

#include "windows.h"
#include "winsvc.h"
#include "wsi/testkit.h"

using namespace wsi::testkit;

TEST(ServiceManager, RefusesEveryConnectionWhenTheMachineSaysSo) {
    auto machine = MachineBuilder().build();
    // With no setting made the manager opens, so the refusals below can come only from the
    // setting.
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, GENERIC_READ);
    ASSERT_NE(manager, nullptr);
    CloseServiceHandle(manager);

    machine->setIni("services", "refuseManager", "1");
    for (DWORD access : {static_cast<DWORD>(GENERIC_READ), static_cast<DWORD>(SC_MANAGER_CONNECT),
                         static_cast<DWORD>(SC_MANAGER_ALL_ACCESS)}) {
        // Cleared on each pass, so that the error checked below was set by this call and not left
        // over from the access mode before.
        SetLastError(0);
        EXPECT_EQ(OpenSCManagerW(nullptr, nullptr, access), nullptr) << access;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << access;
    }
}
