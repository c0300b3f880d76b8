// Resource ids of the global settings notebook: its icon, its three page
// dialogs, their items and the list of refresh rates. Shared by the
// resource script and the pages.
#pragma once

#define IDI_GLOBAL 103

#define IDR_REFRESH_RATES 580

#define IDD_GLOBAL_APP 613
#define IDD_GLOBAL_CONNECT 614
#define IDD_GLOBAL_DEBUG 615

// The group box of the Application and Connections pages.
#define IDC_GLOBAL_GROUP 211

// Application page
#define IDC_GLOBAL_RATE 282
#define IDC_GLOBAL_ADVANCED 283
#define IDC_GLOBAL_FONTS 284

// Connections page
#define IDC_GLOBAL_PT_TO_PT 285
#define IDC_GLOBAL_PT_TO_MPT 286
#define IDC_GLOBAL_END_PTS 287

// Debugging page
#define IDC_GLOBAL_DEBUG_API 288
#define IDC_GLOBAL_DEBUG_UME 289
#define IDC_GLOBAL_DEBUG_Q93B 290
#define IDC_GLOBAL_BUILD 291
#define IDC_GLOBAL_DAI_CALLS 292
