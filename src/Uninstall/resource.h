// Resource ids of the uninstaller: its dialogs, its icon and their controls.
#pragma once

#define IDD_UNINSTALL_DIALOG 102
#define IDR_MAINFRAME 130
#define IDD_CONFIRM_UNINSTALL 131
#define IDD_UNINSTALLATION_COMPLETE 132
#define IDD_UNINSTALL_PROGRAM 133
#define IDD_STOP_SERVICE 135

#define IDC_PREPARING 129
#define IDC_QUESTION 1000
#define IDC_BACK 1001
#define IDC_TITLE 1002
#define IDC_REMOVED 1003
#define IDC_BEING_REMOVED 1004
#define IDC_PROGRESS 1006
#define IDC_QUESTION_ICON 1007
#define IDC_PLEASE_WAIT 1008
#define IDC_HINT 1009
