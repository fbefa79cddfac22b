// The dialog manager and the standard controls, driven through messages.
#include <thread>

#include "ui_test_support.h"

namespace {

using uitest::kButton;
using uitest::kEdit;
using uitest::kStatic;
using uitest::TemplateBuilder;

// Drives dialogs built from in-memory templates and checks what the dialog manager and controls
// make of keys, clicks and messages. Most dialogs share the procedure recordingDialog, which
// reaches the current test through the pointer seen; the fixture's SetUp must set it before a
// dialog is created. For modal runs the script is stored first, posted during WM_INITDIALOG, and
// then worked through by the modal loop. Commands that come back are recorded in arrival order.
// Other tests create modeless dialogs and send messages straight to the controls.
struct Seen {
    std::vector<std::pair<int, int>> commands;  // (id, code)
    // The window that WM_INITDIALOG names as about to get the focus, kept apart from where the
    // focus ends up.
    HWND initFocus = nullptr;
    int postOnInit = 0;  // messages queued for the modal loop, run in order
    std::vector<MSG> script;
};
// A dialog procedure is a plain function with no access to the fixture, so it finds the test's
// data here.
Seen* seen = nullptr;

INT_PTR CALLBACK recordingDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        seen->initFocus = reinterpret_cast<HWND>(wParam);
        for (MSG m : seen->script) {
            // In a script the window field carries a control id, not a handle, and 0 means the
            // dialog. Handles do not exist when the script is written, so ids are resolved only
            // now that the controls have been created.
            HWND target = m.hwnd == nullptr ? dialog : GetDlgItem(dialog, static_cast<int>(reinterpret_cast<uintptr_t>(m.hwnd)));
            PostMessageW(target, m.message, m.wParam, m.lParam);
        }
        // TRUE leaves it to the dialog manager to set the initial focus.
        return TRUE;
    }
    if (message == WM_COMMAND) {
        // Recorded before the dialog is ended, so the command that closes it is in the list too.
        // Edit notifications arrive here as well, with their code in the high word.
        seen->commands.push_back({LOWORD(wParam), HIWORD(wParam)});
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == 3)
            EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// The control id is stored in the window field for recordingDialog to resolve. The 1 in lParam is
// a repeat count of one.
MSG key(int control, UINT vk) { return MSG{reinterpret_cast<HWND>(static_cast<uintptr_t>(control)), WM_KEYDOWN, vk, 1, 0, {}}; }
MSG message(int control, UINT m, WPARAM w = 0, LPARAM l = 0) {
    return MSG{reinterpret_cast<HWND>(static_cast<uintptr_t>(control)), m, w, l, 0, {}};
}

class Dialogs : public uitest::Machine {
protected:
    void SetUp() override {
        uitest::Machine::SetUp();
        // The fixture object is new for each test, so redirecting the pointer here also drops what
        // an earlier test recorded.
        seen = &seen_;
    }
    INT_PTR run(const TemplateBuilder& t, std::vector<MSG> script) {
        // Must be in place before the dialog opens, because WM_INITDIALOG reads it inside the next
        // call, which returns only when the dialog has ended.
        seen_.script = std::move(script);
        return DialogBoxIndirectParamW(nullptr, t.get(), nullptr, recordingDialog, 0);
    }
    // Two push buttons and a cancel button; which of them is the default varies.
    static TemplateBuilder okCancel(DWORD okStyle, DWORD cancelStyle) {
        // Positions and sizes are in dialog units. The text item has no tab stop, so Yes is the
        // first control that can take the focus.
        TemplateBuilder t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 186, 60, u"Question");
        t.item(SS_LEFT, 7, 7, 170, 20, 1000, kStatic, u"Are you sure?")
            .item(okStyle | WS_TABSTOP, 70, 40, 50, 14, IDOK, kButton, u"&Yes")
            .item(cancelStyle | WS_TABSTOP, 129, 40, 50, 14, IDCANCEL, kButton, u"&No");
        return t;
    }
    Seen seen_;
};

