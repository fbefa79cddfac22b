// A fresh machine with a fast clock and a top-level window class for the window helper tests.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <vector>

#include "wsi/testkit.h"

namespace gr1test {

// Records the messages that the helpers' effects can be seen by.
inline std::vector<UINT>* recordedMessages = nullptr;

// Each message is logged before it is answered, as long as a fixture has attached its vector. The
// WM_USER + 7 answer mixes both parameters, so 20 and 2 come back as 42 and a sender can tell that
// both arrived.
inline LRESULT recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (recordedMessages != nullptr) recordedMessages->push_back(message);
    if (message == WM_USER + 7) return static_cast<LRESULT>(wParam * 2 + lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

class WindowMachine : public ::testing::Test {
protected:
    // The machine is built first because the class registration that follows belongs to it.
    void SetUp() override {
        machine_ = wsi::testkit::MachineBuilder().clockScale(0.01).build();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = recordingProc;
        wc.lpszClassName = u"Gr1TestWindow";
        RegisterClassExW(&wc);
        recordedMessages = &messages_;
    }
    void TearDown() override {
        // Detached before the windows go, so destruction messages are not recorded and no pointer
        // into the fixture outlives it.
        recordedMessages = nullptr;
        // Tests may have destroyed a window themselves, and a child dies with its parent, hence
        // the IsWindow check. The windows must go before their class can be unregistered.
        for (HWND w : created_)
            if (IsWindow(w)) DestroyWindow(w);
        UnregisterClassW(u"Gr1TestWindow", nullptr);
        machine_.reset();
    }
    HWND popup(RECT r = {10, 20, 210, 120}, DWORD style = WS_POPUP | WS_VISIBLE, DWORD exStyle = 0) {
        // Windows wants a size, not corners: {10, 20, 210, 120} becomes 200 by 100.
        HWND w = CreateWindowExW(exStyle, u"Gr1TestWindow", u"", style, r.left, r.top, r.right - r.left,
                                 r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
        created_.push_back(w);
        return w;
    }
    HWND child(HWND parent, const char16_t* className, const char16_t* text, DWORD style, RECT r, int id) {
        // For a child window the menu parameter carries the control id.
        HWND w = CreateWindowExW(0, className, text, style | WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                                 r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)),
                                 nullptr, nullptr);
        created_.push_back(w);
        return w;
    }
    // A window that existed and was destroyed.
    HWND deadWindow() {
        HWND w = popup();
        DestroyWindow(w);
        return w;
    }
    std::unique_ptr<wsi::testkit::TestMachine> machine_;
    std::vector<HWND> created_;
    std::vector<UINT> messages_;
};

}  // namespace gr1test
