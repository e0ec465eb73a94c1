#include "engine/database/CProgramData.h"

#include "engine/database/CGraphicMove.h"
#include "engine/database/CObjectData.h"
#include "engine/database/CWorldObjectTableSet.h"
#include "engine/database/KeyLine.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/media/CCgrPosValue.h"
#include "engine/media/CClockSurface.h"
#include "engine/media/CContinuousPicture.h"
#include "engine/media/CDrawSurface.h"
#include "engine/media/CTextSurface.h"
#include "engine/media/CMovieClip.h"
#include "engine/media/CSoundClip.h"
#include "platform/core/Exceptions.h"

#include <cmath>
#include <cstdlib>

namespace {

// The position of a ","-led token in the line's text from its first comma
// on, or -1. The answer points at the token's name, after its comma.
int FindCommaToken(const CString& line, LPCTSTR lpszToken)
{
    int comma = line.Find(',');
    if (comma < 0)
        return -1;
    CString token = CString(",") + lpszToken;
    int at = line.Find(token, comma);
    return at < 0 ? -1 : at + 1;
}

BOOL ReadMftion(const CString& line, double& x, double& y)
{
    int at = FindCommaToken(line, "mftion");
    if (at < 0)
        return FALSE;
    CString rest = line.Mid(at + 7);
    x = std::atof(rest);
    int comma = rest.Find(',');
    y = comma < 0 ? 0.0 : std::atof(rest.Mid(comma + 1));
    if (!std::isfinite(x))
        x = 0.0;
    if (!std::isfinite(y))
        y = 0.0;
    return TRUE;
}

} // namespace

CProgramData::CProgramData() = default;

CProgramData::~CProgramData()
{
    delete m_pGraphicMove;
    delete m_pCgrPosValue;
}

void CProgramData::SetData(DWORD nID, LPCTSTR lpszEventName, LPCTSTR lpszObjectName, LPCTSTR lpszPosition,
                           LPCTSTR lpszScript, const CByteArray& programData, CObjectData* pObject)
{
    m_nID = nID;
    m_strEventName = lpszEventName;
    m_strObjectName = lpszObjectName;
    m_strPosition = lpszPosition;
    ParseScript(CString(lpszScript));
    if (programData.GetSize() > 0)
        m_ProgramData.Copy(programData);
    AttachObject(pObject);
}

void CProgramData::TakeMedia(CObjectData* pObject)
{
    m_pObject = pObject;
    m_pMovie = pObject ? pObject->m_pMovie : nullptr;
    m_pPicture = pObject ? pObject->m_pPicture : nullptr;
    m_pSound = pObject ? pObject->m_pSound : nullptr;
    m_pText = pObject ? pObject->m_pText : nullptr;
    m_pClock = pObject ? pObject->m_pClock : nullptr;
    m_pContinuousPicture = pObject ? pObject->m_pContinuousPicture : nullptr;
}

void CProgramData::CopyMotion(const CGraphicMove* pSource)
{
    delete m_pGraphicMove;
    m_pGraphicMove = new CGraphicMove(*pSource);
    m_pGraphicMove->SetKeys(&m_KeyFrames, &m_KeyLines);
    m_nMotionCopyFlags = (m_nMotionCopyFlags | 0x1) & ~DWORD(0x2);
    SIZE area{g_nProjectWidth, g_nProjectHeight};
    m_pGraphicMove->ResetRandomItems(g_nFrameCount, &area, this);
    m_pGraphicMove->RestartRandom(0);
}

INT CProgramData::AttachObject(CObjectData* pObject)
{
    TakeMedia(pObject);
    if (m_pContinuousPicture) {
        if (!m_pCgrPosValue)
            m_pCgrPosValue = new CCgrPosValue();
        m_pCgrPosValue->Reset();
    }
    if (pObject && pObject->m_pGraphicMove)
        CopyMotion(pObject->m_pGraphicMove);
    ResetState();
    return 0;
}

