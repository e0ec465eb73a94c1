// A placement: one material put on the world and animated by its key
// script, a text of "key(<frame>,<tokens>)" lines joined by CRLF. The
// placement is one row of the placements table together with the script
// split into keys and the state that the keys give at the current frame.
#pragma once

#include "engine/database/CKeyLineCache.h"
#include "engine/database/CMotionHost.h"
#include "engine/media/CDrawSurface.h"
#include "platform/core/Arrays.h"
#include "platform/core/CString.h"
#include "platform/core/Types.h"

class CCgrPosValue;
class CClockSurface;
class CContinuousPicture;
class CDrawSurface;
class CFrameStateCache;
class CGraphicMove;
class CMovieClip;
class CObjectData;
class CSoundClip;
class CTextSurface;
class CWorldObjectTableSet;

class CProgramData : public CMotionHost {
public:
    // State flag bits.
    enum { stateShown = 0x1, stateColorKey = 0x2, stateSpline = 0x4 };
    // Media flag bits.
    enum { mediaPlaying = 0x1, mediaPaused = 0x2, mediaLooping = 0x4 };
    // Play and loop commands.
    enum { playNone = 0, playPlay = 3, playStop = 4, playPause = 5 };
    enum { loopNone = 0, loopOn = 1, loopOff = 2 };

    CProgramData();
    CProgramData(const CProgramData&) = delete;
    CProgramData& operator=(const CProgramData&) = delete;
    // Deletes the motion copy and the picture-position value.
    ~CProgramData();

    void SetData(DWORD nID, LPCTSTR lpszEventName, LPCTSTR lpszObjectName, LPCTSTR lpszPosition,
                 LPCTSTR lpszScript, const CByteArray& programData, CObjectData* pObject);
    // Borrows the material's media, takes a copy of its motion path bound
    // to this placement's keys and resets the state. Returns 0.
    INT AttachObject(CObjectData* pObject);
    // Takes the material's media and motion path again after the material
    // changed, without resetting the state.
    void RebindObject();
    void Copy(const CProgramData& other);

    // Replaces the keys by the lines of the script.
    void ParseScript(const CString& script);
    // Writes the current state as the key at the frame: 1 when a key was
    // inserted, 0 when the key at that frame was rewritten. A temporary key
    // carries "temp" and is never stored by WriteDB.
    INT WriteKey(INT nFrame, BOOL bTemp);
    void SetPositionKey(INT nFrame, double x, double y, BOOL bTemp);
    void RemoveKeyAt(INT nFrame);
    void MoveKey(INT nFrame, INT nNewFrame);
    // Drops the temporary keys and writes the row with the placement's ID
    // into the placements table (g_pWorldObjectTableSet, or pTable when it is
    // given). A missing row writes nothing; table errors are reported.
    void WriteDB(CWorldObjectTableSet* pTable = nullptr);

    INT FindKeyIndex(INT nFrame) const;
    INT FindExactKey(INT nFrame) const;
    const UINT* GetKeyFrames() const { return m_KeyFrames.GetData(); }
    const CString* GetKeyLines() const { return m_KeyLines.GetData(); }
    INT GetKeyCount() const { return m_nKeyCount; }

    // Back to frame 0: hidden at the origin at scale 1, media stopped. Only
    // a placement that drives its material's clips (one attached through
    // SetData or AttachObject) stops them; copies leave them alone.
    void ResetState();
    // Brings the placement to the frame; with bReset a frame before the
    // current one starts again from ResetState. Returns 0.
    INT SeekFrame(INT nFrame, INT nIgnored, BOOL bReset);
    // The evaluators of the image keys (position, scale, opacity, view,
    // effect, picture index) and of the media keys (play, loop, volume).
    void ApplyImageKeys(INT nFrame, CProgramData* pPlacement);
    void ApplySoundKeys(INT nFrame);

    // The continuous-picture index the keys give at the frame, from the
    // stored time base; nothing is stored.
    INT GetPictureIndexAt(INT nFrame);
    // The move point the keys give at the frame, in whole pixels; (0, 0)
    // without keys.
    void GetMovePointAt(INT nFrame, POINT& pt) const;
    // The medium at its scale around its position.
    void GetBoundingRect(RECT& rc);
    void GetPosition(POINT& pt) const;
    void SetPosition(POINT pt);
    INT GetMoveType() const;
    // The play position of the sound (else the movie) in frames; -1
    // without either.
    INT GetMediaFramePosition();
    LONG GetMediaLength() const;
    // Flag byte of the frame from the frame-state cache: bit 0 shown, bit 1
    // playing, bit 2 paused, bit 3 looping.
    BYTE GetFrameFlags(INT nFrame);
    // Marks the cached frame flags stale after the keys changed.
    void InvalidateFrameCache();
    void EnableRandomMotion(BOOL bEnable);
    void StepRandomMotion(INT nFrameCount, const SIZE* pScreen);

