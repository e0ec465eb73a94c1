#include "saver/SaverScene.h"

#include "editor/export/COutputProgressDialog.h"
#include "engine/database/AppendedData.h"
#include "engine/database/CEnvironmentSet.h"
#include "engine/database/CGraphicMove.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CObjectTableSet.h"
#include "engine/database/CProgramData.h"
#include "engine/database/CTempFileList.h"
#include "engine/database/CWorldObjectTableSet.h"
#include "engine/database/PackFile.h"
#include "engine/database/PathUtil.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/database/SceneLists.h"
#include "engine/database/TempFiles.h"
#include "engine/media/CBKObjectData.h"
#include "engine/media/CDisplayDevice.h"
#include "engine/media/CDrawSurface.h"
#include "engine/media/MediaTempFile.h"
#include "platform/core/CFile.h"
#include "platform/core/Exceptions.h"
#include "platform/core/MessageBox.h"
#include "platform/framework/CWinApp.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Process.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

CString g_DataPath;
int g_nScreenWidth = 0;
int g_nScreenHeight = 0;
int g_nScreenBits = 0;
BYTE g_ExitKeyForced = 0;
BYTE g_StopKeyCheck = 0;
CDrawSurface* g_pFrameSurface = nullptr;
CString g_strAuthor;
CString g_strAppInfo;
int g_nStartFrame = 1;
int g_nCurrentFrame = 0;

namespace {

const char kExtracting[] = "データ展開中";
const char kLoading[] = "データ読み込み中";

// The name after the last '/' without its extension.
CString BaseName(LPCTSTR lpszPath)
{
    std::string path = lpszPath;
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot != 0)
        name.erase(dot);
    return CString(name.c_str());
}

CString LowerExtension(LPCTSTR lpszPath)
{
    std::string path = lpszPath;
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return CString();
    CString ext(path.substr(dot).c_str());
    ext.MakeLower();
    return ext;
}

// FNV-1a over the path's bytes.
DWORD PathHash(LPCTSTR lpszPath)
{
    DWORD h = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(lpszPath); *p != 0; ++p) {
        h ^= *p;
        h *= 16777619u;
    }
    return h;
}

// The cache's stamp file: the program's size and time when the cache beside
// it was made.
CString StampPath(LPCTSTR lpszDatabase)
{
    CString path = lpszDatabase;
    if (path.Right(4) == ".ddh")
        path = path.Left(path.GetLength() - 4);
    return path + ".dds";
}

CString FormatStamp(const CSaverStamp& stamp)
{
    CString text;
    text.Format("%llu %llu\n", static_cast<unsigned long long>(stamp.m_nSize),
                static_cast<unsigned long long>(stamp.m_nWriteTime));
    return text;
}

FILETIME ToFileTime(ULONGLONG t)
{
    return FILETIME{static_cast<DWORD>(t & 0xFFFFFFFFu), static_cast<DWORD>(t >> 32)};
}

void RemoveIfExists(LPCTSTR lpszPath)
{
    if (_access(lpszPath, 0) == 0)
        DeleteFileA(lpszPath);
}

// The stamp file names the program state its cache was made from.
BOOL StampMatches(LPCTSTR lpszDatabase, const CSaverStamp& program)
{
    CFile file;
    if (!file.Open(StampPath(lpszDatabase), CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary))
        return FALSE;
    char text[64] = {};
    UINT n = 0;
    try {
        n = file.Read(text, sizeof text - 1);
    } catch (CFileException* e) {
        e->Delete();
        return FALSE;
    }
    return std::string(text, n) == std::string(FormatStamp(program));
}

// A temporary file of the extraction, listed at once so that a run that
// is killed leaves nothing behind after the next clean end.
void ListTempFile(LPCTSTR lpszPath)
{
    if (g_pTempFileList != nullptr)
        g_pTempFileList->Add(lpszPath);
}

// Writes the stamp file in one step (a new file moved over the old one);
// a cache whose stamp could not be written is only extracted again.
void WriteStamp(LPCTSTR lpszDatabase, const CSaverStamp& program)
{
    const CString path = StampPath(lpszDatabase);
    const CString fresh = path + ".new";
    const CString text = FormatStamp(program);
    ListTempFile(fresh);
    CFile file;
    try {
        if (!file.Open(fresh, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary))
            return;
        file.Write(static_cast<LPCTSTR>(text), static_cast<UINT>(text.GetLength()));
        file.Close();
    } catch (CFileException* e) {
        e->Delete();
        file.Abort();
        RemoveIfExists(fresh);
        return;
    }
    if (!MoveFileExA(fresh, path, MOVEFILE_REPLACE_EXISTING))
        RemoveIfExists(fresh);
}

