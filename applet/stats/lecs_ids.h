// Resource ids of the LECS statistics page: its dialog items and the
// pictures of its state and registration lamps. Shared by the page's
// resource script and its code.
#pragma once

#define IDD_STATS_LECS_PAGE 611

#define IDB_LECS_STATE_LAMP 527
#define IDB_LECS_REG_LAMP 528

#define IDC_LECS_GROUP 266
#define IDC_LECS_STATE_LED 245
#define IDC_LECS_REG_LED 269
#define IDC_LECS_ELAN_TYPE 247
#define IDC_LECS_ETH_MTU 267
#define IDC_LECS_TR_MTU 268
#define IDC_LECS_PREFIX 146
#define IDC_LECS_ESI 168
#define IDC_LECS_VALID 270
#define IDC_LECS_INVALID 271
#define IDC_LECS_REJECTED 272
#define IDC_LECS_MADE 273
#define IDC_LECS_OPEN 274