void CProgramData::RebindObject()
{
    TakeMedia(m_pObject);
    m_nMotionCopyFlags = 0;
    if (m_pObject && m_pObject->m_pGraphicMove)
        CopyMotion(m_pObject->m_pGraphicMove);
}

void CProgramData::Copy(const CProgramData& other)
{
    if (&other == this)
        return;
    m_nID = other.m_nID;
    m_strEventName = other.m_strEventName;
    m_strObjectName = other.m_strObjectName;
    m_strPosition = other.m_strPosition;
    m_strScript = other.m_strScript;
    if (other.m_ProgramData.GetSize() > 0)
        m_ProgramData.Copy(other.m_ProgramData);
    m_pObject = other.m_pObject;
    m_nDirty = other.m_nDirty;
    m_KeyFrames.Copy(other.m_KeyFrames);
    m_KeyLines.Copy(other.m_KeyLines);
    m_strPendingScript = other.m_strPendingScript;
    m_nKeyCount = other.m_nKeyCount;
    m_nCurrentFrame = other.m_nCurrentFrame;
    m_nRequestedFrame = other.m_nRequestedFrame;
    m_pPicture = other.m_pPicture;
    m_pMovie = other.m_pMovie;
    m_pSound = other.m_pSound;
    m_pText = other.m_pText;
    m_pClock = other.m_pClock;
    m_pContinuousPicture = other.m_pContinuousPicture;
    if (other.m_pCgrPosValue) {
        if (!m_pCgrPosValue)
            m_pCgrPosValue = new CCgrPosValue();
        m_pCgrPosValue->Copy(*other.m_pCgrPosValue);
    }

    delete m_pGraphicMove;
    m_pGraphicMove = nullptr;
    if (other.m_pGraphicMove) {
        m_pGraphicMove = new CGraphicMove(*other.m_pGraphicMove);
        m_pGraphicMove->SetKeys(&m_KeyFrames, &m_KeyLines);
        m_pGraphicMove->SetPosition(other.m_pGraphicMove->GetX(), other.m_pGraphicMove->GetY());
    }

    m_dScaleX = other.m_dScaleX;
    m_dScaleY = other.m_dScaleY;
    m_nPriority = other.m_nPriority;
    m_nStateFlags = other.m_nStateFlags;
    m_fOpacity = other.m_fOpacity;
    m_nViewX = other.m_nViewX;
    m_nViewY = other.m_nViewY;
    m_nViewWidth = other.m_nViewWidth;
    m_nViewHeight = other.m_nViewHeight;
    m_nEffectTime = other.m_nEffectTime;
    m_nEffectProgress = other.m_nEffectProgress;
    m_nEffectType = other.m_nEffectType;
    m_nPlayCommand = other.m_nPlayCommand;
    m_nLoopCommand = other.m_nLoopCommand;
    m_nMediaFlags = other.m_nMediaFlags;
    m_nStartFrame = other.m_nStartFrame;
    m_nMediaPosition = other.m_nMediaPosition;
    m_nPauseFrame = other.m_nPauseFrame;
    m_bRealTimePlay = 0;
    m_nVolume = other.m_nVolume;
    m_nBalance = other.m_nBalance;
    for (int i = 0; i < 4; ++i)
        m_nReserved[i] = other.m_nReserved[i];
    m_nMotionCopyFlags = other.m_nMotionCopyFlags;
}

void CProgramData::KeysChanged()
{
    m_nKeyCount = INT(m_KeyFrames.GetSize());
    if (m_pGraphicMove)
        m_pGraphicMove->SetKeys(&m_KeyFrames, &m_KeyLines);
}

void CProgramData::ParseScript(const CString& script)
{
    m_strScript = script;
    ParseKeyScript(script, m_KeyFrames, m_KeyLines);
    KeysChanged();
}

INT CProgramData::FindKeyIndex(INT nFrame) const
{
    return FindKeyIndexIn(nFrame, m_KeyFrames.GetData(), INT(m_KeyFrames.GetSize()));
}

INT CProgramData::FindExactKey(INT nFrame) const
{
    for (INT i = 0; i < INT(m_KeyFrames.GetSize()); ++i) {
        if (INT(m_KeyFrames[i]) == nFrame)
            return i;
    }
    return -1;
}