TEST_F(Dialogs, TemplateItemsBecomeControlsInDialogUnits) {
    TemplateBuilder t = okCancel(BS_DEFPUSHBUTTON, BS_PUSHBUTTON);
    // Modeless, so no loop runs: creation has finished when the call returns, and the test must
    // destroy the dialog itself.
    HWND dialog = CreateDialogIndirectParamW(nullptr, t.get(), nullptr, recordingDialog, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(uitest::textOf(dialog), u"Question");
    HWND yes = GetDlgItem(dialog, IDOK);
    ASSERT_NE(yes, nullptr);
    EXPECT_EQ(uitest::textOf(yes), u"&Yes");
    // 8-point "MS Shell Dlg": base units 6 x 13, so 50 x 14 units are 75 x 23 pixels.
    EXPECT_EQ(LOWORD(GetDialogBaseUnits()) > 0, true);
    RECT r{};
    GetWindowRect(yes, &r);
    // Horizontally 4 units make one base width, so 50 * 6 / 4 = 75. Vertically 8 units make one
    // base height, so 14 * 13 / 8 = 22.75, rounded to 23.
    EXPECT_EQ(r.right - r.left, 75);
    EXPECT_EQ(r.bottom - r.top, 23);
    // A rectangle of 4 by 8 units maps to exactly one base unit each way, which exposes the 6 and
    // 13 directly.
    RECT units{0, 0, 4, 8};
    MapDialogRect(dialog, &units);
    EXPECT_EQ(units.right, 6);
    EXPECT_EQ(units.bottom, 13);
    RECT client{};
    GetClientRect(dialog, &client);
    // The template's width is that of the client area, 186 * 6 / 4 = 279 pixels; borders and
    // caption come on top.
    EXPECT_EQ(client.right, MulDiv(186, 6, 4));
    // WM_INITDIALOG answered TRUE: the first tab stop has the focus.
    EXPECT_EQ(seen_.initFocus, yes);
    EXPECT_EQ(GetFocus(), yes);
    EXPECT_NE(SendMessageW(dialog, WM_GETFONT, 0, 0), 0);
    // The dialog's font is handed to its controls, so both report the same handle.
    EXPECT_EQ(SendMessageW(yes, WM_GETFONT, 0, 0), SendMessageW(dialog, WM_GETFONT, 0, 0));
    DestroyWindow(dialog);
}

TEST_F(Dialogs, KeysActOnTheDefaultButtonAndOnCancel) {
    struct Case {
        const char* name;
        DWORD okStyle, cancelStyle;
        std::vector<MSG> script;
        INT_PTR result;
    };
    // Space and the mouse need both halves, since a button fires on release. The lower-case 'n'
    // has to match the mnemonic in "&No". In the space row No is the default, so the IDOK result
    // shows that the focused button wins.
    const std::vector<Case> cases = {
        {"Enter presses the default button", BS_PUSHBUTTON, BS_DEFPUSHBUTTON, {key(IDOK, VK_TAB), message(0, WM_NULL)}, 0},
        {"Esc cancels", BS_DEFPUSHBUTTON, BS_PUSHBUTTON, {key(IDOK, VK_ESCAPE)}, IDCANCEL},
        {"the close box cancels", BS_DEFPUSHBUTTON, BS_PUSHBUTTON, {message(0, WM_SYSCOMMAND, SC_CLOSE)}, IDCANCEL},
        {"a mnemonic letter presses its button", BS_DEFPUSHBUTTON, BS_PUSHBUTTON, {message(IDOK, WM_CHAR, 'n')}, IDCANCEL},
        {"space presses the focused button", BS_PUSHBUTTON, BS_DEFPUSHBUTTON,
         {key(IDOK, VK_SPACE), message(IDOK, WM_KEYUP, VK_SPACE)}, IDOK},
        {"a click presses the button", BS_PUSHBUTTON, BS_DEFPUSHBUTTON,
         {message(IDCANCEL, WM_LBUTTONDOWN, 0, MAKELPARAM(2, 2)), message(IDCANCEL, WM_LBUTTONUP, 0, MAKELPARAM(2, 2))},
         IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one fixture, so the record is emptied between them. The pointer seen
        // stays valid because the object is assigned to, not replaced.
        seen_ = Seen{};
        std::vector<MSG> script = c.script;
        // This row is picked out by its name, and its own script and result are not used, so the
        // text here must stay equal to the one in the table.
        if (std::string(c.name) == "Enter presses the default button") {
            // Focus moves to "No" by Tab; Enter then presses the focused push button.
            script = {key(IDOK, VK_TAB), key(IDCANCEL, VK_RETURN)};
            EXPECT_EQ(run(okCancel(c.okStyle, c.cancelStyle), script), IDCANCEL);
            continue;
        }
        EXPECT_EQ(run(okCancel(c.okStyle, c.cancelStyle), script), c.result);
    }
}

TEST_F(Dialogs, EnterWithADisabledDefaultButtonDoesNothing) {
    TemplateBuilder t(WS_POPUP | WS_CAPTION, 186, 60, u"Progress");
    t.item(SS_LEFT, 7, 7, 170, 20, 1000, kStatic, u"Please wait")
        .item(BS_DEFPUSHBUTTON | WS_DISABLED, 70, 40, 50, 14, IDOK, kButton, u"Next")
        .item(BS_PUSHBUTTON | WS_DISABLED, 129, 40, 50, 14, IDCANCEL, kButton, u"Cancel")
        .item(BS_PUSHBUTTON, 7, 40, 50, 14, 3, kButton, u"Other");
    // Enter and Esc are eaten (both buttons disabled); the click on "Other" ends it.
    const INT_PTR result = run(t, {key(1000, VK_RETURN), key(1000, VK_ESCAPE), message(3, BM_CLICK)});
    EXPECT_EQ(result, 3);
    // One entry proves that neither IDOK nor IDCANCEL was reported. Had Enter or Esc got through,
    // the dialog would have ended with 1 or 2 before the click.
    EXPECT_EQ(seen_.commands, (std::vector<std::pair<int, int>>{{3, BN_CLICKED}}));
}

TEST_F(Dialogs, SetDefIdMovesTheDefaultStyle) {
    TemplateBuilder t = okCancel(BS_DEFPUSHBUTTON, BS_PUSHBUTTON);
    HWND dialog = CreateDialogIndirectParamW(nullptr, t.get(), nullptr, recordingDialog, 0);
    // The answer packs the id in the low word and a marker that a default exists in the high word.
    EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
    SendMessageW(dialog, DM_SETDEFID, IDCANCEL, 0);
    EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELONG(IDCANCEL, DC_HASDEFID));
    // The button kind shares the style value with window flags, so the mask is needed before
    // comparing. The old default must lose the style as the new one gains it.
    EXPECT_EQ(GetWindowLongW(GetDlgItem(dialog, IDCANCEL), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(GetWindowLongW(GetDlgItem(dialog, IDOK), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    DestroyWindow(dialog);
}

// Two dialog procedures for a modal dialog opened from within another. They are static functions,
// so what they observe goes into static members that the test reads afterwards.
struct Nest {
    static INT_PTR CALLBACK inner(HWND dialog, UINT message, WPARAM, LPARAM) {
        if (message == WM_INITDIALOG) {
            // Sampled while the inner dialog is open, when its owner should be disabled.
            ownerEnabled = IsWindowEnabled(GetWindow(dialog, GW_OWNER));
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
            return TRUE;
        }
        if (message == WM_COMMAND) {
            EndDialog(dialog, 5);
            return TRUE;
        }
        return FALSE;
    }
    static INT_PTR CALLBACK outer(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
        if (message == WM_INITDIALOG) {
            // Posted so that the inner dialog opens from the outer one's running modal loop and
            // not from within its initialisation. The template pointer travels along in lParam.
            PostMessageW(dialog, WM_USER, 0, lParam);
            return TRUE;
        }
        if (message == WM_USER) {
            // Blocks until the inner dialog has ended with 5. The owner's state is then read at
            // once, before the outer dialog starts to close.
            innerResult = DialogBoxIndirectParamW(nullptr, reinterpret_cast<const DLGTEMPLATE*>(lParam), dialog, inner, 0);
            ownerEnabledAfter = IsWindowEnabled(dialog);
            EndDialog(dialog, 9);
            return TRUE;
        }
        return FALSE;
    }
    // Each starts with a value other than the expected one, so a procedure that never ran makes
    // the test fail.
    static inline BOOL ownerEnabled = TRUE;
    static inline BOOL ownerEnabledAfter = FALSE;
    static inline INT_PTR innerResult = 0;
};

TEST_F(Dialogs, ModalLoopsNestAndDisableTheirOwner) {
    // Both templates live here for the whole call, which matters because only a raw pointer to the
    // inner one reaches the procedure.
    TemplateBuilder outer(WS_POPUP | WS_CAPTION, 100, 50, u"Outer"), inner(WS_POPUP | WS_CAPTION, 80, 30, u"Inner");
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, outer.get(), nullptr, Nest::outer, reinterpret_cast<LPARAM>(inner.get())), 9);
    EXPECT_EQ(Nest::innerResult, 5);
    EXPECT_FALSE(Nest::ownerEnabled);
    EXPECT_TRUE(Nest::ownerEnabledAfter);
}

TEST_F(Dialogs, CheckBoxesToggleAndRadioButtonsExcludeEachOther) {
    TemplateBuilder t(WS_POPUP, 200, 80, u"Options");
    // WS_GROUP on "One" starts a new group, so it and "Two" exclude each other without affecting
    // the check box.
    t.item(BS_AUTOCHECKBOX | WS_TABSTOP, 7, 7, 100, 10, 10, kButton, u"Remember")
        .item(BS_AUTORADIOBUTTON | WS_GROUP, 7, 20, 100, 10, 11, kButton, u"One")
        .item(BS_AUTORADIOBUTTON, 7, 32, 100, 10, 12, kButton, u"Two");
    HWND dialog = CreateDialogIndirectParamW(nullptr, t.get(), nullptr, recordingDialog, 0);
    HWND check = GetDlgItem(dialog, 10);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 10), static_cast<UINT>(BST_UNCHECKED));
    SendMessageW(check, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 10), static_cast<UINT>(BST_CHECKED));
    SendMessageW(check, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 10), static_cast<UINT>(BST_UNCHECKED));
    SendDlgItemMessageW(dialog, 11, BM_CLICK, 0, 0);
    SendDlgItemMessageW(dialog, 12, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 11), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dialog, 12), static_cast<UINT>(BST_CHECKED));
    // A disabled button ignores clicks.
    EnableWindow(check, FALSE);
    SendMessageW(check, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 10), static_cast<UINT>(BST_UNCHECKED));
    // Five clicks were sent but four are expected, as the disabled check box must not notify
    // either.
    std::vector<std::pair<int, int>> expected = {{10, BN_CLICKED}, {10, BN_CLICKED}, {11, BN_CLICKED}, {12, BN_CLICKED}};
    EXPECT_EQ(seen_.commands, expected);
    DestroyWindow(dialog);
}

