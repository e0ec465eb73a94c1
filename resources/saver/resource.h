// Resource ids of the saver (Saver.rc).
#pragma once

// Strings. 1 is the title placeholder (SaverVersion.h); no other string of
// ids 0 to 15 may exist, so that the placeholder is followed by the empty
// length of string 2 in its string-table block.
#define IDS_SAVER_TITLE 1
#define IDS_ABOUT_SAVER 101

// Icon group of the program, its dialogs and its settings window, and the
// wholly transparent cursor of the full-screen window.
#define IDI_SAVER 128
#define IDC_SAVER_BLANK 129

// About box.
#define IDD_SAVER_ABOUT 100
#define IDC_ABOUT_TEXT 1011
// System-menu command of the settings dialog that opens the about box.
#define IDM_SAVER_ABOUTBOX 0x0010

// Settings dialog.
#define IDD_SAVER_SETTINGS 102
#define IDC_SETTINGS_INFO 1000
#define IDC_SETTINGS_PREVIEW 1006
#define IDC_SETTINGS_AUTHOR 1008
#define IDC_SETTINGS_STOPKEY 1012
#define IDC_SETTINGS_STOPKEY_FORCED 1013
#define IDC_SETTINGS_HEIGHT 1062
#define IDC_SETTINGS_BITS 1063
#define IDC_SETTINGS_TIME 1064
#define IDC_SETTINGS_WIDTH 1071

// Start-up progress window.
#define IDD_STARTUP_PROGRESS 103
#define IDS_STARTUP_CAPTION 104
#define IDC_STARTUP_BAR 1003
#define IDC_STARTUP_PERCENT 1004
#define IDC_STARTUP_STATUS 1005