CDrawSurface* CProgramData::CurrentContinuousFrame()
{
    if (!m_pContinuousPicture || m_pContinuousPicture->GetSize() == 0)
        return nullptr;
    INT index = m_pCgrPosValue ? m_pCgrPosValue->m_PictureIndex : 0;
    if (index < 0 || index >= INT(m_pContinuousPicture->GetSize()))
        index = 0;
    return m_pContinuousPicture->GetFrame(index);
}

int CProgramData::GetMediaWidth()
{
    if (m_pPicture)
        return int(m_pPicture->GetWidth());
    if (m_pMovie)
        return int(m_pMovie->GetWidth());
    if (m_pText)
        return int(m_pText->GetWidth());
    if (m_pClock)
        return int(m_pClock->GetWidth());
    if (CDrawSurface* pFrame = CurrentContinuousFrame())
        return int(pFrame->GetWidth());
    return -1;
}

int CProgramData::GetMediaHeight()
{
    if (m_pPicture)
        return int(m_pPicture->GetHeight());
    if (m_pMovie)
        return int(m_pMovie->GetHeight());
    if (m_pText)
        return int(m_pText->GetHeight());
    if (m_pClock)
        return int(m_pClock->GetHeight());
    if (CDrawSurface* pFrame = CurrentContinuousFrame())
        return int(pFrame->GetHeight());
    return -1;
}

static BOOL HasVisualMedia(const CProgramData& p)
{
    return p.m_pPicture || p.m_pMovie || p.m_pText || p.m_pClock || p.m_pContinuousPicture;
}

void CProgramData::ResetState()
{
    m_nCurrentFrame = 0;
    if (HasVisualMedia(*this)) {
        if (m_pGraphicMove)
            m_pGraphicMove->SetPosition(0.0, 0.0);
        m_dScaleX = 1.0;
        m_dScaleY = 1.0;
        m_nPriority = 0;
        m_nStateFlags = 0;
        if (m_KeyLines.GetSize() > 0 && m_KeyLines[0].Find("spline") >= 0)
            m_nStateFlags |= stateSpline;
        m_nViewX = 0;
        m_nViewY = 0;
        m_nViewWidth = GetMediaWidth();
        m_nViewHeight = GetMediaHeight();
        m_nEffectTime = 0;
        m_nEffectProgress = 0;
        m_nEffectType = 0;
    }
    if (m_pSound || m_pMovie) {
        m_nPlayCommand = playNone;
        m_nLoopCommand = loopNone;
        m_nMediaFlags = 0;
        m_nStartFrame = -1;
        m_nMediaPosition = -1;
        m_nPauseFrame = 0;
        m_nVolume = 0;
        m_nBalance = 0;
        if (m_pSound)
            m_pSound->Stop(0);
    }
    if (m_pMovie)
        m_pMovie->Stop(0, 0);
}

INT CProgramData::SeekFrame(INT nFrame, INT /*nIgnored*/, BOOL bReset)
{
    // The keys' own evaluation is not applied here yet: seeking only moves
    // the frame, from the reset state when it goes back.
    m_nRequestedFrame = nFrame;
    if (bReset && nFrame < m_nCurrentFrame)
        ResetState();
    m_nCurrentFrame = nFrame;
    return 0;
}

void CProgramData::GetScaleAt(int nFrame, double& dScaleX, double& dScaleY)
{
    dScaleX = 1.0;
    dScaleY = 1.0;
    INT n = INT(m_KeyFrames.GetSize());
    INT k = FindKeyIndex(nFrame);
    if (k == 0)
        return;
    ReadMftion(m_KeyLines[k], dScaleX, dScaleY);
    if (n >= 3 && k < n - 1) {
        double nx, ny;
        double span = double(INT(m_KeyFrames[k + 1])) - double(INT(m_KeyFrames[k]));
        double elapsed = double(nFrame) - double(INT(m_KeyFrames[k]));
        if (span > 0 && FindCommaToken(m_KeyLines[k], "mftion") >= 0 && ReadMftion(m_KeyLines[k + 1], nx, ny)) {
            dScaleX += elapsed * (nx - dScaleX) / span;
            dScaleY += elapsed * (ny - dScaleY) / span;
        }
    }
}

