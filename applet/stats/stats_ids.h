// Resource ids of the statistics notebook and its pages: the notebook's
// icon, the page dialogs with their items, the lamp pictures and the
// signalling grid's titles. Shared by the resource script and the pages.
#pragma once

#define IDI_STATS 102

#define IDB_SIG_LAMP_ILMI 516
#define IDB_SIG_LAMP_QSAAL 517
#define IDB_SIG_LAMP_SIG 518
#define IDB_AAL5_LAMP_FIRST 519  // 519..524, one per alarm

#define IDR_SIG_ROW_TITLES 569
#define IDR_SIG_COL_TITLES 570

#define IDD_STATS_SIGNALLING 606
#define IDD_STATS_AAL5 607
#define IDD_STATS_LEC 608
#define IDD_STATS_MPOA 609
#define IDD_STATS_LES 610
#define IDD_STATS_LECS 611
#define IDD_STATS_CIP 612

// Items shared by several pages.
#define IDC_STATS_GROUP_A 207
#define IDC_STATS_GROUP_B 211

// The signalling page (606).
#define IDC_SIG_LED_ILMI 204
#define IDC_SIG_LED_QSAAL 205
#define IDC_SIG_LED_SIG 206
#define IDC_SIG_TEXT_ILMI 208
#define IDC_SIG_TEXT_QSAAL 209
#define IDC_SIG_TEXT_SIG 210
#define IDC_SIG_PREFIX_LABEL 212
#define IDC_SIG_ESI_LABEL 213
#define IDC_SIG_GRID 214
#define IDC_SIG_GRID_LABEL 215
#define IDC_SIG_PREFIX 146
#define IDC_SIG_ESI 168

// The AAL5 page (607).
#define IDC_AAL5_ROLE 216
#define IDC_AAL5_ADAPTER_LABEL 217
#define IDC_AAL5_ADAPTER 218
#define IDC_AAL5_STATE 219
#define IDC_AAL5_RX_PACKETS 220
#define IDC_AAL5_RX_CELLS 221
#define IDC_AAL5_TX_PACKETS 222
#define IDC_AAL5_TX_CELLS 223
#define IDC_AAL5_MEDIUM 224
#define IDC_AAL5_LABEL_FIRST 225  // 225..230, the alarm labels
#define IDC_AAL5_LED_FIRST 231    // 231..236, the alarm lamps
#define IDC_AAL5_RX_DROPPED 237
#define IDC_AAL5_RX_FRAME_ERRORS 238
#define IDC_AAL5_TX_DROPPED 239
#define IDC_AAL5_ATM_ERRORS 240
#define IDC_AAL5_INVALID_VPIS 241
#define IDC_AAL5_INVALID_VCIS 242
#define IDC_AAL5_RX_CELL_ERRORS 243
