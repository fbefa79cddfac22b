/*
 * Keeps three process-wide objects, reached through instance(), and the filter that turns input
 * messages into repaints. The session guards its GDI+ token with a lock and uses it as the running
 * flag, so start() and shutdown() can be repeated. The font list's add() only records a file;
 * adding it to the process is the caller's part. invalidate_on_input() doesn't read the repaint
 * switch, so that check is the caller's too.
 */
#include "ui/gv2/repaint.h"

#include "Q7Foundation/Q7Singleton.h"

namespace Morv::gv2 {

namespace {

gdiplus_session& createGdiplusSession() {
    static gdiplus_session session;
    return session;
}

font_resource_list& createFontResourceList() {
    static font_resource_list list;
    return list;
}

repaint_switch& createRepaintSwitch() {
    static repaint_switch value;
    return value;
}

constinit Q7LazySingleton<gdiplus_session> gdiplusSessionSingleton(&createGdiplusSession);
constinit Q7LazySingleton<font_resource_list> fontResourceListSingleton(&createFontResourceList);
constinit Q7LazySingleton<repaint_switch> repaintSwitchSingleton(&createRepaintSwitch);

// Mouse move and the buttons whose press makes a move count as input.
constexpr UINT mouseMove = 0x0200;
constexpr WPARAM buttonBits = 0x0001 | 0x0002 | 0x0010;

}  // namespace

gdiplus_session& gdiplus_session::instance() {
    static Q7SingletonCache<gdiplus_session> cache;
    return cache(gdiplusSessionSingleton);
}

gdiplus_session::gdiplus_session() = default;

gdiplus_session::~gdiplus_session() {
    shutdown();
}

bool gdiplus_session::start() {
    AcquireSRWLockExclusive(&m_lock);
    bool running = m_token != 0;
    if (!running) {
        ULONG_PTR token = 0;
        // m_token takes the value only on success; a failed start leaves it 0, and the next call
        // tries again.
        running = Gdiplus::GdiplusStartup(&token, &m_input, &m_output) == Gdiplus::Ok;
        if (running) m_token = token;
    }
    ReleaseSRWLockExclusive(&m_lock);
    return running;
}

// Starts aren't counted, so one call ends GDI+ for all its users here, and their GDI+ objects have
// to be deleted before it.
void gdiplus_session::shutdown() {
    AcquireSRWLockExclusive(&m_lock);
    if (m_token != 0) {
        Gdiplus::GdiplusShutdown(m_token);
        m_token = 0;
    }
    ReleaseSRWLockExclusive(&m_lock);
}

ULONG_PTR gdiplus_session::token() const {
    AcquireSRWLockShared(&m_lock);
    const ULONG_PTR token = m_token;
    ReleaseSRWLockShared(&m_lock);
    return token;
}

font_resource_list& font_resource_list::instance() {
    static Q7SingletonCache<font_resource_list> cache;
    return cache(fontResourceListSingleton);
}

font_resource_list::~font_resource_list() {
    removeAll();
}

void font_resource_list::add(const gr1::tstring& path, DWORD flags) {
    m_entries.push_back(entry{path, flags});
    ++m_count;
}

void font_resource_list::removeAll() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // Windows removes a font only when the flags match those it was added with, hence the
        // stored flags.
        if (RemoveFontResourceExW(it->path.c_str(), it->flags, nullptr)) {
            it = m_entries.erase(it);
            --m_count;
        } else {
            ++it;
        }
    }
    clear();
}

void font_resource_list::clear() {
    m_entries.clear();
    m_count = 0;
}

repaint_switch& repaint_switch::instance() {
    static Q7SingletonCache<repaint_switch> cache;
    return cache(repaintSwitchSingleton);
}

void invalidate_on_input(HWND window, UINT message, WPARAM wParam, LPARAM) {
    const bool mouse = message >= 0x0200 && message <= 0x020E;
    const bool keyboard = message >= 0x0100 && message <= 0x0109;
    if (!mouse && !keyboard) return;
    // A move with only Ctrl held carries 0x0008, which misses the button bits 0x0013, and is
    // ignored; with the left button, 0x0001, it passes if the window has the focus.
    if (message == mouseMove && ((wParam & buttonBits) == 0 || GetFocus() != window)) return;
    InvalidateRect(window, nullptr, FALSE);
}

}  // namespace Morv::gv2