INT CProgramData::CheckEffect() const
{
    INT n = INT(m_KeyLines.GetSize());
    if (n == 0)
        return -1;
    INT i = FindKeyIndex(m_nCurrentFrame);
    INT at = -1;
    for (;;) {
        at = m_KeyLines[i].Find("Effect1(");
        if (at >= 0 || i <= 0)
            break;
        --i;
        if (i == 0)
            break;
    }
    if (at < 0)
        return -1;
    if (i <= 1)
        return -1;
    CString text = m_KeyLines[i].Mid(at);
    int t = text.Find("EType");
    int m = text.Find("ETime");
    long type = t < 0 ? 0 : std::strtol(text.Mid(t + 5), nullptr, 10);
    long time = m < 0 ? 0 : std::strtol(text.Mid(m + 5), nullptr, 10);
    if (type == 0 || time == 0)
        return 2;
    double elapsed = (double(m_nCurrentFrame) - double(INT(m_KeyFrames[i - 1]))) * g_dFrameTime;
    double total = std::fabs(double(time)) + std::trunc(elapsed);
    if (total == std::fabs(double(m_nEffectTime)) && m_nEffectType == type)
        return 100;
    return 2;
}

INT CProgramData::LineLayout() const
{
    if (m_pPicture || m_pText || m_pClock || m_pContinuousPicture)
        return keyLineImage;
    if (m_pSound)
        return keyLineSound;
    if (m_pMovie)
        return keyLineMovie;
    return keyLineNone;
}

void CProgramData::BuildTokens(CKeyTokens& t) const
{
    t.ShowHide = (m_nStateFlags & stateShown) ? ",show" : ",hide";
    if (m_pGraphicMove)
        t.Move.Format(",move(%.3f,%.3f)", m_pGraphicMove->GetX(), m_pGraphicMove->GetY());
    t.Mftion.Format(",mftion(%.3f,%.3f)", m_dScaleX, m_dScaleY);
    if (m_fOpacity != 1.0f)
        t.Opacity.Format(",%s(%f)", "opacity", double(m_fOpacity));
    if (m_pContinuousPicture && m_pContinuousPicture->m_KeyPositionFlag && m_pCgrPosValue)
        t.CgrPosSet.Format(",cgrposset(%d)", m_pCgrPosValue->m_BaseTime);
    CProgramData* self = const_cast<CProgramData*>(this);
    if (!(m_nViewX == 0 && m_nViewY == 0 && m_nViewWidth == self->GetMediaWidth() &&
          m_nViewHeight == self->GetMediaHeight()))
        t.ViewRect.Format(",ViewRectKey(%d,%d,%d,%d)", m_nViewX, m_nViewY, m_nViewWidth, m_nViewHeight);
    if (m_nEffectType != 0 && m_nEffectTime != 0 && CheckEffect() != 100)
        t.Effect.Format(",Effect1(EType%d,ETime%d)", m_nEffectType, m_nEffectTime);
    if (m_nLoopCommand == loopOn)
        t.Loop = ",loop";
    else if (m_nLoopCommand == loopOff)
        t.Loop = ",loopstop";
    if (m_nPlayCommand == playPlay)
        t.Play = ",play";
    else if (m_nPlayCommand == playStop)
        t.Play = ",stop";
    else if (m_nPlayCommand == playPause)
        t.Play = ",pouse";
    t.Volume.Format(",volume(%d)", m_nVolume);
    t.Balance.Format(",balance(%d)", m_nBalance);
}

