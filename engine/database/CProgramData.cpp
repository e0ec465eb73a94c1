/*
 * Runs one placement of a material: its script is parsed into parallel arrays of key frames and
 * key lines, and SeekFrame turns the keys up to a frame into the state that Draw and DriveMedia
 * use. ApplyImageKeys works out visibility, position, scale, opacity, view and effect;
 * ApplySoundKeys works out playback, volume and balance. Editing goes the other way: WriteKey
 * formats the current state as a key line, and WriteDB joins the lines into a script for the
 * table. The media are borrowed from the material, while the motion path is the placement's own
 * copy.
 */
#include "engine/database/CProgramData.h"

#include "engine/database/CFrameStateCache.h"
#include "engine/database/CGraphicMove.h"
#include "engine/database/CKeyLineCache.h"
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

#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

// Milliseconds per frame; a project without a usable speed runs at 20
// frames per second.
double FrameTime()
{
    // Callers divide by this value, so zero, negative, infinite and NaN settings are replaced by
    // 1000 / 20 = 50 ms.
    double mpf = g_dFrameTime;
    return (std::isfinite(mpf) && mpf > 0.0) ? mpf : 50.0;
}

// Saturates instead of wrapping, so that frame sums made in 64 bits come back as INT without
// changing sign.
INT ClampInt(long long v)
{
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return INT(v);
}

// Truncation toward zero, clamped to the range of the result; not a number
// gives 0.
long long TruncLong(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 9.0e18)
        return 9000000000000000000LL;
    if (v <= -9.0e18)
        return -9000000000000000000LL;
    return (long long)v;
}

// Drops the fraction and then saturates: 2.9 gives 2, -2.9 gives -2 and 1e12 gives INT_MAX.
INT TruncInt(double v)
{
    return ClampInt(TruncLong(v));
}

} // namespace

CProgramData::CProgramData() = default;

CProgramData::~CProgramData()
{
    delete m_pGraphicMove;
    delete m_pFrameCache;
    delete m_pCgrPosValue;
}

// The script is parsed before the material is attached, because AttachObject hands the key arrays
// to the copied path and its reset looks for "spline" in the first key line. Empty program data
// leaves the bytes already held in place.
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

// A null material clears all the pointers. Once the material has replaced its media these copies
// are stale, and RebindObject must run before the placement is drawn or driven again.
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

// Position and random items can change in the copy without touching the material's path. pSource
// must be neither null nor the placement's own path, which is deleted first. The copy is then
// given this placement's keys.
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

// The reset comes last because it takes the view size from the new media and moves the new path to
// 0,0. m_bDrivesMedia is set before it, so attaching also stops the material's sound or movie.
INT CProgramData::AttachObject(CObjectData* pObject)
{
    TakeMedia(pObject);
    m_bDrivesMedia = 1;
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

// Refreshes the pointers and the path copy after the material has changed. Unlike AttachObject it
// does not call ResetState, so frame, scale, view and playback state stay as they were until the
// next seek.
void CProgramData::RebindObject()
{
    TakeMedia(m_pObject);
    m_nMotionCopyFlags = 0;
    if (m_pObject && m_pObject->m_pGraphicMove)
        CopyMotion(m_pObject->m_pGraphicMove);
}

// Duplicates the keys, the path and the picture position but shares the media. m_bDrivesMedia is
// not taken over, so the target follows its own setting when a reset may stop clips. The self-test
// matters because the path is deleted before the source's path is copied.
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
        // The copied path must work on this object's keys and not on those of the source, whose
        // arrays have a lifetime of their own.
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
    InvalidateFrameCache();
}

