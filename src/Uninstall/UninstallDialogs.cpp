#include "Uninstall/UninstallDialogs.h"

#include "Q7Foundation/Q7FileSystem.h"
#include "Q7Foundation/Q7String.h"
#include "Uninstall/AdditionalFileManager.h"
#include "Uninstall/ProcessHelpers.h"
#include "Uninstall/RemovalLog.h"
#include "Uninstall/SecurityHelpers.h"
#include "Uninstall/SuiteFolder.h"
#include "Uninstall/UninstallDlg.h"
#include "Uninstall/UninstallInfo.h"
#include "Uninstall/resource.h"
#include "ui/AlertDlg.h"
#include "ui/ProductIdentity.h"
#include "ui/StringTable.h"

using namespace Morv;

namespace {

// Text ids of the dialogs.
constexpr uint32_t textCancel = 61;
constexpr uint32_t textClose = 65;
constexpr uint32_t textOk = 283;
constexpr uint32_t textSetup = 386;
constexpr uint32_t textNext = 572;
constexpr uint32_t textBack = 654;
constexpr uint32_t textPleaseWait = 658;
constexpr uint32_t textUpdateService = 2536;
constexpr uint32_t textClickCloseToExit = 3000;
constexpr uint32_t textUninstallTitle = 3115;
constexpr uint32_t textAreYouSure = 3116;
constexpr uint32_t textAreYouSureNamed = 3117;
constexpr uint32_t textRemovedNamed = 3118;
constexpr uint32_t textRemoveAllPackages = 3119;
constexpr uint32_t textRemovingNamed = 3120;
constexpr uint32_t textBeingRemovedNamed = 3121;
constexpr uint32_t textPreparing = 3122;
constexpr uint32_t textComplete = 3123;
constexpr uint32_t textIncomplete = 7384;
constexpr uint32_t textNotRemovedNamed = 7385;

const char16_t* text(uint32_t id) { return currentStringTable[id]; }

// A text of the table with one text filled in.
CString filled(uint32_t id, const char16_t* value) {
    CString result;
    result.Format(text(id), value);
    return result;
}

CString productName() { return packageDisplayName(setupProgramType); }

UninstallInfo& info() { return *UninstallInfo::instance(); }

HBRUSH transparentTitle(CDC* dc, CWnd* window, const CStatic& title) {
    if (window == nullptr || window->m_hWnd != title.m_hWnd) return nullptr;
    dc->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

}  // namespace

void makeTitleFont(CDialog& dialog, CFont& font) {
    LOGFONTW logFont{};
    if (CFont* own = dialog.GetFont(); own != nullptr && own->m_hObject != nullptr) own->GetLogFont(&logFont);
    logFont.lfHeight = 20;
    logFont.lfWeight = FW_BOLD;
    logFont.lfQuality = NONANTIALIASED_QUALITY;
    font.DeleteObject();
    font.CreateFontIndirect(&logFont);
}

// ---- The confirmation ----

IMPLEMENT_DYNAMIC(ConfirmUninstallDlg, CDialog)

BEGIN_MESSAGE_MAP(ConfirmUninstallDlg, CDialog)
END_MESSAGE_MAP()

ConfirmUninstallDlg::ConfirmUninstallDlg(CWnd* parent) : CDialog(IDD_CONFIRM_UNINSTALL, parent) {
    // Nine points at a fixed 96 dots per inch.
    LOGFONTW logFont{};
    logFont.lfHeight = -MulDiv(9, 96, 72);
    logFont.lfWeight = 600;
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfQuality = CLEARTYPE_QUALITY;
    const char16_t face[] = u"MS Shell Dlg 2";
    std::copy(std::begin(face), std::end(face), logFont.lfFaceName);
    questionFont.CreateFontIndirect(&logFont);
}

ConfirmUninstallDlg::~ConfirmUninstallDlg() = default;

BOOL ConfirmUninstallDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SendDlgItemMessage(IDC_QUESTION_ICON, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_INFORMATION)));
    if (CWnd* question = GetDlgItem(IDC_QUESTION)) {
        question->SetFont(&questionFont, TRUE);
        if (info().programType == 2)
            question->SetWindowText(filled(textAreYouSureNamed, text(textUpdateService)));
        else
            question->SetWindowText(text(textAreYouSure));
    }
    SetDlgItemText(IDOK, text(textOk));
    SetDlgItemText(IDCANCEL, text(textCancel));
    SetWindowText(filled(textUninstallTitle, productName()));
    // "Cancel" has the focus, so that Enter cancels.
    if (CWnd* cancel = GetDlgItem(IDCANCEL)) cancel->SetFocus();
    return FALSE;
}

namespace Morv {

// ---- The stop dialog ----

StopServiceDlg::StopThread::StopThread() : Q7Thread(u"StopThread") {}

StopServiceDlg::StopThread::~StopThread() = default;

void StopServiceDlg::StopThread::main() { stopSelectedPackages(); }

BEGIN_MESSAGE_MAP(StopServiceDlg, CDialog)
ON_WM_TIMER()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
END_MESSAGE_MAP()

StopServiceDlg::StopServiceDlg(CWnd* parent)
    : CDialog(IDD_STOP_SERVICE, parent), icon(LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME))) {}

