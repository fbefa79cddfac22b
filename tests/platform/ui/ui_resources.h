// Resource ids of the window-model tests.
#define IDD_CONFIRM 140
#define IDD_WAIT 141
#define IDI_SETUP 150
#define IDC_QUESTION 1000
#define IDC_QUESTION_ICON 1007
#define IDC_PROGRESS 1006
#define IDR_STRIP_PNG 401
#define IDB_BUTTON 402