// Has to follow a change to m_KeyFrames or m_KeyLines, so that the count, the path and the cached
// flags agree with the keys.
void CProgramData::KeysChanged()
{
    m_nKeyCount = INT(m_KeyFrames.GetSize());
    if (m_pGraphicMove)
        m_pGraphicMove->SetKeys(&m_KeyFrames, &m_KeyLines);
    // The cached flags describe the old keys.
    InvalidateFrameCache();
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

// Accepts only a key exactly on nFrame and otherwise gives -1, which tells WriteKey whether to
// replace a line or insert one. Of several keys on one frame the first is taken.
INT CProgramData::FindExactKey(INT nFrame) const
{
    for (INT i = 0; i < INT(m_KeyFrames.GetSize()); ++i) {
        if (INT(m_KeyFrames[i]) == nFrame)
            return i;
    }
    return -1;
}

// An index outside the sequence falls back to the first picture, so the size queries do not depend
// on a stored index that fits.
CDrawSurface* CProgramData::CurrentContinuousFrame()
{
    if (!m_pContinuousPicture || m_pContinuousPicture->GetSize() == 0)
        return nullptr;
    INT index = m_pCgrPosValue ? m_pCgrPosValue->m_PictureIndex : 0;
    if (index < 0 || index >= INT(m_pContinuousPicture->GetSize()))
        index = 0;
    return m_pContinuousPicture->GetFrame(index);
}

// The first medium present in this order decides. Later code relies on the -1 for none:
// ApplyImageKeys then holds the view origin at 0, and Draw returns early.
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

// A movie counts as visual here and as a clip in the reset, so both groups of state are restored
// for it.
static BOOL HasVisualMedia(const CProgramData& p)
{
    return p.m_pPicture || p.m_pMovie || p.m_pText || p.m_pClock || p.m_pContinuousPicture;
}

void CProgramData::ResetState()
{
    ResetStateQuietly(m_bDrivesMedia);
}

// Puts back the state that holds before the keys apply: hidden, scale 1, the whole medium in view,
// no effect and nothing playing. bTouchClips decides whether the clip itself is stopped too; it is
// the material's clip, so stopping it affects others that use it.
void CProgramData::ResetStateQuietly(BOOL bTouchClips)
{
    m_nCurrentFrame = 0;
    if (HasVisualMedia(*this)) {
        if (m_pGraphicMove)
            m_pGraphicMove->SetPosition(0.0, 0.0);
        m_dScaleX = 1.0;
        m_dScaleY = 1.0;
        m_nPriority = 0;
        m_nStateFlags = 0;
        // The spline flag depends on the first key line alone and is set again here because the
        // flags were just cleared.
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
        if (m_pSound && bTouchClips)
            m_pSound->Stop(0);
    }
    if (m_pMovie && bTouchClips)
        m_pMovie->Stop(0, 0);
}

INT CProgramData::SeekFrame(INT nFrame, INT /*nIgnored*/, BOOL bReset)
{
    // Visibility and scale carry over from key to key, and ApplyImageKeys does not replay the
    // earlier ones, so going backwards has to start from the reset state. With bReset false a
    // backward seek builds on the state of the later frame.
    if (bReset && nFrame < m_nCurrentFrame)
        ResetState();
    m_nRequestedFrame = nFrame;
    m_nLastReachedFrame = 0;
    // Images use only the image keys and sounds only the sound keys; a movie needs both.
    // LineLayout tests the media in the same order.
    if (m_pPicture || m_pText || m_pClock || m_pContinuousPicture) {
        ApplyImageKeys(nFrame, this);
        m_nCurrentFrame = nFrame;
    } else if (m_pSound) {
        ApplySoundKeys(nFrame);
        m_nCurrentFrame = nFrame;
    } else if (m_pMovie) {
        ApplyImageKeys(nFrame, this);
        ApplySoundKeys(nFrame);
        m_nCurrentFrame = nFrame;
    }
    return 0;
}

// The start frame is taken only when a hidden picture becomes shown, so repeated calls on later
// frames leave it alone. Draw passes the distance on to the picture: shown at 40 and drawn at 55
// gives 15.
void CProgramData::ShowFromEffect(INT nFrame)
{
    if (!(m_nStateFlags & stateShown) && m_pPicture)
        m_nStartFrame = nFrame;
    m_nStateFlags |= stateShown;
}

// Counts picture intervals from a base time in milliseconds. With position keys in use, the
// nearest earlier key that sets a position gives the base, and a hide met first leaves nBase. If
// neither turns up, or position keys are not in use, the base is the time of the first key after
// the last hide. The key at index 0 is not consulted.
INT CProgramData::PictureIndexFrom(INT k, INT nFrame, INT nBase, INT* pBase)
{
    const double mpf = FrameTime();
    INT base = nBase;
    BOOL ended = FALSE;
    if (m_pContinuousPicture->m_KeyPositionFlag) {
        for (INT i = k; i >= 1; --i) {
            const CKeyLineValues& line = m_KeyValues.Get(m_KeyLines, i);
            if (line.bHideText) {
                ended = TRUE;
                break;
            }
            if (line.bCgrPos) {
                base = line.nCgrPos;
                ended = TRUE;
                break;
            }
        }
    }
    if (!ended) {
        // Each step back overwrites the base, so the earliest key after the last hide wins: with a
        // hide at 5 and keys at 10 and 20, the base is frame 10, or 500 ms at 50 ms per frame.
        for (INT i = k; i >= 1; --i) {
            if (m_KeyValues.Get(m_KeyLines, i).bHideText)
                break;
            base = TruncInt(double(KeyFrame(i)) * mpf);
        }
    }
    if (pBase)
        *pBase = base;
    // An interval of 0 or an empty sequence stays on the first picture.
    INT count = INT(m_pContinuousPicture->GetSize());
    INT interval = m_pContinuousPicture->m_Interval;
    if (count <= 0 || interval <= 0)
        return 0;
    // With base 500, interval 200 and four pictures, frame 30 at 50 ms per frame gives (1500 -
    // 500) / 200 = 5, and 5 % 4 shows picture 1. Frames before the base show picture 0.
    long long step = TruncLong((double(nFrame) * mpf - double(base)) / double(interval));
    long long index = step % count;
    return index < 0 ? 0 : INT(index);
}

// Answers for a frame without changing the state. The base time stored by the last seek is the
// starting value, which is why ApplyImageKeys stores its new base before it asks.
INT CProgramData::GetPictureIndexAt(INT nFrame)
{
    if (!m_pContinuousPicture)
        return 0;
    INT base = m_pCgrPosValue ? m_pCgrPosValue->m_BaseTime : 0;
    INT k = m_KeyLines.GetSize() > 0 ? FindKeyIndex(nFrame) : 0;
    return PictureIndexFrom(k, nFrame, base, nullptr);
}

void CProgramData::ApplyImageKeys(INT nFrame, CProgramData* pPlacement)
{
    if (pPlacement == nullptr)
        pPlacement = this;
    const INT n = INT(m_KeyLines.GetSize());
    const INT k = n > 0 ? FindKeyIndex(nFrame) : 0;
    // The first key applies nothing here: while it is in force the placement keeps the state it
    // has, which after a reset is hidden at scale 1.
    if (n <= 1 || k == 0)
        return;
    const double mpf = FrameTime();
    const INT fk = KeyFrame(k);
    INT next = (n >= 3 && k < n - 1) ? k + 1 : -1;
    double span = next >= 0 ? double(KeyFrame(next)) - double(fk) : 0.0;
    // Two keys on one frame give a span of 0. Dropping the next key then turns blending off and
    // keeps the divisions by span below valid.
    if (next >= 0 && span <= 0.0)
        next = -1;
    const double elapsed = double(nFrame) - double(fk);
    if (fk > m_nLastReachedFrame)
        m_nLastReachedFrame = fk;
    // The values of the key and of the next one, read from their lines once.
    const CKeyLineValues line = m_KeyValues.Get(m_KeyLines, k);
    CKeyLineValues nextValues;
    if (next >= 0)
        nextValues = m_KeyValues.Get(m_KeyLines, next);
    const CKeyLineValues* pNext = next >= 0 ? &nextValues : nullptr;

    // Visibility.
    if (line.bShow) {
        ShowFromEffect(nFrame);
    } else if (line.bHide) {
        if (m_pGraphicMove)
            m_pGraphicMove->ResetRandomItems(-1, nullptr, pPlacement);
        // A key with neither show nor hide leaves the visibility set by earlier keys in force.
        m_nStateFlags &= ~DWORD(stateShown);
    }

    // Position.
    m_nPriority = 0;
    if (m_pGraphicMove)
        m_pGraphicMove->Evaluate(nFrame, pPlacement);

    // Scale.
    if (line.bMftion) {
        // Scale is blended only when both keys carry one: from 1.0 at frame 10 to 2.0 at frame 30,
        // frame 15 gets 1.0 + 5 * 1.0 / 20 = 1.25. A key without a scale keeps the previous one.
        double sx = line.dMftionX, sy = line.dMftionY;
        if (pNext && pNext->bMftion) {
            const double nx = pNext->dMftionX, ny = pNext->dMftionY;
            sx += elapsed * (nx - sx) / span;
            sy += elapsed * (ny - sy) / span;
        }
        m_dScaleX = sx;
        m_dScaleY = sy;
    }

    // Opacity.
    double o = line.dOpacity;
    // Opacity is blended without a test for presence, so the value that CKeyLineValues holds for a
    // line without the token counts as an end point too.
    if (pNext) {
        double no = pNext->dOpacity;
        o = (no - o) / span * elapsed + o;
    }
    m_fOpacity = float(o);

    // Continuous pictures.
    if ((m_nStateFlags & stateShown) && m_pContinuousPicture) {
        // Base and index are stored for Draw, the size queries and the cgrposset token. A hidden
        // sequence keeps its old ones.
        INT base = 0;
        INT index = PictureIndexFrom(k, nFrame, 0, &base);
        if (m_pCgrPosValue) {
            m_pCgrPosValue->m_BaseTime = base;
            m_pCgrPosValue->m_PictureIndex = index;
        }
    }

    // View rectangle.
    const INT w = GetMediaWidth();
    const INT h = GetMediaHeight();
    INT view[4] = {0, 0, w, h};
    // On a continuous picture the key's rectangle holds only while the picture shown at the key is
    // still showing; another picture gets the full view, and rectangles are not blended. View
    // fields that the line does not give keep their full-view defaults.
    if (!(m_pContinuousPicture && GetPictureIndexAt(fk) != GetPictureIndexAt(nFrame))) {
        for (int i = 0; i < line.nViewFields; ++i)
            view[i] = line.view[i];
        if (pNext && !m_pContinuousPicture) {
            INT to[4] = {0, 0, w, h};
            for (int i = 0; i < pNext->nViewFields; ++i)
                to[i] = pNext->view[i];
            // Each value moves in a straight line and loses its fraction: an origin going from 0
            // to 110 in 20 frames has moved 5 * 110 / 20 = 27.5 after 5 frames and stands at 27.
            for (int i = 0; i < 4; ++i)
                view[i] = ClampInt((long long)view[i] +
                                   TruncLong(elapsed * (double(to[i]) - double(view[i])) / span));
        }
    }
    if (view[0] < 0)
        view[0] = 0;
    if (view[1] < 0)
        view[1] = 0;
    // Without a medium (size -1) the origin stays at 0.
    if (view[0] > w)
        view[0] = w < 0 ? 0 : w;
    if (view[1] > h)
        view[1] = h < 0 ? 0 : h;
    // Sizes are cut after the origins are clamped, since they depend on what remains: origin 300
    // and width 50 in a medium 320 wide leave a width of 20. Draw rejects a view that reaches past
    // the medium.
    if ((long long)view[0] + view[2] > w)
        view[2] = w - view[0];
    if ((long long)view[1] + view[3] > h)
        view[3] = h - view[1];
    m_nViewX = view[0];
    m_nViewY = view[1];
    m_nViewWidth = view[2];
    m_nViewHeight = view[3];

    // Effect: the nearest key at or before this one with a whole effect.
    for (INT i = k; i >= 0; --i) {
        const CKeyLineValues& effectLine = m_KeyValues.Get(m_KeyLines, i);
        if (!effectLine.bEffect)
            continue;
        const INT type = effectLine.nEffectType;
        const INT time = effectLine.nEffectTime;
        if (type == 0 || time == 0)
            continue;
        // The time is in milliseconds and its sign gives the direction: a positive one runs the
        // effect in and ends shown, a negative one runs it out and ends hidden.
        const double length = std::fabs(double(time));
        const INT fi = KeyFrame(i);
        // Half a frame is added to round the length: 1000 ms from key frame 20 at 50 ms per frame
        // end at frame 40.
        INT reached = ClampInt((long long)fi + TruncLong(length / mpf + 0.5));
        if (reached > m_nLastReachedFrame)
            m_nLastReachedFrame = reached;
        const INT origin = i > 0 ? fi : nFrame;
        double remaining = length - double(TruncLong((double(nFrame) - double(origin)) * mpf));
        if (remaining > 0.0) {
            // Progress counts in thousandths, falling towards 0 for an effect that runs in and
            // rising towards 1000 for one that runs out. Five frames into a 1000 ms effect at 50
            // ms per frame, 750 ms remain, which gives 750 or 250.
            INT part = TruncInt(remaining * (1000.0 / length));
            m_nEffectProgress = time > 0 ? part : 1000 - part;
            // Only an effect on the key in force may change visibility; for an older one that
            // still runs, the show or hide of the later key has already been applied. An effect
            // that runs out also needs the placement shown until it ends.
            if (i == k)
                ShowFromEffect(nFrame);
            m_nEffectType = type;
            // For an effect on a key after the first, the time is non-zero just on the frame where
            // it starts, so BuildTokens leaves the effect out of a key written while it runs.
            m_nEffectTime = origin == nFrame ? time : 0;
        } else {
            if (i == k) {
                if (time > 0) {
                    ShowFromEffect(nFrame);
                } else {
                    if (m_pGraphicMove)
                        m_pGraphicMove->ResetRandomItems(-1, nullptr, pPlacement);
                    m_nStateFlags &= ~DWORD(stateShown);
                }
            }
            m_nEffectType = 0;
            m_nEffectTime = 0;
            m_nEffectProgress = 0;
        }
        // The nearest whole effect ends the search even when it is over, so an older one cannot
        // come back.
        return;
    }
    m_nEffectType = 0;
    m_nEffectTime = 0;
    m_nEffectProgress = 0;
}

LONG CProgramData::GetMediaLength() const
{
    if (m_pSound)
        return m_pSound->m_Length;
    if (m_pMovie)
        return m_pMovie->m_Length;
    return 0;
}

// Rebuilds the playback state from nothing by replaying the keys up to the one in force, so it
// depends on the keys and the frame and not on earlier seeks. The clip itself is not touched; the
// commands wait for DriveMedia.
void CProgramData::ApplySoundKeys(INT nFrame)
{
    m_nStartFrame = -1;
    m_nMediaPosition = -1;
    m_nStopPosition = -1;
    m_nPlayCommand = playNone;
    m_nLoopCommand = loopNone;
    m_nMediaFlags = 0;
    m_nPauseFrame = 0;
    const double mpf = FrameTime();
    const LONG len = GetMediaLength();
    const INT n = INT(m_KeyLines.GetSize());
    if (n == 0)
        return;
    const INT k = FindKeyIndex(nFrame);

    for (INT i = 0; i <= k; ++i) {
        const CKeyLineValues& line = m_KeyValues.Get(m_KeyLines, i);
        if (!line.bComma)
            continue;
        const INT fi = KeyFrame(i);
        if (line.bLoop) {
            m_nLoopCommand = loopOn;
            m_nMediaFlags |= mediaLooping;
            m_nLastReachedFrame = fi;
        } else if (line.bLoopStop) {
            m_nLoopCommand = loopOff;
            m_nMediaFlags &= ~DWORD(mediaLooping);
            m_nLastReachedFrame = fi;
        }
        const BOOL looping = (m_nMediaFlags & mediaLooping) != 0;
        const BOOL playing = (m_nMediaFlags & mediaPlaying) != 0;
        const BOOL paused = (m_nMediaFlags & mediaPaused) != 0;
        // bPlayText counts only while a loop is already playing; otherwise the line needs bPlay.
        BOOL play = line.bPlay || (looping && playing && line.bPlayText);
        if (play) {
            // Resuming moves the start frame on by the length of the pause, so the medium
            // continues where it stopped: play at 10, pause at 30 and play at 50 carry 20 frames
            // and give start 30. A play key met during playback leaves the start frame alone.
            INT carried = m_nPauseFrame != 0 ? m_nPauseFrame - m_nStartFrame : 0;
            if (!playing || paused)
                m_nStartFrame = ClampInt((long long)fi - carried);
            m_nMediaFlags = (m_nMediaFlags | mediaPlaying) & ~DWORD(mediaPaused);
            m_nPauseFrame = 0;
            m_nLastReachedFrame = fi;
            m_nPlayCommand = playPlay;
        } else if (line.bStop) {
            m_nPlayCommand = playStop;
            m_nMediaFlags &= ~DWORD(mediaPlaying | mediaPaused);
            m_nStartFrame = -1;
            m_nPauseFrame = 0;
            m_nStopPosition = TruncInt((double(fi) + 1.0) * mpf);
            m_nLastReachedFrame = fi;
        }
        // Tested apart from play, so a line with both starts the medium and pauses it at once. The
        // stop position counts from the start frame: start 10 and pause at 30 give 1000 ms at 50
        // ms per frame.
        if (line.bPause && m_nStartFrame >= 0) {
            m_nPlayCommand = playPause;
            m_nMediaFlags |= mediaPaused;
            m_nStopPosition = TruncInt((double(fi) - double(m_nStartFrame)) * mpf);
            m_nPauseFrame = fi;
            m_nLastReachedFrame = fi;
        }
    }

    if ((m_nMediaFlags & mediaPlaying) && !(m_nMediaFlags & mediaPaused)) {
        const long long elapsed = (long long)nFrame - m_nStartFrame;
        // L is the length in frames plus half a frame: 1000 ms at 50 ms per frame give 20.5, so
        // without a loop 20 elapsed frames still play and 21 end the medium.
        const double L = double(len) / mpf + 0.5;
        if (m_nMediaFlags & mediaLooping) {
            // A medium shorter than half a frame stays at its start.
            long long whole = TruncLong(L);
            // The loop period is the whole part of L: with a period of 20 frames, 45 elapsed
            // frames leave 5, or 250 ms.
            m_nMediaPosition = whole > 0 ? TruncInt(double(elapsed % whole) * mpf) : 0;
            m_nPlayCommand = playPlay;
            m_nLastReachedFrame = nFrame;
        } else if (double(elapsed) < L) {
            m_nMediaPosition = TruncInt(double(elapsed) * mpf);
        } else {
            // The end frame is worked out from m_nStartFrame, so the start is cleared only
            // afterwards. A medium that has run out turns into a stop at its full length.
            m_nLastReachedFrame = TruncInt(double(m_nStartFrame) + L);
            m_nMediaFlags &= ~DWORD(mediaPlaying | mediaPaused);
            m_nPlayCommand = playStop;
            m_nStartFrame = -1;
            m_nPauseFrame = 0;
            m_nMediaPosition = INT(len);
            m_nStopPosition = INT(len);
        }
    }

    // Volume and balance, stepped towards the next key's values.
    const CKeyLineValues line = m_KeyValues.Get(m_KeyLines, k);
    INT next = (n >= 3 && k < n - 1) ? k + 1 : -1;
    CKeyLineValues nextLine;
    if (next >= 0)
        nextLine = m_KeyValues.Get(m_KeyLines, next);
    long long span = next >= 0 ? (long long)KeyFrame(next) - KeyFrame(k) : 0;
    const long long elapsed = (long long)nFrame - KeyFrame(k);
    // The last member refers to m_nVolume or m_nBalance, so one loop can set both. A key without a
    // value leaves its member as it was.
    struct {
        BOOL bHas, bNextHas;
        INT nValue, nNextValue;
        INT& value;
    } levels[] = {{line.bVolume, nextLine.bVolume, line.nVolume, nextLine.nVolume, m_nVolume},
                  {line.bBalance, nextLine.bBalance, line.nBalance, nextLine.nBalance, m_nBalance}};
    for (auto& level : levels) {
        if (!level.bHas)
            continue;
        long long v = level.nValue;
        if (next >= 0 && span > 0 && level.bNextHas) {
            long long nv = level.nNextValue;
            // The step per frame is a whole number and the rest is made up at the next key: from 0
            // to -100 in 30 frames the step is -3, which gives -87 after 29 frames and -100 on the
            // key itself.
            v += ((nv - v) / span) * elapsed;
        }
        level.value = ClampInt(v);
    }
}

// Works from the keys alone and leaves the current state untouched. While the first key is in
// force the scale is 1, and a key without a scale counts as 1 here.
void CProgramData::GetScaleAt(int nFrame, double& dScaleX, double& dScaleY)
{
    dScaleX = 1.0;
    dScaleY = 1.0;
    INT n = INT(m_KeyFrames.GetSize());
    INT k = FindKeyIndex(nFrame);
    if (k == 0)
        return;
    const CKeyLineValues line = m_KeyValues.Get(m_KeyLines, k);
    if (line.bMftion) {
        dScaleX = line.dMftionX;
        dScaleY = line.dMftionY;
    }
    if (n >= 3 && k < n - 1) {
        double span = double(INT(m_KeyFrames[k + 1])) - double(INT(m_KeyFrames[k]));
        double elapsed = double(nFrame) - double(INT(m_KeyFrames[k]));
        if (span > 0 && line.bMftion) {
            const CKeyLineValues& nextLine = m_KeyValues.Get(m_KeyLines, k + 1);
            if (nextLine.bMftion) {
                dScaleX += elapsed * (nextLine.dMftionX - dScaleX) / span;
                dScaleY += elapsed * (nextLine.dMftionY - dScaleY) / span;
            }
        }
    }
}

// Compares the effect written in the keys with the current one. 100 means a match and keeps
// BuildTokens from writing it again, 2 means a difference or an incomplete effect, and -1 means
// that the search back from the key in force found none beyond the second key.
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
    // The number is read right behind the five letters of the word, sign included:
    // "EType3,ETime-500" gives 3 and -500. A missing word counts as 0 and leads to the result 2.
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

// Default values add no token: opacity 1, a view of the whole medium, no effect and no pending
// command. The texts end up in the script that WriteDB stores and ParseScript reads back, so their
// spelling is part of the stored format.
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

// Gives 1 for a new key and 0 for a replaced one. A state that belongs to another frame is rebuilt
// first and loses its unsaved changes, so callers seek to nFrame, change the state and then call
// this.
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
        // Inserting before the first later frame keeps the keys sorted: 20 goes to index 2 among
        // 0, 10 and 30. Frame and line are matched by index, so both arrays get the new entry at
        // the same place.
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

// The seek comes before the new position because it evaluates the path and would overwrite it. It
// also makes nFrame the current frame, so WriteKey keeps the position instead of seeking again.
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
    // FindKeyIndex does not ask for an exact match, so the removed key need not lie on nFrame
    // itself.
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
    // Only the head of the line changes: moving "key(10,show)" to 25 gives "key(25,show)". The
    // tail is copied out first, since old refers to the element that is overwritten. A line
    // without a comma gets just the closing bracket and line end.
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
        // The entry goes behind the last earlier one whose frame is not larger, and its frame and
        // line move together.
        INT to = 0;
        for (INT q = 0; q < j; ++q) {
            if (INT(m_KeyFrames[q]) <= f)
                to = q + 1;
        }
        m_KeyFrames.InsertAt(to, UINT(f));
        m_KeyLines.InsertAt(to, moved);
    }
    // Does the work of KeysChanged except for the count, which a move does not alter.
    if (m_pGraphicMove)
        m_pGraphicMove->SetKeys(&m_KeyFrames, &m_KeyLines);
    InvalidateFrameCache();
}

