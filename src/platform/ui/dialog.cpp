// The dialog manager: dialogs from resource and in-memory templates, modal loops that nest,
// the default dialog procedure, keyboard navigation and the default button, dialog items,
// and message boxes.
#include <algorithm>
#include <cstring>

#include "../gdi/gdi_model.h"
#include "window_model.h"
#include "wsi/kernel.h"
#include "wsi/base_api.h"
#include "wsi/module_api.h"
#include "wsi/sysinfo_api.h"

using namespace wsi::ui;

namespace {

// One control as the template describes it, measured in dialog units. The class ordinal counts
// when className is empty, and the title ordinal when titleIsOrdinal is set.
struct ItemSpec {
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    std::u16string className;
    WORD classOrdinal = 0;
    std::u16string title;
    WORD titleOrdinal = 0;
    bool titleIsOrdinal = false;
    // A copy of the creation data. The control gets a pointer into it while it is being created,
    // so the pointer is good just as long as this item exists.
    std::vector<uint8_t> data;
};

// Both template formats are read into this form. The defaults for weight and italic stand for the
// standard format, which does not carry them.
struct TemplateSpec {
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::u16string className;
    WORD classOrdinal = 0;
    std::u16string title;
    bool hasFont = false;
    int pointSize = 8;
    int weight = FW_NORMAL;
    bool italic = false;
    std::u16string face;
    std::vector<ItemSpec> items;
};

// A cursor over the template's bytes. Values are copied with memcpy because a field may lie at an
// address that does not suit its type.
class Reader {
public:
    explicit Reader(const uint8_t* base) : base_(base) {}
    WORD word() {
        WORD v;
        std::memcpy(&v, base_ + pos_, 2);
        pos_ += 2;
        return v;
    }
    DWORD dword() {
        DWORD v;
        std::memcpy(&v, base_ + pos_, 4);
        pos_ += 4;
        return v;
    }
    short shortValue() { return static_cast<short>(word()); }
    std::u16string string() {
        std::u16string s;
        // Consumes the closing zero too, so the cursor stands on the next field.
        for (WORD c = word(); c != 0; c = word()) s += static_cast<char16_t>(c);
        return s;
    }
    // A name that is either absent (0), an ordinal (0xFFFF, n) or a string.
    void nameOrOrdinal(std::u16string& name, WORD& ordinal, bool* isOrdinal = nullptr) {
        WORD first;
        // Looks without moving on, because for a plain string this word is its first character and
        // string() has to read it again.
        std::memcpy(&first, base_ + pos_, 2);
        if (first == 0) {
            pos_ += 2;
        } else if (first == 0xFFFF) {
            pos_ += 2;
            // An ordinal takes two words: 0xFFFF, 0x0080 yields 0x80 and moves on four bytes. An
            // absent name leaves the outputs at their previous values.
            ordinal = word();
            if (isOrdinal != nullptr) *isOrdinal = true;
        } else {
            name = string();
        }
    }
    // Rounds up the offset from the start of the template, not the address: 26 becomes 28 and 28
    // stays.
    void alignDword() { pos_ = (pos_ + 3) & ~static_cast<size_t>(3); }
    void skip(size_t n) { pos_ += n; }
    const uint8_t* here() const { return base_ + pos_; }

private:
    const uint8_t* base_;
    size_t pos_ = 0;
};

// Reads fields strictly in stored order, since the position of a field depends on the length of
// the strings before it. A value that is not needed must still be read to get past it.
TemplateSpec parseTemplate(const void* data) {
    TemplateSpec t;
    Reader r(static_cast<const uint8_t*>(data));
    const uint8_t* raw = static_cast<const uint8_t*>(data);
    WORD version, signature;
    std::memcpy(&version, raw, 2);
    std::memcpy(&signature, raw + 2, 2);
    // In the extended format the first two words are 1 and 0xFFFF; in the standard format the same
    // four bytes are the style.
    const bool extended = version == 1 && signature == 0xFFFF;
    WORD count;
    if (extended) {
        // Steps over the two words examined above, which the reader itself has not consumed yet.
        r.skip(4);
        r.dword();  // help id
        // The extended format stores the extended style first, the standard format the style
        // first.
        t.exStyle = r.dword();
        t.style = r.dword();
    } else {
        t.style = r.dword();
        t.exStyle = r.dword();
    }
    count = r.word();
    t.x = r.shortValue();
    t.y = r.shortValue();
    t.cx = r.shortValue();
    t.cy = r.shortValue();
    std::u16string menu;
    WORD menuOrdinal = 0;
    // Read to get past it; the menu is not kept.
    r.nameOrOrdinal(menu, menuOrdinal);
    r.nameOrOrdinal(t.className, t.classOrdinal);
    t.title = r.string();
    // The font fields exist just when this style is set; reading them otherwise would swallow the
    // first item.
    if ((t.style & DS_SETFONT) != 0) {
        t.hasFont = true;
        t.pointSize = r.word();
        if (extended) {
            t.weight = r.word();
            // The low byte is the italic flag and the high byte the character set, which is
            // dropped.
            WORD italicCharset = r.word();
            t.italic = (italicCharset & 0xFF) != 0;
        }
        t.face = r.string();
    }
    for (WORD i = 0; i < count; ++i) {
        // Items start on a four-byte boundary, and the strings and data before them can end off
        // it.
        r.alignDword();
        ItemSpec item;
        if (extended) {
            r.dword();  // help id
            item.exStyle = r.dword();
            item.style = r.dword();
        } else {
            item.style = r.dword();
            item.exStyle = r.dword();
        }
        item.x = r.shortValue();
        item.y = r.shortValue();
        item.cx = r.shortValue();
        item.cy = r.shortValue();
        // The id is 32 bits wide in the extended format and 16 in the standard one, so a wrong
        // choice would shift the fields after it.
        item.id = extended ? r.dword() : r.word();
        r.nameOrOrdinal(item.className, item.classOrdinal);
        r.nameOrOrdinal(item.title, item.titleOrdinal, &item.titleIsOrdinal);
        WORD extra = r.word();
        // Copied, so the result does not point into the template.
        item.data.assign(r.here(), r.here() + extra);
        r.skip(extra);
        t.items.push_back(std::move(item));
    }
    return t;
}

// The class numbers a template may use instead of names. For an unknown number the null result
// makes createFromTemplate treat the control as one that could not be created.
const char16_t* classForOrdinal(WORD ordinal) {
    switch (ordinal) {
        case 0x80: return u"Button";
        case 0x81: return u"Edit";
        case 0x82: return u"Static";
        case 0x83: return u"ListBox";
        case 0x84: return u"ScrollBar";
        case 0x85: return u"ComboBox";
        default: return nullptr;
    }
}

// Carries the state from createFromTemplate into DefDlgProcW, which first runs inside
// CreateWindowExW, before there is a handle to attach it to. It is per thread because two threads
// may create dialogs at the same time.
thread_local std::unique_ptr<DialogState> pendingState;

// The first child that is visible, enabled and a tab stop, in the order childrenOf gives; null
// when there is none.
HWND firstTabStop(HWND dialog) {
    for (HWND child : childrenOf(dialog)) {
        LONG style = GetWindowLongW(child, GWL_STYLE);
        if ((style & WS_TABSTOP) != 0 && (style & WS_VISIBLE) != 0 && (style & WS_DISABLED) == 0) return child;
    }
    return nullptr;
}

// The window owns the state, so the pointer must be fetched again after a call that could destroy
// the dialog.
DialogState* stateOf(HWND dialog) {
    auto w = find(dialog);
    return w ? w->dialog.get() : nullptr;
}

// The class is tested first because the low style bits mean other things elsewhere; 1 is a centred
// label in a static. Owner-drawn buttons do not count, so BM_SETSTYLE from DM_SETDEFID does not
// overwrite their type.
bool isPushButton(HWND window) {
    WCHAR name[16]{};
    GetClassNameW(window, name, 16);
    if (!equalNoCase(name, u"Button")) return false;
    const LONG type = GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// A modal dialog (disabledOwner given) disables its owner before WM_INITDIALOG.
HWND createFromTemplate(HINSTANCE instance, const void* data, HWND owner, DLGPROC proc,
                        LPARAM param, int resourceId, bool forceHidden, bool* disabledOwner = nullptr) {
    // The order matters: the font gives the units, the units give the sizes, the dialog must exist
    // before its controls, and WM_INITDIALOG comes once they are all there. The result is null on
    // failure and also when the dialog was destroyed during WM_INITDIALOG.
    TemplateSpec t = parseTemplate(data);
    // Without a font in the template the system font is used to measure, and no font is sent to
    // the controls.
    LOGFONTW lf = wsi::gdi::systemFont();
    HFONT font = nullptr;
    if (t.hasFont) {
        lf = LOGFONTW{};
        // Converts points to pixels at 96 per inch: 8 points give 8 * 96 / 72, rounded to 11. The
        // minus sign asks for character height instead of cell height.
        lf.lfHeight = -MulDiv(t.pointSize, 96, 72);
        lf.lfWeight = t.weight;
        lf.lfItalic = t.italic ? 1 : 0;
        lf.lfCharSet = DEFAULT_CHARSET;
        // Leaves the last element as the terminating zero from the cleared structure.
        const size_t n = std::min<size_t>(t.face.size(), LF_FACESIZE - 1);
        std::copy_n(t.face.data(), n, lf.lfFaceName);
        font = CreateFontIndirectW(&lf);
    }
    SIZE units = wsi::gdi::baseUnits(lf);
    // A dialog unit is a quarter of the base width across and an eighth of the base height down.
    // With base units 6 by 13, a 50 by 14 button becomes 75 by 23 pixels.
    auto toPixelsX = [&](int v) { return MulDiv(v, units.cx, 4); };
    auto toPixelsY = [&](int v) { return MulDiv(v, units.cy, 8); };

    // Kept hidden while it is built; the wish to be visible stays in t.style and is honoured at
    // the end.
    DWORD style = t.style & ~static_cast<DWORD>(WS_VISIBLE);
    DWORD exStyle = t.exStyle;
    if ((t.style & DS_MODALFRAME) != 0) exStyle |= WS_EX_DLGMODALFRAME;
    if ((style & WS_CHILD) != 0) exStyle |= WS_EX_CONTROLPARENT;
    RECT r{0, 0, toPixelsX(t.cx), toPixelsY(t.cy)};
    // The template gives the size of the client area, so the frame and caption are added on top.
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    int width = r.right - r.left, height = r.bottom - r.top;
    int x = toPixelsX(t.x), y = toPixelsY(t.y);
    if ((style & WS_CHILD) == 0) {
        if ((t.style & DS_CENTER) != 0) {
            MONITORINFO mi{sizeof(mi), {}, {}, 0};
            // Centres in the work area of the owner's monitor, or of the primary one when there is
            // no owner.
            GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY), &mi);
            x = mi.rcWork.left + ((mi.rcWork.right - mi.rcWork.left) - width) / 2;
            y = mi.rcWork.top + ((mi.rcWork.bottom - mi.rcWork.top) - height) / 2;
        } else if (owner != nullptr && (t.style & DS_ABSALIGN) == 0) {
            POINT o{0, 0};
            ClientToScreen(owner, &o);
            x += o.x;
            y += o.y;
        }
    }
    auto state = std::make_unique<DialogState>();
    state->proc = proc;
    state->resourceId = resourceId;
    state->font = font;
    // Marks a font created here, so that WM_NCDESTROY does not delete one it does not own.
    state->ownsFont = font != nullptr;
    state->baseX = units.cx;
    state->baseY = units.cy;
    // Must be in place before CreateWindowExW, which already sends messages to the dialog.
    pendingState = std::move(state);
    const char16_t* className = u"#32770";
    if (!t.className.empty()) className = t.className.c_str();
    HWND dialog = CreateWindowExW(exStyle, className, t.title.c_str(), style, x, y, width, height,
                                  owner, nullptr, instance, reinterpret_cast<LPVOID>(param));
    // If creation failed or nobody picked the state up, it must not be left for the next dialog on
    // this thread.
    pendingState.reset();
    if (dialog == nullptr) {
        if (font != nullptr) DeleteObject(font);
        return nullptr;
    }
    if (font != nullptr) SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    for (const ItemSpec& item : t.items) {
        const char16_t* itemClass = item.className.empty() ? classForOrdinal(item.classOrdinal) : item.className.c_str();
        std::u16string title = item.title;
        LPCWSTR titleArg = title.c_str();
        if (item.titleIsOrdinal) titleArg = MAKEINTRESOURCEW(item.titleOrdinal);
        HWND control = nullptr;
        if (itemClass != nullptr) {
            // WS_CHILD is added whatever the template says, and the parent is spared a
            // WM_PARENTNOTIFY for the control.
            control = CreateWindowExW(item.exStyle | WS_EX_NOPARENTNOTIFY, itemClass,
                                      item.titleIsOrdinal ? u"" : titleArg, item.style | WS_CHILD,
                                      toPixelsX(item.x), toPixelsY(item.y), toPixelsX(item.cx),
                                      toPixelsY(item.cy), dialog,
                                      reinterpret_cast<HMENU>(static_cast<uintptr_t>(item.id & 0xFFFF)),
                                      instance, item.data.empty() ? nullptr : const_cast<uint8_t*>(item.data.data()));
        }
        if (control == nullptr) {
            // With DS_NOFAILCREATE the dialog goes on without this control; otherwise one failure
            // takes the whole dialog down.
            if ((t.style & DS_NOFAILCREATE) != 0) continue;
            DestroyWindow(dialog);
            // Set after DestroyWindow, whose own work could replace the error code.
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        if (item.titleIsOrdinal) {
            // An icon or bitmap named by resource id.
            const LONG type = item.style & SS_TYPEMASK;
            if (type == SS_ICON)
                SendMessageW(control, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(instance, titleArg)), 0);
            else if (type == SS_BITMAP)
                SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP,
                             reinterpret_cast<LPARAM>(LoadBitmapW(instance, titleArg)));
        }
        if (font != nullptr) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    // The owner is disabled, and the flag set, just when it was enabled. An owner that was already
    // disabled by something else therefore stays disabled when this dialog closes.
    if (disabledOwner != nullptr && owner != nullptr && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        *disabledOwner = true;
    }
    HWND focus = firstTabStop(dialog);
    // A nonzero answer asks for the default focus; zero means the procedure has placed the focus
    // itself.
    if (SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), param) != 0 && IsWindow(dialog)) {
        // Looked up again because the procedure may have hidden, disabled or added controls.
        focus = firstTabStop(dialog);
        if (focus != nullptr) SetFocus(focus);
    }
    // The procedure destroyed the dialog. The modal loop will not run, so the owner has to be
    // enabled again here. EndDialog does not lead here, as it leaves the window in place.
    if (!IsWindow(dialog)) {
        if (disabledOwner != nullptr && *disabledOwner) EnableWindow(owner, TRUE);
        return nullptr;
    }
    // Modal callers pass forceHidden because runModal shows the dialog itself.
    if (!forceHidden && (t.style & WS_VISIBLE) != 0) ShowWindow(dialog, SW_SHOWNORMAL);
    return dialog;
}

