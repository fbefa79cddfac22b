/*
 * Describes a window class, registers it on demand and creates popup windows through it. The
 * constructor fills the description, a caller may then change it or set bare, and invoke() settles
 * the name and registers the class under one shared lock. popup() runs that sequence with the
 * framework's module and passes the settled name on to window creation. A failed registration or
 * creation is traced with the last system error.
 */
#include "ui/gr1/window_class.h"

#include "ui/gr1/trace.h"
#include "ui/gr1/win32.h"
#include "ui/gr1/window.h"

namespace Morv::gr1 {

namespace {

// Registrations of every class description go one at a time, so that two threads that
// generate the same name register it once.
SRWLOCK& registrationLock() {
    static SRWLOCK lock = SRWLOCK_INIT;
    return lock;
}

uint64_t widened(const void* handle) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle)); }

}  // namespace

window_class::window_class(const tstring& name, UINT style, HINSTANCE instance) : m_name(name), m_class{} {
    m_class.cbSize = sizeof(WNDCLASSEXW);  // 48 bytes on the 32-bit target
    m_class.style = style;
    m_class.lpfnWndProc = &DefWindowProcW;
    m_class.cbClsExtra = 0;
    m_class.cbWndExtra = 4;
    m_class.hInstance = instance != nullptr ? instance : GetModuleHandleW(nullptr);
    m_class.hIcon = nullptr;
    m_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    m_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
    m_class.lpszMenuName = nullptr;
    m_class.lpszClassName = m_name.c_str();
    m_class.hIconSm = nullptr;
}

// The name is built from the fields that vary, so equal descriptions generate equal names and
// share one registration. A bare class with the default procedure yields gr1:, the instance, then
// :0:m.
void window_class::generate_name() {
    const WNDCLASSEXW& c = m_class;
    if (c.hCursor == nullptr && c.hbrBackground == nullptr && c.hIcon == nullptr && c.hIconSm == nullptr) {
        m_name.format(u"gr1:%p:%x", static_cast<void*>(c.hInstance), c.style);
    } else {
        m_name.format(u"gr1:%p:%x:%llx:%llx:%llx", static_cast<void*>(c.hInstance), c.style, widened(c.hCursor),
                      widened(c.hbrBackground), widened(c.hIcon));
        if (c.hIconSm != nullptr) m_name.appendFormat(u":%llx", widened(c.hIconSm));
    }
    if (c.lpfnWndProc != &DefWindowProcW) m_name.appendFormat(u":%p", reinterpret_cast<void*>(c.lpfnWndProc));
    if (bare) m_name.append(u":m");
}

void window_class::invoke() {
    if (bare) {
        // Cleared before the name is generated, since the name spells out these fields.
        m_class.style = 0;
        m_class.hIcon = nullptr;
        m_class.hIconSm = nullptr;
        m_class.hCursor = nullptr;
        m_class.hbrBackground = nullptr;
    }
    if (m_name.empty()) generate_name();
    // Generating the name can move its text, so the pointer set in the constructor is taken
    // afresh.
    m_class.lpszClassName = m_name.c_str();
    SRWLOCK& lock = registrationLock();
    AcquireSRWLockExclusive(&lock);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(WNDCLASSEXW);
    bool failed = false;
    // A class already known under this name is kept as it is, even when its description differs
    // from this one.
    if (!GetClassInfoExW(m_class.hInstance, m_name.c_str(), &existing)) failed = RegisterClassExW(&m_class) == 0;
    ReleaseSRWLockExclusive(&lock);
    if (failed) trace_last_error(u"gr1.window_class.invoke: failed_to_register?ec=0x%08X&reason=%S\n");
}

void trace_last_error(const char16_t* format) {
    if (!trace_sink::instance().wants(2)) return;
    // Read before the message text is built, because calls made for that may replace the last
    // error.
    const DWORD code = GetLastError();
    const Morv::Q7String reason = systemErrorMessage(code, false);
    trace(2, format, code, reason.c_str());
}

HINSTANCE window_builder_mfc::module_instance() { return AfxGetInstanceHandle(); }

bool window_builder_mfc::popup(const tstring& className, const tstring& windowName, CWnd* window, CWnd* parent,
                               DWORD style, DWORD exStyle, const RECT& rect, UINT_PTR id, bool clip) {
    if (window == nullptr) return false;
    window_class windowClass(className, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, module_instance());
    windowClass.invoke();
    style |= clip ? 0x86000000u : static_cast<DWORD>(WS_POPUP);
    if (is_valid_window(window->m_hWnd)) window->DestroyWindow();
    const HWND parentWindow = parent != nullptr ? parent->m_hWnd : nullptr;
    // The name comes from windowClass, since className may be empty. CreateEx wants a size, not
    // corners: left 10 and right 210 give a width of 200.
    const bool created = window->CreateEx(exStyle, windowClass.name().c_str(), windowName.c_str(), style, rect.left,
                                          rect.top, rect.right - rect.left, rect.bottom - rect.top, parentWindow,
                                          reinterpret_cast<HMENU>(id), nullptr) != FALSE;
    if (!created) trace_last_error(u"gr1.window_builder_mfc.popup: failed_to_create?ec=0x%08X&reason=%S\n");
    return created;
}

}  // namespace Morv::gr1