// Cleans the keys in memory before writing, even when there is no table: lines containing "temp"
// are dropped for good, and cgrposset tokens go too if the sequence does not use position keys.
// The row must already exist, since an ID that is not found adds none.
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

// Reads the points from the key lines and joins them by straight lines, whatever the path's type,
// without moving the placement. After the last key the last point holds.
void CProgramData::GetMovePointAt(INT nFrame, POINT& pt) const
{
    pt.x = 0;
    pt.y = 0;
    const INT n = INT(m_KeyLines.GetSize());
    if (n == 0)
        return;
    INT i = 0;
    while (i < n && KeyFrame(i) < nFrame)
        ++i;
    double x, y;
    if (i == n) {
        ParseMovePoint(m_KeyLines[n - 1], x, y);
    } else if (KeyFrame(i) == nFrame || i == 0) {
        // Before the first key its own point holds.
        ParseMovePoint(m_KeyLines[i], x, y);
    } else {
        double px, py;
        ParseMovePoint(m_KeyLines[i - 1], px, py);
        ParseMovePoint(m_KeyLines[i], x, y);
        // The search left key i - 1 before nFrame and key i after it, so span is above 0. Between
        // 0,0 at frame 10 and 100,40 at frame 30, frame 15 gives 25,10.
        double span = double(KeyFrame(i)) - double(KeyFrame(i - 1));
        double elapsed = double(nFrame) - double(KeyFrame(i - 1));
        x = px + (x - px) / span * elapsed;
        y = py + (y - py) / span * elapsed;
    }
    pt.x = TruncInt(x);
    pt.y = TruncInt(y);
}

