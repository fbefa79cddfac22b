#include "Uninstall/UninstallDlg.h"

#include "Uninstall/RemovalLog.h"
#include "Uninstall/UninstallDialogs.h"
#include "Uninstall/UninstallInfo.h"
#include "Uninstall/UninstallProgram.h"
#include "Uninstall/resource.h"
#include "ui/ProductIdentity.h"
#include "ui/StringTable.h"

namespace Morv {

namespace {

UninstallInfo& info() { return *UninstallInfo::instance(); }

// Quiet and update mode run without any window or question.
bool withoutDialogs() { return info().updateMode == 1 || info().quiet; }

}  // namespace

BEGIN_MESSAGE_MAP(CUninstallDlg, CDialog)
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
END_MESSAGE_MAP()

CUninstallDlg::CUninstallDlg(CWnd* parent)
    : CDialog(IDD_UNINSTALL_DIALOG, parent), icon(LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME))) {}

CUninstallDlg::~CUninstallDlg() = default;

BOOL CUninstallDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // From here on every text is shown in the user's language, when the OEM offers it.
    const int32_t language = selectUiLanguage(productIdentity.oemCode, 0);
    LanguageSetting::setIndex(static_cast<uint32_t>(language));
    setUiLanguage(language);
    SetIcon(icon, TRUE);
    SetIcon(icon, FALSE);
    additionalFiles.setPaths(info().installRoot, info().installFolder());
    return TRUE;
}

int32_t CUninstallDlg::runUninstall() {
    if (!withoutDialogs()) {
        ConfirmUninstallDlg confirm;
        if (confirm.DoModal() == IDCANCEL) return 1;
    }
    // The removal begins: only now may the older logs of the install folder go.
    if (InstallFileLog* log = InstallFileLog::instance()) log->clearOlderFiles();
    packageManager.prepare(info().programType);
    int32_t result = 0;
    if (withoutDialogs()) {
        stopSelectedPackages();
        // The single argument "UPDATE" leaves no room for "/purge".
        result = UninstallProgram::uninstall(nullptr, info().updateMode == 1 ? false : info().purge);
    } else {
        StopServiceDlg stop(this);
        const bool stopped = stop.DoModal() == IDOK;
        UninstallProgramDlg progress(this);
        if (stopped) {
            progress.DoModal();
            result = progress.program.result;
        } else {
            // The programs were not stopped: their files are left alone, and the run ends as
            // an incomplete one.
            logRemovalNote(u"The programs were not stopped; nothing was removed");
            result = kRemovalIncompleteExitCode;
        }
        UninstallationCompleteDlg complete;
        complete.incomplete = result != 0;
        complete.DoModal();
    }
    SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW | SWP_NOOWNERZORDER);
    return result;
}

void CUninstallDlg::OnPaint() {
    if (!paintIconWhenMinimized(*this, icon)) CDialog::OnPaint();
}

HCURSOR CUninstallDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(icon); }

bool paintIconWhenMinimized(CDialog& dialog, HICON icon) {
    if (!dialog.IsIconic()) return false;
    CPaintDC dc(&dialog);
    dialog.SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.m_hDC), 0);
    const int iconWidth = GetSystemMetrics(SM_CXICON);
    const int iconHeight = GetSystemMetrics(SM_CYICON);
    CRect client;
    dialog.GetClientRect(&client);
    dc.DrawIcon((client.Width() - iconWidth + 1) / 2, (client.Height() - iconHeight + 1) / 2, icon);
    return true;
}

}  // namespace Morv