std::vector<uint8_t> resourceTemplate(HINSTANCE instance, LPCWSTR name, int* id) {
    *id = IS_INTRESOURCE(name) ? static_cast<int>(reinterpret_cast<uintptr_t>(name)) : -1;
    // An empty result means the resource was not found, and the callers turn that into an error.
    return wsi::gdi::resourceBytes(instance, name, RT_DIALOG, nullptr);
}

// Runs until EndDialog sets the flag, the window disappears or WM_QUIT arrives, then enables the
// owner, destroys the dialog and returns the result. Dialogs nest because an inner loop runs
// inside a message dispatched by the outer one.
INT_PTR runModal(HWND dialog, HWND owner, bool disabledOwner) {
    ShowWindow(dialog, SW_SHOWNORMAL);
    auto queue = wsi::currentQueue();
    MSG msg{};
    bool quit = false;
    for (;;) {
        // Fetched anew on each pass, as the message just handled may have destroyed the window and
        // its state. An EndDialog during WM_INITDIALOG is noticed here before a message is taken.
        DialogState* d = stateOf(dialog);
        if (d == nullptr || d->ended) break;
        // No window filter, so the thread's other windows still get their messages while the
        // dialog is up.
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = true;
                break;
            }
            if (!IsDialogMessageW(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            // Empties the queue before the owner is told about idle time or the thread sleeps.
            continue;
        }
        if (owner != nullptr && IsWindow(owner))
            SendMessageW(owner, WM_ENTERIDLE, 0, reinterpret_cast<LPARAM>(dialog));
        // The WM_ENTERIDLE handler may have ended the dialog. Without this second look the loop
        // could go to sleep with nothing left to wake it.
        d = stateOf(dialog);
        if (d == nullptr || d->ended) break;
        wsi::waitForObjects(0, nullptr, false, INFINITE, queue.get(), QS_ALLINPUT);
    }
    // Stays -1 when the window was destroyed without EndDialog. A loop left through WM_QUIT
    // answers IDCANCEL.
    INT_PTR result = -1;
    if (DialogState* d = stateOf(dialog)) result = d->ended ? d->result : IDCANCEL;
    // Before DestroyWindow, so the owner can take the activation back; while it was still
    // disabled, another window would be activated.
    if (disabledOwner && IsWindow(owner)) EnableWindow(owner, TRUE);
    if (IsWindow(dialog)) DestroyWindow(dialog);
    // The quit message was taken out of the queue, so it is posted again for the loop outside,
    // which may be another modal one.
    if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
    return result;
}

}  // namespace