StopServiceDlg::~StopServiceDlg() {
    // The thread has ended before the dialog could close; this only waits for it to let go of
    // its object.
    stopThread.join();
}

BOOL StopServiceDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetIcon(icon, TRUE);
    SetIcon(icon, FALSE);
    SetWindowText(text(textSetup));
    SetDlgItemText(IDC_PREPARING, text(textPreparing));
    if (!startStopping()) {
        // Nothing was stopped: the dialog ends at once with IDABORT, so that the run does
        // not go on as if the programs had been stopped.
        logRemovalFailure(u"Starting the thread StopThread; nothing was stopped", Q7String(u"StopThread"),
                          GetLastError());
        m_stopped = true;
        m_threadFailed = true;
        PostMessage(WM_COMMAND, IDOK);
        return TRUE;
    }
    SetTimer(pollTimer, 1000);
    return TRUE;
}

bool StopServiceDlg::startStopping() { return stopThread.run(true); }

void StopServiceDlg::OnTimer(UINT_PTR id) {
    if (id != pollTimer || stopThread.isRunning() || m_stopped) return;
    // Let the last state be seen for a moment before the dialog goes.
    Sleep(1000);
    KillTimer(pollTimer);
    m_stopped = true;
    PostMessage(WM_COMMAND, IDOK);
}

void StopServiceDlg::OnOK() {
    if (m_stopped) EndDialog(m_threadFailed ? IDABORT : IDOK);
}

void StopServiceDlg::OnCancel() {}

void StopServiceDlg::OnPaint() {
    if (!paintIconWhenMinimized(*this, icon)) CDialog::OnPaint();
}

HCURSOR StopServiceDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(icon); }

// ---- The progress dialog ----

BEGIN_MESSAGE_MAP(UninstallProgramDlg, CDialog)
ON_WM_CTLCOLOR()
ON_MESSAGE(UninstallProgramDlg::uninstallDoneMessage, onUninstallDone)
END_MESSAGE_MAP()

UninstallProgramDlg::UninstallProgramDlg(CWnd* parent) : CDialog(IDD_UNINSTALL_PROGRAM, parent) {}

UninstallProgramDlg::~UninstallProgramDlg() {
    // The worker has ended long before; this only waits for it to let go of its object.
    program.join();
}

void UninstallProgramDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_TITLE, titleStatic);
    DDX_Control(dx, IDC_PLEASE_WAIT, waitStatic);
}

BOOL UninstallProgramDlg::PreTranslateMessage(MSG* msg) {
    // No key acts on this dialog.
    if (msg->message == WM_KEYDOWN) return TRUE;
    return CWnd::PreTranslateMessage(msg);
}

BOOL UninstallProgramDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetIcon(static_cast<HICON>(LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, 16, 16,
                                          LR_DEFAULTCOLOR)),
            FALSE);
    makeTitleFont(*this, titleFont);
    const CString name = productName();
    SetWindowText(name);
    CRect client;
    GetClientRect(&client);
    titleStatic.SetFont(&titleFont);
    titleStatic.MoveWindow(10, 10, client.Width() - 20, 50);
    titleStatic.SetWindowText(filled(textRemovingNamed, name));
    waitStatic.SetWindowText(text(textPleaseWait));
    SetDlgItemText(IDC_BEING_REMOVED, filled(textBeingRemovedNamed, name));
    SendDlgItemMessage(IDC_PROGRESS, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    SetDlgItemText(IDC_BACK, text(textBack));
    SetDlgItemText(IDOK, text(textNext));
    SetDlgItemText(IDCANCEL, text(textCancel));

    // Whether the update service's profile, downloaded packages and dumps go too: "/purge"
    // says so, else the user is asked, and only the first button ("OK") says yes.
    bool purge = info().purge;
    if (!purge && info().programType == 2) {
        const int answer = showAlert(
            nullptr, productDisplayName(productIdentity.oemCode, productIdentity.productType, productIdentity.certFlags),
            filled(textRemoveAllPackages, text(textUpdateService)).GetString(), Q7String(), alertIconQuestion,
            text(textOk), text(textCancel), Q7String(), 0, 0, nullptr, nullptr, true, nullptr, false, nullptr);
        purge = answer == 0;
    }
    program.purge = purge;
    if (!startRemoval()) {
        // Without its thread the dialog would wait for an end that never comes: the removal
        // runs here instead, and its end is posted as the thread would post it.
        logRemovalFailure(u"Starting the thread UninstallProgram; the removal runs on the dialog's thread",
                          Q7String(u"UninstallProgram"), GetLastError());
        program.removing = UninstallProgram::removeSuite(this, program.purge);
        onUninstallFinished(program.result);
    }
    return TRUE;
}

bool UninstallProgramDlg::startRemoval() { return program.start(this); }

