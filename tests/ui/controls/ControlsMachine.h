// A fresh machine with a fast clock for the control tests, dialogs left to the tests, and a
// few helpers to read what a window shows.
#pragma once

#include <gtest/gtest.h>

#include <afxwin.h>

#include <memory>

#include "wsi/presenter.h"
#include "wsi/testkit.h"

namespace controlstest {

class ControlsMachine : public ::testing::Test {
protected:
    void SetUp() override { build(wsi::testkit::MachineBuilder()); }
    void TearDown() override { machine_.reset(); }
    void build(wsi::testkit::MachineBuilder builder) {
        machine_.reset();
        machine_ = builder.clockScale(0.01).build();
        wsi::presenter::setMode(wsi::presenter::Mode::Off);
    }
    // Lets the virtual clock run and serves the thread's messages meanwhile.
    static void pump(DWORD milliseconds) {
        const DWORD end = GetTickCount() + milliseconds;
        MSG msg;
        for (;;) {
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            const DWORD now = GetTickCount();
            if (static_cast<int32_t>(end - now) <= 0) break;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
        }
    }
    // Serves messages until the condition holds, for at most the given virtual time: generous,
    // since a loaded machine may take many ticks before a timer's message is served.
    template <typename Condition>
    static bool pumpUntil(Condition done, DWORD limit = 10000) {
        for (DWORD waited = 0; !done(); waited += 10) {
            if (waited >= limit) return false;
            pump(10);
        }
        return true;
    }
    std::unique_ptr<wsi::testkit::TestMachine> machine_;
};

}  // namespace controlstest
