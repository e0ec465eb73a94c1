// Resource ids of the editor (Velmoria.rc).
#pragma once

// Output progress dialog.
#define IDD_OUTPUT_PROGRESS 132
#define IDS_OUTPUT_CAPTION 134  // not in the table: the dialog falls back to its own caption
#define IDC_OUTPUT_BAR 1008
#define IDC_OUTPUT_PERCENT 1010
#define IDC_OUTPUT_STATUS 1012