void UninstallProgramDlg::OnOK() {
    if (m_done) EndDialog(IDOK);
}

void UninstallProgramDlg::OnCancel() {
    if (m_done) EndDialog(IDCANCEL);
}

void UninstallProgramDlg::onUninstallProgress(int16_t percent) {
    SendDlgItemMessage(IDC_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(static_cast<int32_t>(percent)));
}

void UninstallProgramDlg::onUninstallFinished(int32_t) { PostMessage(uninstallDoneMessage); }

HBRUSH UninstallProgramDlg::OnCtlColor(CDC* dc, CWnd* window, UINT controlType) {
    if (HBRUSH brush = transparentTitle(dc, window, titleStatic)) return brush;
    return CDialog::OnCtlColor(dc, window, controlType);
}

LRESULT UninstallProgramDlg::onUninstallDone(WPARAM, LPARAM) {
    Sleep(1000);
    if (program.removing) {
        if (AdditionalFileManager* files = AdditionalFileManager::instance()) files->removeFiles();
        runAddOnUninstaller();
    }
    // Decided only now, after the last step that removes something.
    program.result = UninstallProgram::concludeRemoval(program.purge);
    m_done = true;
    PostMessage(WM_COMMAND, IDOK);
    return 1;
}

void runAddOnUninstaller() {
    const Q7String folder = info().installFolder();
    const Q7String addOn = withFormat(u"%@\\UninstallAddOn.exe", &folder);
    if (!pathExists(addOn)) return;
    // It runs with this run's administrator rights: only the suite's own program, one that
    // only the system and the administrators may change (nor its folder, nor a link on its
    // way), is run. Refused, the add-on's part of the suite may remain, and the run says so.
    const Q7String refusal = whyNotRunElevated(addOn, info().installRoot);
    if (!refusal.isEmpty()) {
        logRemainingItem(Q7String(u"the add-on uninstaller ") + addOn + u", not run: " + refusal);
        return;
    }
    // Quoted: below "Program Files" an unquoted path would start "C:\Program.exe" first.
    const Q7String commandLine = Q7String(u"\"") + addOn + u"\"";
    const DWORD error = runProcessAndWait(commandLine.c_str(), nullptr, SW_SHOW, kWaitForExit, INFINITE, nullptr);
    if (error != ERROR_SUCCESS) {
        logRemovalNote(withFormat(u"Failed to uninstall AddOn - %d", static_cast<int>(error)));
        logRemainingItem(Q7String(u"the add-on uninstaller ") + addOn + u", which could not be started");
        return;
    }
    // Left behind, it is what a later run looks for: the run is not complete without its going
    // (one that took itself away is gone).
    if (deleteFileClearingReadOnly(addOn)) return;
    const DWORD deletion = GetLastError();
    if (deletion == ERROR_FILE_NOT_FOUND || deletion == ERROR_PATH_NOT_FOUND) return;
    logRemovalFailure(u"Deleting the add-on uninstaller", addOn, deletion);
    logRemainingItem(Q7String(u"the add-on uninstaller ") + addOn);
}

}  // namespace Morv

// ---- The completion dialog ----

IMPLEMENT_DYNAMIC(UninstallationCompleteDlg, CDialog)

BEGIN_MESSAGE_MAP(UninstallationCompleteDlg, CDialog)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

UninstallationCompleteDlg::UninstallationCompleteDlg(CWnd* parent) : CDialog(IDD_UNINSTALLATION_COMPLETE, parent) {}

UninstallationCompleteDlg::~UninstallationCompleteDlg() = default;

void UninstallationCompleteDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_TITLE, titleStatic);
    DDX_Control(dx, IDC_HINT, hintStatic);
}

BOOL UninstallationCompleteDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetIcon(static_cast<HICON>(LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, 16, 16,
                                          LR_DEFAULTCOLOR)),
            FALSE);
    const CString name = productName();
    SetWindowText(name);
    makeTitleFont(*this, titleFont);
    titleStatic.SetWindowText(text(incomplete ? textIncomplete : textComplete));
    titleStatic.SetFont(&titleFont);
    titleStatic.MoveWindow(10, 10, 300, 30);
    hintStatic.SetWindowText(text(textClickCloseToExit));
    if (incomplete) {
        // Where the log is that names what remains.
        CString line;
        line.Format(text(textNotRemovedNamed), name.GetString(), info().installFolder().c_str());
        SetDlgItemText(IDC_REMOVED, line);
    } else {
        SetDlgItemText(IDC_REMOVED, filled(textRemovedNamed, name));
    }
    SetDlgItemText(IDC_BACK, text(textBack));
    SetDlgItemText(IDOK, text(textClose));
    SetDlgItemText(IDCANCEL, text(textCancel));
    return TRUE;
}

HBRUSH UninstallationCompleteDlg::OnCtlColor(CDC* dc, CWnd* window, UINT controlType) {
    if (HBRUSH brush = transparentTitle(dc, window, titleStatic)) return brush;
    return CDialog::OnCtlColor(dc, window, controlType);
}
