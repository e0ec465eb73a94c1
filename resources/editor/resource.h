// Resource ids of the editor (Velmoria.rc).
#pragma once

// Output progress dialog.
#define IDD_OUTPUT_PROGRESS 132
#define IDS_OUTPUT_CAPTION 134  // not in the table: the dialog falls back to its own caption
#define IDC_OUTPUT_BAR 1008
#define IDC_OUTPUT_PERCENT 1010
#define IDC_OUTPUT_STATUS 1012

// Materials dialog and the kind pictures of the materials list.
#define IDD_MAINTAIN_OBJECTS 141
#define IDC_MAINTAIN_LIST 104
#define IDC_MAINTAIN_BUTTON1 1029
#define IDC_MAINTAIN_ICON_VIEW 1050
#define IDC_MAINTAIN_REPORT_VIEW 1051
#define IDI_MATERIAL_SOUND 148
#define IDI_MATERIAL_MOVIE 149
#define IDI_MATERIAL_TEXT 191
#define IDI_MATERIAL_CLOCK 213