INT CProgramData::WriteKey(INT nFrame, BOOL bTemp)
{
    if (m_nCurrentFrame != nFrame) {
        ResetState();
        SeekFrame(nFrame, 0, TRUE);
    }
    CKeyTokens tokens;
    BuildTokens(tokens);
    // The marker follows the caller: a permanent edit of a temporary key
    // makes it permanent.
    if (bTemp)
        tokens.Temp = "temp";
    CString line = FormatKeyLine(LineLayout(), nFrame, tokens);

    INT result = 0;
    INT index = FindExactKey(nFrame);
    if (index >= 0) {
        m_KeyLines[index] = line;
    } else {
        INT n = INT(m_KeyFrames.GetSize());
        index = n;
        for (INT i = 0; i < n; ++i) {
            if (INT(m_KeyFrames[i]) > nFrame) {
                index = i;
                break;
            }
        }
        m_KeyFrames.InsertAt(index, UINT(nFrame));
        m_KeyLines.InsertAt(index, line);
        result = 1;
    }
    KeysChanged();
    return result;
}

void CProgramData::SetPositionKey(INT nFrame, double x, double y, BOOL bTemp)
{
    ResetState();
    SeekFrame(nFrame, 0, TRUE);
    if (m_pGraphicMove)
        m_pGraphicMove->SetPosition(x, y);
    WriteKey(nFrame, bTemp);
}

void CProgramData::RemoveKeyAt(INT nFrame)
{
    if (m_KeyFrames.GetSize() == 0)
        return;
    INT i = FindKeyIndex(nFrame);
    m_KeyFrames.RemoveAt(i);
    m_KeyLines.RemoveAt(i);
    KeysChanged();
}

void CProgramData::MoveKey(INT nFrame, INT nNewFrame)
{
    INT n = INT(m_KeyFrames.GetSize());
    if (n == 0)
        return;
    INT i = FindKeyIndex(nFrame);
    m_KeyFrames[i] = UINT(nNewFrame);
    const CString& old = m_KeyLines[i];
    int comma = old.Find(',');
    CString tail = comma < 0 ? CString(")\r\n") : old.Mid(comma + 1);
    CString line;
    line.Format("%s%d,%s", "key(", nNewFrame, LPCTSTR(tail));
    m_KeyLines[i] = line;

    // Insertion sort back into frame order; equal frames keep the moved key
    // after the ones already there.
    for (INT j = 1; j < n; ++j) {
        INT f = INT(m_KeyFrames[j]);
        if (f >= INT(m_KeyFrames[j - 1]))
            continue;
        CString moved = m_KeyLines[j];
        m_KeyFrames.RemoveAt(j);
        m_KeyLines.RemoveAt(j);
        INT to = 0;
        for (INT q = 0; q < j; ++q) {
            if (INT(m_KeyFrames[q]) <= f)
                to = q + 1;
        }
        m_KeyFrames.InsertAt(to, UINT(f));
        m_KeyLines.InsertAt(to, moved);
    }
    if (m_pGraphicMove)
        m_pGraphicMove->SetKeys(&m_KeyFrames, &m_KeyLines);
}

void CProgramData::WriteDB(CWorldObjectTableSet* pTable)
{
    m_nDirty &= ~DWORD(1);
    m_strPendingScript.Empty();
    CString script;
    BOOL bDropPositions = m_pContinuousPicture && !m_pContinuousPicture->m_KeyPositionFlag;
    for (INT i = 0; i < INT(m_KeyLines.GetSize()); ++i) {
        if (m_KeyLines[i].Find("temp") >= 0)
            continue;
        if (bDropPositions)
            RemoveCgrPosSetToken(m_KeyLines[i]);
        script += m_KeyLines[i];
    }
    ParseScript(script);

    if (pTable == nullptr)
        pTable = g_pWorldObjectTableSet;
    if (pTable == nullptr)
        return;
    try {
        if (pTable->SeekID(LONG(m_nID))) {
            pTable->Edit();
            pTable->m_lID = LONG(m_nID);
            pTable->m_strEventName = m_strEventName;
            pTable->m_strObjectName = m_strObjectName;
            pTable->m_strPosition = m_strPosition;
            pTable->m_strProgram1 = script;
            pTable->m_Program2.RemoveAll();
            pTable->m_Program2.Copy(m_ProgramData);
            pTable->Update();
        }
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
    }
}