namespace wsi::ui {
// Moves the state out and leaves the slot empty, so a second call gets null.
std::unique_ptr<DialogState> takePendingDialogState() { return std::move(pendingState); }
}  // namespace wsi::ui

// Modeless: the owner is not disabled and no loop runs here, so the caller's own message loop has
// to serve the dialog, normally through IsDialogMessageW. The -1 says there is no resource id.
HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent,
                                DLGPROC proc, LPARAM initParam) {
    if (dialogTemplate == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return createFromTemplate(instance, dialogTemplate, parent, proc, initParam, -1, false);
}

// The template bytes are a local copy, which is enough because parsing copies what the dialog
// keeps.
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc,
                        LPARAM initParam) {
    int id = -1;
    auto bytes = resourceTemplate(instance, templateName, &id);
    if (bytes.empty()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return createFromTemplate(instance, bytes.data(), parent, proc, initParam, id, false);
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent,
                                DLGPROC proc, LPARAM initParam) {
    if (dialogTemplate == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        // Failure is -1, not 0, because 0 can be a result the dialog passed to EndDialog.
        return -1;
    }
    // The top-level window is the one to disable; disabling just a child would leave the rest of
    // its window usable.
    HWND owner = parent != nullptr ? GetAncestor(parent, GA_ROOT) : nullptr;
    bool disabled = false;
    HWND dialog = createFromTemplate(instance, dialogTemplate, owner, proc, initParam, -1, true, &disabled);
    if (dialog == nullptr) return -1;
    return runModal(dialog, owner, disabled);
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc,
                        LPARAM initParam) {
    int id = -1;
    auto bytes = resourceTemplate(instance, templateName, &id);
    if (bytes.empty()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    HWND owner = parent != nullptr ? GetAncestor(parent, GA_ROOT) : nullptr;
    bool disabled = false;
    // Passing the flag's address is what makes the dialog disable its owner; the modeless
    // functions leave it out.
    HWND dialog = createFromTemplate(instance, bytes.data(), owner, proc, initParam, id, true, &disabled);
    if (dialog == nullptr) return -1;
    return runModal(dialog, owner, disabled);
}

// Records the result and leaves the window alone; runModal destroys it once the current message
// has returned, so the dialog procedure can still use its controls. If it is called twice, the
// later result counts.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    auto w = find(dialog);
    if (!w || !w->dialog) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    {
        std::lock_guard<std::recursive_mutex> guard(modelLock());
        w->dialog->ended = true;
        w->dialog->result = result;
    }
    // A loop on another thread may sleep in its queue: wake it. On the dialog's own thread
    // the loop looks at the flag as soon as the current message returns.
    if (w->thread != GetCurrentThreadId()) wakeThread(w->thread);
    return TRUE;
}

// The dialog procedure sees each message first, and a zero answer lets the default handling below
// run. The state is attached by the first message that arrives here.
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = find(dialog);
    if (!w) return 0;
    if (!w->dialog) {
        std::lock_guard<std::recursive_mutex> guard(modelLock());
        // Tested again under the lock, because another thread may have attached the state since
        // the first look.
        if (!w->dialog) {
            w->dialog = takePendingDialogState();
            // A window that did not come from createFromTemplate gets an empty state, so the code
            // below can use d without testing it.
            if (!w->dialog) w->dialog = std::make_unique<DialogState>();
        }
    }
    DialogState* d = w->dialog.get();
    if (d->proc != nullptr) {
        // Cleared so that a value left by an earlier message is not returned for this one.
        d->msgResult = 0;
        INT_PTR r = d->proc(dialog, message, wParam, lParam);
        if (r != 0) {
            switch (message) {
                // For these messages the procedure's own return value is the answer, for example a
                // brush. For the others it merely says the message was handled, and the result is
                // taken from msgResult.
                case WM_INITDIALOG:
                case WM_CTLCOLORMSGBOX:
                case WM_CTLCOLOREDIT:
                case WM_CTLCOLORLISTBOX:
                case WM_CTLCOLORBTN:
                case WM_CTLCOLORDLG:
                case WM_CTLCOLORSCROLLBAR:
                case WM_CTLCOLORSTATIC:
                case WM_QUERYDRAGICON: return r;
                default: {
                    // Looked up again because the procedure may have destroyed the dialog, and d
                    // with it.
                    auto again = find(dialog);
                    return again && again->dialog ? again->dialog->msgResult : 0;
                }
            }
        }
        if (!IsWindow(dialog)) return 0;
    }
    switch (message) {
        case WM_INITDIALOG: return 0;
        case DM_GETDEFID: {
            // An id set by DM_SETDEFID wins over the styles; otherwise the first button with the
            // default style is used. The id is in the low word and the marker DC_HASDEFID in the
            // high word.
            if (d->hasDefId) return MAKELONG(d->defId, DC_HASDEFID);
            for (HWND child : childrenOf(dialog))
                if (isPushButton(child) && (GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
                    return MAKELONG(GetDlgCtrlID(child), DC_HASDEFID);
            return 0;
        }
        case DM_SETDEFID: {
            HWND old = nullptr;
            // The old default must be found before the new id is stored, or it could not be given
            // its plain look back.
            LRESULT current = DefDlgProcW(dialog, DM_GETDEFID, 0, 0);
            if (HIWORD(current) == DC_HASDEFID) old = GetDlgItem(dialog, LOWORD(current));
            HWND next = GetDlgItem(dialog, static_cast<int>(wParam));
            // The push button test matters: BM_SETSTYLE would turn a check box into a push button.
            if (old != nullptr && old != next && isPushButton(old))
                SendMessageW(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
            if (next != nullptr && isPushButton(next)) SendMessageW(next, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
            {
                std::lock_guard<std::recursive_mutex> guard(modelLock());
                // Recorded even when no control has this id yet.
                d->defId = static_cast<WORD>(wParam);
                d->hasDefId = true;
            }
            notifyChanged(dialog);
            return TRUE;
        }
        case WM_CLOSE: {
            // Closing is turned into a press of Cancel and the dialog procedure decides what
            // happens. It is posted, so it runs after WM_CLOSE has returned. A disabled Cancel
            // button blocks closing, while a missing one does not.
            HWND cancel = GetDlgItem(dialog, IDCANCEL);
            if (cancel == nullptr || IsWindowEnabled(cancel))
                PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
            return 0;
        }
        case WM_SETFONT: d->font = reinterpret_cast<HFONT>(wParam); return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT>(d->font);
        case WM_NEXTDLGCTL: {
            // A nonzero lParam means wParam is the control itself; otherwise wParam gives the
            // direction, and nonzero goes backwards.
            HWND target = lParam != 0 ? reinterpret_cast<HWND>(wParam)
                                      : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
            if (target != nullptr) SetFocus(target);
            return 0;
        }
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = GetFocus();
                // Remembers the focused control if it belongs to this dialog, to return to it on
                // activation.
                if (focus != nullptr && IsChild(dialog, focus)) d->savedFocus = focus;
            } else if (d->savedFocus != nullptr && IsWindow(d->savedFocus) && GetFocus() == nullptr) {
                SetFocus(d->savedFocus);
            }
            return 0;
        case WM_SETFOCUS: {
            // The dialog passes the focus on to a control. The remembered one may have been
            // destroyed, in which case the first tab stop takes over.
            HWND target = d->savedFocus != nullptr && IsWindow(d->savedFocus) ? d->savedFocus : firstTabStop(dialog);
            if (target != nullptr) SetFocus(target);
            return 0;
        }
        case WM_NCDESTROY:
            // Deletes just a font the dialog created, and clears the handle so it cannot be
            // deleted twice.
            if (d->ownsFont && d->font != nullptr) {
                DeleteObject(d->font);
                d->font = nullptr;
            }
            return 0;
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORMSGBOX: return DefWindowProcW(dialog, message, wParam, lParam);
        default: return DefWindowProcW(dialog, message, wParam, lParam);
    }
}

// ---- Keyboard navigation ----

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> stops;
    for (HWND child : childrenOf(dialog)) {
        LONG style = GetWindowLongW(child, GWL_STYLE);
        if ((style & WS_TABSTOP) != 0 && (style & WS_VISIBLE) != 0 && (style & WS_DISABLED) == 0)
            stops.push_back(child);
    }
    if (stops.empty()) return nullptr;
    auto it = std::find(stops.begin(), stops.end(), control);
    // A control that is not a stop, or a null one, starts at the first stop, or at the last when
    // going backwards.
    if (it == stops.end()) return previous ? stops.back() : stops.front();
    // Wraps at both ends: with stops A, B and C, the one before A is C and the one after C is A. A
    // lone stop is its own neighbour.
    if (previous) return it == stops.begin() ? stops.back() : *(it - 1);
    return it + 1 == stops.end() ? stops.front() : *(it + 1);
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    return GetNextDlgTabItem(dialog, control, previous);
}

namespace {

// A focused push button acts as the default button while it has the focus.
void clickDefault(HWND dialog) {
    HWND focus = GetFocus();
    if (focus != nullptr && IsChild(dialog, focus) && isPushButton(focus)) {
        // The dialog gets the command directly, without the button going through its pushed state.
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(focus), BN_CLICKED), reinterpret_cast<LPARAM>(focus));
        return;
    }
    LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    // Without a default button the dialog still receives IDOK, with a null button handle if it has
    // no such control.
    int id = IDOK;
    if (HIWORD(def) == DC_HASDEFID) id = LOWORD(def);
    HWND button = GetDlgItem(dialog, id);
    if (button != nullptr && !IsWindowEnabled(button)) return;  // a disabled default button eats Enter
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// The first single ampersand decides and a doubled one stands for a plain ampersand: in "Save &&
// &Exit" the pair is skipped and e or E matches. The loop stops one short of the end, so a
// trailing ampersand marks nothing.
bool mnemonicMatches(const std::u16string& text, char16_t ch) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&') continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        return lower(std::u16string(1, text[i + 1])) == lower(std::u16string(1, ch));
    }
    return false;
}

}  // namespace