// Ends the process when the user pressed Cancel; otherwise shows the step.
void ProgressStep(COutputProgressDialog* pProgress, int nPos)
{
    if (pProgress == nullptr)
        return;
    if (pProgress->CheckCancel())
        std::exit(0);
    pProgress->SetStatus(kExtracting);
    pProgress->SetPos(nPos);
}

void DestroyProgress(COutputProgressDialog*& rpProgress)
{
    rpProgress->DestroyWindow();
    delete rpProgress;
    rpProgress = nullptr;
}

// Reads the decimal number that follows the exit-key marker behind the icon
// marker; 0 when either marker is missing.
BYTE ReadExitKeyOption(const CString& packed)
{
    const char* text = packed;
    const char* icon = std::strstr(text, "\n&&ICONPath&&");
    if (icon == nullptr)
        return 0;
    static const char kExitKey[] = "\n&&ExitKeyCheck&&";
    const char* exitKey = std::strstr(icon, kExitKey);
    if (exitKey == nullptr)
        return 0;
    return static_cast<BYTE>(std::atoi(exitKey + sizeof kExitKey - 1) & 0xFF);
}

CObjectData* FindObject(const CString& name)
{
    for (INT_PTR i = 0; i < g_ObjectList.GetSize(); ++i) {
        CObjectData* pObject = static_cast<CObjectData*>(g_ObjectList[i]);
        if (std::strcmp(pObject->m_strName, name) == 0)
            return pObject;
    }
    return nullptr;
}

// After a cancel: no table stays open.
void DeleteSceneTables()
{
    delete g_pObjectTableSet;
    g_pObjectTableSet = nullptr;
    delete g_pWorldObjectTableSet;
    g_pWorldObjectTableSet = nullptr;
    delete g_pEnvironmentSet;
    g_pEnvironmentSet = nullptr;
}

void OpenEnvironment(LPCTSTR lpszDatabase)
{
    if (g_pEnvironmentSet == nullptr)
        g_pEnvironmentSet = new CEnvironmentSet();
    g_pEnvironmentSet->m_bKeepRequestedMode = TRUE;
    g_pEnvironmentSet->m_strDatabase = lpszDatabase;
    g_pEnvironmentSet->Open();
}

// One step of the loading progress at the given position: true when the
// user cancelled, the progress window then gone.
bool LoadingCancelled(COutputProgressDialog*& rpProgress, int nPos)
{
    if (rpProgress == nullptr)
        return false;
    if (rpProgress->CheckCancel()) {
        DestroyProgress(rpProgress);
        return true;
    }
    rpProgress->SetStatus(kLoading);
    rpProgress->SetPos(nPos);
    return false;
}

// Materials into g_ObjectList: 0, or 19 on a cancel. A row whose material
// does not load is left out for this run only, its name noted in rSkipped.
int LoadObjects(COutputProgressDialog*& rpProgress, std::set<std::string>& rSkipped)
{
    CObjectTableSet* pTable = g_pObjectTableSet;
    LONG n = pTable->GetRecordCount();
    int k = 1;
    pTable->MoveFirst();
    while (!pTable->IsEOF()) {
        if (LoadingCancelled(rpProgress, 20 + (n > 0 ? 60 / n : 0) * k++)) {
            pTable->Close();
            delete pTable;
            g_pObjectTableSet = nullptr;
            return 19;
        }
        if (std::strcmp(pTable->m_strName, CBKObjectData::kReservedName) == 0) {
            // The background's own row is no material.
            pTable->MoveNext();
            continue;
        }
        CObjectData* pObject = new CObjectData(nullptr, DWORD(pTable->m_lID), pTable->m_strName, pTable->m_Object,
                                               pTable->m_strKind, pTable->m_strOtherData);
        if (pObject->m_nLoadResult != 0) {
            delete pObject;
            // A full disk leaves the run without its media: the user is told
            // and the start ends.
            if (TakeMediaTempDiskFull()) {
                ShowTempFileFailure(g_TempDir, ERROR_DISK_FULL);
                pTable->Close();
                delete pTable;
                g_pObjectTableSet = nullptr;
                return 21;
            }
            // A medium may fail for a passing reason (memory): the row stays
            // for the next run.
            rSkipped.insert(std::string(static_cast<const char*>(pTable->m_strName)));
        } else {
            g_ObjectList.Add(pObject);
        }
        pTable->MoveNext();
    }
    return 0;
}

