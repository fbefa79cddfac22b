// The framework subset: dialogs with message maps, modal loops with PreTranslateMessage,
// timers, data exchange, reflection, the application object, CString.
#include "afxcmn.h"
#include "afxwin.h"
#include "ui_resources.h"
#include "ui_test_support.h"

namespace {

// Exercises the framework classes by running small dialogs and an application object on the
// simulated machine. ConfirmDialog posts its script to itself while initialising, so the modal
// loop later works through those messages in order, and tests read the result from DoModal and the
// dialog's fields. BuiltDialog makes its controls during creation and shows which object receives
// a notification. The later tests call strings, file searches, common controls and date classes
// directly.
class ConfirmDialog : public CDialog {
public:
    ConfirmDialog() : CDialog(IDD_CONFIRM) {}
    CStatic question;
    // Filled by DDX_Text when the dialog's data is saved, which the OK path does and the Cancel
    // path does not.
    CString answerText;
    int ticks = 0;
    bool swallowKeys = false;
    int createdCalls = 0;
    std::vector<UINT> ctlColors;

    BOOL OnInitDialog() override {
        // The base call comes first because it runs DoDataExchange, which attaches question to its
        // window and writes the still empty answerText into it. Setting the question's text
        // earlier would have no window to act on.
        CDialog::OnInitDialog();
        SetWindowText(u"Uninstall Update Service");
        question.SetWindowText(u"Are you sure?");
        GetDlgItem(IDCANCEL)->SetFocus();
        // Posted rather than sent, so nothing runs until initialisation is over and the modal loop
        // starts. The window in each MSG is ignored; all go to this dialog.
        for (const MSG& m : script) PostMessage(m.message, m.wParam, m.lParam);
        return FALSE;  // the focus is set
    }
    void DoDataExchange(CDataExchange* dx) override {
        CDialog::DoDataExchange(dx);
        // Both exchanges use the same control. The first attaches the object to the window, the
        // second moves the text, in the direction that dx carries.
        DDX_Control(dx, IDC_QUESTION, question);
        DDX_Text(dx, IDC_QUESTION, answerText);
    }
    BOOL PreTranslateMessage(MSG* msg) override {
        // TRUE tells the loop that the message is finished, so a swallowed Esc is neither turned
        // into a cancel nor dispatched.
        if (swallowKeys && msg->message == WM_KEYDOWN) return TRUE;
        return CDialog::PreTranslateMessage(msg);
    }
    std::vector<MSG> script;

protected:
    afx_msg void OnTimer(UINT_PTR id) {
        if (id != 1025) return;
        // Ticks 1 and 2 only count. The third stops the timer before ending the dialog, so ticks
        // stays at 3 and DoModal returns 77.
        if (++ticks == 3) {
            KillTimer(1025);
            EndDialog(77);
        }
    }
    // The timer starts only on this message, so scripts without it never tick.
    afx_msg LRESULT OnStartTimer(WPARAM, LPARAM) {
        SetTimer(1025, 1000);
        return 1;
    }
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT type) {
        // The null test must precede the id lookup. Other controls fall through to the base class
        // and are not recorded in ctlColors.
        if (control != nullptr && control->GetDlgCtrlID() == IDC_QUESTION) {
            ctlColors.push_back(type);
            dc->SetBkMode(TRANSPARENT);
            return static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
        }
        return CDialog::OnCtlColor(dc, control, type);
    }
    DECLARE_MESSAGE_MAP()
};

// The handlers are not virtual; these entries are what connects them to their messages. A handler
// without an entry would never be called.
BEGIN_MESSAGE_MAP(ConfirmDialog, CDialog)
ON_WM_TIMER()
ON_WM_CTLCOLOR()
ON_MESSAGE(WM_USER + 105, OnStartTimer)
END_MESSAGE_MAP()

class Framework : public uitest::Machine {};

// Only builds an MSG; despite the name nothing is queued until OnInitDialog posts the script.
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
    // Enter gives IDCANCEL because OnInitDialog put the focus on Cancel. In the last row Esc comes
    // first, but as it is swallowed the queued OK command decides; unswallowed, it would have
    // given IDCANCEL.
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
    // The DC handle travels in the message, so the background mode set by the handler can be read
    // back from this same DC afterwards.
    CClientDC dc(&dialog.question);
    HBRUSH brush = reinterpret_cast<HBRUSH>(
        dialog.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.m_hDC), reinterpret_cast<LPARAM>(dialog.question.m_hWnd)));
    EXPECT_EQ(brush, GetStockObject(HOLLOW_BRUSH));
    // Exactly one entry: creating the dialog must not have asked for the question's colours on its
    // own.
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

