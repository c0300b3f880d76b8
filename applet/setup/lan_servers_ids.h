// Resource ids of the Setup notebook's LAN Emulation server pages (LES and
// LECS) and of the two ELAN-client dialogs: items, drop-down lists and the
// pictures of their buttons. Shared by lan_servers.rc, the pages and tests.
#pragma once

#define IDD_ELAN_CLIENT_ADD 593
#define IDD_ELAN_CLIENT_INSERT 594

#define IDR_LES_MTU_SIZES 565
#define IDR_LECS_ETHER_MTU_SIZES 566
#define IDR_LECS_TR_MTU_SIZES 567

#define IDB_LES_ADD 509
#define IDB_LES_INSERT 510
#define IDB_LES_DELETE 511
#define IDB_ELAN_ADD_OK 536
#define IDB_ELAN_ADD_CANCEL 537
#define IDB_ELAN_INSERT_OK 538
#define IDB_ELAN_INSERT_CANCEL 539

// Shared by both pages.
#define IDC_SRV_ENABLE 151
#define IDC_SRV_ETHERNET 176
#define IDC_SRV_TOKEN_RING 177

// LECS page
#define IDC_LECS_PREFIX_LABEL 145
#define IDC_LECS_PREFIX 146
#define IDC_LECS_ESI_LABEL 167
#define IDC_LECS_ESI 168
#define IDC_LECS_WELL_KNOWN 183
#define IDC_LECS_ETHER_MTU_LABEL 184
#define IDC_LECS_ETHER_MTU 185
#define IDC_LECS_TR_MTU_LABEL 186
#define IDC_LECS_TR_MTU 187
#define IDC_LECS_GROUP 230
#define IDC_LECS_MTU_GROUP 231
#define IDC_LECS_TYPE_GROUP 232

// LES page
#define IDC_LES_NAME_LABEL 157
#define IDC_LES_NAME 158
#define IDC_LES_MTU_LABEL 161
#define IDC_LES_MTU 162
#define IDC_LES_TABS 175
#define IDC_LES_STRICT_NAME 178
#define IDC_LES_STRICT_MTU 179
#define IDC_LES_MAPPINGS_GROUP 180
#define IDC_LES_CLIENTS 181
#define IDC_LES_ADD 171
#define IDC_LES_INSERT 182
#define IDC_LES_DELETE 173
#define IDC_LES_TYPE_GROUP 233
#define IDC_LES_STRICT_GROUP 234

// ELAN-client dialogs
#define IDC_ELAN_ESI_LABEL 167
#define IDC_ELAN_ESI 168
#define IDC_ELAN_AVAILABLE_LABEL 132
#define IDC_ELAN_AVAILABLE 336
#define IDC_ELAN_OK 298
#define IDC_ELAN_CANCEL 299
