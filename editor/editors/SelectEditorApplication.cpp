#include "editor/editors/SelectEditorApplication.h"

#include "editor/shell/EditorGlobals.h"
#include "engine/database/BrowseFile.h"
#include "platform/core/MessageBox.h"
#include "platform/framework/CWinApp.h"

int SelectEditorApplication(LPCTSTR lpszWord, LPCTSTR lpszDisplayName, CString& path, BOOL bAskFirst,
                            CWnd* pParent)
{
    CString text;
    if (bAskFirst) {
        text.Format("%sファイルのエディット用アプリケーションを選択して下さい。", lpszDisplayName);
        AfxMessageBox(text, MB_OK);
    }
    // The folder is remembered under a key of its own: the program's value
    // must not turn into a folder when the choice is not kept.
    CString folderKey, filter, title;
    folderKey.Format("Edit Exe %s Folder", lpszWord);
    filter.Format("Edit %s Exe (*.*)|*.*||", lpszWord);
    title.Format("%s ファイルの編集ソフト？", lpszDisplayName);
    CString chosen = path;
    if (!BrowseForFile(pParent, g_ProfileSection, folderKey, chosen, filter, path, title))
        return 1;
    path = chosen;
    if (bAskFirst) {
        CString key;
        key.Format("Edit Exe %s", lpszWord);
        if (CWinApp* app = AfxGetApp())
            app->WriteProfileString(g_ProfileSection, key, path);
    }
    return 0;
}
