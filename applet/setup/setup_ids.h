// Resource ids of the Setup notebook: the page dialogs, their items and the
// lists their drop-downs show. Shared by the resource script and the pages.
#pragma once

#define IDI_SETUP 101

#define IDD_SETUP_PHYSICAL 600
#define IDD_SETUP_SIGNALLING 601
#define IDD_SETUP_LEC 602
#define IDD_SETUP_LES 603
#define IDD_SETUP_LECS 604
#define IDD_SETUP_CIP 605

#define IDR_BOARD_TYPES 558
#define IDR_BACKUP_ADAPTERS 559
#define IDR_INTERRUPT_LEVELS 560
#define IDR_UNI_REVISIONS 561

// Physical page
#define IDC_PHY_FRAMING_GROUP 113
#define IDC_PHY_SONET 114
#define IDC_PHY_SDH 115
#define IDC_PHY_ATM_GROUP 116
#define IDC_PHY_VPI_LABEL 117
#define IDC_PHY_VPI 118
#define IDC_PHY_REDUNDANCY_GROUP 119
#define IDC_PHY_BOARD_TYPE_LABEL 120
#define IDC_PHY_BOARD_TYPE 121
#define IDC_PHY_BACKUP_LABEL 122
#define IDC_PHY_BACKUP 123
#define IDC_PHY_SWITCH_BACK 124
#define IDC_PHY_MAC_GROUP 125
#define IDC_PHY_CURRENT_LABEL 126
#define IDC_PHY_CURRENT_MAC 127
#define IDC_PHY_NEW_LABEL 128
#define IDC_PHY_NEW_MAC 129
#define IDC_PHY_FACTORY_MAC 130
#define IDC_PHY_INTERRUPT 131
#define IDC_PHY_INTERRUPT_LABEL 132

// Signalling page (its VPI field shares the Physical page's id 118)
#define IDC_SIG_GROUP 133
#define IDC_SIG_ENABLED 134
#define IDC_SIG_UNI_LABEL 135
#define IDC_SIG_UNI 136
#define IDC_SIG_SVC_LABEL 137
#define IDC_SIG_VPI_LABEL 138
#define IDC_SIG_VPI 118
#define IDC_SIG_VCI_LABEL 139
#define IDC_SIG_VCI_LOW 140
#define IDC_SIG_THRU 141
#define IDC_SIG_VCI_HIGH 142
#define IDC_SIG_ILMI_GROUP 143
#define IDC_SIG_ADDRESS_REG 144
#define IDC_SIG_PREFIX_LABEL 145
#define IDC_SIG_PREFIX 146
#define IDC_SIG_AUTO_CONFIG 147
#define IDC_SIG_PORT_DETECT 148
#define IDC_SIG_NONSTD_PREFIX 149