// The position is the centre of the whole medium, not of the view. Taking the absolute scale keeps
// left before right when the scale is negative: 200 wide at -0.5 around x 100 reaches from 50 to
// 150.
void CProgramData::GetBoundingRect(RECT& rc)
{
    const double w = GetMediaWidth();
    const double h = GetMediaHeight();
    const double px = m_pGraphicMove ? m_pGraphicMove->GetX() : 0.0;
    const double py = m_pGraphicMove ? m_pGraphicMove->GetY() : 0.0;
    const double hw = w * std::fabs(m_dScaleX) * 0.5;
    const double hh = h * std::fabs(m_dScaleY) * 0.5;
    rc.left = TruncInt(px - hw);
    rc.top = TruncInt(py - hh);
    rc.right = TruncInt(px + hw);
    rc.bottom = TruncInt(py + hh);
}

void CProgramData::GetPosition(POINT& pt) const
{
    pt.x = m_pGraphicMove ? TruncInt(m_pGraphicMove->GetX()) : 0;
    pt.y = m_pGraphicMove ? TruncInt(m_pGraphicMove->GetY()) : 0;
}

// The point lasts until a seek evaluates the path again; WriteKey on the current frame turns it
// into a key. Without a path nothing happens.
void CProgramData::SetPosition(POINT pt)
{
    if (m_pGraphicMove)
        m_pGraphicMove->SetPosition(double(pt.x), double(pt.y));
}

