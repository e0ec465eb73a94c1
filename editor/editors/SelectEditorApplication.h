// Choosing the external program that edits one kind of material.
#pragma once

#include "platform/core/CString.h"

class CWnd;

// Kind words and names: "Graphic" "画像", "Movie" "動画", "Sound" "音声",
// "Sound MIDI" "音声 MIDI". With bAskFirst the user is told what to choose
// first and the choice is stored as the profile value "Edit Exe <word>".
// The file dialog starts at path (or in the folder last chosen for the
// kind) and shows every file. Returns 0 with path set to the chosen
// program, 1 when cancelled (path unchanged).
int SelectEditorApplication(LPCTSTR lpszWord, LPCTSTR lpszDisplayName, CString& path, BOOL bAskFirst,
                            CWnd* pParent = nullptr);