// Reflection offers the notification to the button before its parent. This form of the entry
// counts it as handled, so it goes no further.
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
        // The base class may refuse creation; passing on -1 destroys the window, and no controls
        // are made. The controls can be created here because the dialog's window already exists to
        // be their parent.
        if (CDialog::OnCreate(cs) == -1) return -1;
        created = true;
        // The id 300 has to match the ON_BN_CLICKED entry of the dialog's map, or the test could
        // not tell reflection from a missing entry.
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
    // Sent, not posted, so both counters are final when the call returns.
    dialog.button.SendMessage(BM_CLICK);
    // The control handles its own notification; the parent's entry is not reached.
    EXPECT_EQ(dialog.button.clicks, 1);
    EXPECT_EQ(dialog.parentClicks, 0);
    dialog.progress.SetRange(0, 100);
    dialog.progress.SetPos(40);
    EXPECT_EQ(dialog.progress.GetPos(), 40);
    // The permanent lookup makes no temporary wrapper, so it returns the member's address only if
    // Create registered that object.
    EXPECT_EQ(CWnd::FromHandlePermanent(dialog.button.m_hWnd), &dialog.button);
    // The two flags make the zero position and size count for nothing; only the stacking order
    // changes.
    dialog.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_NE(dialog.GetExStyle() & WS_EX_TOPMOST, 0u);
    static_assert(WM_IDLEUPDATECMDUI == 0x0363);
    EXPECT_EQ(dialog.SendMessage(WM_IDLEUPDATECMDUI), 0);
    dialog.DestroyWindow();
    // Destroying the dialog destroys its children too, and each member object must forget its
    // handle, since it outlives the window.
    EXPECT_EQ(dialog.button.m_hWnd, nullptr);
}

class QuitApp : public CWinApp {
public:
    // FALSE makes AfxWinMain skip the message loop and go on to ExitInstance, whose 5 becomes the
    // exit code.
    BOOL InitInstance() override {
        initialised = true;
        return FALSE;
    }
    int ExitInstance() override { return 5; }
    bool initialised = false;
};

TEST_F(Framework, ExitInstanceGivesTheExitCodeWhenInitInstanceFails) {
    // Constructing the object is enough to register it as the application that AfxGetApp returns
    // and AfxWinMain runs.
    QuitApp app;
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(AfxWinMain(nullptr, nullptr, nullptr, SW_SHOW), 5);
    EXPECT_TRUE(app.initialised);
}

TEST_F(Framework, StringsFormatWithTheWindowsLetters) {
    CString s;
    // In a wide format string %s takes wide text and %S narrow text, so the last argument is a
    // plain char string.
    s.Format(u"%s has %d packages (%S)", u"Update Service", 3, "narrow");
    EXPECT_EQ(s, u"Update Service has 3 packages (narrow)");
    CString path(u"  C:\\Program Files\\MALVO\\  ");
    path.Trim();
    EXPECT_EQ(path.Right(6), u"MALVO\\");
    // After trimming, the path has 23 characters with its last backslash at index 22. Its three
    // backslashes are what Replace counts below.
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
        // FindNextFile makes an entry current and returns whether another follows. The body must
        // therefore run once more after it returns FALSE, or the last entry would be lost.
        more = finder.FindNextFile();
        if (finder.IsDots()) continue;
        (finder.IsDirectory() ? folders : files).push_back(finder.GetFilePath().str());
    }
    EXPECT_EQ(files, std::vector<std::u16string>{u"C:\\Data\\a.txt"});
    // Sub exists only through the file written into it, and b.txt is absent from files: the search
    // does not descend.
    EXPECT_EQ(folders, std::vector<std::u16string>{u"C:\\Data\\Sub"});
}

}  // namespace

