// Resource ids of the editor (Velmoria.rc).
#pragma once

// Output progress dialog.
#define IDD_OUTPUT_PROGRESS 132
#define IDS_OUTPUT_CAPTION 134  // not in the table: the dialog falls back to its own caption
#define IDC_OUTPUT_BAR 1008
#define IDC_OUTPUT_PERCENT 1010
#define IDC_OUTPUT_STATUS 1012

// Play settings dialog.
#define IDD_PLAY_SETTINGS 202
#define IDC_PLAY_MANUAL_END 1073
#define IDC_PLAY_MANUAL 1083
#define IDC_PLAY_AUTO_END 1093
#define IDC_PLAY_MANUAL_START 1150
#define IDC_PLAY_AUTO_START 1151
#define IDC_PLAY_AUTO 1153
#define IDC_PLAY_FROM_CURRENT 1154
#define IDC_PLAY_UNIT 1169
