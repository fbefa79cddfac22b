// The framework subset: dialogs with message maps, modal loops with PreTranslateMessage,
// timers, data exchange, reflection, the application object, CString.
#include "afxcmn.h"
#include "afxwin.h"
#include "ui_resources.h"
#include "ui_test_support.h"

namespace {

class ConfirmDialog : public CDialog {
public:
    ConfirmDialog() : CDialog(IDD_CONFIRM) {}
    CStatic question;
    CString answerText;
    int ticks = 0;
    bool swallowKeys = false;
    int createdCalls = 0;
    std::vector<UINT> ctlColors;

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        SetWindowText(u"Uninstall Update Service");
        question.SetWindowText(u"Are you sure?");
        GetDlgItem(IDCANCEL)->SetFocus();
        for (const MSG& m : script) PostMessage(m.message, m.wParam, m.lParam);
        return FALSE;  // the focus is set
    }
    void DoDataExchange(CDataExchange* dx) override {
        CDialog::DoDataExchange(dx);
        DDX_Control(dx, IDC_QUESTION, question);
        DDX_Text(dx, IDC_QUESTION, answerText);
    }
    BOOL PreTranslateMessage(MSG* msg) override {
        if (swallowKeys && msg->message == WM_KEYDOWN) return TRUE;
        return CDialog::PreTranslateMessage(msg);
    }
    std::vector<MSG> script;

protected:
    afx_msg void OnTimer(UINT_PTR id) {
        if (id != 1025) return;
        if (++ticks == 3) {
            KillTimer(1025);
            EndDialog(77);
        }
    }
    afx_msg LRESULT OnStartTimer(WPARAM, LPARAM) {
        SetTimer(1025, 1000);
        return 1;
    }
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT type) {
        if (control != nullptr && control->GetDlgCtrlID() == IDC_QUESTION) {
            ctlColors.push_back(type);
            dc->SetBkMode(TRANSPARENT);
            return static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
        }
        return CDialog::OnCtlColor(dc, control, type);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ConfirmDialog, CDialog)
ON_WM_TIMER()
ON_WM_CTLCOLOR()
ON_MESSAGE(WM_USER + 105, OnStartTimer)
END_MESSAGE_MAP()

class Framework : public uitest::Machine {};

MSG post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { return MSG{nullptr, message, wParam, lParam, 0, {}}; }

TEST_F(Framework, ModalDialogFromAResourceRunsItsMessageMap) {
    ConfirmDialog dialog;
    dialog.script = {post(WM_USER + 105)};
    EXPECT_EQ(dialog.DoModal(), 77);
    EXPECT_EQ(dialog.ticks, 3);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(dialog.question.m_hWnd, nullptr);  // the control's object let go of its window
}

TEST_F(Framework, OkAndCancelEndTheDialogAndExchangeData) {
    struct Case {
        const char* name;
        std::vector<MSG> script;
        bool swallow;
        INT_PTR result;
    };
    const std::vector<Case> cases = {
        {"the OK command", {post(WM_COMMAND, IDOK)}, false, IDOK},
        {"Esc", {post(WM_KEYDOWN, VK_ESCAPE)}, false, IDCANCEL},
        {"Enter on the focused Cancel button", {post(WM_KEYDOWN, VK_RETURN)}, false, IDCANCEL},
        {"the close box", {post(WM_SYSCOMMAND, SC_CLOSE)}, false, IDCANCEL},
        {"keys swallowed by PreTranslateMessage", {post(WM_KEYDOWN, VK_ESCAPE), post(WM_COMMAND, IDOK)}, true, IDOK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConfirmDialog dialog;
        dialog.script = c.script;
        dialog.swallowKeys = c.swallow;
        EXPECT_EQ(dialog.DoModal(), c.result);
        if (c.result == IDOK) {
            EXPECT_EQ(dialog.answerText, u"Are you sure?");  // OnOK saved the data
        }
    }
}

TEST_F(Framework, ControlColoursReachTheParentsHandler) {
    ConfirmDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_CONFIRM));
    CClientDC dc(&dialog.question);
    HBRUSH brush = reinterpret_cast<HBRUSH>(
        dialog.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.m_hDC), reinterpret_cast<LPARAM>(dialog.question.m_hWnd)));
    EXPECT_EQ(brush, GetStockObject(HOLLOW_BRUSH));
    EXPECT_EQ(dialog.ctlColors, std::vector<UINT>{CTLCOLOR_STATIC});
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    dialog.DestroyWindow();
}