// Positions stay inside the range; pickers and calendars take only real days, a picker shows
// no time only when its style allows it, and a calendar keeps no time of day.
TEST_F(Framework, ControlsKeepTheirPositionsAndTimes) {
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, u"STATIC", u"", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr));
    auto child = [&](const char16_t* className, DWORD style) {
        return CreateWindowExW(0, className, u"", WS_CHILD | style, 0, 0, 50, 20, host.m_hWnd, nullptr, nullptr, nullptr);
    };
    HWND scroll = child(u"ScrollBar", SBS_HORZ);
    HWND slider = child(TRACKBAR_CLASSW, 0);
    HWND picker = child(DATETIMEPICK_CLASSW, 0);
    HWND clearable = child(DATETIMEPICK_CLASSW, DTS_SHOWNONE);
    HWND calendar = child(MONTHCAL_CLASSW, 0);
    for (HWND w : {scroll, slider, picker, clearable, calendar}) ASSERT_NE(w, nullptr);

    // SBM_SETPOS returns the position before the change, hence 0 here and 20 further down.
    EXPECT_EQ(SendMessageW(scroll, SBM_SETPOS, 150, TRUE), 0);
    EXPECT_EQ(SendMessageW(scroll, SBM_GETPOS, 0, 0), 100);  // 0 to 100 until set
    // Narrowing the range pulls the current position in as well, from 100 to 20.
    SendMessageW(scroll, SBM_SETRANGE, 10, 20);
    EXPECT_EQ(SendMessageW(scroll, SBM_GETPOS, 0, 0), 20);
    EXPECT_EQ(SendMessageW(scroll, SBM_SETPOS, 5, TRUE), 20);
    EXPECT_EQ(SendMessageW(scroll, SBM_GETPOS, 0, 0), 10);
    // Both limits are packed into 16-bit halves, so the slider has to read them as signed to get
    // -5 back.
    SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(-5, 5));
    SendMessageW(slider, TBM_SETPOS, TRUE, -9);
    EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), -5);
    EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMIN, 0, 0), -5);

    SYSTEMTIME t{};
    EXPECT_EQ(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&t)), GDT_VALID);
    EXPECT_GE(t.wYear, 2000);  // a new picker shows the current time
    // The third field is the weekday, left at 0 on purpose of the test data's shape; the picker
    // must work out 4 from the date.
    SYSTEMTIME leap{2024, 2, 0, 29, 23, 59, 58, 0};
    SYSTEMTIME notADay{2023, 2, 0, 29, 0, 0, 0, 0};
    EXPECT_TRUE(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&leap)));
    EXPECT_FALSE(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&notADay)));
    EXPECT_FALSE(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_NONE, 0));
    // The two refused messages before this must not have disturbed the leap day already set.
    EXPECT_EQ(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&t)), GDT_VALID);
    EXPECT_EQ(t.wDay, 29);
    EXPECT_EQ(t.wSecond, 58);
    EXPECT_EQ(t.wDayOfWeek, 4);  // a Thursday
    EXPECT_TRUE(SendMessageW(clearable, DTM_SETSYSTEMTIME, GDT_NONE, 0));
    EXPECT_EQ(SendMessageW(clearable, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&t)), GDT_NONE);

    EXPECT_TRUE(SendMessageW(calendar, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&leap)));
    EXPECT_FALSE(SendMessageW(calendar, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&notADay)));
    // Cleared because t still holds day 29 from the picker, which would satisfy the check below
    // even if the calendar wrote nothing.
    t = SYSTEMTIME{};
    EXPECT_TRUE(SendMessageW(calendar, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&t)));
    EXPECT_EQ(t.wDay, 29);
    EXPECT_EQ(t.wHour, 0);
    EXPECT_EQ(t.wSecond, 0);
    host.DestroyWindow();
}

TEST_F(Framework, AutomationDatesCountDaysFrom1899) {
    struct Case {
        int year, month, day, hour, minute, second;
        DATE expected;
    } cases[] = {
        {1899, 12, 30, 0, 0, 0, 0.0},
        {1900, 1, 1, 0, 0, 0, 2.0},
        {2000, 1, 1, 18, 0, 0, 36526.75},
        {1899, 12, 29, 12, 0, 0, -1.5},  // before the epoch the fraction still counts forwards
        {9999, 12, 31, 0, 0, 0, 2958465.0},
    };
    for (const Case& c : cases) {
        const COleDateTime date(c.year, c.month, c.day, c.hour, c.minute, c.second);
        ASSERT_EQ(date.GetStatus(), COleDateTime::valid) << c.year;
        // 18:00 is three quarters of a day, so 1 January 2000 gives 36526.75. Noon on the day
        // before the epoch is -1 with 0.5 added to its size, -1.5.
        EXPECT_DOUBLE_EQ(date.m_dt, c.expected) << c.year;
        SYSTEMTIME back{};
        ASSERT_TRUE(date.GetAsSystemTime(back));
        // Comparing down to the second catches a fraction of a day that is rounded the wrong way
        // on the way back.
        EXPECT_EQ(std::vector<int>({back.wYear, back.wMonth, back.wDay, back.wHour, back.wMinute, back.wSecond}),
                  std::vector<int>({c.year, c.month, c.day, c.hour, c.minute, c.second}));
    }
    EXPECT_EQ(COleDateTime(2023, 2, 29, 0, 0, 0).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(COleDateTime(2000, 1, 1, 24, 0, 0).GetStatus(), COleDateTime::invalid);
    SYSTEMTIME none{};
    EXPECT_FALSE(COleDateTime(2023, 2, 29, 0, 0, 0).GetAsSystemTime(none));

    // CTime counts UTC seconds and takes its fields in the machine's zone.
    auto amsterdam = wsi::testkit::MachineBuilder().timeZone("Europe/Amsterdam", "W. Europe Standard Time").build();
    // Constructed after the Amsterdam machine is built, since the fields are read in that
    // machine's zone.
    const CTime time(2024, 7, 1, 12, 34, 56);
    EXPECT_EQ(time.GetTime(), 1719837296 - 2 * 3600);  // 12:34:56 UTC less summer time
    SYSTEMTIME local{};
    // The way back applies the zone again, so 10:34:56 UTC returns as 12:34:56.
    ASSERT_TRUE(time.GetAsSystemTime(local));
    EXPECT_EQ(std::vector<int>({local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond}),
              std::vector<int>({2024, 7, 1, 12, 34, 56}));
    EXPECT_EQ(local.wDayOfWeek, 1);  // a Monday
}
