/*
 * Keeps the settings row of a project and turns it into the globals for frame rate, frame count
 * and screen mode. Open lists the display's modes first, because the default row and the mode
 * check both draw on that list, then binds the columns and makes sure a row exists. For
 * g_pEnvironmentSet, Update runs ApplyGlobals, which calls ParseScreenMode, which may rewrite the
 * row and so reach Update again; m_bParsing stops this circle on its second round.
 */
#include "engine/database/CEnvironmentSet.h"

#include "engine/database/ProjectGlobals.h"
#include "engine/media/CDisplayDevice.h"
#include "platform/core/Exceptions.h"
#include "platform/core/MessageBox.h"
#include "platform/kernel/Process.h"
#include "platform/window/WinUser.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

const char* const CEnvironmentSet::kTableName = "[環境変数]";
const char* const CEnvironmentSet::kDefaultSpeed = "20";
const char* const CEnvironmentSet::kDefaultAuthor = "製作者名を入力して下さい。";
const char* const CEnvironmentSet::kDefaultAppInfo = "アプリケーション情報を入力して下さい。";

namespace {

// These words must stay the same as those in the format of FormatScreenMode, because the numbers
// are found by searching for them.
const char kWidthWord[] = "横";
const char kHeightWord[] = "縦";
const char kBitsWord[] = "色ビット";
const char kRequestedWord[] = "OScreenMode";
const char kIconMarker[] = "\n&&ICONPath&&";
const char kExitKeyMarker[] = "\n&&ExitKeyCheck&&";

// Frame rates outside this range come only from damaged or hand-made rows;
// they would give a negative, endless or vanishing frame time.
const double kMinFramesPerSecond = 1.0;
const double kMaxFramesPerSecond = 100.0;

int NumberAfter(const CString& text, const char* word)
{
    int pos = text.Find(word);
    if (pos < 0)
        return 0;
    // atoi stops at the first character that is not part of the number, so "横800, 縦600" gives 800
    // for the width word. A missing word gives 0.
    return std::atoi(static_cast<LPCTSTR>(text) + pos + std::strlen(word));
}

// A mode is always taken landscape.
void ParseModeText(const CString& text, int& width, int& height, int& bits)
{
    width = NumberAfter(text, kWidthWord);
    height = NumberAfter(text, kHeightWord);
    bits = NumberAfter(text, kBitsWord);
    if (width < height) {
        int t = width;
        width = height;
        height = t;
    }
}

// Preferred colour depths: 24, then 16, then 32, then any other.
int BitsRank(int bits)
{
    switch (bits) {
    case 24: return 3;
    case 16: return 2;
    case 32: return 1;
    default: return 0;
    }
}

// Restores the guard of ParseScreenMode also when a write throws.
class ParseGuard {
public:
    explicit ParseGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~ParseGuard() { m_flag = false; }
    ParseGuard(const ParseGuard&) = delete;
    ParseGuard& operator=(const ParseGuard&) = delete;

private:
    bool& m_flag;
};

} // namespace

CEnvironmentSet::CEnvironmentSet(LPCTSTR lpszDatabase, void*)
    : m_nBindStatus(0), m_bKeepRequestedMode(FALSE), m_lID(0), m_lFrameCount(0), m_lFrameByFrame(0),
      m_bParsing(false)
{
    m_nFields = 8;
    m_strDatabase.Format("%s", lpszDatabase ? lpszDatabase : "");
}

CString CEnvironmentSet::GetDefaultSQL()
{
    return kTableName;
}

CString CEnvironmentSet::GetDefaultDBName()
{
    return m_strDatabase;
}

BOOL CEnvironmentSet::Open(UINT, LPCTSTR, DWORD)
{
    m_DisplayModes.RemoveAll();
    m_Modes.clear();
    if (g_pDisplayDevice) {
        // Both lists are filled in the same loop, so one index means the same mode in m_Modes and
        // m_DisplayModes.
        for (int i = 0; i < g_pDisplayDevice->m_ModeCount && i < 128; ++i) {
            const DDSURFACEDESC& d = g_pDisplayDevice->m_ModeDescs[i];
            Mode m = {int(d.dwWidth), int(d.dwHeight), int(d.ddpfPixelFormat.dwRGBBitCount)};
            m_Modes.push_back(m);
            m_DisplayModes.Add(FormatScreenMode(m.width, m.height, m.bits));
        }
    }
    if (m_Modes.empty()) {
        // Nothing can be shown on this machine: the start fails.
        MessageBox(nullptr, "このパソコンでは動作することが出来ません", vel::GetMessageBoxCaption(), MB_OK);
        PostQuitMessage(1);
        ExitProcess(1);
    }

    // Types and fields are paired by position, and their number must agree with the 8 passed to
    // BindFields and set in m_nFields.
    static const UINT types[] = {fieldLong, fieldLong, fieldText, fieldText, fieldLong, fieldText, fieldText, fieldText};
    void* const fields[] = {&m_lID,          &m_lFrameCount, &m_strPixelFormat, &m_strSpeed,
                            &m_lFrameByFrame, &m_strAuthor,   &m_strAppInfo,     &m_strPackedSettings};
    m_nBindStatus = BindFields(GetDefaultDBName(), GetDefaultSQL(), 8, types, fields);

    // A table without its row (new, or left empty) gets the defaults.
    if (m_nBindStatus != 0 || GetRecordCount() == 0) {
        AddNew();
        m_lID = 0;
        m_lFrameCount = kDefaultFrameCount;
        m_strPixelFormat = m_DisplayModes[0];
        m_strSpeed = kDefaultSpeed;
        m_lFrameByFrame = 0;
        m_strAuthor = kDefaultAuthor;
        m_strAppInfo = kDefaultAppInfo;
        m_strPackedSettings.Empty();
        Update();
    }
    MoveFirst();
    // A row that already existed has not passed through Update, so its values reach the globals
    // here.
    if (this == g_pEnvironmentSet)
        ApplyGlobals();
    return TRUE;
}

