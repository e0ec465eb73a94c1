/*
 * Opens a placement's material in an external program remembered per kind of material.
 * LaunchExternalEditor gets the profile key from GetExternalEditorKind, reads the program's path
 * under it, lets the user choose when it is empty, and hands the files to StartExternalEditor. A
 * failed start clears the stored path.
 */
#include "editor/editors/ExternalEditor.h"

#include "editor/editors/SelectEditorApplication.h"
#include "editor/shell/EditorGlobals.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CProgramData.h"
#include "engine/database/SceneLists.h"
#include "engine/media/CContinuousPicture.h"
#include "platform/core/MessageBox.h"
#include "platform/framework/CWinApp.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Process.h"

#include <string>

BOOL GetExternalEditorKind(const CObjectData* pObject, CString& key, CString& word, CString& name)
{
    if (pObject == nullptr)
        return FALSE;
    switch (pObject->m_nKindCode) {
    case CObjectData::kindPicture:
    case CObjectData::kindContinuous:
        word = "Graphic";
        name = "画像";
        break;
    case CObjectData::kindMovie:
        word = "Movie";
        name = "動画";
        break;
    case CObjectData::kindSound: {
        CString path = pObject->m_pSourcePath ? *pObject->m_pSourcePath : CString();
        path.MakeLower();
        // The path was lowered first, so "SONG.MID" counts as MIDI. MIDI has its own word and
        // therefore its own key, "Edit Exe Sound MIDI", and can use another program than other
        // sounds.
        const bool midi = path.Right(4) == ".mid" || path.Right(5) == ".midi";
        word = midi ? "Sound MIDI" : "Sound";
        name = midi ? "音声 MIDI" : "音声";
        break;
    }
    default:
        return FALSE;
    }
    key = "Edit Exe " + word;
    return TRUE;
}

std::vector<CString> GetExternalEditorFiles(const CObjectData* pObject)
{
    std::vector<CString> files;
    if (pObject == nullptr)
        return files;
    if (pObject->m_pSourcePath && !pObject->m_pSourcePath->IsEmpty())
        files.push_back(*pObject->m_pSourcePath);
    if (pObject->m_nKindCode == CObjectData::kindContinuous && pObject->m_pContinuousPicture)
        for (INT_PTR i = 0; i < pObject->m_pContinuousPicture->m_Names.GetSize(); ++i)
            files.push_back(pObject->m_pContinuousPicture->m_Names[i]);
    return files;
}

BOOL StartExternalEditor(const CString& exe, const std::vector<CString>& files)
{
    std::vector<std::string> args;
    // The program's own path takes the first place in the argument list, as programs expect; the
    // files follow it.
    args.push_back(std::string(LPCTSTR(exe)));
    for (const CString& f : files)
        args.push_back(std::string(LPCTSTR(f)));
    PROCESS_INFORMATION info = {};
    if (!vel::CreateProcessWithArgs(exe, args, &info))
        return FALSE;
    // Closing the handles does not end the started program. Nothing here waits for it, and kept
    // handles would leak with each launch.
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return TRUE;
}

void LaunchExternalEditor(int nRow)
{
    if (nRow < 0 || nRow >= g_ProgramList.GetSize())
        return;
    const CObjectData* object = static_cast<CProgramData*>(g_ProgramList[nRow])->m_pObject;
    CString key, word, name;
    // Also ends the launch for a placement without a material, since a null object gives FALSE.
    if (!GetExternalEditorKind(object, key, word, name))
        return;
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return;
    CString exe = app->GetProfileString(g_ProfileSection, key, "");
    if (exe.IsEmpty()) {
        CString chosen;
        if (SelectEditorApplication(word, name, chosen, TRUE) != 0)
            return;
        // The choice is read back from the profile, not from chosen; if none was stored there, the
        // next test ends the launch.
        exe = app->GetProfileString(g_ProfileSection, key, "");
    }
    if (exe.IsEmpty())
        return;
    if (!StartExternalEditor(exe, GetExternalEditorFiles(object))) {
        AfxMessageBox("何らかの理由で エディット ソフト 起動は失敗しました。", MB_OK);
        app->WriteProfileString(g_ProfileSection, key, "");
    }
}
