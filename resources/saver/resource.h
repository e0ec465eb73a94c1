// Resource ids of the saver (Saver.rc).
#pragma once

// Start-up progress window.
#define IDD_STARTUP_PROGRESS 103
#define IDS_STARTUP_CAPTION 104
#define IDC_STARTUP_BAR 1003
#define IDC_STARTUP_PERCENT 1004
#define IDC_STARTUP_STATUS 1005