void CEnvironmentSet::Update()
{
    CTableSet::Update();
    if (this == g_pEnvironmentSet)
        ApplyGlobals();
}

void CEnvironmentSet::ApplyGlobals()
{
    double fps = std::atof(m_strSpeed);
    // The negated test also catches a NaN. Text without a number gives 0 and so 20, "0.5" is
    // raised to 1 and "250" lowered to 100; a rate of 20 makes a frame time of 50 ms.
    if (!(fps > 0.0))
        fps = 20.0;
    else if (fps < kMinFramesPerSecond)
        fps = kMinFramesPerSecond;
    else if (fps > kMaxFramesPerSecond)
        fps = kMaxFramesPerSecond;
    g_dFramesPerSecond = fps;
    g_dFrameTime = 1000.0 / g_dFramesPerSecond;

    // Frame 1 is the first valid frame and the count is exclusive, so a
    // count below 2 leaves no frame at all: it counts as none stored.
    g_nFrameCount = m_lFrameCount >= 2 ? int(m_lFrameCount) : int(kDefaultFrameCount);

    // When ApplyGlobals runs because ParseScreenMode is writing the row, this call returns at once
    // without setting anything; the outer call fills the three globals from the final text.
    ParseScreenMode(g_nProjectWidth, g_nProjectHeight, g_nProjectBits);
    if (g_nProjectWidth == 0 || g_nProjectHeight == 0 || g_nProjectBits == 0) {
        g_nProjectWidth = 640;
        g_nProjectHeight = 480;
        g_nProjectBits = 16;
    }
    // Just the low byte counts: a stored 256 reads as 0.
    g_bFrameByFrame = LOBYTE(m_lFrameByFrame);
}

template <class T>
int CEnvironmentSet::SetValue(T& member, T& value)
{
    T old = member;
    try {
        Edit();
        member = value;
        Update();
        return 0;
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
    }
    value = old;
    // The old value is written again as well as restored in memory, since the failed attempt does
    // not tell how far it came.
    try {
        Edit();
        member = old;
        Update();
        return 1;
    } catch (CException* e) {
        e->Delete();
    }
    // With both writes failed, only the member is put back. PostQuitMessage merely posts the quit,
    // so the caller still gets the 2.
    member = old;
    AfxMessageBox("プログラムに重大なエラーが起こりました。\nアプリケーションを終了します。", MB_OK);
    PostQuitMessage(1);
    return 2;
}

int CEnvironmentSet::SetPixelFormat(CString& strPixelFormat)
{
    return SetValue(m_strPixelFormat, strPixelFormat);
}

int CEnvironmentSet::SetFrameCount(LONG& lFrameCount)
{
    return SetValue(m_lFrameCount, lFrameCount);
}

int CEnvironmentSet::SetSpeed(CString& strSpeed)
{
    return SetValue(m_strSpeed, strSpeed);
}

CString CEnvironmentSet::FormatScreenMode(int nWidth, int nHeight, int nBits)
{
    CString s;
    s.Format("横%d, 縦%d, 色ビット%d", nWidth, nHeight, nBits);
    return s;
}

int CEnvironmentSet::FindSameSize(int nWidth, int nHeight) const
{
    int best = -1;
    for (size_t i = 0; i < m_Modes.size(); ++i) {
        const Mode& m = m_Modes[i];
        if (m.width != nWidth || m.height != nHeight)
            continue;
        // The requested depth plays no part. Modes of one size with 16, 24 and 32 bits give the
        // 24-bit one, and of two with equal rank the later wins.
        if (best < 0 || BitsRank(m.bits) >= BitsRank(m_Modes[size_t(best)].bits))
            best = int(i);
    }
    return best;
}

