// The standard controls the system uses: buttons (push, check box, radio, owner-drawn),
// statics (text, icon, bitmap, etched lines), edits, scroll bars, the progress bar, the
// trackbar, the date and time picker and the month calendar.
#include <algorithm>

#include "window_model.h"
#include "wsi/base_api.h"
#include "wsi/calendar.h"

using namespace wsi::ui;

namespace {

// Sends WM_COMMAND synchronously, so the parent's handler has finished before the control carries
// on. The low word of wParam is the control id and the high word the notification code: id 5 with
// code 0 gives 0x00000005. A control without WS_CHILD, or whose parent is gone, stays silent.
void notifyParent(HWND control, WORD code) {
    auto w = find(control);
    if (!w || (w->style & WS_CHILD) == 0 || !IsWindow(w->parent)) return;
    SendMessageW(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), code), reinterpret_cast<LPARAM>(control));
}

// Reports the top-level window that holds the control, not the control itself, so a change deep
// inside a dialog is announced for the dialog.
void changed(HWND control) { notifyChanged(GetAncestor(control, GA_ROOT)); }

// Font handling shared by every control.
bool fontMessage(Window& w, UINT message, WPARAM wParam, LRESULT* result) {
    // Just the handle is stored. Nothing here takes ownership, which lets createFromTemplate send
    // one font to a whole dialog and have it deleted once, by the dialog.
    if (message == WM_SETFONT) {
        {
            std::lock_guard<std::recursive_mutex> guard(modelLock());
            w.font = reinterpret_cast<HFONT>(wParam);
        }
        *result = 0;
        // True tells the calling procedure to return *result at once, ahead of its own switch.
        return true;
    }
    if (message == WM_GETFONT) {
        *result = reinterpret_cast<LRESULT>(w.font);
        return true;
    }
    // On false, result has not been written.
    return false;
}

// The type is a number in the low style bits, not a set of flags, so callers compare it with ==
// instead of testing bits.
LONG buttonType(const Window& w) { return static_cast<LONG>(w.style & BS_TYPEMASK); }

