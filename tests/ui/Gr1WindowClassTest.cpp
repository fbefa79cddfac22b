// Window classes registered once under given or generated names, and popup windows made for a
// framework window object.
#include <afxwin.h>

#include <iomanip>
#include <sstream>
#include <string>

#include "Gr1WindowSupport.h"
#include "ui/gr1/trace.h"
#include "ui/gr1/window_class.h"

using namespace Morv;

namespace {

using gr1test::WindowMachine;

std::u16string classNameOf(HWND window) {
    char16_t buffer[256] = {};
    GetClassNameW(window, buffer, 256);
    return buffer;
}

// Shows level-2 traces on the debugger for one test and switches the sink off again.
class TracedWindowMachine : public WindowMachine {
protected:
    void SetUp() override {
        WindowMachine::SetUp();
        auto& sink = gr1::trace_sink::instance();
        sink.threshold = 2;
        sink.consoleOutput = true;
        sink.debuggerOutput = true;
    }
    void TearDown() override {
        auto& sink = gr1::trace_sink::instance();
        sink.threshold = -1;
        sink.consoleOutput = false;
        sink.debuggerOutput = false;
        WindowMachine::TearDown();
    }
};

TEST_F(WindowMachine, GivenNameRegistersWithTheDefaults) {
    gr1::window_class description(gr1::tstring(u"Gr1Given"), CS_DBLCLKS, nullptr);
    description.invoke();
    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), u"Gr1Given", &info));
    EXPECT_EQ(info.style, static_cast<UINT>(CS_DBLCLKS));
    EXPECT_EQ(info.cbWndExtra, 4);
    EXPECT_EQ(info.lpfnWndProc, &DefWindowProcW);
    EXPECT_EQ(info.hbrBackground, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(6)));
    EXPECT_EQ(info.hCursor, LoadCursorW(nullptr, IDC_ARROW));
    // A second description of the same name finds the class and registers nothing.
    gr1::window_class again(gr1::tstring(u"Gr1Given"), CS_HREDRAW, nullptr);
    again.invoke();
    ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), u"Gr1Given", &info));
    EXPECT_EQ(info.style, static_cast<UINT>(CS_DBLCLKS));
    UnregisterClassW(u"Gr1Given", GetModuleHandleW(nullptr));
}

// The digits of a pointer as the run time prints "%p": upper case, all of them; and a number
// as "%llx" prints it. Written out here so that the expected names do not come from the code's
// own formatting.
std::u16string pointerDigits(const void* pointer) {
    std::ostringstream out;
    out << std::uppercase << std::hex << std::setw(2 * sizeof(void*)) << std::setfill('0')
        << reinterpret_cast<uintptr_t>(pointer);
    const std::string text = out.str();
    return std::u16string(text.begin(), text.end());
}

std::u16string lowerHex(uintptr_t value) {
    std::ostringstream out;
    out << std::hex << value;
    const std::string text = out.str();
    return std::u16string(text.begin(), text.end());
}

TEST_F(WindowMachine, GeneratedNames) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    // Without decorations: instance and style only, the same name for both descriptions.
    gr1::window_class first(gr1::tstring(), 0x23, nullptr);
    first.description().hCursor = nullptr;
    first.description().hbrBackground = nullptr;
    gr1::window_class second(gr1::tstring(), 0x23, nullptr);
    second.description().hCursor = nullptr;
    second.description().hbrBackground = nullptr;
    first.invoke();
    second.invoke();
    const std::u16string module = pointerDigits(instance);
    const gr1::tstring expected(u"gr1:" + module + u":23");
    EXPECT_EQ(first.name().str(), expected.str());
    EXPECT_EQ(second.name().str(), expected.str());
    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    EXPECT_TRUE(GetClassInfoExW(instance, expected.c_str(), &info));

    // With the default cursor and background: cursor, background and icon follow.
    gr1::window_class decorated(gr1::tstring(), 0x8, nullptr);
    decorated.invoke();
    const std::u16string arrow = lowerHex(reinterpret_cast<uintptr_t>(LoadCursorW(nullptr, IDC_ARROW)));
    const std::u16string decoratedName = u"gr1:" + module + u":8:" + arrow + u":6:0";
    EXPECT_EQ(decorated.name().str(), decoratedName);

    // A bare class drops style and decorations and says so in its name.
    gr1::window_class bare(gr1::tstring(), 0x8, nullptr);
    bare.bare = true;
    bare.invoke();
    EXPECT_EQ(bare.name().str(), u"gr1:" + module + u":0:m");
    ASSERT_TRUE(GetClassInfoExW(instance, bare.name().c_str(), &info));
    EXPECT_EQ(info.style, 0u);
    EXPECT_EQ(info.hCursor, nullptr);

    // Another window procedure is part of the name.
    gr1::window_class own(gr1::tstring(), 0, nullptr);
    own.bare = true;
    own.description().lpfnWndProc = &gr1test::recordingProc;
    own.invoke();
    EXPECT_EQ(own.name().str(),
              u"gr1:" + module + u":0:" + pointerDigits(reinterpret_cast<void*>(&gr1test::recordingProc)) + u":m");
    for (const auto* d : {&first, &decorated, &bare, &own}) UnregisterClassW(d->name().c_str(), instance);
}