// TRUE means the message is finished with, including being dispatched below, so the caller must
// not dispatch it again. FALSE is for messages that belong to other windows.
BOOL IsDialogMessageW(HWND dialog, LPMSG msg) {
    if (msg == nullptr || dialog == nullptr || !IsWindow(dialog)) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    const LRESULT code = SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    switch (msg->message) {
        case WM_KEYDOWN:
            // The control wants its keys itself, as a multiline edit with ES_WANTRETURN does, so
            // even Enter and Esc go to it.
            if ((code & DLGC_WANTMESSAGE) != 0) break;
            switch (msg->wParam) {
                case VK_TAB:
                    // This leaves the inner switch and reaches the normal dispatch at the bottom.
                    if ((code & DLGC_WANTTAB) != 0) break;
                    if (HWND next = GetNextDlgTabItem(dialog, GetFocus(), (GetKeyState(VK_SHIFT) & 0x8000) != 0)) SetFocus(next);
                    return TRUE;
                case VK_LEFT:
                case VK_UP:
                case VK_RIGHT:
                case VK_DOWN:
                    if ((code & DLGC_WANTARROWS) != 0) break;
                    if (HWND next = GetNextDlgGroupItem(dialog, GetFocus(), msg->wParam == VK_LEFT || msg->wParam == VK_UP))
                        SetFocus(next);
                    return TRUE;
                // Returning without TranslateMessage also means this key produces no WM_CHAR.
                case VK_RETURN: clickDefault(dialog); return TRUE;
                case VK_ESCAPE: {
                    HWND cancel = GetDlgItem(dialog, IDCANCEL);
                    // A disabled Cancel button swallows Esc. With no Cancel button the command is
                    // still sent, as for WM_CLOSE.
                    if (cancel != nullptr && !IsWindowEnabled(cancel)) return TRUE;
                    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
                    return TRUE;
                }
                default: break;
            }
            break;
        case WM_CHAR:
        case WM_SYSCHAR: {
            // A plain letter is a mnemonic just while the focused control does not take
            // characters. With Alt it arrives as WM_SYSCHAR and is tried whatever the control
            // wants.
            if (msg->message == WM_CHAR && (code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)) != 0) break;
            if (msg->wParam == u'\r' || msg->wParam == 0x1B || msg->wParam == u'\t') return TRUE;
            for (HWND child : childrenOf(dialog)) {
                auto w = find(child);
                // One comparison for two conditions: the child must be visible and must not be
                // disabled.
                if (!w || (w->style & (WS_VISIBLE | WS_DISABLED)) != WS_VISIBLE) continue;
                if (!mnemonicMatches(w->text, static_cast<char16_t>(msg->wParam))) continue;
                if (equalNoCase(w->cls->name, u"Button")) {
                    // The focus moves first, so the button already has it when its click handler
                    // runs.
                    SetFocus(child);
                    SendMessageW(child, BM_CLICK, 0, 0);
                } else if (HWND next = GetNextDlgTabItem(dialog, child, FALSE)) {
                    SetFocus(next);
                }
                return TRUE;
            }
            // An Alt combination that matches nothing ends here, while a plain character goes on
            // to the control.
            if (msg->message == WM_SYSCHAR) return TRUE;
            break;
        }
        default: break;
    }
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}

