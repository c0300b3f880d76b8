// Resource ids of the applet shell: the main dialog and its items, the
// strings the Control Panel asks for, the grid titles and the pictures.
// Shared by the resource script and the code that builds on it.
#pragma once

#define IDI_PELORA 100

#define IDS_SETUP 554
#define IDS_STATISTICS 555
#define IDS_GLOBAL_SETTINGS 556
#define IDS_APPLET_NAME 800
#define IDS_APPLET_INFO 801

#define IDR_MAIN_GRID_TITLES 557

#define IDD_MAIN 590
#define IDC_MAIN_LABEL 100
#define IDC_MAIN_GRID 101
#define IDC_MAIN_FRAME 102
#define IDC_MAIN_VERSION 103
#define IDC_MAIN_ACTIONS 104
#define IDC_MAIN_SETUP 105
#define IDC_MAIN_STATS 106
#define IDC_MAIN_SWITCH 107
#define IDC_MAIN_GLOBAL 108
#define IDC_MAIN_RULE 109
#define IDC_MAIN_CLOSE 110
#define IDC_MAIN_BANNER 111
#define IDC_MAIN_VERSION_LABEL 112
#define IDC_MAIN_STATUS 256

#define IDB_SETUP 500
#define IDB_STATS 501
#define IDB_SWITCH 502
#define IDB_GLOBAL 503
#define IDB_CLOSE 504
#define IDB_BANNER 505