int CEnvironmentSet::FindNearest(int nWidth, int nHeight, bool bLarger) const
{
    int best = -1;
    long long bestDx = 0, bestDy = 0;
    for (size_t i = 0; i < m_Modes.size(); ++i) {
        const Mode& m = m_Modes[i];
        // The distances are positive on the side being searched. For 700x500 with bLarger, 800x600
        // gives 100 and 100, while 640x480 gives -60 and -20 and is skipped. The wide type keeps
        // the subtraction from overflowing.
        long long dx = (long long)m.width - nWidth;
        long long dy = (long long)m.height - nHeight;
        if (!bLarger) {
            dx = -dx;
            dy = -dy;
        }
        if (dx < 0 || dy < 0)
            continue;
        if (best >= 0) {
            // A mode replaces the best one only when it is no farther in either direction. After
            // 720x576 (20, 76) a mode of 800x520 (100, 20) is passed over, so list order can
            // decide.
            if (dx > bestDx || dy > bestDy)
                continue;
            if (dx == bestDx && dy == bestDy && BitsRank(m.bits) < BitsRank(m_Modes[size_t(best)].bits))
                continue;
        }
        best = int(i);
        bestDx = dx;
        bestDy = dy;
    }
    return best;
}

int CEnvironmentSet::ParseScreenMode(int& nWidth, int& nHeight, int& nBits)
{
    if (m_bParsing)
        return 0;
    ParseGuard guard(m_bParsing);

    // An empty text takes the display's first mode, which the comparison with the list below then
    // finds.
    if (m_strPixelFormat.IsEmpty() && m_DisplayModes.GetSize() > 0) {
        m_strPixelFormat = m_DisplayModes[0];
        if (GetRecordCount() == 0)
            AddNew();
        else
            Edit();
        Update();
    }

    int width = 0, height = 0, bits = 0;
    // The text can hold two modes, as in "横800, 縦600, 色ビット16, OScreenMode横640, 縦480, 色ビット16".
    // Searching from the marker yields the requested 640x480 instead of the 800x600 in front.
    int requested = m_bKeepRequestedMode ? m_strPixelFormat.Find(kRequestedWord) : -1;
    ParseModeText(requested >= 0 ? m_strPixelFormat.Mid(requested) : m_strPixelFormat, width, height, bits);

    bool listed = false;
    // The whole text is compared, so one that carries a requested mode never matches and its mode
    // is chosen afresh for the current display.
    for (INT_PTR i = 0; i < m_DisplayModes.GetSize() && !listed; ++i)
        listed = std::strcmp(m_DisplayModes[i], m_strPixelFormat) == 0;

    if (!listed && !m_Modes.empty()) {
        int chosen = FindSameSize(width, height);
        if (chosen < 0)
            chosen = FindNearest(width, height, true);
        if (chosen < 0)
            chosen = FindNearest(width, height, false);
        Mode m;
        // Nothing is chosen when each mode is larger in one direction and smaller in the other,
        // such as 800x600 for a requested 1000x500; the first mode is taken then.
        if (chosen >= 0)
            m = m_Modes[size_t(chosen)];
        else
            ParseModeText(m_DisplayModes[0], m.width, m.height, m.bits);
        WritePixelFormat(m.width, m.height, m.bits, width, height, bits);
    }

    // Reading from the start of the text returns the mode chosen for the display, not the
    // requested one behind it.
    ParseModeText(m_strPixelFormat, nWidth, nHeight, nBits);
    return 0;
}

void CEnvironmentSet::WritePixelFormat(int nWidth, int nHeight, int nBits, int nReqWidth, int nReqHeight,
                                       int nReqBits)
{
    CString text = FormatScreenMode(nWidth, nHeight, nBits);
    // The zero tests protect the divisions. 800x600 for a requested 640x480 gives a scale of 1.25
    // and keeps the request; an equal size gives 1.0, so a change of depth alone is not recorded.
    if (m_bKeepRequestedMode && nReqWidth != 0 && nReqHeight != 0) {
        double scale = std::fmax(double(nWidth) / nReqWidth, double(nHeight) / nReqHeight);
        if (scale != 1.0)
            text.AppendFormat(", OScreenMode横%d, 縦%d, 色ビット%d", nReqWidth, nReqHeight, nReqBits);
    }
    m_strPixelFormat = text;
    if (GetRecordCount() == 0)
        AddNew();
    else
        Edit();
    Update();
}

BOOL CEnvironmentSet::ReadPackedSettings(LPCTSTR lpszText, CString& strIconPath, int& nExitKeyCheck)
{
    CString text(lpszText);
    int icon = text.Find(kIconMarker);
    if (icon < 0)
        return FALSE;
    CString rest = text.Mid(icon + int(std::strlen(kIconMarker)));
    int exitKey = rest.Find(kExitKeyMarker);
    if (exitKey < 0) {
        strIconPath = rest;
        return TRUE;
    }
    // "\n&&ICONPath&&a.ico\n&&ExitKeyCheck&&1" gives "a.ico" and 1. The first exit-key marker ends
    // the path.
    strIconPath = rest.Left(exitKey);
    nExitKeyCheck = std::atoi(static_cast<LPCTSTR>(rest) + exitKey + std::strlen(kExitKeyMarker));
    return TRUE;
}

CString CEnvironmentSet::MakePackedSettings(LPCTSTR lpszIconPath, int nExitKeyCheck)
{
    CString s;
    // The icon marker must come first, because reading looks for the exit key only behind it. Any
    // nonzero option is stored as 1.
    s.Format("%s%s%s%d", kIconMarker, lpszIconPath ? lpszIconPath : "", kExitKeyMarker, nExitKeyCheck ? 1 : 0);
    return s;
}
