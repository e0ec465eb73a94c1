#include "engine/media/ChildSaverLink.h"

#include "engine/database/PathUtil.h"
#include "engine/database/ProcessUtil.h"
#include "engine/database/PumpMessages.h"
#include "engine/database/TempFiles.h"
#include "engine/media/CBKObjectData.h"
#include "engine/media/CDrawSurface.h"
#include "platform/core/CFile.h"
#include "platform/core/Cp932.h"
#include "platform/core/Exceptions.h"
#include "platform/framework/CWnd.h"
#include "platform/kernel/Atom.h"
#include "platform/kernel/CommandLine.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Mutex.h"
#include "platform/kernel/Process.h"
#include "platform/window/WinUser.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Numbered names tried after the plain one before the search gives up.
const int kMaxNumberedNames = 1000;
// How long the exchange waits for a child whose mutex it found abandoned: its
// one thread is gone, and the process is about to end.
const DWORD kDyingChildWait = 1000;

EmbedTimeouts& Timeouts()
{
    static EmbedTimeouts timeouts = [] {
        const char* text = std::getenv("VEL_EMBED_TIME_DIVISOR");
        long divisor = text != nullptr ? std::strtol(text, nullptr, 10) : 1;
        return DividedEmbedTimeouts(divisor > 1 ? DWORD(divisor) : 1u);
    }();
    return timeouts;
}

// Releases every hold this thread has on the mutex, then closes it.
void CloseMutexHandle(HANDLE& h)
{
    if (h == nullptr)
        return;
    while (ReleaseMutex(h)) {
    }
    CloseHandle(h);
    h = nullptr;
}

void CloseMappingHandle(HANDLE& h)
{
    if (h != nullptr)
        CloseHandle(h);
    h = nullptr;
}

bool HasEnded(HANDLE hProcess)
{
    return hProcess != nullptr && WaitForSingleObject(hProcess, 0) == WAIT_OBJECT_0;
}

// Waits for the process to end, dispatching the thread's messages while
// the host window lives (a host that is being torn down has none to give);
// FALSE when it still runs after ms.
BOOL WaitEndPumping(HANDLE hProcess, DWORD ms, HWND hHost)
{
    DWORD end = 0, start = 0;
    TickDeadline(ms == 0 ? 1 : ms, &end, &start);
    for (;;) {
        if (hHost != nullptr && IsWindow(hHost))
            PumpMessages();
        if (WaitForSingleObject(hProcess, 20) != WAIT_TIMEOUT)
            return TRUE;
        if (TickDeadline(0, &end, &start))
            return WaitForSingleObject(hProcess, 0) != WAIT_TIMEOUT;
    }
}

void CloseProcessInfo(PROCESS_INFORMATION& pi)
{
    if (pi.hThread != nullptr)
        CloseHandle(pi.hThread);
    if (pi.hProcess != nullptr)
        CloseHandle(pi.hProcess);
    std::memset(&pi, 0, sizeof(pi));
}

// Terminates the process and waits until it is gone, so that the names it
// held are free when the host closes its own handles.
void TerminateAndWait(HANDLE hProcess)
{
    if (!TerminateProcess(hProcess, 0))
        WaitProcessEnd(hProcess);
    WaitForSingleObject(hProcess, 5000);
}

void CloseObjects(CBKObjectData& bk)
{
    if (bk.m_pFrameView != nullptr)
        UnmapViewOfFile(bk.m_pFrameView);
    bk.m_pFrameView = nullptr;
    bk.m_nFrameViewSize = 0;
    CloseMutexHandle(bk.m_hAckMutex);
    CloseMutexHandle(bk.m_hStandbyMutex);
    CloseMutexHandle(bk.m_hAtomClaim);
    CloseMappingHandle(bk.m_hFrameMapping);
}

} // namespace

EmbedTimeouts DividedEmbedTimeouts(DWORD divisor)
{
    EmbedTimeouts t;
    if (divisor <= 1)
        return t;
    DWORD* fields[] = {&t.signalLimit, &t.signalPoll, &t.setupSlice, &t.exchange,
                       &t.childWait,   &t.childSlice, &t.stopLimit};
    for (DWORD* f : fields)
        *f = std::max<DWORD>(1, *f / divisor);
    return t;
}

const EmbedTimeouts& CurrentEmbedTimeouts() { return Timeouts(); }

void SetEmbedTimeouts(const EmbedTimeouts& timeouts) { Timeouts() = timeouts; }

