// Resource ids of the LES statistics page: its dialog items, the server
// lamp's picture and the client grid's column titles. Shared by the page's
// resource script and its code.
#pragma once

#define IDD_STATS_LES_PAGE 610

#define IDB_LES_LAMP 526
#define IDR_LES_COL_TITLES 578

#define IDC_LES_TABS 175
#define IDC_LES_GROUP 262
#define IDC_LES_LED 245
#define IDC_LES_ELAN_NAME 158
#define IDC_LES_ELAN_TYPE 247
#define IDC_LES_MTU 248
#define IDC_LES_PREFIX 146
#define IDC_LES_ESI 168
#define IDC_LES_BUS_GROUP 211
#define IDC_LES_BUS_PREFIX 264
#define IDC_LES_BUS_ESI 265
#define IDC_LES_GRID_LABEL 139
#define IDC_LES_GRID 263
