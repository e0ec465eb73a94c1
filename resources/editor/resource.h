// Resource ids of the editor (Velmoria.rc).
#pragma once

// Output progress dialog.
#define IDD_OUTPUT_PROGRESS 132
#define IDS_OUTPUT_CAPTION 134  // not in the table: the dialog falls back to its own caption
#define IDC_OUTPUT_BAR 1008
#define IDC_OUTPUT_PERCENT 1010
#define IDC_OUTPUT_STATUS 1012

// Workspace view.
#define IDB_VIEW_SELECT_PATTERN 156
#define IDI_VIEW_KEY_SHOWN 165
#define IDI_VIEW_KEY_HIDDEN 166
#define IDS_VIEW_CANVAS_FAILED 167
#define ID_VIEW_ZOOM_HALF 32773
#define ID_VIEW_ZOOM_ONE 32774
#define ID_VIEW_ZOOM_TWO 32775
#define ID_VIEW_CENTER_LINE 32776
#define ID_VIEW_SCREEN_BORDER 32777
#define HID_VIEW_WORKSPACE 65658
