// Resource ids of the Setup notebook's LEC page: its items, the lists of its
// drop-downs and grid titles, and the pictures of its PVC buttons. Shared by
// the resource script and the page.
#pragma once

#define IDR_LEC_ELAN_TYPES 562
#define IDR_LEC_ELAN_MTUS 563
#define IDR_LEC_PVC_TITLES 564

#define IDB_LEC_PVC_ADD 506
#define IDB_LEC_PVC_MODIFY 507
#define IDB_LEC_PVC_DELETE 508

#define IDC_LECPG_TABS 150
#define IDC_LECPG_ENABLE 151
#define IDC_LECPG_PVC_ONLY 152
#define IDC_LECPG_MAC_LABEL 128
#define IDC_LECPG_MAC 129
#define IDC_LECPG_MPOA 153
#define IDC_LECPG_V2 154
#define IDC_LECPG_ENHANCED 155
#define IDC_LECPG_SVC_DEFAULTS 156
#define IDC_LECPG_ELAN_NAME_LABEL 157
#define IDC_LECPG_ELAN_NAME 158
#define IDC_LECPG_ELAN_TYPE_LABEL 159
#define IDC_LECPG_ELAN_TYPE 160
#define IDC_LECPG_ELAN_MTU_LABEL 161
#define IDC_LECPG_ELAN_MTU 162
#define IDC_LECPG_L3_MTU_LABEL 163
#define IDC_LECPG_L3_MTU 164
#define IDC_LECPG_LECS 165
#define IDC_LECPG_LES 166
#define IDC_LECPG_PREFIX_LABEL 145
#define IDC_LECPG_ESI_LABEL 167
#define IDC_LECPG_PREFIX 146
#define IDC_LECPG_ESI 168
#define IDC_LECPG_PVC_LABEL 169
#define IDC_LECPG_PVC_GRID 170
#define IDC_LECPG_ADD 171
#define IDC_LECPG_MODIFY 172
#define IDC_LECPG_DELETE 173
#define IDC_LECPG_DEFAULT_LEGEND 174
