// Resource ids of the MPOA statistics page (dialog 609), the MPOA counters
// dialog (599) and the column titles of the page's four grids. Shared by
// the resource script and the code.
#pragma once

#define IDD_MPOA_COUNTERS 599
#define IDD_MPOA_PAGE 609

// Column titles of the MPS, ingress, egress and VCC grids.
#define IDR_MPOA_MPS_TITLES 574
#define IDR_MPOA_INGRESS_TITLES 575
#define IDR_MPOA_EGRESS_TITLES 576
#define IDR_MPOA_VCC_TITLES 577

// Both: the tab strip with one tab per client.
#define IDC_MPOA_TABS 150

// The counters dialog.
#define IDC_MPOA_GLOBAL_GROUP 339
#define IDC_MPOA_GLB_CHECKSUM 340
#define IDC_MPOA_GLB_LENGTH 342
#define IDC_MPOA_GLB_NHRP_VERSION 344
#define IDC_MPOA_GLB_UNKNOWN_LLC 345
#define IDC_MPOA_GLB_UNKNOWN_FRAME 346
#define IDC_MPOA_GLB_RESOLUTION_RESP 347
#define IDC_MPOA_GLB_TRIGGER 348
#define IDC_MPOA_GLB_IMPOSITION_REQ 349
#define IDC_MPOA_GLB_PURGE_RESP 350
#define IDC_MPOA_GLB_PURGE_REQ 351
#define IDC_MPOA_LEC_FIRST 352  // 352..361, the client's ten counters

// The page.
#define IDC_MPOA_COUNTERS 253
#define IDC_MPOA_MPS_TITLE 254
#define IDC_MPOA_MPS_GRID 255
#define IDC_MPOA_INGRESS_TITLE 256
#define IDC_MPOA_INGRESS_GRID 257
#define IDC_MPOA_EGRESS_TITLE 258
#define IDC_MPOA_EGRESS_GRID 259
#define IDC_MPOA_VCC_TITLE 260
#define IDC_MPOA_VCC_GRID 261