// Placements into g_ProgramList: 0, or 19 on a cancel.
int LoadPrograms(COutputProgressDialog*& rpProgress, const std::set<std::string>& skipped)
{
    CWorldObjectTableSet* pTable = g_pWorldObjectTableSet;
    DeleteAllPrograms();
    pTable->RenumberIDs();
    LONG n = pTable->GetRecordCount();
    int k = 1;
    pTable->MoveFirst();
    while (!pTable->IsEOF()) {
        if (LoadingCancelled(rpProgress, 80 + (n > 0 ? 20 / n : 0) * k++)) {
            pTable->Close();
            delete pTable;
            g_pWorldObjectTableSet = nullptr;
            return 19;
        }
        CObjectData* pObject = FindObject(pTable->m_strObjectName);
        if (pObject == nullptr) {
            if (skipped.count(std::string(static_cast<const char*>(pTable->m_strObjectName))) != 0) {
                // Its material is only missing in this run.
                pTable->MoveNext();
                continue;
            }
            pTable->Delete();
            DeleteAllPrograms();
            pTable->MoveFirst();
            continue;
        }
        CProgramData* pProgram = new CProgramData();
        pProgram->SetData(DWORD(pTable->m_lID), pTable->m_strEventName, pTable->m_strObjectName,
                          pTable->m_strPosition, pTable->m_strProgram1, pTable->m_Program2, pObject);
        g_ProgramList.Add(pProgram);
        pTable->MoveNext();
    }
    return 0;
}

} // namespace

void GetSaverCachePaths(LPCTSTR lpszProgram, CString& strDatabase, CString& strPayload)
{
    CString name;
    name.Format("%s-%08X", static_cast<LPCTSTR>(BaseName(lpszProgram)), static_cast<unsigned>(PathHash(lpszProgram)));
    strDatabase = g_TempDir + name + ".ddh";
    strPayload = g_TempDir + name + ".dlh";
}

BOOL GetSaverStamp(LPCTSTR lpszPath, CSaverStamp& rStamp)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(lpszPath, GetFileExInfoStandard, &data))
        return FALSE;
    rStamp.m_nSize = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    rStamp.m_nWriteTime =
        (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    return TRUE;
}

BOOL IsSaverCacheValid(LPCTSTR lpszDatabase, const CSaverStamp& program)
{
    CSaverStamp database;
    return GetSaverStamp(lpszDatabase, database) && database.m_nWriteTime == program.m_nWriteTime &&
           StampMatches(lpszDatabase, program);
}

void ShowBrokenProgram(LPCTSTR lpszProgram)
{
    CString text;
    text.Format("%s\n         のプログラムは壊れています。", lpszProgram);
    AfxMessageBox(text, MB_OK);
}

namespace {

// A database that the record file refuses as damaged: the data block holds
// no project of ours, which no later run mends. The cache goes, so that the
// next start says the same instead of taking it up again.
bool IsDamagedDatabase(CException* e) { return dynamic_cast<CArchiveException*>(e) != nullptr; }

void DropBrokenCache(LPCTSTR lpszDatabase)
{
    DeleteSceneTables();
    RemoveIfExists(StampPath(lpszDatabase));
    RemoveIfExists(lpszDatabase);
}

} // namespace

void ReportBrokenProgram(LPCTSTR lpszProgram)
{
    ShowBrokenProgram(lpszProgram);
    std::exit(-7);
}

void ReportUnreadableProgram(LPCTSTR lpszProgram, DWORD dwError)
{
    CString text;
    text.Format("%s\n         のプログラムを読み込めません。", lpszProgram);
    SetLastError(dwError);
    if (const char* reason = GetLastErrorText())
        text = text + "\n" + reason;
    AfxMessageBox(text, MB_OK);
    std::exit(-7);
}

void ShowTempFileFailure(LPCTSTR lpszPath, DWORD dwError)
{
    CString text;
    if (dwError == ERROR_DISK_FULL || dwError == ERROR_HANDLE_DISK_FULL) {
        text.Format("一時フォルダ %s のディスクがいっぱいです。\n空き領域を作ってから起動し直してください。",
                    static_cast<LPCTSTR>(g_TempDir));
    } else {
        text.Format("一時ファイル %s を作成できません。", lpszPath);
        SetLastError(dwError);
        if (const char* reason = GetLastErrorText())
            text = text + "\n" + reason;
    }
    AfxMessageBox(text, MB_OK);
}

void ReportTempFileFailure(LPCTSTR lpszPath, DWORD dwError)
{
    ShowTempFileFailure(lpszPath, dwError);
    std::exit(2);
}

