// Resource ids of the classical-IP statistics page: its dialog items, the
// state lamp's picture and the connection grid's column titles. Shared by
// the page's resource script and its code.
#pragma once

#define IDD_STATS_CIP_PAGE 612

#define IDB_CIP_LAMP 529
#define IDR_CIP_COL_TITLES 579

#define IDC_CIP_TABS 275
#define IDC_CIP_GROUP 211
#define IDC_CIP_LED 245
#define IDC_CIP_STATS_GROUP 277
#define IDC_CIP_RX_PACKETS 220
#define IDC_CIP_TX_PACKETS 222
#define IDC_CIP_ERRORS_GROUP 180
#define IDC_CIP_RX_DROPPED 237
#define IDC_CIP_TX_DROPPED 239
#define IDC_CIP_GRID_LABEL 260
#define IDC_CIP_GRID 278