// The common end of a mouse click, the space bar and BM_CLICK. The check state changes first and
// BN_CLICKED goes out last, so a parent that asks for BM_GETCHECK in its handler sees the new
// state. Types without an automatic check state just notify.
void clickButton(HWND button) {
    auto w = find(button);
    if (!w || (w->style & WS_DISABLED) != 0) return;
    const LONG type = buttonType(*w);
    if (type == BS_AUTOCHECKBOX) {
        // Whatever is not checked becomes checked. Going through BM_SETCHECK instead of writing
        // the field keeps its type rules and change report in one place.
        SendMessageW(button, BM_SETCHECK, w->control.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
    } else if (type == BS_AUTO3STATE) {
        // Cycles 0, 1, 2, 0: unchecked, checked, indeterminate, unchecked.
        SendMessageW(button, BM_SETCHECK, (w->control.check + 1) % 3, 0);
    } else if (type == BS_AUTORADIOBUTTON) {
        // The exclusive set is the other auto radio buttons under the same parent.
        for (HWND sibling : childrenOf(w->parent)) {
            auto s = find(sibling);
            // The class has to be tested as well as the type, because the same low style bits mean
            // something else in other classes: 9 is an auto radio button here but a frame style in
            // a static.
            if (s && s.get() != w.get() && equalNoCase(s->cls->name, u"Button") && buttonType(*s) == BS_AUTORADIOBUTTON)
                SendMessageW(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
        }
        // Set after the others are cleared, so two buttons of the set are not checked at the same
        // time while the messages run.
        SendMessageW(button, BM_SETCHECK, BST_CHECKED, 0);
    }
    notifyParent(button, BN_CLICKED);
}

// Returns early when nothing changes, so the repeated WM_KEYDOWN of a held space bar gives one
// change report, not a stream of them.
void setPushed(Window& w, bool pushed) {
    if (w.control.pushed == pushed) return;
    {
        std::lock_guard<std::recursive_mutex> guard(modelLock());
        w.control.pushed = pushed;
    }
    // Reported after the guard's scope has closed, so this function does not itself hold the model
    // lock during the call.
    changed(w.handle);
}

}  // namespace

namespace wsi::ui {

// A press is split in two. Button down, or space down, sets the pushed state; the matching release
// clears it and calls clickButton. The pushed look can also be set from outside with BM_SETSTATE,
// which does not click.
LRESULT CALLBACK buttonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = find(window);
    if (!w) return 0;
    LRESULT result = 0;
    if (fontMessage(*w, message, wParam, &result)) return result;
    switch (message) {
        // None of these answers asks for keys, so IsDialogMessageW keeps Tab, arrows, Enter and
        // mnemonic letters for itself while a button has the focus. Space is not taken there and
        // still arrives as WM_KEYDOWN.
        case WM_GETDLGCODE: {
            const LONG type = buttonType(*w);
            if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
            if (type == BS_PUSHBUTTON || type == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
            if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
            // A group box is a frame with a caption and answers as a static does.
            if (type == BS_GROUPBOX) return DLGC_STATIC;
            return DLGC_BUTTON;
        }
        case BM_GETCHECK: return w->control.check;
        case BM_SETCHECK: {
            const LONG type = buttonType(*w);
            int value = static_cast<int>(wParam);
            // A two-state button cannot hold the third state, so a request for 2 is stored as 1.
            if (type != BS_3STATE && type != BS_AUTO3STATE && value == BST_INDETERMINATE) value = BST_CHECKED;
            // Push and owner-drawn buttons have no check mark: the message is accepted but changes
            // nothing.
            if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW) return 0;
            {
                std::lock_guard<std::recursive_mutex> guard(modelLock());
                w->control.check = value;
            }
            changed(window);
            return 0;
        }
        // The check value sits in the low two bits and the flags above it, so a checked button
        // that is held down and focused answers 1 | 4 | 8 = 13.
        case BM_GETSTATE: {
            LRESULT state = w->control.check;
            if (w->control.pushed) state |= BST_PUSHED;
            if (GetFocus() == window) state |= BST_FOCUS;
            return state;
        }
        case BM_SETSTATE: setPushed(*w, wParam != 0); return 0;
        case BM_SETSTYLE: {
            {
                std::lock_guard<std::recursive_mutex> guard(modelLock());
                // Replaces the low word, where the button styles live, and keeps the window styles
                // in the high word: 0x50010001 with wParam 0 becomes 0x50010000. DM_SETDEFID in
                // the dialog manager relies on this to move the default look between buttons.
                w->style = (w->style & ~static_cast<DWORD>(0xFFFF)) | (static_cast<DWORD>(wParam) & 0xFFFF);
            }
            changed(window);
            return 0;
        }
        case BM_CLICK:
            if ((w->style & WS_DISABLED) == 0) clickButton(window);
            return 0;
        case BM_SETIMAGE: {
            std::lock_guard<std::recursive_mutex> guard(modelLock());
            // The old handle goes back to the sender, who decides what becomes of it; no image is
            // deleted here.
            HANDLE old = w->control.image;
            w->control.image = reinterpret_cast<HANDLE>(lParam);
            return reinterpret_cast<LRESULT>(old);
        }
        case BM_GETIMAGE: return reinterpret_cast<LRESULT>(w->control.image);
        case WM_LBUTTONDOWN:
        // The second press of a quick pair can arrive as a double-click. Treating it as a press
        // makes two fast clicks toggle a check box twice.
        case WM_LBUTTONDBLCLK:
            if ((w->style & WS_DISABLED) != 0) return 0;
            // With the capture held, the release comes here even when the mouse has left the
            // button. The captured flag marks that the press began on this button.
            SetCapture(window);
            w->control.captured = true;
            setPushed(*w, true);
            if ((w->style & WS_TABSTOP) != 0 || (w->style & WS_CHILD) != 0) SetFocus(window);
            return 0;
        case WM_LBUTTONUP: {
            // A release whose press began elsewhere is not a click.
            if (!w->control.captured) return 0;
            w->control.captured = false;
            // Read before setPushed clears it, since the decision to click below depends on it.
            const bool wasPushed = w->control.pushed;
            setPushed(*w, false);
            // The capture may have gone to another window in the meantime, and that one must keep
            // it.
            if (GetCapture() == window) ReleaseCapture();
            RECT r{};
            GetClientRect(window, &r);
            // While captured, the coordinates can be negative, left of or above the button, so
            // they are read as signed values.
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // Letting go outside the client area cancels the press.
            if (wasPushed && PtInRect(&r, p)) clickButton(window);
            return 0;
        }
        case WM_KEYDOWN:
            if (wParam == VK_SPACE && (w->style & WS_DISABLED) == 0) setPushed(*w, true);
            return 0;
        case WM_KEYUP:
            // Requires the pushed state, so a space bar pressed in another window and released
            // here does not click.
            if (wParam == VK_SPACE && w->control.pushed) {
                setPushed(*w, false);
                clickButton(window);
            }
            return 0;
        case WM_CHAR: return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // Focus notifications are opt-in through BS_NOTIFY, while BN_CLICKED is sent
            // regardless of it.
            if ((w->style & BS_NOTIFY) != 0) notifyParent(window, message == WM_SETFOCUS ? BN_SETFOCUS : BN_KILLFOCUS);
            changed(window);
            return 0;
        case WM_ENABLE: changed(window); return 0;
        case WM_PAINT:
            // The parent draws the button. The structure lives on this stack and the device
            // context ends with EndPaint, so the handler may use both just until SendMessageW
            // returns. BeginPaint also validates the area; without it WM_PAINT would keep coming.
            if (buttonType(*w) == BS_OWNERDRAW && IsWindow(w->parent)) {
                PAINTSTRUCT ps{};
                HDC dc = BeginPaint(window, &ps);
                DRAWITEMSTRUCT di{};
                di.CtlType = ODT_BUTTON;
                di.CtlID = static_cast<UINT>(w->id);
                di.itemAction = ODA_DRAWENTIRE;
                if (w->control.pushed) di.itemState |= ODS_SELECTED;
                if ((w->style & WS_DISABLED) != 0) di.itemState |= ODS_DISABLED;
                if (GetFocus() == window) di.itemState |= ODS_FOCUS;
                di.hwndItem = window;
                di.hDC = dc;
                GetClientRect(window, &di.rcItem);
                SendMessageW(w->parent, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
                EndPaint(window, &ps);
                return 0;
            }
            return DefWindowProcW(window, message, wParam, lParam);
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Holds one image handle for both the icon and the image messages, and decides through SS_NOTIFY
// whether the mouse can touch the control.
LRESULT CALLBACK staticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = find(window);
    if (!w) return 0;
    LRESULT result = 0;
    if (fontMessage(*w, message, wParam, &result)) return result;
    switch (message) {
        case WM_GETDLGCODE: return DLGC_STATIC;
        case STM_SETICON:
        case STM_SETIMAGE: {
            // The two messages carry the handle in different parameters: STM_SETICON in wParam,
            // STM_SETIMAGE in lParam, where wParam names the image type.
            HANDLE image = message == STM_SETICON ? reinterpret_cast<HANDLE>(wParam) : reinterpret_cast<HANDLE>(lParam);
            HANDLE old;
            {
                std::lock_guard<std::recursive_mutex> guard(modelLock());
                old = w->control.image;
                w->control.image = image;
            }
            changed(window);
            // The replaced image is returned and not freed, so the sender can dispose of it.
            return reinterpret_cast<LRESULT>(old);
        }
        case STM_GETICON:
        case STM_GETIMAGE: return reinterpret_cast<LRESULT>(w->control.image);
        // HTTRANSPARENT hands the mouse to the window underneath, so a plain label or frame does
        // not block clicks meant for what it covers.
        case WM_NCHITTEST: return (w->style & SS_NOTIFY) != 0 ? HTCLIENT : HTTRANSPARENT;
        case WM_LBUTTONDOWN:
            if ((w->style & SS_NOTIFY) != 0) notifyParent(window, 0);
            return 0;
        case WM_ENABLE: changed(window); return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The text and a pair of selection positions are the whole editing state. Typing, deleting and
// EM_REPLACESEL go through replaceSelection, which applies the limit and sends the notifications;
// WM_SETTEXT replaces everything by its own path.
LRESULT CALLBACK editProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = find(window);
    if (!w) return 0;
    LRESULT result = 0;
    if (fontMessage(*w, message, wParam, &result)) return result;
    ControlState& c = w->control;
    // Counted in UTF-16 units, so a character outside the basic plane counts as two, here and
    // against the limit.
    auto textLength = [&] { return static_cast<int>(w->text.size()); };
    // Positions may lie past the end of the text. With 5 characters, a selection of 3 to 100
    // becomes 3 to 5.
    auto clampSel = [&] {
        const int n = textLength();
        c.selStart = std::clamp(c.selStart, 0, n);
        c.selEnd = std::clamp(c.selEnd, 0, n);
    };
    // Replaces the selection with text, within the limit; false when nothing fits.
    auto replaceSelection = [&](std::u16string text, bool byUser) {
        // Text that is too long is cut and the part that fits is still inserted; full records that
        // something was lost.
        bool full = false;
        {
            std::lock_guard<std::recursive_mutex> guard(modelLock());
            clampSel();
            // The end may lie before the start, so the two are put in order before they are used
            // as a range.
            const int from = std::min(c.selStart, c.selEnd), to = std::max(c.selStart, c.selEnd);
            // Case is changed for the letters A to Z alone; accented letters pass through as they
            // are.
            if ((w->style & ES_UPPERCASE) != 0)
                for (auto& ch : text)
                    if (ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - 32);
            if ((w->style & ES_LOWERCASE) != 0)
                for (auto& ch : text)
                    if (ch >= u'A' && ch <= u'Z') ch = static_cast<char16_t>(ch + 32);
            // The selected text is about to go, so its room counts as free: with limit 10, 8
            // characters and 3 selected, 10 - (8 - 3) = 5 fit. The max covers a limit lowered
            // below the present length, which would give a negative number.
            const int room = std::max(0, c.limit - (textLength() - (to - from)));
            if (static_cast<int>(text.size()) > room) {
                text.resize(static_cast<size_t>(room));
                full = true;
            }
            w->text.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), text);
            // The caret ends up behind the inserted text with nothing selected.
            c.selStart = c.selEnd = from + static_cast<int>(text.size());
            c.modified = true;
        }
        // EN_MAXTEXT is for input by the user; a program using EM_REPLACESEL just gets its text
        // cut.
        if (full && byUser) notifyParent(window, EN_MAXTEXT);
        notifyParent(window, EN_UPDATE);
        notifyParent(window, EN_CHANGE);
        changed(window);
    };
    switch (message) {
        case WM_CREATE:
            if ((w->style & ES_PASSWORD) != 0) c.passwordChar = 0x25CF;
            return 0;
        case WM_GETDLGCODE: {
            // WANTCHARS stops IsDialogMessageW from taking typed letters as mnemonics, and
            // WANTARROWS stops it from moving the focus with the arrow keys.
            LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
            // WANTALLKEYS is the same bit as DLGC_WANTMESSAGE, which the dialog tests before Tab,
            // Enter and Esc, so Enter starts a new line instead of pressing the default button.
            if ((w->style & ES_MULTILINE) != 0 && (w->style & ES_WANTRETURN) != 0) code |= DLGC_WANTALLKEYS;
            return code;
        }
        case WM_SETTEXT: {
            // A null pointer clears the text.
            std::u16string text = lParam != 0 ? reinterpret_cast<LPCWSTR>(lParam) : u"";
            {
                std::lock_guard<std::recursive_mutex> guard(modelLock());
                if (static_cast<int>(text.size()) > c.limit) text.resize(static_cast<size_t>(c.limit));
                w->text = text;
                // Unlike an edit by the user, setting the text puts the caret at the start and
                // marks the content as unmodified.
                c.selStart = c.selEnd = 0;
                c.modified = false;
            }
            // Sent for text set by the program too, so a parent that sets the text from its
            // EN_CHANGE handler is called again inside that call.
            notifyParent(window, EN_UPDATE);
            notifyParent(window, EN_CHANGE);
            changed(window);
            return TRUE;
        }
        case EM_SETSEL: {
            std::lock_guard<std::recursive_mutex> guard(modelLock());
            int start = static_cast<int>(static_cast<intptr_t>(wParam)), end = static_cast<int>(lParam);
            if (start == -1) {
                c.selEnd = c.selStart;  // -1 removes the selection
            } else {
                // A negative end means the end of the text, so 0 and -1 select everything.
                if (end < 0) end = textLength();
                c.selStart = start;
                c.selEnd = end;
                clampSel();
            }
            return 0;
        }
        case EM_GETSEL: {
            clampSel();
            const int from = std::min(c.selStart, c.selEnd), to = std::max(c.selStart, c.selEnd);
            if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(from);
            if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(to);
            // The packed result has 16 bits for each position; the two pointers deliver the full
            // values.
            return MAKELONG(from, to);
        }
        case EM_REPLACESEL:
            // The read-only style is tested for typed characters and the Delete key, not here, so
            // a program can still change a read-only edit.
            replaceSelection(lParam != 0 ? reinterpret_cast<LPCWSTR>(lParam) : u"", false);
            return 0;
        case EM_LIMITTEXT:
            // Zero means the largest limit. The cap keeps the value positive as an int: 0xFFFFFFFF
            // becomes 0x7FFFFFFE. Text already present is not shortened.
            c.limit = wParam == 0 ? 0x7FFFFFFE : static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE));
            return 0;
        case EM_GETLIMITTEXT: return c.limit;
        case EM_SETPASSWORDCHAR:
            {
                std::lock_guard<std::recursive_mutex> guard(modelLock());
                c.passwordChar = static_cast<char16_t>(wParam);
                // ES_PASSWORD follows the character, so the style and the mask agree: zero turns
                // both off.
                if (wParam == 0) w->style &= ~static_cast<DWORD>(ES_PASSWORD);
                else w->style |= ES_PASSWORD;
            }
            changed(window);
            return 0;
        case EM_GETPASSWORDCHAR: return c.passwordChar;
        case EM_SETREADONLY:
            {
                std::lock_guard<std::recursive_mutex> guard(modelLock());
                if (wParam != 0) w->style |= ES_READONLY;
                else w->style &= ~static_cast<DWORD>(ES_READONLY);
            }
            changed(window);
            return TRUE;
        case EM_SETMARGINS:
            // wParam says which margins to set and the other keeps its value. A request to derive
            // the margin from the font gives 0.
            if ((wParam & EC_LEFTMARGIN) != 0) c.marginLeft = LOWORD(lParam) == EC_USEFONTINFO ? 0 : LOWORD(lParam);
            if ((wParam & EC_RIGHTMARGIN) != 0) c.marginRight = HIWORD(lParam) == EC_USEFONTINFO ? 0 : HIWORD(lParam);
            return 0;
        case EM_GETMARGINS: return MAKELONG(c.marginLeft, c.marginRight);
        case EM_SETRECT:
        case EM_SETRECTNP:
            // A null rectangle returns the control to its client area less the margins.
            if (lParam != 0) {
                c.textRect = *reinterpret_cast<const RECT*>(lParam);
                c.textRectSet = true;
            } else {
                c.textRectSet = false;
            }
            return 0;
        case EM_GETRECT:
            if (lParam != 0) {
                RECT r{};
                GetClientRect(window, &r);
                // A set rectangle replaces the margins instead of adding to them. Without one, a
                // client width of 100 with margins 4 and 6 gives 4 to 94.
                if (c.textRectSet) r = c.textRect;
                else {
                    r.left += c.marginLeft;
                    r.right -= c.marginRight;
                }
                *reinterpret_cast<RECT*>(lParam) = r;
            }
            return 0;
        case EM_SCROLLCARET: return TRUE;
        case EM_GETMODIFY: return c.modified ? TRUE : FALSE;
        case EM_SETMODIFY: c.modified = wParam != 0; return 0;
        // Counts line feeds, so empty text has one line and "a\r\nb" has two. Lines that merely
        // wrap are not counted.
        case EM_GETLINECOUNT: return 1 + static_cast<LRESULT>(std::count(w->text.begin(), w->text.end(), u'\n'));
        case EM_HIDEBALLOONTIP: return TRUE;
        case WM_CHAR: {
            if ((w->style & ES_READONLY) != 0 || (w->style & WS_DISABLED) != 0) return 0;
            const char16_t ch = static_cast<char16_t>(wParam);
            if (ch == 0x08) {
                {
                    std::lock_guard<std::recursive_mutex> guard(modelLock());
                    clampSel();
                    // With nothing selected, Backspace selects the character before the caret and
                    // lets the common deletion do the rest: "abc" with the caret at 3 selects 2 to
                    // 3 and leaves "ab".
                    if (c.selStart == c.selEnd && c.selStart > 0) --c.selStart;
                }
                replaceSelection(u"", true);
                return 0;
            }
            if (ch == u'\r' && (w->style & ES_MULTILINE) == 0) return 0;
            // Drops control characters such as the 0x03 that Ctrl+C produces, but lets Enter and
            // Tab through.
            if (ch < 0x20 && ch != u'\r' && ch != u'\t') return 0;
            // Filters typed characters; text that comes in through WM_SETTEXT or EM_REPLACESEL is
            // not checked for digits.
            if ((w->style & ES_NUMBER) != 0 && (ch < u'0' || ch > u'9')) return 0;
            // Enter is stored as two characters, which both count against the limit.
            replaceSelection(ch == u'\r' ? std::u16string(u"\r\n") : std::u16string(1, ch), true);
            return 0;
        }
        case WM_KEYDOWN: {
            // Held for the whole key. The mutex is recursive, so replaceSelection can lock it
            // again for Delete.
            std::lock_guard<std::recursive_mutex> guard(modelLock());
            clampSel();
            switch (wParam) {
                // The arrows drop the selection: Left goes one before its lower end, Right one
                // past its upper end, and both stop at the ends of the text.
                case VK_LEFT: c.selStart = c.selEnd = std::max(0, std::min(c.selStart, c.selEnd) - 1); break;
                case VK_RIGHT: c.selStart = c.selEnd = std::min(textLength(), std::max(c.selStart, c.selEnd) + 1); break;
                case VK_HOME: c.selStart = c.selEnd = 0; break;
                case VK_END: c.selStart = c.selEnd = textLength(); break;
                case VK_DELETE:
                    if ((w->style & ES_READONLY) == 0) {
                        // Without a selection, Delete takes the character after the caret: "abc"
                        // with the caret at 1 becomes "ac".
                        if (c.selStart == c.selEnd && c.selEnd < textLength()) ++c.selEnd;
                        replaceSelection(u"", true);
                    }
                    break;
                default: break;
            }
            return 0;
        }
        case WM_LBUTTONDOWN:
            if ((w->style & WS_DISABLED) == 0) SetFocus(window);
            return 0;
        case WM_SETFOCUS:
            // Sent without an opt-in style, unlike a button's focus notifications.
            notifyParent(window, EN_SETFOCUS);
            changed(window);
            return 0;
        case WM_KILLFOCUS:
            notifyParent(window, EN_KILLFOCUS);
            changed(window);
            return 0;
        case WM_ENABLE: changed(window); return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The position is kept within the range by setPos, which the messages that move the bar go through
// and which a range change calls again.
LRESULT CALLBACK progressProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = find(window);
    if (!w) return 0;
    ControlState& c = w->control;
    // Answers the previous position, which is what PBM_SETPOS, PBM_DELTAPOS and PBM_STEPIT return.
    auto setPos = [&](int pos) {
        int old;
        {
            std::lock_guard<std::recursive_mutex> guard(modelLock());
            old = c.pos;
            // std::clamp needs its lower bound first, and the range may have been given high to
            // low, so the ends are sorted here.
            c.pos = std::clamp(pos, std::min(c.rangeLow, c.rangeHigh), std::max(c.rangeLow, c.rangeHigh));
        }
        if (old != c.pos) changed(window);
        return old;
    };
    switch (message) {
        case PBM_SETRANGE:
        case PBM_SETRANGE32: {
            const LRESULT old = MAKELONG(c.rangeLow, c.rangeHigh);
            {
                std::lock_guard<std::recursive_mutex> guard(modelLock());
                // The older message packs both ends into lParam as unsigned 16-bit values; the
                // 32-bit one has a parameter for each end and allows negative ends.
                if (message == PBM_SETRANGE) {
                    c.rangeLow = static_cast<int>(LOWORD(lParam));
                    c.rangeHigh = static_cast<int>(HIWORD(lParam));
                } else {
                    c.rangeLow = static_cast<int>(static_cast<intptr_t>(wParam));
                    c.rangeHigh = static_cast<int>(lParam);
                }
            }
            // Pulls the position into the new range: 80 becomes 50 when the range shrinks to 0 to
            // 50.
            setPos(c.pos);
            changed(window);
            return old;
        }
        case PBM_GETRANGE:
            if (lParam != 0) *reinterpret_cast<PBRANGE*>(lParam) = PBRANGE{c.rangeLow, c.rangeHigh};
            return wParam != 0 ? c.rangeLow : c.rangeHigh;
        case PBM_SETPOS: return setPos(static_cast<int>(static_cast<intptr_t>(wParam)));
        case PBM_DELTAPOS: return setPos(c.pos + static_cast<int>(static_cast<intptr_t>(wParam)));
        case PBM_GETPOS: return c.pos;
        case PBM_SETSTEP: {
            const int old = c.step;
            c.step = static_cast<int>(static_cast<intptr_t>(wParam));
            return old;
        }
        case PBM_STEPIT: {
            int next = c.pos + c.step;
            // Stepping past the top starts again at the bottom with the excess: in 0 to 100, from
            // 95 with step 10, 105 becomes 5. Landing exactly on 100 does not wrap.
            if (next > c.rangeHigh) next = c.rangeLow + (next - c.rangeHigh);
            return setPos(next);
        }
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

namespace {

// A position kept inside the control's range, which may be given either way round.
int clampToRange(const ControlState& c, int pos) {
    return std::clamp(pos, std::min(c.rangeLow, c.rangeHigh), std::max(c.rangeLow, c.rangeHigh));
}

// Sets the position; answers the previous one.
int setControlPos(HWND window, ControlState& c, int pos) {
    int old;
    {
        std::lock_guard<std::recursive_mutex> guard(modelLock());
        old = c.pos;
        c.pos = clampToRange(c, pos);
    }
    // Compares the clamped value, so asking for 150 in a range of 0 to 100 reports nothing when
    // the position is already 100.
    if (old != c.pos) changed(window);
    return old;
}

void setControlRange(HWND window, ControlState& c, int low, int high) {
    {
        std::lock_guard<std::recursive_mutex> guard(modelLock());
        c.rangeLow = low;
        c.rangeHigh = high;
    }
    // The new ends must be stored first, because this clamps the old position against them.
    setControlPos(window, c, c.pos);
    changed(window);
}

// The controls take the years 1601 to 9999, as the system's time conversions do.
bool validDate(const SYSTEMTIME& t) {
    // The month is tested before daysInMonth is asked about it, and && keeps that order.
    return t.wYear >= 1601 && t.wYear <= 9999 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 &&
           t.wDay <= wsi::daysInMonth(t.wYear, t.wMonth);
}

// The day of the week is not tested, because storeTime works it out anew.
bool validTime(const SYSTEMTIME& t) {
    return validDate(t) && t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60 && t.wMilliseconds < 1000;
}

// Expects a date that is already valid, since the weekday is calculated from it; the weekday
// passed in is ignored. The time may be c.time itself, as when a picker is cleared.
void storeTime(HWND window, ControlState& c, const SYSTEMTIME& time, bool hasTime) {
    {
        std::lock_guard<std::recursive_mutex> guard(modelLock());
        c.time = time;
        c.time.wDayOfWeek = static_cast<WORD>(wsi::weekdayOfDays(wsi::daysFromCivil(time.wYear, time.wMonth, time.wDay)));
        c.hasTime = hasTime;
    }
    changed(window);
}

SYSTEMTIME dateOnly(SYSTEMTIME time) {
    // Works on its own copy, so the caller's time keeps its hours.
    time.wHour = time.wMinute = time.wSecond = time.wMilliseconds = 0;
    return time;
}

}  // namespace

LRESULT CALLBACK scrollBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = find(window);
    if (!w) return 0;
    ControlState& c = w->control;
    switch (message) {
        case SBM_SETPOS: return setControlPos(window, c, static_cast<int>(static_cast<intptr_t>(wParam)));
        case SBM_GETPOS: return c.pos;
        case SBM_SETRANGE: {
            const int old = c.pos;
            setControlRange(window, c, static_cast<int>(static_cast<intptr_t>(wParam)), static_cast<int>(lParam));
            // The old position is returned if the new range moved it, otherwise 0: at 80, a range
            // of 0 to 50 answers 80 and a range of 0 to 200 answers 0.
            return old != c.pos ? old : 0;
        }
        case SBM_GETRANGE:
            // Either pointer may be null when the sender wants just one end.
            if (wParam != 0) *reinterpret_cast<int*>(wParam) = c.rangeLow;
            if (lParam != 0) *reinterpret_cast<int*>(lParam) = c.rangeHigh;
            return 0;
        case WM_ENABLE: changed(window); return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT CALLBACK trackBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = find(window);
    if (!w) return 0;
    ControlState& c = w->control;
    LRESULT result = 0;
    if (fontMessage(*w, message, wParam, &result)) return result;
    switch (message) {
        case TBM_GETPOS: return c.pos;
        // The position is in lParam here, whereas the scroll bar and progress bar take it from
        // wParam.
        case TBM_SETPOS: setControlPos(window, c, static_cast<int>(lParam)); return 0;
        case TBM_GETRANGEMIN: return c.rangeLow;
        case TBM_GETRANGEMAX: return c.rangeHigh;
        case TBM_SETRANGE:
            // The packed ends are signed, so 0xFFF6 means -10; the progress bar's packed range is
            // unsigned.
            setControlRange(window, c, static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)));
            return 0;
        // Moves one end and passes the other unchanged, which also brings the position back into
        // the new range.
        case TBM_SETRANGEMIN: setControlRange(window, c, static_cast<int>(lParam), c.rangeHigh); return 0;
        case TBM_SETRANGEMAX: setControlRange(window, c, c.rangeLow, static_cast<int>(lParam)); return 0;
        case WM_ENABLE: changed(window); return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The picker holds a date with time and a flag for whether it is set. A refused message leaves
// both as they were.
LRESULT CALLBACK dateTimeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = find(window);
    if (!w) return 0;
    ControlState& c = w->control;
    LRESULT result = 0;
    if (fontMessage(*w, message, wParam, &result)) return result;
    switch (message) {
        case WM_CREATE: {
            // A new picker shows the current time.
            SYSTEMTIME now{};
            GetLocalTime(&now);
            storeTime(window, c, now, true);
            return 0;
        }
        case DTM_GETSYSTEMTIME:
            if (lParam == 0) return GDT_ERROR;
            // The buffer is left unwritten when no time is set, so the caller must look at the
            // answer before reading it.
            if (!c.hasTime) return GDT_NONE;
            *reinterpret_cast<LPSYSTEMTIME>(lParam) = c.time;
            return GDT_VALID;
        case DTM_SETSYSTEMTIME:
            if (wParam == GDT_NONE) {
                // Only a picker that lets the user clear it can show no time.
                if ((w->style & DTS_SHOWNONE) == 0) return FALSE;
                // The last time is kept and just the flag is cleared.
                storeTime(window, c, c.time, false);
                return TRUE;
            }
            if (wParam != GDT_VALID || lParam == 0) return FALSE;
            if (!validTime(*reinterpret_cast<const SYSTEMTIME*>(lParam))) return FALSE;
            storeTime(window, c, *reinterpret_cast<const SYSTEMTIME*>(lParam), true);
            return TRUE;
        case WM_ENABLE: changed(window); return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Shares its storage with the date picker but keeps the time of day at zero, because both places
// that store a date pass it through dateOnly.
LRESULT CALLBACK monthCalProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = find(window);
    if (!w) return 0;
    ControlState& c = w->control;
    LRESULT result = 0;
    if (fontMessage(*w, message, wParam, &result)) return result;
    switch (message) {
        case WM_CREATE: {
            // A new calendar has today selected.
            SYSTEMTIME now{};
            GetLocalTime(&now);
            storeTime(window, c, dateOnly(now), true);
            return 0;
        }
        case MCM_GETCURSEL:
            if (lParam == 0) return FALSE;
            *reinterpret_cast<LPSYSTEMTIME>(lParam) = c.time;
            return TRUE;
        case MCM_SETCURSEL:
            // Only the day counts; the time of day is left out.
            if (lParam == 0 || !validDate(*reinterpret_cast<const SYSTEMTIME*>(lParam))) return FALSE;
            // validDate does not look at the hours, so a date with meaningless time fields is
            // accepted and they are zeroed here.
            storeTime(window, c, dateOnly(*reinterpret_cast<const SYSTEMTIME*>(lParam)), true);
            return TRUE;
        case WM_ENABLE: changed(window); return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace wsi::ui

void InitCommonControls() { ensureStandardClasses(); }

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
    // The caller must fill in dwSize. The requested class set is not consulted, since the
    // registration call takes no choice.
    if (init == nullptr || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
    ensureStandardClasses();
    return TRUE;
}
