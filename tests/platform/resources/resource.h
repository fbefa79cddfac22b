/* Numeric ids for a dialog, its progress control and an icon. */
#define IDD_PROGRESS 132
#define IDC_BAR 1001
#define IDI_APP 130
