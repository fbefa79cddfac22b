// The in-memory window model: windows, classes, per-thread focus and activation, and the
// notifications the presenter listens to. Internal to the stand-in.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "winuser.h"
#include "commctrl.h"

namespace wsi::ui {

struct WindowClass {
    std::u16string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSmall = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    ATOM atom = 0;
    bool system = false;
};

// The state of the standard controls, kept with their window.
struct ControlState {
    int check = BST_UNCHECKED;
    bool pushed = false;
    bool captured = false;   // a button pressed by the mouse or the space bar
    HANDLE image = nullptr;  // button image, static icon or bitmap
    int rangeLow = 0;
    int rangeHigh = 100;
    int pos = 0;
    int step = 10;
    int selStart = 0;
    int selEnd = 0;
    int limit = 0x7FFFFFFE;
    char16_t passwordChar = 0;
    int marginLeft = 0;
    int marginRight = 0;
    RECT textRect{};
    bool textRectSet = false;
    bool modified = false;
    SYSTEMTIME time{};    // date and time picker, month calendar
    bool hasTime = true;  // false: the picker shows no time
};

struct DialogState {
    DLGPROC proc = nullptr;
    LRESULT msgResult = 0;
    LONG_PTR user = 0;
    bool ended = false;
    INT_PTR result = 0;
    HWND savedFocus = nullptr;
    int resourceId = -1;  // the dialog resource it came from, -1 for in-memory templates
    HFONT font = nullptr;
    bool ownsFont = false;
    int baseX = 6;  // dialog base units of its font
    int baseY = 13;
    WORD defId = 0;
    bool hasDefId = false;
};

struct Window {
    HWND handle = nullptr;
    DWORD thread = 0;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::u16string text;
    RECT rect{};  // in the parent's client coordinates, or on the screen for top-level windows
    HWND parent = nullptr;
    HWND owner = nullptr;
    std::vector<HWND> children;  // Z-order, topmost first
    UINT_PTR id = 0;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    std::vector<uint8_t> extra;
    std::map<std::u16string, HANDLE> props;
    HFONT font = nullptr;
    HICON iconBig = nullptr;
    HICON iconSmall = nullptr;
    bool destroying = false;
    bool invalid = false;
    bool presented = false;  // shown to the presenter
    ControlState control;
    std::unique_ptr<DialogState> dialog;
};

// The model's lock guards every Window and the tables. It is never held while a window
// procedure runs.
std::recursive_mutex& modelLock();
std::shared_ptr<Window> find(HWND window);
std::vector<std::shared_ptr<Window>> allWindows();
std::vector<HWND> topLevelWindows();  // Z-order, topmost first
std::vector<HWND> childrenOf(HWND window);

// Calls the window procedure on the calling thread (the window must belong to it).
LRESULT deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Non-client insets of a window with these styles.
RECT frameInsets(DWORD style, DWORD exStyle);
RECT clientRectOf(const Window& w);   // in the window's own client coordinates
POINT clientOriginOnScreen(HWND window);

// Finds a class by name (case-insensitive); registers the standard classes on first use.
std::shared_ptr<WindowClass> findClass(LPCWSTR name);
void ensureStandardClasses();
ATOM registerClass(std::shared_ptr<WindowClass> windowClass);
void unregisterClass(const std::u16string& name);

// What the presenter (and the PNG renderer) listen to.
struct Observer {
    std::function<void(HWND)> shown;      // a top-level window became visible
    std::function<void(HWND)> changed;    // text, state or layout of a window changed
    std::function<void(HWND)> destroyed;  // a top-level window is being destroyed
};
void setObserver(Observer observer);
void notifyShown(HWND window);
void notifyChanged(HWND window);
void notifyDestroyed(HWND window);

// Text helpers.
std::u16string lower(std::u16string_view text);
bool equalNoCase(std::u16string_view a, std::u16string_view b);
std::u16string stripMnemonic(std::u16string_view text);

// Registered by the controls module and by the dialog manager.
LRESULT CALLBACK buttonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK staticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK editProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK progressProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK scrollBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK trackBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK dateTimeProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK monthCalProc(HWND, UINT, WPARAM, LPARAM);

// Installs the window model's dispatch and translation into the kernel's message loop.
void installDispatcher();
void killTimersOf(HWND window);

// The window that has the focus on a thread.
HWND focusOfThread(DWORD thread);
// Starts the presenter (once per process).
void ensurePresenter();

// The dialog state that CreateDialog* prepares for the window it is creating.
std::unique_ptr<DialogState> takePendingDialogState();

// Ends a modal loop that waits on this dialog (wakes its thread).
void wakeThread(DWORD threadId);

}  // namespace wsi::ui
