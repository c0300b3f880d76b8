// Resource ids of the PVC and address dialogs of the Setup pages: the dialog
// templates, their items, the lists their drop-downs and grids show and the
// pictures of their buttons. Shared by the resource script and the dialogs.
#pragma once

// Gives the numeric ids that the Setup PVC and address dialogs share with the resource script:
// IDD_ templates, IDR_ string lists, IDB_ button bitmaps and IDC_ items. A value must be the same
// in the script and the code; e.g. IDD_ARP_SERVERS and IDD_ARP_ENTRY equal the default resource
// numbers of the server list and entry dialogs.
#define IDD_IP_PVC 591
#define IDD_LEC_PVC 592
#define IDD_IP_CLIENTS 595
#define IDD_ARP_SERVERS 596
#define IDD_ARP_ENTRY 597
#define IDD_CLIENT_ENTRY 598

// String lists the dialogs read; e.g. IDR_ARP_TITLES supplies the server grid's three column
// titles.
#define IDR_IP_SERVICES 581
#define IDR_LEC_SERVICES 582
#define IDR_NRM_LIST 583
#define IDR_TRM_LIST 584
#define IDR_CDF_LIST 585
#define IDR_RIF_LIST 586
#define IDR_RDF_LIST 587
#define IDR_CLIENT_TITLES 588
#define IDR_ARP_TITLES 589

// Pictures for the dialogs' bitmap buttons; each dialog pairs its own OK and Cancel pictures with
// the shared IDC_DLG_OK and IDC_DLG_CANCEL items.
#define IDB_IP_LINE_RATE 530
#define IDB_IP_OK 531
#define IDB_IP_CANCEL 532
#define IDB_LEC_LINE_RATE 533
#define IDB_LEC_OK 534
#define IDB_LEC_CANCEL 535
#define IDB_CLIENTS_ADD 540
#define IDB_CLIENTS_MODIFY 541
#define IDB_CLIENTS_DELETE 542
#define IDB_CLIENTS_OK 543
#define IDB_CLIENTS_CANCEL 544
#define IDB_ARP_ADD 545
#define IDB_ARP_MODIFY 546
#define IDB_ARP_DELETE 547
#define IDB_ARP_OK 548
#define IDB_ARP_CANCEL 549
#define IDB_ARP_ENTRY_OK 550
#define IDB_ARP_ENTRY_CANCEL 551
#define IDB_CLIENT_ENTRY_OK 552
#define IDB_CLIENT_ENTRY_CANCEL 553

// Items shared by several dialogs
#define IDC_DLG_ADD 171
#define IDC_DLG_MODIFY 172
#define IDC_DLG_DELETE 173
#define IDC_LINE_RATE 195
#define IDC_RATE_UNIT 198
#define IDC_IP_LABEL 201
#define IDC_IP_ADDRESS 202
#define IDC_ENCAP_GROUP 211
#define IDC_VCI 293
#define IDC_SERVICE_LABEL 294
#define IDC_SERVICE 295
#define IDC_LLC_SNAP 296
#define IDC_NULL_ENCAP 297
// The ARP list and entry dialogs bind their OK and Cancel handlers to these two ids, and both make
// IDC_DLG_CANCEL their cancel item.
#define IDC_DLG_OK 298
#define IDC_DLG_CANCEL 299

// Classical-IP PVC dialog
#define IDC_IP_RATE_LABEL 196
#define IDC_IP_RATE 197

// LEC PVC dialog
#define IDC_LEC_MAC 246
#define IDC_LEC_MAC_SHOWN 300
#define IDC_LEC_RATE_LABEL 301
#define IDC_LEC_PCR 302
#define IDC_LEC_BROADCAST 303
#define IDC_LEC_DEFAULT 304
#define IDC_LEC_ABR_GROUP 305
#define IDC_LEC_MCR_LABEL 306
#define IDC_LEC_MCR 307
#define IDC_LEC_MCR_UNIT 308
#define IDC_LEC_ICR_LABEL 309
#define IDC_LEC_ICR 310
#define IDC_LEC_ICR_UNIT 311
#define IDC_LEC_TBE_LABEL 312
#define IDC_LEC_TBE 313
#define IDC_LEC_TBE_UNIT 314
#define IDC_LEC_FRTT_LABEL 315
#define IDC_LEC_FRTT 316
#define IDC_LEC_FRTT_UNIT 317
#define IDC_LEC_RULE 318
#define IDC_LEC_NRM_LABEL 319
#define IDC_LEC_NRM 320
#define IDC_LEC_NRM_UNIT 321
#define IDC_LEC_TRM_LABEL 322
#define IDC_LEC_TRM 323
#define IDC_LEC_TRM_UNIT 324
#define IDC_LEC_ADTF_LABEL 325
#define IDC_LEC_ADTF 326
#define IDC_LEC_CDF_LABEL 327
#define IDC_LEC_CDF 328
#define IDC_LEC_RIF_LABEL 329
#define IDC_LEC_RIF 330
#define IDC_LEC_RDF_LABEL 331
#define IDC_LEC_RDF 332
#define IDC_LEC_DEFAULTS 333
#define IDC_LEC_MAC_LABEL 334
#define IDC_LEC_VCI_LABEL 335

// Address dialogs
#define IDC_ARP_PREFIX_LABEL 145
#define IDC_ARP_PREFIX 146
#define IDC_ARP_ESI_LABEL 167
#define IDC_ARP_ESI 168
#define IDC_CLIENT_IP_LABEL 190
#define IDC_CLIENT_IP 191
#define IDC_CLIENT_MASK_LABEL 192
#define IDC_CLIENT_MASK 193
// The grid items of the client list and the ATMARP server list.
#define IDC_CLIENT_GRID 337
#define IDC_ARP_GRID 338