class ReflectingButton : public CButton {
public:
    int clicks = 0;

protected:
    afx_msg void OnClicked() { ++clicks; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ReflectingButton, CButton)
ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

// A dialog without a resource whose controls are made in OnCreate, as in-memory dialogs do.
class BuiltDialog : public CDialog {
public:
    ReflectingButton button;
    CProgressCtrl progress;
    int parentClicks = 0;
    bool created = false;

protected:
    afx_msg int OnCreate(LPCREATESTRUCTW cs) {
        if (CDialog::OnCreate(cs) == -1) return -1;
        created = true;
        button.Create(u"Go", WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 90, 34), this, 300);
        progress.Create(WS_VISIBLE, CRect(10, 40, 200, 54), this, 301);
        return 0;
    }
    afx_msg void OnGo() { ++parentClicks; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BuiltDialog, CDialog)
ON_WM_CREATE()
ON_BN_CLICKED(300, OnGo)
END_MESSAGE_MAP()

TEST_F(Framework, CreationMessagesReachTheMapAndNotificationsAreReflected) {
    uitest::TemplateBuilder t(WS_POPUP | WS_CAPTION, 200, 80, u"Built");
    BuiltDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(t.get()));
    EXPECT_TRUE(dialog.created);
    ASSERT_NE(dialog.button.m_hWnd, nullptr);
    dialog.button.SendMessage(BM_CLICK);
    // The control handles its own notification; the parent's entry is not reached.
    EXPECT_EQ(dialog.button.clicks, 1);
    EXPECT_EQ(dialog.parentClicks, 0);
    dialog.progress.SetRange(0, 100);
    dialog.progress.SetPos(40);
    EXPECT_EQ(dialog.progress.GetPos(), 40);
    EXPECT_EQ(CWnd::FromHandlePermanent(dialog.button.m_hWnd), &dialog.button);
    dialog.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_NE(dialog.GetExStyle() & WS_EX_TOPMOST, 0u);
    EXPECT_EQ(dialog.SendMessage(WM_IDLEUPDATECMDUI), 0);
    dialog.DestroyWindow();
    EXPECT_EQ(dialog.button.m_hWnd, nullptr);
}

class QuitApp : public CWinApp {
public:
    BOOL InitInstance() override {
        initialised = true;
        return FALSE;
    }
    int ExitInstance() override { return 5; }
    bool initialised = false;
};

TEST_F(Framework, ExitInstanceGivesTheExitCodeWhenInitInstanceFails) {
    QuitApp app;
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(AfxWinMain(nullptr, nullptr, nullptr, SW_SHOW), 5);
    EXPECT_TRUE(app.initialised);
}

TEST_F(Framework, StringsFormatWithTheWindowsLetters) {
    CString s;
    s.Format(u"%s has %d packages (%S)", u"Update Service", 3, "narrow");
    EXPECT_EQ(s, u"Update Service has 3 packages (narrow)");
    CString path(u"  C:\\Program Files\\MALVO\\  ");
    path.Trim();
    EXPECT_EQ(path.Right(6), u"MALVO\\");
    EXPECT_EQ(path.ReverseFind(u'\\'), path.GetLength() - 1);
    EXPECT_EQ(path.Left(2).CompareNoCase(u"c:"), 0);
    EXPECT_EQ(path.Replace(u"\\", u"/"), 3);
    EXPECT_EQ(path, u"C:/Program Files/MALVO/");
}

TEST_F(Framework, FileFindListsAFolder) {
    machine_->writeFile(u"C:\\Data\\a.txt", "a");
    machine_->writeFile(u"C:\\Data\\Sub\\b.txt", "b");
    CFileFind finder;
    std::vector<std::u16string> files, folders;
    BOOL more = finder.FindFile(u"C:\\Data\\*.*");
    while (more) {
        more = finder.FindNextFile();
        if (finder.IsDots()) continue;
        (finder.IsDirectory() ? folders : files).push_back(finder.GetFilePath().str());
    }
    EXPECT_EQ(files, std::vector<std::u16string>{u"C:\\Data\\a.txt"});
    EXPECT_EQ(folders, std::vector<std::u16string>{u"C:\\Data\\Sub"});
}

}  // namespace
