// Process-wide helpers of the controls: the GDI+ session, the font files added to the process,
// and the repaint switch with the input filter that edit buttons apply while it is on.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include <cstdint>
#include <list>

#include "ui/gr1/tstring.h"

namespace Morv::gv2 {

// GDI+ started once for the process and shut down at exit.
class gdiplus_session {
public:
    static gdiplus_session& instance();

    gdiplus_session();
    // Shuts GDI+ down when it was started.
    ~gdiplus_session();
    gdiplus_session(const gdiplus_session&) = delete;
    gdiplus_session& operator=(const gdiplus_session&) = delete;

    // True when GDI+ runs: at once when it was started before, else when it starts now.
    bool start();
    void shutdown();
    // 0 while GDI+ is not started.
    ULONG_PTR token() const;

private:
    ULONG_PTR m_token = 0;
    Gdiplus::GdiplusStartupInput m_input;
    Gdiplus::GdiplusStartupOutput m_output{};
    mutable SRWLOCK m_lock = SRWLOCK_INIT;
};

// The font files added to the process, each with the flags it was added with; they are
// removed again at exit.
class font_resource_list {
public:
    struct entry {
        gr1::tstring path;
        DWORD flags = 0;
    };

    static font_resource_list& instance();

    font_resource_list() = default;
    // Removes every listed font.
    ~font_resource_list();
    font_resource_list(const font_resource_list&) = delete;
    font_resource_list& operator=(const font_resource_list&) = delete;

    // Lists a font file added with AddFontResourceExW.
    void add(const gr1::tstring& path, DWORD flags);
    // Removes each listed font; an entry whose removal fails stays listed until the list is
    // cleared, which follows.
    void removeAll();
    void clear();
    const std::list<entry>& entries() const { return m_entries; }
    uint32_t count() const { return m_count; }

private:
    std::list<entry> m_entries;
    uint32_t m_count = 0;
};

// Whether edit buttons repaint on input; 0 (off) when created.
struct repaint_switch {
    static repaint_switch& instance();
    uint32_t value = 0;
};

// Invalidates the whole client area, without erasing, for keyboard and mouse messages; a mouse
// move only with a button down and on the window that has the focus. The message goes on.
void invalidate_on_input(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace Morv::gv2