int ExtractAppendedData(LPCTSTR lpszProgram, LPCTSTR lpszPayload, LPCTSTR lpszDatabase, const CSaverStamp& program,
                        COutputProgressDialog* pProgress)
{
    // The shared reader checks the trailer, the offset and both markers and
    // copies the payload in pieces of 1 MiB.
    ListTempFile(lpszPayload);
    DWORD dwError = ERROR_SUCCESS;
    int nResult = ExtractAppendedPayload(lpszProgram, lpszPayload, &dwError);
    if (nResult != APPEND_OK) {
        RemoveIfExists(lpszPayload);
        if (dwError == ERROR_DISK_FULL || dwError == ERROR_HANDLE_DISK_FULL || nResult == APPEND_CANTCREATE)
            ReportTempFileFailure(lpszPayload, dwError);
        if (nResult == APPEND_CANTOPEN)
            ReportUnreadableProgram(lpszProgram, dwError);
        ReportBrokenProgram(lpszProgram);
    }

    // The database is unpacked under a name of its own and takes the
    // cache's name only once it is whole and stamped, so a run that is
    // killed on the way never leaves a cache that a later run accepts.
    // The name is the program's own (one saver of a program runs at a
    // time), so no other program's file can ever carry it.
    const CString fresh = CString(lpszDatabase) + ".new";
    ListTempFile(fresh);
    nResult = UnpackFile(lpszPayload, fresh, pProgress, 5, 5);
    dwError = GetLastError();
    RemoveIfExists(lpszPayload);
    if (nResult != PACK_OK) {
        RemoveIfExists(fresh);
        if (nResult == PACK_CANCELLED)
            return 100;
        // A file error was reported by the unpacker with its own message.
        if (nResult == PACK_FILEERROR)
            std::exit(2);
        if (nResult == PACK_CANTCREATE)
            ReportTempFileFailure(fresh, dwError);
        ReportBrokenProgram(lpszProgram);
    }
    if (!vel::SetFileWriteTime(fresh, ToFileTime(program.m_nWriteTime)) ||
        !MoveFileExA(fresh, lpszDatabase, MOVEFILE_REPLACE_EXISTING)) {
        dwError = GetLastError();
        RemoveIfExists(fresh);
        ReportTempFileFailure(lpszDatabase, dwError);
    }
    WriteStamp(lpszDatabase, program);

    if (pProgress != nullptr) {
        if (pProgress->CheckCancel())
            return 100;
        pProgress->SetStatus(kExtracting);
        pProgress->SetPos(10);
    }
    return 0;
}

void PrepareSaverData(LPCTSTR lpszProgram, LPCTSTR lpszConfigSection, COutputProgressDialog* pProgress)
{
    CString strDatabase, strPayload;
    GetSaverCachePaths(lpszProgram, strDatabase, strPayload);

    CSaverStamp program;
    if (!GetSaverStamp(lpszProgram, program))
        std::exit(0);
    if (!IsSaverCacheValid(strDatabase, program) &&
        ExtractAppendedData(lpszProgram, strPayload, strDatabase, program, pProgress) == 100)
        std::exit(0);
    ProgressStep(pProgress, 12);

    g_DataPath = strDatabase;

    try {
        OpenEnvironment(g_DataPath);
        g_pEnvironmentSet->ParseScreenMode(g_nScreenWidth, g_nScreenHeight, g_nScreenBits);
    } catch (CException* e) {
        if (IsDamagedDatabase(e)) {
            e->Delete();
            delete g_pEnvironmentSet;
            g_pEnvironmentSet = nullptr;
            DropBrokenCache(g_DataPath);
            ShowBrokenProgram(lpszProgram);
            std::exit(1);
        }
        e->ReportError();
        e->Delete();
        std::exit(2);
    }
    ProgressStep(pProgress, 15);

    g_ExitKeyForced = ReadExitKeyOption(g_pEnvironmentSet->m_strPackedSettings);
    g_StopKeyCheck = g_ExitKeyForced;
    if (g_ExitKeyForced == 0) {
        CWinApp* pApp = AfxGetApp();
        g_StopKeyCheck = pApp == nullptr
                             ? 0
                             : static_cast<BYTE>(pApp->GetProfileInt(lpszConfigSection, "StopKeyCheck", 0) & 0xFF);
    }

    delete g_pEnvironmentSet;
    g_pEnvironmentSet = nullptr;
    ProgressStep(pProgress, 17);
}

