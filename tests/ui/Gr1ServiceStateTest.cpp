// The state of a named service as the package manager polls it, on the machine's service
// records.
#include "ui/gr1/service_state.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <winsvc.h>

#include "wsi/kernel.h"
#include "wsi/testkit_programs.h"

namespace {

using Morv::gr1::is_service_running;
using namespace wsi::testkit;

class ServiceState : public ::testing::Test {
protected:
    void SetUp() override { machine_ = MachineBuilder().build(); }
    void TearDown() override { machine_.reset(); }

    static void declare(const std::u16string& name, DWORD state, int64_t stopDelayMs = 0) {
        wsi::ServiceRecord s;
        s.name = name;
        s.state = state;
        s.stopDelayMs = stopDelayMs;
        // Pending states stay as they are until their delay passes.
        s.startDelayMs = 1000000000;
        declareService(s);
    }

    std::unique_ptr<TestMachine> machine_;
};

TEST_F(ServiceState, AnswersTheStateTheManagerReports) {
    const std::pair<const char16_t*, uint32_t> cases[] = {
        {u"Stopped", SERVICE_STOPPED},
        {u"StartPending", SERVICE_START_PENDING},
        {u"StopPending", SERVICE_STOP_PENDING},
        {u"Running", SERVICE_RUNNING},
        {u"ContinuePending", SERVICE_CONTINUE_PENDING},
        {u"PausePending", SERVICE_PAUSE_PENDING},
        {u"Paused", SERVICE_PAUSED},
    };
    for (const auto& [name, state] : cases) declare(name, state, -1);
    for (const auto& [name, state] : cases) {
        EXPECT_EQ(is_service_running(name), state) << wsi::toUtf8(name);
    }
    // The manager compares names without regard to case.
    EXPECT_EQ(is_service_running(u"RUNNING"), static_cast<uint32_t>(SERVICE_RUNNING));
}

TEST_F(ServiceState, NameIsTakenByItsLengthNotItsTerminator) {
    declare(u"Q7UpdateServer", SERVICE_RUNNING);
    const std::u16string text = u"Q7UpdateServerBackup";
    EXPECT_EQ(is_service_running(std::u16string_view(text).substr(0, 14)), static_cast<uint32_t>(SERVICE_RUNNING));
    EXPECT_EQ(is_service_running(text), 0u);
    // A zero inside the name must not shorten it to another service's name.
    const std::u16string withZero(u"Q7UpdateServer\0x", 16);
    EXPECT_EQ(is_service_running(withZero), 0u);
}

TEST_F(ServiceState, ZeroWhenTheStateCannotBeHad) {
    declare(u"Q7UpdateServer", SERVICE_RUNNING);
    for (const char16_t* name : {u"NoSuchService", u"", u"Q7UpdateServer\\Sub", u"Q7UpdateServer/"}) {
        EXPECT_EQ(is_service_running(name), 0u) << wsi::toUtf8(name);
    }

    // A service manager that refuses the connection.
    machine_->setIni("services", "refuseManager", "1");
    EXPECT_EQ(is_service_running(u"Q7UpdateServer"), 0u);
    machine_->setIni("services", "refuseManager", "0");
    EXPECT_EQ(is_service_running(u"Q7UpdateServer"), static_cast<uint32_t>(SERVICE_RUNNING));

    // Reading a state needs no administrator.
    machine_->setIni("user", "elevated", "0");
    machine_->setIni("user", "administrator", "0");
    EXPECT_EQ(is_service_running(u"Q7UpdateServer"), static_cast<uint32_t>(SERVICE_RUNNING));
}

// The answer follows the service through a stop request, and the query leaves no handle open.
TEST_F(ServiceState, FollowsAStopRequest) {
    declare(u"Stubborn", SERVICE_RUNNING, -1);
    declare(u"Quick", SERVICE_RUNNING, 0);
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    ASSERT_NE(manager, nullptr);
    for (const char16_t* name : {u"Stubborn", u"Quick"}) {
        SC_HANDLE service = OpenServiceW(manager, name, SERVICE_STOP);
        ASSERT_NE(service, nullptr);
        SERVICE_STATUS status = {};
        ASSERT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &status));
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
    // One that never stops stays stop-pending; one without a stop delay has stopped.
    EXPECT_EQ(is_service_running(u"Stubborn"), static_cast<uint32_t>(SERVICE_STOP_PENDING));
    EXPECT_EQ(is_service_running(u"Quick"), static_cast<uint32_t>(SERVICE_STOPPED));

    const size_t handlesBefore = wsi::openHandleCount();
    for (int i = 0; i < 10; ++i) is_service_running(u"Stubborn");
    for (int i = 0; i < 10; ++i) is_service_running(u"NoSuchService");
    EXPECT_EQ(wsi::openHandleCount(), handlesBefore);
}

}  // namespace