INT CProgramData::GetMoveType() const
{
    return m_pGraphicMove ? m_pGraphicMove->GetType() : CGraphicMove::kLinear;
}

INT CProgramData::GetMediaFramePosition()
{
    IAMMultiMediaStream* stream = m_pSound ? m_pSound->m_pMMStream : m_pMovie ? m_pMovie->m_pMMStream : nullptr;
    if (stream == nullptr)
        return -1;
    STREAM_TIME now = 0;
    if (FAILED(stream->GetTime(&now)))
        return -1;
    // Stream time counts in units of 100 ns, so dividing by 10000 gives milliseconds: 15000000 is
    // 1500 ms, or frame 30 at 50 ms per frame.
    return TruncInt(double(now / 10000) / FrameTime());
}

BYTE CProgramData::GetFrameFlags(INT nFrame)
{
    if (m_pFrameCache == nullptr)
        m_pFrameCache = new CFrameStateCache();
    return m_pFrameCache->GetFlags(this, nFrame);
}

void CProgramData::InvalidateFrameCache()
{
    if (m_pFrameCache)
        m_pFrameCache->Invalidate();
}

// The flag reaches beyond the random path: while it is set DriveMedia plays the clips, and
// otherwise it only seeks a sound.
void CProgramData::EnableRandomMotion(BOOL bEnable)
{
    m_bRealTimePlay = bEnable ? 1 : 0;
    if (m_pGraphicMove)
        m_pGraphicMove->RestartRandom(0);
}

