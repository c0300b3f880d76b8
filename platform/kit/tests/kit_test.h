// Item ids of the kit's test dialogs.
#define IDD_CONTROLS 100
#define IDC_EDIT 101
#define IDC_CHECK 102
#define IDC_COMBO 103
#define IDC_LIST 104
#define IDC_TABS 105
#define IDC_GRID 106
#define IDC_PUSH 107
#define IDC_LAMP 108
#define IDC_RADIO1 109
#define IDC_RADIO2 110
#define IDC_CHECK3D 111
#define IDC_GROUP 112