TEST_F(TracedWindowMachine, FailedRegistrationIsTraced) {
    gr1::window_class broken(gr1::tstring(u"Gr1Broken"), 0, nullptr);
    broken.description().cbSize = 0;
    broken.invoke();
    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    EXPECT_FALSE(GetClassInfoExW(GetModuleHandleW(nullptr), u"Gr1Broken", &info));
    EXPECT_NE(machine_->debugOutput().find("gr1.window_class.invoke: failed_to_register?ec=0x00000057&reason="),
              std::string::npos)
        << machine_->debugOutput();
}

TEST_F(WindowMachine, FailedRegistrationIsSilentWhileTheSinkIsOff) {
    gr1::window_class broken(gr1::tstring(u"Gr1Broken"), 0, nullptr);
    broken.description().cbSize = 0;
    broken.invoke();
    EXPECT_EQ(machine_->debugOutput(), "");
}

TEST_F(WindowMachine, PopupCreatesReplacesAndRefuses) {
    CWnd window;
    EXPECT_FALSE(gr1::window_builder_mfc::popup(gr1::tstring(), gr1::tstring(u"x"), nullptr, nullptr, 0, 0,
                                                RECT{0, 0, 10, 10}, 0, false));
    ASSERT_TRUE(gr1::window_builder_mfc::popup(gr1::tstring(), gr1::tstring(u"Tip"), &window,
                                               nullptr, WS_BORDER, WS_EX_TOOLWINDOW,
                                               RECT{10, 20, 110, 70}, 0, true));
    const HWND first = window.m_hWnd;
    ASSERT_TRUE(IsWindow(first));
    const DWORD style = static_cast<DWORD>(GetWindowLongW(first, GWL_STYLE));
    EXPECT_EQ(style & 0x86000000u, 0x86000000u);
    EXPECT_NE(style & WS_BORDER, 0u);
    EXPECT_NE(static_cast<DWORD>(GetWindowLongW(first, GWL_EXSTYLE)) & WS_EX_TOOLWINDOW, 0u);
    RECT r{};
    GetWindowRect(first, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 110);
    EXPECT_EQ(r.bottom, 70);
    const std::u16string generated = classNameOf(first);
    EXPECT_EQ(generated.rfind(u"gr1:", 0), 0u) << std::string(generated.begin(), generated.end());

    // Without the clip flag only WS_POPUP is added; the old window is destroyed first.
    ASSERT_TRUE(gr1::window_builder_mfc::popup(gr1::tstring(u"Gr1Popup"), gr1::tstring(u"Tip"), &window,
                                               nullptr, 0, 0, RECT{0, 0, 40, 30}, 0,
                                               false));
    // The handle may be given out again, so the old window is looked for by its class.
    EXPECT_EQ(FindWindowExW(nullptr, nullptr, generated.c_str(), nullptr), nullptr);
    EXPECT_TRUE(IsWindow(window.m_hWnd));
    const DWORD plain = static_cast<DWORD>(GetWindowLongW(window.m_hWnd, GWL_STYLE));
    EXPECT_EQ(plain & 0x86000000u, static_cast<DWORD>(WS_POPUP));
    EXPECT_EQ(classNameOf(window.m_hWnd), u"Gr1Popup");

    // A parent object gives its window to the new one.
    CWnd owned;
    ASSERT_TRUE(gr1::window_builder_mfc::popup(gr1::tstring(u"Gr1Popup"), gr1::tstring(), &owned, &window, 0, 0,
                                               RECT{0, 0, 10, 10}, 0, false));
    EXPECT_EQ(GetWindow(owned.m_hWnd, GW_OWNER), window.m_hWnd);
    owned.DestroyWindow();
    window.DestroyWindow();
    UnregisterClassW(u"Gr1Popup", GetModuleHandleW(nullptr));
    UnregisterClassW(generated.c_str(), GetModuleHandleW(nullptr));
}

TEST_F(TracedWindowMachine, FailedPopupIsTraced) {
    CWnd window;
    CWnd deadParent;
    // A child style without a parent cannot be created.
    EXPECT_FALSE(gr1::window_builder_mfc::popup(gr1::tstring(u"Gr1Popup"), gr1::tstring(), &window, &deadParent,
                                                WS_CHILD, 0, RECT{0, 0, 40, 30}, 3, false));
    EXPECT_NE(machine_->debugOutput().find("gr1.window_builder_mfc.popup: failed_to_create?ec=0x"), std::string::npos)
        << machine_->debugOutput();
    UnregisterClassW(u"Gr1Popup", GetModuleHandleW(nullptr));
}

}  // namespace