void CProgramData::StepRandomMotion(INT nFrameCount, const SIZE* pScreen)
{
    if (m_pGraphicMove)
        m_pGraphicMove->ResetRandomItems(nFrameCount, pScreen, this);
}

void CProgramData::GetItemRect(DRAWRECT& rc, double dScaleX, double dScaleY, INT nCopy)
{
    double px = 0.0, py = 0.0;
    if (m_pGraphicMove) {
        if (m_pGraphicMove->GetType() == CGraphicMove::kRandom) {
            // Only a random path places its copies separately; for other paths nCopy makes no
            // difference.
            m_pGraphicMove->GetItemPosition(nCopy, px, py);
            px = double(TruncInt(px));
            py = double(TruncInt(py));
        } else {
            px = m_pGraphicMove->GetX();
            py = m_pGraphicMove->GetY();
        }
    }
    const double w = GetMediaWidth();
    const double h = GetMediaHeight();
    // The view origin counts from the corner of the whole medium, so a cropped view stays where it
    // lies in the full picture: width 200, view x 50 and scale 1 around position 100 give 50 + 100
    // - 100 = 50.
    rc.x = TruncInt(m_nViewX * dScaleX + px - w * dScaleX * 0.5);
    rc.y = TruncInt(m_nViewY * dScaleY + py - h * dScaleY * 0.5);
    rc.width = TruncInt(m_nViewWidth * dScaleX);
    rc.height = TruncInt(m_nViewHeight * dScaleY);
}

