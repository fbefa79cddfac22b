// The hidden main dialog and the main flow: it chooses the user-interface language, owns the
// package manager and the additional-file list for the run, and removes the installed packages
// with the dialogs of a run with dialogs or, in quiet and update mode, without any window.
#pragma once

#include <afxwin.h>

#include "Uninstall/AdditionalFileManager.h"
#include "Uninstall/PackageManager.h"

namespace Morv {

class CUninstallDlg : public CDialog {
public:
    explicit CUninstallDlg(CWnd* parent = nullptr);
    ~CUninstallDlg() override;

    BOOL OnInitDialog() override;
    // The run's exit code: 1 when the user cancelled the confirmation, 1603 when the removal
    // left part of the suite behind, else 0.
    int32_t runUninstall();

    HICON icon;
    ZelboQpvManager packageManager;
    AdditionalFileManager additionalFiles;

protected:
    DECLARE_MESSAGE_MAP()
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
};

// Draws the icon centred in the client area while the dialog is minimised; false when it is
// not, and the dialog paints as usual.
bool paintIconWhenMinimized(CDialog& dialog, HICON icon);

}  // namespace Morv