    // Draws the evaluated state onto the target with world (0, 0) at
    // (x, y) and the view's zoom.
    void Draw(CDrawSurface* pTarget, INT x, INT y, double dScale);
    // Destination of copy nCopy (a random item, else the only one) around
    // world (0, 0) at the scale.
    void GetItemRect(DRAWRECT& rc, double dScaleX, double dScaleY, INT nCopy);
    // Hands the pending play and loop commands and the volume to the clips.
    void DriveMedia();

    // CMotionHost
    void GetScaleAt(int nFrame, double& dScaleX, double& dScaleY) override;
    int GetMediaWidth() override;
    int GetMediaHeight() override;

    // -1, 2 or 100: whether the effect of the current state is the one the
    // keys already give at the current frame (100) and need not be written.
    INT CheckEffect() const;

    // Row fields.
    DWORD m_nID = 0;
    CString m_strEventName;
    CString m_strObjectName;
    CString m_strPosition;
    CString m_strScript;
    CByteArray m_ProgramData;
    CObjectData* m_pObject = nullptr;
    DWORD m_nDirty = 0;

    // Keys.
    CUIntArray m_KeyFrames;
    CStringArray m_KeyLines;
    CString m_strPendingScript;
    INT m_nKeyCount = 0;

    // State at the current frame.
    INT m_nCurrentFrame = -1;
    INT m_nRequestedFrame = 0;
    CDrawSurface* m_pPicture = nullptr;
    CGraphicMove* m_pGraphicMove = nullptr;
    double m_dScaleX = 1.0;
    double m_dScaleY = 1.0;
    INT m_nPriority = 0;
    DWORD m_nStateFlags = 0;
    float m_fOpacity = 1.0f;
    INT m_nViewX = 0;
    INT m_nViewY = 0;
    INT m_nViewWidth = 0;
    INT m_nViewHeight = 0;
    INT m_nEffectTime = 0;
    INT m_nEffectProgress = 0;
    INT m_nEffectType = 0;
    CSoundClip* m_pSound = nullptr;
    CMovieClip* m_pMovie = nullptr;
    CTextSurface* m_pText = nullptr;
    CClockSurface* m_pClock = nullptr;
    CContinuousPicture* m_pContinuousPicture = nullptr;
    CCgrPosValue* m_pCgrPosValue = nullptr;
    BYTE m_nPlayCommand = playNone;
    BYTE m_nLoopCommand = loopNone;
    DWORD m_nMediaFlags = 0;
    INT m_nStartFrame = -1;
    INT m_nMediaPosition = -1;
    INT m_nStopPosition = 0;
    INT m_nPauseFrame = 0;
    BYTE m_bRealTimePlay = 0;
    INT m_nVolume = 0;
    INT m_nBalance = 0;
    INT m_nReserved[4] = {0, 0, 0, 0};
    INT m_nLastReachedFrame = 0;
    DWORD m_nMotionCopyFlags = 0;
    CFrameStateCache* m_pFrameCache = nullptr;
    // Set when the placement owns the playback of its material's shared
    // clips; evaluation copies and cache refills never touch the clips.
    BYTE m_bDrivesMedia = 0;
    // The values evaluation reads from m_KeyLines, each line read once.
    CKeyLineCache m_KeyValues;

private:
    void TakeMedia(CObjectData* pObject);
    CDrawSurface* CurrentContinuousFrame();
    void CopyMotion(const CGraphicMove* pSource);
    void KeysChanged();
    void BuildTokens(struct CKeyTokens& tokens) const;
    INT LineLayout() const;
    INT KeyFrame(INT i) const { return INT(m_KeyFrames[i]); }
    void ResetStateQuietly(BOOL bTouchClips);
    INT PictureIndexFrom(INT nKey, INT nFrame, INT nBase, INT* pBase);
    void ShowFromEffect(INT nFrame);
    friend class CFrameStateCache;
};