// stateShown is not looked at here, so a caller that wants hidden placements left out has to test
// it. x and y shift the finished rectangle and are not scaled.
void CProgramData::Draw(CDrawSurface* pTarget, INT x, INT y, double dScale)
{
    if (pTarget == nullptr)
        return;
    const BOOL bKey = (m_nStateFlags & stateColorKey) ||
                      (m_pObject && (m_pObject->m_nFlags & CObjectData::flagBlackTransparent));
    INT copies = 1;
    if (m_pGraphicMove) {
        if (m_pGraphicMove->GetType() == CGraphicMove::kRandom) {
            if (!m_pGraphicMove->IsRunning())
                return;
            copies = m_pGraphicMove->GetRandomItemCount();
        }
        if (copies < 1)
            copies = 1;
    }
    const INT w = GetMediaWidth();
    const INT h = GetMediaHeight();
    const long long right = (long long)m_nViewX + m_nViewWidth;
    const long long bottom = (long long)m_nViewY + m_nViewHeight;
    // The view's right and bottom edges must lie inside the medium before it serves as the source
    // rectangle. A placement without a medium, whose size is -1, also ends here.
    if (bottom <= 0 || bottom > h || right <= 0 || right > w)
        return;
    const DRAWRECT source = {m_nViewX, m_nViewY, m_nViewWidth, m_nViewHeight};
    const DWORD effect = DWORD(m_nEffectType);
    const DWORD progress = DWORD(m_nEffectProgress);
    for (INT c = 0; c < copies; ++c) {
        DRAWRECT dest;
        GetItemRect(dest, dScale * m_dScaleX, dScale * m_dScaleY, c);
        dest.x += x;
        dest.y += y;
        if (m_pPicture) {
            m_pPicture->Render(pTarget, &dest, &source, bKey, 0,
                               ClampInt((long long)m_nCurrentFrame - m_nStartFrame), m_fOpacity, effect, progress);
        } else if (m_pMovie) {
            // ApplySoundKeys works out a media position only during playback, so a paused movie is
            // drawn at the position its pause key stored. A remaining -1 becomes the start of the
            // movie.
            LONG position = (m_nMediaFlags & mediaPaused) ? m_nStopPosition : m_nMediaPosition;
            if (position < 0)
                position = 0;
            m_pMovie->DrawToSurface(pTarget, &dest, &source, bKey, position, m_fOpacity, effect, progress);
        } else if (m_pClock) {
            m_pClock->RenderNow(pTarget, &dest, &source, bKey, m_fOpacity, effect, progress);
        } else if (m_pText) {
            m_pText->Render(pTarget, &dest, &source, bKey, m_pText->m_KeyColour, 0, m_fOpacity, effect, progress);
        } else if (m_pContinuousPicture) {
            INT index = m_pCgrPosValue ? m_pCgrPosValue->m_PictureIndex : 0;
            m_pContinuousPicture->Draw(pTarget, &dest, &source, bKey, m_fOpacity, index, effect, progress);
        }
    }
}