SHORT GetKeyState(int) { return 0; }
SHORT GetAsyncKeyState(int) { return 0; }

// ---- Dialog items ----

HWND GetDlgItem(HWND dialog, int id) {
    for (HWND child : childrenOf(dialog)) {
        auto w = find(child);
        // When ids repeat, the first child in childrenOf order is returned.
        if (w && static_cast<int>(w->id) == id) return child;
    }
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int GetDlgCtrlID(HWND window) {
    auto w = find(window);
    // A top-level window has no control id and answers 0.
    return w && (w->style & WS_CHILD) != 0 ? static_cast<int>(w->id) : 0;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    // A missing item also answers 0, which the caller cannot tell from a real 0;
    // IsDlgButtonChecked reports such an item as unchecked.
    return item != nullptr ? SendMessageW(item, message, wParam, lParam) : 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
    HWND item = GetDlgItem(dialog, id);
    return item != nullptr ? SetWindowTextW(item, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int size) {
    HWND item = GetDlgItem(dialog, id);
    if (item == nullptr) {
        // Gives the caller an empty string instead of whatever was in the buffer.
        if (text != nullptr && size > 0) text[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(item, text, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // The same bits read in two ways: 0xFFFFFFFF becomes "-1" when signed and "4294967295" when
    // not.
    std::string digits = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    std::u16string text(digits.begin(), digits.end());
    return SetDlgItemTextW(dialog, id, text.c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    WCHAR buffer[64]{};
    GetDlgItemTextW(dialog, id, buffer, 64);
    std::u16string text(buffer);
    size_t i = 0;
    while (i < text.size() && text[i] == u' ') ++i;
    bool negative = false;
    // A minus sign counts just for signed reading. Unsigned, "-5" stops before the first digit and
    // fails.
    if (isSigned && i < text.size() && text[i] == u'-') {
        negative = true;
        ++i;
    }
    uint64_t value = 0;
    size_t digits = 0;
    // Stops at the first character that is not a digit, so "12abc" gives 12.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits) value = value * 10 + (text[i] - u'0');
    // At least one digit is needed, so an empty field fails. The signed limit is 2 to the power
    // 31, so that -2147483648 is accepted.
    const bool ok = digits > 0 && value <= (isSigned ? 0x80000000ull : 0xFFFFFFFFull);
    // This flag is how a caller tells a field that holds 0 from one that could not be read.
    if (translated != nullptr) *translated = ok ? TRUE : FALSE;
    if (!ok) return 0;
    // Negated in 64 bits, because 2147483648 does not fit an int; -5 comes back as 0xFFFFFFFB.
    return negative ? static_cast<UINT>(-static_cast<int64_t>(value)) : static_cast<UINT>(value);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND item = GetDlgItem(dialog, id);
    if (item == nullptr) return FALSE;
    SendMessageW(item, BM_SETCHECK, check, 0);
    // Says that the item exists, not that its check changed; a push button ignores the message.
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0));
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    DialogState* d = stateOf(dialog);
    if (d == nullptr || rect == nullptr) return FALSE;
    // The same conversion as in createFromTemplate, with the base units saved from this dialog's
    // own font, so the result lines up with its controls.
    rect->left = MulDiv(rect->left, d->baseX, 4);
    rect->right = MulDiv(rect->right, d->baseX, 4);
    rect->top = MulDiv(rect->top, d->baseY, 8);
    rect->bottom = MulDiv(rect->bottom, d->baseY, 8);
    return TRUE;
}

LONG GetDialogBaseUnits() {
    // Measured with the system font, so the values do not suit a dialog whose template names
    // another font.
    SIZE s = wsi::gdi::baseUnits(wsi::gdi::systemFont());
    return MAKELONG(s.cx, s.cy);
}

// ---- Message boxes ----

namespace {

// The id doubles as the value the message box returns. The text points to a literal, which
// outlives the box.
struct BoxButton {
    int id;
    const char16_t* text;
};

INT_PTR CALLBACK messageBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    // Asks for the default focus, which goes to the first button; MessageBoxExW moves it to the
    // default one afterwards.
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        int id = LOWORD(wParam);
        // Esc and the close box send IDCANCEL even when the box has no Cancel button.
        if (id == IDCANCEL && GetDlgItem(dialog, IDCANCEL) == nullptr) {
            // Only a lone OK button answers Esc and the close box.
            HWND ok = GetDlgItem(dialog, IDOK);
            // Yes/No and Abort/Retry/Ignore have no OK button, so Esc is swallowed and the user
            // has to pick a button.
            if (ok == nullptr || GetDlgItem(dialog, IDNO) != nullptr) return TRUE;
            id = IDOK;
        }
        EndDialog(dialog, id);
        return TRUE;
    }
    return FALSE;
}

// Writes bytes as they lie in memory, which matches how Reader copies them back.
void put(std::vector<uint8_t>& out, const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
}
void putWord(std::vector<uint8_t>& out, WORD v) { put(out, &v, 2); }
// An empty string still writes its zero, which the parser reads as an absent name.
void putString(std::vector<uint8_t>& out, std::u16string_view s) {
    for (char16_t c : s) putWord(out, c);
    putWord(out, 0);
}
// Must pad as Reader::alignDword does, counting from the start of the template, or the items would
// be read from the wrong place.
void align4(std::vector<uint8_t>& out) {
    while (out.size() % 4 != 0) out.push_back(0);
}

}  // namespace

// Builds a standard dialog template in memory and runs it like another modal dialog. The text is
// measured first, since the template needs its sizes in advance. Returns the id of the chosen
// button, or 0 if the box could not be created.
int MessageBoxExW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, WORD) {
    std::vector<BoxButton> buttons;
    switch (type & 0xF) {
        case MB_OKCANCEL: buttons = {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}}; break;
        case MB_ABORTRETRYIGNORE: buttons = {{IDABORT, u"&Abort"}, {IDRETRY, u"&Retry"}, {IDIGNORE, u"&Ignore"}}; break;
        case MB_YESNOCANCEL: buttons = {{IDYES, u"&Yes"}, {IDNO, u"&No"}, {IDCANCEL, u"Cancel"}}; break;
        case MB_YESNO: buttons = {{IDYES, u"&Yes"}, {IDNO, u"&No"}}; break;
        case MB_RETRYCANCEL: buttons = {{IDRETRY, u"&Retry"}, {IDCANCEL, u"Cancel"}}; break;
        default: buttons = {{IDOK, u"OK"}}; break;
    }
    // The default button is in bits 8 to 11, so 0x100 means the second. An index past the last
    // button is brought back to it.
    const size_t defIndex = std::min<size_t>((type >> 8) & 0xF, buttons.size() - 1);
    int icon = 0;
    switch (type & 0xF0) {
        case MB_ICONHAND: icon = 32513; break;
        case MB_ICONQUESTION: icon = 32514; break;
        case MB_ICONEXCLAMATION: icon = 32515; break;
        case MB_ICONASTERISK: icon = 32516; break;
        default: break;
    }
    std::u16string body = text != nullptr ? text : u"";
    LOGFONTW lf{};
    // The size and face must match those written to the template below, or the text would not fit
    // the space measured for it.
    lf.lfHeight = -MulDiv(8, 96, 72);
    std::copy_n(u"MS Shell Dlg", 12, lf.lfFaceName);
    SIZE units = wsi::gdi::baseUnits(lf);
    // DT_NOPREFIX measures ampersands as ordinary characters, in step with SS_NOPREFIX on the text
    // item.
    auto lines = wsi::gdi::layoutText(lf, body, 400, DT_WORDBREAK | DT_NOPREFIX);
    int textWidth = 0;
    for (auto& l : lines) textWidth = std::max(textWidth, l.width);
    // The reverse of toPixelsX: with a base width of 6, 150 pixels make 100 units. The extra 4
    // leave room for rounding, which could otherwise wrap the last word.
    const int textCx = MulDiv(textWidth, 4, units.cx) + 4;
    const int textCy = MulDiv(static_cast<int>(lines.size()) * wsi::gdi::textMetrics(lf).tmHeight, 8, units.cy) + 2;
    const int iconCx = icon != 0 ? 30 : 0;
    // Buttons are 50 wide with gaps of 6, and the last needs no gap: three take 3 * 56 - 6 = 162.
    const int buttonsCx = static_cast<int>(buttons.size()) * 56 - 6;
    // Fits the wider of the text and the button row, plus a margin of 7 on both sides.
    const int cx = std::max(iconCx + textCx, buttonsCx) + 14;
    // The 14 are the margins above and below, and the 22 the button row: 14 for the buttons and 8
    // between them and the text.
    const int cy = std::max(textCy, icon != 0 ? 20 : 0) + 14 + 22;

    std::vector<uint8_t> t;
    DLGTEMPLATE header{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER,
                       (type & MB_TOPMOST) != 0 ? static_cast<DWORD>(WS_EX_TOPMOST) : 0u, 0, 0, 0,
                       static_cast<short>(cx), static_cast<short>(cy)};
    // Has to equal the number of item calls below, as the parser reads exactly this many: the
    // buttons, the text and perhaps an icon.
    WORD count = static_cast<WORD>(buttons.size() + 1 + (icon != 0 ? 1 : 0));
    header.cdit = count;
    put(t, &header, sizeof header);
    // Two empty names: no menu, and the standard dialog class.
    putWord(t, 0);
    putWord(t, 0);
    putString(t, caption != nullptr ? caption : u"Error");
    // Point size and face follow the title because the header has DS_SETFONT; a standard template
    // has no weight or italic here.
    putWord(t, 8);
    putString(t, u"MS Shell Dlg");
    auto item = [&](DWORD style, int x, int y, int w, int h, WORD id, WORD classOrdinal, std::u16string_view title,
                    int titleOrdinal) {
        align4(t);
        DLGITEMTEMPLATE it{static_cast<DWORD>(style | WS_CHILD | WS_VISIBLE), 0, static_cast<short>(x), static_cast<short>(y),
                           static_cast<short>(w), static_cast<short>(h), id};
        put(t, &it, sizeof it);
        // Marks the class as an ordinal, which classForOrdinal turns into a name.
        putWord(t, 0xFFFF);
        putWord(t, classOrdinal);
        if (titleOrdinal != 0) {
            putWord(t, 0xFFFF);
            putWord(t, static_cast<WORD>(titleOrdinal));
        } else {
            putString(t, title);
        }
        // No creation data, but the count itself must be there.
        putWord(t, 0);
    };
    if (icon != 0) item(SS_ICON, 7, 7, 21, 20, 0xFFFF, 0x82, u"", 0);
    item(SS_NOPREFIX, 7 + iconCx, 7, textCx, textCy, 0xFFFF, 0x82, body, 0);
    // Aligns the row to the right margin: with a width of 148 and two buttons, 148 - 7 - 106 = 35,
    // and the second ends at 141.
    int x = cx - 7 - buttonsCx;
    for (size_t i = 0; i < buttons.size(); ++i) {
        item(WS_TABSTOP | (i == defIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), x, cy - 21, 50, 14,
             static_cast<WORD>(buttons[i].id), 0x80, buttons[i].text, 0);
        x += 56;
    }
    HWND ownerRoot = owner != nullptr ? GetAncestor(owner, GA_ROOT) : nullptr;
    bool disabled = false;
    HWND dialog = createFromTemplate(nullptr, t.data(), ownerRoot, messageBoxProc, 0, -1, true, &disabled);
    if (dialog == nullptr) return 0;
    if (icon != 0) {
        // The icon is set now because it comes from the system, not from a resource the template
        // could name. The icon type is 3, while the buttons here have types 0 and 1 and the text
        // has 0, so no other child matches.
        for (HWND child : childrenOf(dialog))
            if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
                SendMessageW(child, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, MAKEINTRESOURCEW(icon))), 0);
    }
    SendMessageW(dialog, DM_SETDEFID, buttons[defIndex].id, 0);
    // Needed besides DM_SETDEFID: a focused push button takes Enter, and the focus is still on the
    // first button, which need not be the default.
    SetFocus(GetDlgItem(dialog, buttons[defIndex].id));
    return static_cast<int>(runModal(dialog, ownerRoot, disabled));
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    return MessageBoxExW(owner, text, caption, type, 0);
}

BOOL MessageBeep(UINT) { return TRUE; }

BOOL ImmAssociateContextEx(HWND window, HIMC, DWORD) { return IsWindow(window); }