CString EmbedObjectName(LPCTSTR lpszBase, LPCTSTR lpszSuffix, int n)
{
    CString name;
    if (n < 0)
        name.Format("%s%s", lpszBase, lpszSuffix);
    else
        name.Format("%s%s%d", lpszBase, lpszSuffix, n);
    return name;
}

HANDLE ClaimEmbedMutex(LPCTSTR lpszBase, LPCTSTR lpszSuffix, CString& rName)
{
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    for (int n = -1; n < kMaxNumberedNames; ++n) {
        CString name = EmbedObjectName(lpszBase, lpszSuffix, n);
        HANDLE h = CreateMutexA(&sa, TRUE, name);
        if (h == nullptr)
            return nullptr;
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            rName = name;
            return h;
        }
        CloseHandle(h);   // another session's
    }
    return nullptr;
}

HANDLE ClaimEmbedAtomName(LPCTSTR lpszBase, CString& rName)
{
    for (int n = -1; n < kMaxNumberedNames; ++n) {
        CString name = EmbedObjectName(lpszBase, "Atom", n);
        if (GlobalFindAtomA(name) != 0)
            continue;   // a live session's atom: left alone
        HANDLE h = CreateMutexA(nullptr, TRUE, name);
        if (h == nullptr)
            return nullptr;
        if (GetLastError() == ERROR_ALREADY_EXISTS) {
            CloseHandle(h);
            continue;
        }
        // An atom added between the look and the claim belongs to someone else.
        if (GlobalFindAtomA(name) != 0) {
            CloseMutexHandle(h);
            continue;
        }
        rName = name;
        return h;
    }
    return nullptr;
}

HANDLE ClaimEmbedMapping(LPCTSTR lpszBase, DWORD nSize, CString& rName)
{
    if (nSize == 0)
        return nullptr;
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    for (int n = -1; n < kMaxNumberedNames; ++n) {
        CString name = EmbedObjectName(lpszBase, "MapFile", n);
        HANDLE h = CreateFileMappingA(INVALID_HANDLE_VALUE, &sa, PAGE_READWRITE | SEC_COMMIT, 0, nSize, name);
        if (h == nullptr)
            return nullptr;
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            rName = name;
            return h;
        }
        CloseHandle(h);
    }
    return nullptr;
}

std::string BuildChildCommandLine(LPCTSTR lpszProgram, unsigned long nHostWindow, LPCTSTR lpszAck,
                                  LPCTSTR lpszStandby, LPCTSTR lpszAtom, LPCTSTR lpszMapping, LONG nWidth,
                                  LONG nHeight, LONG nBits)
{
    return vel::JoinCommandLine({lpszProgram, "/in", std::to_string(nHostWindow), lpszAck, lpszStandby, lpszAtom,
                                 lpszMapping, std::to_string(nWidth), std::to_string(nHeight),
                                 std::to_string(nBits)});
}


