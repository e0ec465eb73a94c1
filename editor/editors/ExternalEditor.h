// Starting the program the user chose to edit a placement's material file.
#pragma once

#include "platform/core/CString.h"
#include "platform/core/Types.h"

#include <vector>

class CObjectData;

// The profile key, kind word and shown name of the material's kind; FALSE
// for kinds no program edits (text, clock).
BOOL GetExternalEditorKind(const CObjectData* pObject, CString& key, CString& word, CString& name);
// The files handed to the program: the material's source file, and for
// continuous pictures every picture file after it.
std::vector<CString> GetExternalEditorFiles(const CObjectData* pObject);
// Starts the chosen program on the material of the placement at the row
// (asking for the program the first time). A program that cannot be
// started is forgotten, so that the next launch asks again.
void LaunchExternalEditor(int nRow);
// Starts exe with the files as its arguments, each one argument whatever
// blanks or quotes it holds; no shell is involved. FALSE when it could not
// be started.
BOOL StartExternalEditor(const CString& exe, const std::vector<CString>& files);