TEST_F(Dialogs, EditFieldsKeepLimitsSelectionAndPasswords) {
    TemplateBuilder t(WS_POPUP, 200, 80, u"Edit");
    t.item(ES_AUTOHSCROLL | WS_TABSTOP, 7, 7, 100, 12, 20, kEdit, u"")
        .item(ES_PASSWORD | WS_TABSTOP, 7, 22, 100, 12, 21, kEdit, u"");
    HWND dialog = CreateDialogIndirectParamW(nullptr, t.get(), nullptr, recordingDialog, 0);
    HWND edit = GetDlgItem(dialog, 20);
    // Drops notifications from creation, so the EN_CHANGE checked below can only come from
    // SetWindowTextW.
    seen_.commands.clear();
    SendMessageW(edit, EM_LIMITTEXT, 5, 0);
    SetWindowTextW(edit, u"abc");
    EXPECT_EQ(seen_.commands.back(), std::make_pair(20, static_cast<int>(EN_CHANGE)));
    // An end of -1 means the end of the text. With three characters present nothing is selected
    // and the caret stands after "abc".
    SendMessageW(edit, EM_SETSEL, 3, -1);
    // With the limit of 5, "d" and "e" still fit while "f" and "g" are dropped.
    for (char16_t c : std::u16string(u"defg")) SendMessageW(edit, WM_CHAR, c, 0);
    EXPECT_EQ(uitest::textOf(edit), u"abcde");
    SendMessageW(edit, WM_CHAR, 0x08, 0);
    EXPECT_EQ(uitest::textOf(edit), u"abcd");
    SendMessageW(edit, EM_SETSEL, 0, 2);
    // Starting at 9 shows that both values were really written.
    DWORD from = 9, to = 9;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, 2u);
    // The selection covers "ab", so "abcd" becomes "Zcd".
    SendMessageW(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(u"Z"));
    EXPECT_EQ(uitest::textOf(edit), u"Zcd");
    SendMessageW(edit, EM_SETREADONLY, TRUE, 0);
    SendMessageW(edit, WM_CHAR, u'x', 0);
    EXPECT_EQ(uitest::textOf(edit), u"Zcd");
    HWND password = GetDlgItem(dialog, 21);
    EXPECT_EQ(SendMessageW(password, EM_GETPASSWORDCHAR, 0, 0), 0x25CF);
    // Removing the password character must also clear the style bit, so the two never disagree.
    SendMessageW(password, EM_SETPASSWORDCHAR, 0, 0);
    EXPECT_EQ(GetWindowLongW(password, GWL_STYLE) & ES_PASSWORD, 0);
    DestroyWindow(dialog);
}

