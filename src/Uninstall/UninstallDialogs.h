// The four dialogs of a run with dialogs, shown one after the other by the main flow: the
// confirmation, the stop dialog that runs the stopping of programs and services on its
// thread, the progress dialog that runs the removal on its thread and then the add-on
// uninstaller, and the completion dialog. Every text comes from the string table in the
// language the main dialog chose.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include <cstdint>

#include "Q7Foundation/Q7Thread.h"
#include "Uninstall/PackageManager.h"
#include "Uninstall/UninstallProgram.h"

class ConfirmUninstallDlg : public CDialog {
    DECLARE_DYNAMIC(ConfirmUninstallDlg)
public:
    explicit ConfirmUninstallDlg(CWnd* parent = nullptr);
    ~ConfirmUninstallDlg() override;

    BOOL OnInitDialog() override;

    CFont questionFont;

protected:
    DECLARE_MESSAGE_MAP()
};

namespace Morv {

class StopServiceDlg : public CDialog {
public:
    // Runs the stopping of the selected packages' programs and services.
    class StopThread : public Q7Thread {
    public:
        StopThread();
        ~StopThread() override;

    protected:
        void main() override;
    };

    static constexpr UINT_PTR pollTimer = 1025;

    explicit StopServiceDlg(CWnd* parent);
    ~StopServiceDlg() override;

    BOOL OnInitDialog() override;
    // Ends the dialog only once the thread has ended (IDOK), or at once when it could not
    // start (IDABORT); Enter and Esc do nothing before.
    void OnOK() override;
    void OnCancel() override;

    HICON icon;
    StopThread stopThread;

protected:
    // Starts the stopping's thread; false when it cannot run.
    virtual bool startStopping();

    DECLARE_MESSAGE_MAP()
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();

private:
    bool m_stopped = false;
    bool m_threadFailed = false;
};

class UninstallProgramDlg : public CDialog, public UninstallProgramListener {
public:
    // Posted by the worker when the removal has ended.
    static constexpr UINT uninstallDoneMessage = 1105;

    explicit UninstallProgramDlg(CWnd* parent);
    ~UninstallProgramDlg() override;

    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;
    // Refused until the removal and the steps after it are done.
    void OnOK() override;
    void OnCancel() override;

    // From the worker thread: the bar is set before the worker goes on.
    void onUninstallProgress(int16_t percent) override;
    // From the worker thread, at its end: posts the message and returns.
    void onUninstallFinished(int32_t result) override;

    CStatic titleStatic;
    CStatic waitStatic;
    CFont titleFont;
    UninstallProgram program;

protected:
    // Starts the removal's thread; false when it cannot run.
    virtual bool startRemoval();

    DECLARE_MESSAGE_MAP()
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT controlType);
    // The additional files, the add-on uninstaller, then the end of the dialog; returns 1.
    afx_msg LRESULT onUninstallDone(WPARAM wParam, LPARAM lParam);

private:
    bool m_done = false;
};

// Runs the add-on uninstaller of the install folder when there is one and waits for it; its
// file goes once it has run. One that leads out of the install root, or that users who are not
// administrators may change (it, its folder or a link on its way), is not run; that, and a start
// that fails, is logged as remaining and leaves the file.
void runAddOnUninstaller();

}  // namespace Morv

class UninstallationCompleteDlg : public CDialog {
    DECLARE_DYNAMIC(UninstallationCompleteDlg)
public:
    explicit UninstallationCompleteDlg(CWnd* parent = nullptr);
    ~UninstallationCompleteDlg() override;

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

    CStatic titleStatic;
    CStatic hintStatic;
    CFont titleFont;
    // Part of the suite remains: the dialog says so and where the log is.
    bool incomplete = false;

protected:
    DECLARE_MESSAGE_MAP()
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT controlType);
};

// The title font of the progress and completion dialogs: the dialog's own font, 20 pixels
// high, bold, without antialiasing.
void makeTitleFont(CDialog& dialog, CFont& font);
