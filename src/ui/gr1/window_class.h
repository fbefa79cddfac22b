// Window classes that register themselves once under a given or generated name, and popup
// windows created for a framework window object through such a class.
#pragma once

#include <windows.h>
#include <afxwin.h>

#include <cstdint>

#include "ui/gr1/tstring.h"

namespace Morv::gr1 {

class window_class {
public:
    // A null instance means the program's own module; an empty name is generated when the
    // class is registered.
    window_class(const tstring& name, UINT style, HINSTANCE instance);
    window_class(const window_class&) = delete;
    window_class& operator=(const window_class&) = delete;

    // Registers the class unless the instance already has one of that name.
    void invoke();

    const tstring& name() const { return m_name; }
    WNDCLASSEXW& description() { return m_class; }
    const WNDCLASSEXW& description() const { return m_class; }
    // A bare class has no style, icons, cursor or background.
    bool bare = false;

private:
    void generate_name();

    tstring m_name;
    WNDCLASSEXW m_class;
};

// Traces a failed window call at level 2 with the last error and its system text, when the
// trace sink shows such messages.
void trace_last_error(const char16_t* format);

struct window_builder_mfc {
    // Creates a popup window for the framework window object through a class of the given
    // name (empty: generated); a window the object already has is destroyed first.
    static bool popup(const tstring& className, const tstring& windowName, CWnd* window, CWnd* parent, DWORD style,
                      DWORD exStyle, const RECT& rect, UINT_PTR id, bool clip);
    // The instance handle of the framework's current module.
    static HINSTANCE module_instance();
};

}  // namespace Morv::gr1
