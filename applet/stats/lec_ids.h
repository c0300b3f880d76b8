// Resource ids of the LEC statistics page: its lamp picture, the grids'
// title lists and the items of page dialog 608. Shared by the resource
// script and the page.
#pragma once

#define IDB_LEC_LAMP 525

#define IDR_LEC_CTL_ROW_TITLES 571
#define IDR_LEC_CTL_COL_TITLES 572
#define IDR_LEC_ARP_COL_TITLES 573

#define IDC_LEC_TABS 150
#define IDC_LEC_GROUP 244
#define IDC_LEC_LED 245
#define IDC_LEC_ELAN_NAME 158
#define IDC_LEC_MAC 246
#define IDC_LEC_ELAN_TYPE 247
#define IDC_LEC_MTU 248
#define IDC_LEC_LANE_LABEL 249
#define IDC_LEC_LANE 250
#define IDC_LEC_PREFIX_LABEL 145
#define IDC_LEC_PREFIX 146
#define IDC_LEC_ESI_LABEL 167
#define IDC_LEC_ESI 168
#define IDC_LEC_CTL_GRID 251
#define IDC_LEC_ARP_GRID 252
