// Resource ids of the editor (Velmoria.rc).
#pragma once

// Output progress dialog.
#define IDD_OUTPUT_PROGRESS 132
#define IDS_OUTPUT_CAPTION 134  // not in the table: the dialog falls back to its own caption
#define IDC_OUTPUT_BAR 1008
#define IDC_OUTPUT_PERCENT 1010
#define IDC_OUTPUT_STATUS 1012

// The main frame's menu, accelerators, icon, tool bar and document string.
#define IDR_MAINFRAME 128
// The splash picture.
#define IDB_SPLASH 127

// About box.
#define IDD_ABOUTBOX 100

// Information window.
#define IDD_INFORMATION 182
#define IDC_INFO_X 1056
#define IDC_INFO_Y 1057
#define IDC_INFO_SCALE_X 1062
#define IDC_INFO_SCALE_Y 1064
#define IDC_INFO_NAME 1136
#define IDC_INFO_FRAME 1137
#define IDC_INFO_SECONDS 1138

// Options dialog.
#define IDD_OPTIONS 221
#define IDC_OPTIONS_MOVIE 1075
#define IDC_OPTIONS_SOUND 1085
#define IDC_OPTIONS_MIDI 1094
#define IDC_OPTIONS_GRAPHIC_BROWSE 1162
#define IDC_OPTIONS_MOVIE_BROWSE 1163
#define IDC_OPTIONS_SOUND_BROWSE 1164
#define IDC_OPTIONS_GRAPHIC 1165
#define IDC_OPTIONS_MIDI_BROWSE 1167
#define IDC_OPTIONS_REOPEN 1177

// Commands of the main frame, the frame editor and the frame view.
#define ID_PLAY_SETTINGS 110
#define ID_PROJECT_SETTINGS 136
#define ID_VIEW_FRAME_EDITOR 142
#define ID_FRAME_PLAY 1053
#define ID_FRAME_FORWARD 1054
#define ID_FRAME_BACK 1055
#define ID_FRAME_STOP 1139
#define ID_VIEW_CREATE_DIALOG 32771
#define ID_VIEW_MATERIALS_DIALOG 32772
#define ID_KEY_EDIT 32778
#define ID_KEY_DELETE 32781
#define ID_KEY_PREVIOUS 32782
#define ID_KEY_NEXT 32783
#define ID_MATERIAL_DELETE 32784
#define ID_MATERIAL_EDIT 32787
#define ID_FILE_EXPORT_SAVER 32790
#define ID_FILE_EXPORT_BMP 32792
#define ID_VIEW_MOTION_PATH 32794
#define ID_VIEW_KEY_MARKS 32795
#define ID_VIEW_INFORMATION 32796
#define ID_MATERIAL_RELOAD 32814
#define ID_MATERIAL_EXTERNAL_EDIT 32815
#define ID_EDITOR_LAUNCH 32817
#define ID_FILE_EXPORT_PLAYER 32820
#define ID_VIEW_OPTIONS 221

// Key clipboard commands (the framework's edit ids).
#define ID_KEY_COPY 57634
#define ID_KEY_CUT 57635
#define ID_KEY_PASTE 57637

// New-project and save prompts of the framework.
#define AFX_IDS_SAVEFILE 61441
#define AFX_IDS_SAVEFILECOPY 61444
#define IDS_NEW_PROJECT_TITLE 61206
