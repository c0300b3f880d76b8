// Resource ids of the Setup notebook's classical-IP page: its dialog, items,
// the PVC grid's column titles and the pictures of its buttons. Shared by
// the page's resource script, the page and its tests.
#pragma once

#define IDD_I1577_PAGE 605
#define IDR_I1577_PVC_TITLES 568

#define IDB_I1577_LINE_RATE 512
#define IDB_I1577_ADD 513
#define IDB_I1577_MODIFY 514
#define IDB_I1577_DELETE 515

#define IDC_I1577_PREFIX_LABEL 145
#define IDC_I1577_PREFIX 146
#define IDC_I1577_ENABLE 151
#define IDC_I1577_PVC_ONLY 152
#define IDC_I1577_ESI_LABEL 167
#define IDC_I1577_ESI 168
#define IDC_I1577_PVC_LABEL 169
#define IDC_I1577_PVC_GRID 170
#define IDC_I1577_ADD 171
#define IDC_I1577_MODIFY 172
#define IDC_I1577_DELETE 173
#define IDC_I1577_TABS 188
#define IDC_I1577_GROUP 189
#define IDC_I1577_IP_LABEL 190
#define IDC_I1577_IP 191
#define IDC_I1577_MASK_LABEL 192
#define IDC_I1577_MASK 193
#define IDC_I1577_MORE_CLIENTS 194
#define IDC_I1577_LINE_RATE 195
#define IDC_I1577_RATE_LABEL 196
#define IDC_I1577_RATE 197
#define IDC_I1577_UNIT 198
#define IDC_I1577_ARP_GROUP 199
#define IDC_I1577_ARP_ENABLE 200
#define IDC_I1577_ARP_IP_LABEL 201
#define IDC_I1577_ARP_IP 202
#define IDC_I1577_MORE_SERVERS 203