// Carries out the commands left by the last seek and clears them, so a second call without a new
// seek does not repeat them. The loop bit is set before play, so the clip starts with the right
// setting.
void CProgramData::DriveMedia()
{
    if (!m_pSound && !m_pMovie)
        return;
    if (m_bRealTimePlay || ((m_nMediaFlags & mediaPlaying) && !(m_nMediaFlags & mediaPaused))) {
        if (m_pSound)
            m_pSound->SetVolumeBalance(m_nVolume, m_nBalance);
        if (m_pMovie)
            m_pMovie->SetVolumeBalance(m_nVolume, m_nBalance);
    }
    if (m_nLoopCommand == loopOn || m_nLoopCommand == loopOff) {
        if (m_pSound)
            m_pSound->m_Flags = m_nLoopCommand == loopOn ? (m_pSound->m_Flags | 1) : (m_pSound->m_Flags & ~DWORD(1));
        if (m_pMovie)
            m_pMovie->m_Flags = m_nLoopCommand == loopOn ? (m_pMovie->m_Flags | 1) : (m_pMovie->m_Flags & ~DWORD(1));
        m_nLoopCommand = loopNone;
    }
    if (m_nPlayCommand == playPlay) {
        // Outside real-time playback a sound is only moved to its position. A movie needs no call,
        // because Draw hands it the position to show.
        if (m_bRealTimePlay) {
            if (m_pSound)
                m_pSound->Play(m_nMediaPosition, m_nVolume, m_nBalance);
            if (m_pMovie)
                m_pMovie->Play(m_nMediaPosition, m_nVolume, m_nBalance);
        } else if (m_pSound) {
            m_pSound->Seek(m_nMediaPosition);
        }
        m_nPlayCommand = playNone;
    } else if (m_nPlayCommand == playStop || m_nPlayCommand == playPause) {
        // Stop and pause are the same call for the clip; they differ only in the position that
        // ApplySoundKeys worked out.
        if (m_pSound)
            m_pSound->Stop(m_nStopPosition);
        if (m_pMovie)
            m_pMovie->Stop(m_nStopPosition, 0);
        m_nPlayCommand = playNone;
    }
}