int LoadScene(LPCTSTR lpszDatabase, COutputProgressDialog*& rpProgress)
{
    CString strDatabase = lpszDatabase;
    CString ext = LowerExtension(lpszDatabase);
    if (ext == ".scr" || ext == ".orv") {
        CString strPayload;
        GetSaverCachePaths(lpszDatabase, strDatabase, strPayload);
        CSaverStamp file;
        if (!GetSaverStamp(lpszDatabase, file))
            ReportBrokenProgram(lpszDatabase);
        if (!IsSaverCacheValid(strDatabase, file) &&
            ExtractAppendedData(lpszDatabase, strPayload, strDatabase, file, rpProgress) == 100) {
            if (rpProgress != nullptr)
                DestroyProgress(rpProgress);
            return 19;
        }
    }

    g_nStartFrame = 1;
    if (g_pDisplayDevice == nullptr) {
        g_pDisplayDevice = new CDisplayDevice();
        if (g_pDisplayDevice->m_ModeCount <= 0) {
            AfxMessageBox("画面の情報が取得できませんでした。\nリソース不足の可能性があります。\n"
                          "アプリケーションを終了します。",
                          MB_OK);
            return 20;
        }
    }

    std::set<std::string> skipped;
    try {
        OpenEnvironment(strDatabase);
        if (g_pObjectTableSet == nullptr)
            g_pObjectTableSet = new CObjectTableSet();
        g_pObjectTableSet->m_strDatabase = strDatabase;
        g_pObjectTableSet->Open();
        if (g_pWorldObjectTableSet == nullptr)
            g_pWorldObjectTableSet = new CWorldObjectTableSet();
        g_pWorldObjectTableSet->m_strDatabase = strDatabase;
        g_pWorldObjectTableSet->Open();
        g_pEnvironmentSet->Open();

        delete g_pFrameSurface;
        g_pFrameSurface = new CDrawSurface();
        if (g_pFrameSurface->CreateBlank(DWORD(g_nProjectWidth), DWORD(g_nProjectHeight), DWORD(g_nProjectBits)) !=
            0) {
            delete g_pFrameSurface;
            g_pFrameSurface = nullptr;
            return 20;
        }

        DeleteAllObjects();
        if (g_pObjectTableSet->m_nBindStatus != 0) {
            // No material table: the data block holds no project of ours
            // (an empty or foreign database), which no later run mends. The
            // cache goes, so that no later run takes what the tables made
            // of it for a project.
            DropBrokenCache(strDatabase);
            ShowBrokenProgram(ext == ".scr" || ext == ".orv" ? lpszDatabase : static_cast<LPCTSTR>(GetProgramPath()));
            return 21;
        }
        if (int nObjects = LoadObjects(rpProgress, skipped); nObjects != 0) {
            DeleteSceneTables();
            return nObjects;
        }
        // The background reads its own row of the materials table.
        if (g_pBackground == nullptr)
            g_pBackground = new CBKObjectData(TRUE);
        delete g_pObjectTableSet;
        g_pObjectTableSet = nullptr;
    } catch (CException* e) {
        if (IsDamagedDatabase(e)) {
            e->Delete();
            DropBrokenCache(strDatabase);
            ShowBrokenProgram(ext == ".scr" || ext == ".orv" ? lpszDatabase : static_cast<LPCTSTR>(GetProgramPath()));
            return 21;
        }
        e->ReportError();
        e->Delete();
        std::exit(2);
    }

    try {
        if (LoadPrograms(rpProgress, skipped) != 0) {
            DeleteSceneTables();
            return 19;
        }
    } catch (CException* e) {
        // What was read so far is played.
        e->ReportError();
        e->Delete();
    }
    delete g_pWorldObjectTableSet;
    g_pWorldObjectTableSet = nullptr;

    g_strAuthor = g_pEnvironmentSet->m_strAuthor;
    g_strAppInfo = g_pEnvironmentSet->m_strAppInfo;
    delete g_pEnvironmentSet;
    g_pEnvironmentSet = nullptr;

    RewindScene();
    g_nCurrentFrame = 1;
    return 0;
}

void RewindScene()
{
    for (INT_PTR i = 0; i < g_ProgramList.GetSize(); ++i) {
        CProgramData* pProgram = static_cast<CProgramData*>(g_ProgramList[i]);
        if (pProgram->m_pGraphicMove != nullptr && pProgram->m_pGraphicMove->GetType() == CGraphicMove::kRandom)
            pProgram->m_pGraphicMove->RestartRandom(0);
        pProgram->SeekFrame(0, 0, TRUE);
    }
}

void RestampSaverCache(LPCTSTR lpszProgram)
{
    CSaverStamp program;
    if (!GetSaverStamp(lpszProgram, program))
        return;
    CString strDatabase, strPayload;
    GetSaverCachePaths(lpszProgram, strDatabase, strPayload);
    if (_access(strDatabase, 0) == 0)
        vel::SetFileWriteTime(strDatabase, ToFileTime(program.m_nWriteTime));
}
