// A small program that shows the presenter's dialogs one after another: a question, a
// progress dialog fed by a worker thread, and a message box. For trying the terminal
// presenter by hand: run it in a terminal (WSI_MACHINE names the machine).
#include <cstdio>
#include <thread>

#include "../ui_resources.h"
#include "commctrl.h"
#include "windows.h"

namespace {

INT_PTR CALLBACK confirmProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        SendDlgItemMessageW(dialog, IDC_QUESTION_ICON, STM_SETICON,
                            reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_QUESTION)), 0);
        SetDlgItemTextW(dialog, IDC_QUESTION, u"Are you sure you want to uninstall Update Service?");
        SetDlgItemTextW(dialog, IDOK, u"OK");
        SetDlgItemTextW(dialog, IDCANCEL, u"Cancel");
        return TRUE;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK progressProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        HWND bar = GetDlgItem(dialog, IDC_PROGRESS);
        SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
        std::thread([dialog, bar] {
            for (int percent = 1; percent <= 100; percent += 3) {
                SendMessageW(bar, PBM_SETPOS, percent, 0);  // waits until the dialog handled it
                Sleep(60);
            }
            SendMessageW(bar, PBM_SETPOS, 100, 0);
            PostMessageW(dialog, WM_USER + 1, 0, 0);
        }).detach();
        return TRUE;
    }
    if (message == WM_USER + 1) {
        Sleep(500);
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int main() {
    InitCommonControls();
    const INT_PTR answer = DialogBoxParamW(nullptr, MAKEINTRESOURCEW(IDD_CONFIRM), nullptr, confirmProc, 0);
    if (answer != IDOK) {
        std::printf("cancelled (%d)\n", static_cast<int>(answer));
        return 1;
    }
    DialogBoxParamW(nullptr, MAKEINTRESOURCEW(IDD_WAIT), nullptr, progressProc, 0);
    const int done = MessageBoxW(nullptr, u"Update Service has been successfully removed.", u"Setup",
                                 MB_OK | MB_ICONINFORMATION);
    std::printf("done (%d)\n", done);
    return 0;
}