BOOL StartChildSaverLink(CBKObjectData& bk, CWnd* pHostWindow, LPCTSTR lpszBaseName)
{
    const EmbedTimeouts& t = CurrentEmbedTimeouts();
    // What an earlier start left is ended first, so no child or handle is lost.
    if (bk.m_ChildProcess.hProcess != nullptr || bk.m_hAckMutex != nullptr || bk.m_hStandbyMutex != nullptr ||
        bk.m_hFrameMapping != nullptr || bk.m_hAtomClaim != nullptr)
        StopChildSaverLink(bk, bk.m_pHostWindow);
    bk.m_nComposedPosition = -1;
    bk.m_nPlayedPosition = -1;
    bk.m_bRunning = FALSE;
    std::memset(&bk.m_ChildProcess, 0, sizeof(bk.m_ChildProcess));

    CDrawSurface* pSurface = bk.m_pBackSurface;
    LONG width = 0, height = 0, pitch = 0, bits = 0;
    if (pSurface != nullptr) {
        width = LONG(pSurface->m_Desc.dwWidth);
        height = LONG(pSurface->m_Desc.dwHeight);
        pitch = pSurface->m_Desc.lPitch;
        bits = LONG(pSurface->m_Desc.ddpfPixelFormat.dwRGBBitCount);
    }

    CString standbyName, ackName, atomName, mappingName;
    bk.m_hStandbyMutex = ClaimEmbedMutex(lpszBaseName, "MNStb", standbyName);
    bk.m_hAckMutex = ClaimEmbedMutex(lpszBaseName, "MNAck", ackName);
    bk.m_hAtomClaim = ClaimEmbedAtomName(lpszBaseName, atomName);
    if (pitch > 0 && height > 0 && static_cast<long long>(pitch) * height <= 0x7FFFFFFFll)
        bk.m_hFrameMapping = ClaimEmbedMapping(lpszBaseName, DWORD(pitch) * DWORD(height), mappingName);
    if (bk.m_hFrameMapping == nullptr)
        return FALSE;

    // Without a program, a host window or its own objects nothing starts,
    // and the background stays the idle placeholder.
    HWND hHost = pHostWindow != nullptr ? pHostWindow->GetSafeHwnd() : nullptr;
    if (bk.m_strPath.IsEmpty() || hHost == nullptr || pSurface->m_pDXSurface == nullptr ||
        bk.m_hAckMutex == nullptr || bk.m_hStandbyMutex == nullptr || bk.m_hAtomClaim == nullptr)
        return FALSE;

    char shortPath[MAX_PATH + 1] = {};
    DWORD n = GetShortPathNameA(bk.m_strPath, shortPath, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return FALSE;

    std::string line = BuildChildCommandLine(shortPath, vel::GetNativeWindowId(hHost), ackName, standbyName,
                                             atomName, mappingName, width, height, bits);
    STARTUPINFOA si;
    std::memset(&si, 0, sizeof(si));
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION pi;
    std::memset(&pi, 0, sizeof(pi));
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
        return FALSE;
    bk.m_ChildProcess = pi;

    // The child adds the atom once it is ready for the handshake. A child
    // that has ended will never add it.
    DWORD end = 0, start = 0;
    TickDeadline(t.signalLimit, &end, &start);
    ATOM atom = 0;
    for (;;) {
        Sleep(t.signalPoll);
        atom = GlobalFindAtomA(atomName);
        if (atom != 0)
            break;
        if (TickDeadline(0, &end, &start) || HasEnded(pi.hProcess))
            return FALSE;
    }
    GlobalDeleteAtom(atom);
    ReleaseMutex(bk.m_hAckMutex);
    Sleep(t.signalPoll);

    // The child sets itself up (its window, its scene, its own background)
    // and hands A back; the host's messages keep flowing meanwhile.
    BOOL acknowledged = FALSE;
    for (int i = 0; i < kEmbedSetupSlices; ++i) {
        PumpMessages();
        DWORD r = WaitForSingleObject(bk.m_hAckMutex, t.setupSlice);
        if (r == WAIT_OBJECT_0) {
            acknowledged = TRUE;
            break;
        }
        // Abandoned: the child died holding it. Only a real hand-over counts.
        if (r != WAIT_TIMEOUT || HasEnded(pi.hProcess))
            break;
    }
    if (!acknowledged)
        return FALSE;

    ReleaseMutex(bk.m_hStandbyMutex);
    Sleep(0);
    bk.m_pHostWindow = pHostWindow;
    bk.m_nComposedPosition = -1;
    bk.m_nPlayedPosition = -1;
    bk.m_bRunning = TRUE;
    return TRUE;
}

void ExchangeChildFrame(CBKObjectData& bk)
{
    const EmbedTimeouts& t = CurrentEmbedTimeouts();
    // A child that has ended between two turns holds no mutex that could
    // tell: its process does (and is collected by the look).
    if (HasEnded(bk.m_ChildProcess.hProcess)) {
        bk.m_bRunning = FALSE;
        return;
    }
    ReleaseMutex(bk.m_hAckMutex);
    DWORD r = WaitForSingleObject(bk.m_hStandbyMutex, t.exchange);
    if (r != WAIT_OBJECT_0) {
        // A time-out, or a child that died holding S.
        bk.m_bRunning = FALSE;
        ReapChildSaver(bk, r == WAIT_TIMEOUT ? 0 : kDyingChildWait);
        return;
    }
    r = WaitForSingleObject(bk.m_hAckMutex, t.exchange);
    bool childGone = r != WAIT_OBJECT_0 && r != WAIT_TIMEOUT;
    if (r != WAIT_OBJECT_0)
        bk.m_bRunning = FALSE;
    ReleaseMutex(bk.m_hStandbyMutex);
    if (!bk.m_bRunning)
        ReapChildSaver(bk, childGone ? kDyingChildWait : 0);
    if (childGone)
        return;   // its last frame may be half written

    CDrawSurface* pSurface = bk.m_pBackSurface;
    if (pSurface == nullptr || bk.m_hFrameMapping == nullptr)
        return;
    // The view lives as long as the connection, as the child's does: mapping
    // a frame's worth of memory anew for every frame costs more than the
    // copy itself.
    if (bk.m_pFrameView == nullptr) {
        bk.m_pFrameView = static_cast<const BYTE*>(MapViewOfFile(bk.m_hFrameMapping, FILE_MAP_READ, 0, 0, 0));
        if (bk.m_pFrameView == nullptr)
            return;
        MEMORY_BASIC_INFORMATION info;
        bk.m_nFrameViewSize = VirtualQuery(bk.m_pFrameView, &info, sizeof(info)) != 0 ? info.RegionSize : 0;
    }
    void* pBits = pSurface->Lock();
    if (pBits != nullptr && pSurface->m_pLockDesc != nullptr) {
        size_t bytes = size_t(pSurface->m_pLockDesc->lPitch) * pSurface->m_pLockDesc->dwHeight;
        std::memcpy(pBits, bk.m_pFrameView, std::min(bytes, bk.m_nFrameViewSize));
    }
    if (pBits != nullptr)
        pSurface->Unlock(pBits);
}

void ReapChildSaver(CBKObjectData& bk, DWORD nWait)
{
    // Looking at a child process that has ended collects it; its handle
    // keeps the exit code.
    if (bk.m_ChildProcess.hProcess != nullptr)
        WaitForSingleObject(bk.m_ChildProcess.hProcess, nWait);
}

void StopChildSaverLink(CBKObjectData& bk, CWnd* pHostWindow)
{
    bk.m_nComposedPosition = -1;
    bk.m_nPlayedPosition = -1;
    bk.m_pHostWindow = nullptr;
    bk.m_bRunning = FALSE;

    PROCESS_INFORMATION& pi = bk.m_ChildProcess;
    if (pi.hProcess != nullptr) {
        HWND hHost = pHostWindow != nullptr ? pHostWindow->GetSafeHwnd() : nullptr;
        if (hHost != nullptr && !HasEnded(pi.hProcess)) {
            // The child's window is the topmost of the host's children that
            // its process owns; no other window is closed.
            for (HWND w = GetWindow(hHost, GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                if (pid != 0 && pid == pi.dwProcessId) {
                    PostMessage(w, WM_CLOSE, 0, 0);
                    break;
                }
            }
        }
        if (!WaitEndPumping(pi.hProcess, CurrentEmbedTimeouts().stopLimit, hHost))
            TerminateAndWait(pi.hProcess);
        CloseProcessInfo(pi);
    }
    CloseObjects(bk);
}

void EndChildSaverHard(CBKObjectData& bk)
{
    PROCESS_INFORMATION& pi = bk.m_ChildProcess;
    if (pi.hProcess != nullptr) {
        TerminateAndWait(pi.hProcess);
        CloseProcessInfo(pi);
    }
    CloseObjects(bk);
}

INT ExtractChildSaver(const BYTE* pBytes, DWORD nLength, CString& rPath)
{
    const CString program = GetProgramPath();
    char fname[_MAX_FNAME] = {}, ext[_MAX_EXT] = {};
    _splitpath(program, nullptr, nullptr, fname, ext);
    CString target;
    target.Format("%s%s%s%s", static_cast<LPCTSTR>(g_TempDir), fname, "scr", ext);
    rPath = target;

    CFileStatus programStatus;
    BOOL haveProgram = CFile::GetStatus(program, programStatus);
    CFileStatus copyStatus;
    BOOL fresh = haveProgram && CFile::GetStatus(target, copyStatus) &&
                 copyStatus.m_mtime.GetTime() == programStatus.m_mtime.GetTime();
    if (!fresh) {
        // A copy that a child still runs cannot be rewritten in place; a new
        // file takes its name instead.
        SetFileAttributesA(target, FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(target);
        CFile file;
        CFileException error;
        if (!file.Open(target, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary, &error)) {
            error.ReportError();
            return CBKObjectData::statusExtractFailed;
        }
        try {
            if (nLength != 0)
                file.Write(pBytes, nLength);
            file.Close();
        } catch (CException* e) {
            e->ReportError();
            e->Delete();
            file.Abort();
            DeleteFileA(target);
            return CBKObjectData::statusExtractFailed;
        }
        if (haveProgram) {
            // The program's times, so the next run finds the copy current;
            // the copy itself stays writable.
            CFileStatus status;
            status.m_mtime = programStatus.m_mtime;
            status.m_atime = programStatus.m_atime;
            status.m_attribute = FILE_ATTRIBUTE_NORMAL;
            try {
                CFile::SetStatus(target, status);
            } catch (CException* e) {
                e->Delete();   // an unstamped copy is only written again next time
            }
        }
    }
    // It is started as a program.
    std::string host;
    if (vel::HostPathFromCp932(target, host)) {
        std::error_code ec;
        std::filesystem::permissions(host, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    }
    return 0;
}