TEST_F(Dialogs, ProgressBarClampsToItsRange) {
    HWND bar = CreateWindowExW(0, PROGRESS_CLASSW, u"", WS_POPUP, 0, 0, 100, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 100)), MAKELONG(0, 100));
    EXPECT_EQ(SendMessageW(bar, PBM_SETPOS, 1, 0), 0);
    // Each PBM_SETPOS returns the position it replaces: 250 is cut to 100 and the call returns the
    // earlier 1.
    EXPECT_EQ(SendMessageW(bar, PBM_SETPOS, 250, 0), 1);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 100);
    // The cast turns -5 into a huge unsigned number. The bar must read it back as signed, or it
    // would clamp to 100 and not to 0.
    EXPECT_EQ(SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(-5), 0), 100);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 0);
    PBRANGE range{};
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 0);
    EXPECT_EQ(range.iHigh, 100);
    DestroyWindow(bar);
}

TEST_F(Dialogs, ProgressFromAWorkerThreadWaitsUntilTheDialogHandledIt) {
    TemplateBuilder t(WS_POPUP | WS_CAPTION, 200, 60, u"Removing");
    t.item(0, 7, 20, 186, 14, 1006, kStatic, u"");
    // The bar is created by class name, as a resource names it.
    HWND dialog = CreateDialogIndirectParamW(nullptr, t.get(), nullptr, recordingDialog, 0);
    HWND bar = CreateWindowExW(0, PROGRESS_CLASSW, u"", WS_CHILD | WS_VISIBLE, 10, 30, 200, 14, dialog,
                               reinterpret_cast<HMENU>(1007), nullptr, nullptr);
    std::vector<LRESULT> seenPositions;
    // Sending to a window of another thread blocks until that thread takes the message, so the
    // loop below must run while the worker does. Joining first would leave both waiting for ever.
    std::thread worker([&] {
        for (int percent : {1, 50, 100}) {
            SendMessageW(bar, PBM_SETPOS, percent, 0);
            // Only the worker touches this vector until join returns, so it needs no lock.
            seenPositions.push_back(SendMessageW(bar, PBM_GETPOS, 0, 0));
        }
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    MSG msg{};
    // Messages sent by the worker are handled inside GetMessageW without being returned. The
    // posted IDOK reaches recordingDialog, which fills commands and so ends the loop.
    while (seen_.commands.empty() && GetMessageW(&msg, nullptr, 0, 0)) {
        if (!IsDialogMessageW(dialog, &msg)) DispatchMessageW(&msg);
    }
    worker.join();
    EXPECT_EQ(seenPositions, (std::vector<LRESULT>{1, 50, 100}));
    DestroyWindow(dialog);
}

TEST_F(Dialogs, MessageBoxAnswersThroughTheDialogManager) {
    // With nobody to click, the presenter presses each box's default button. MB_DEFBUTTON2 makes
    // that the second of Yes and No, hence IDNO, while a box with only OK gives IDOK.
    wsi::presenter::setMode(wsi::presenter::Mode::DefaultButton);
    EXPECT_EQ(MessageBoxW(nullptr, u"Remove?", u"Setup", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, u"Done.", u"Setup", MB_OK), IDOK);
}

}  // namespace
