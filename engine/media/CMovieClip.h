// A movie medium: a private temporary copy of a movie file opened as a
// multimedia stream, decoded frame by frame into a drawable surface, with the
// sound played through the default audio renderer when the machine has a
// mixer. Stepping draws seek to one frame silently; a playing stream is
// followed by each draw.
#pragma once

#include "engine/media/CDrawSurface.h"
#include "platform/core/CObject.h"
#include "platform/core/CString.h"
#include "platform/gdi/Gdi.h"
#include "platform/media/MultiMediaStream.h"

class CDC;

// 1 to 6 for ".avi", ".asf", ".mpg", ".mpeg", ".mov", ".qt" (with or without
// the dot, any case); 0 for anything else.
INT IsMovieFile(LPCTSTR lpszExtension);

class CMovieClip : public CObject {
public:
    explicit CMovieClip(void* pOwner = nullptr);
    CMovieClip(LPCTSTR lpszPath, void* pOwner);
    CMovieClip(const void* pBytes, DWORD nLength, void* pOwner);
    ~CMovieClip() override;

    INT OpenFile(LPCTSTR lpszPath);
    INT OpenData(const void* pBytes, DWORD nLength);
    INT OpenStream(LPCTSTR lpszPath);
    void Close();
    // Closes this clip and opens the other clip's temporary copy as a file.
    INT Reopen(const CMovieClip& other);

    HRESULT UpdateFrame();
    DWORD GetWidth();
    DWORD GetHeight();
    LONG GetCurrentPosition() const { return m_CurrentPosition; }

    INT DrawToSurface(CDrawSurface* pTarget, const DRAWRECT* pDest, const DRAWRECT* pSource, BOOL bUseKey,
                      LONG nPosition, FLOAT fOpacity, DWORD nEffectFlags, DWORD nProgress);
    INT DrawToDC(CDC* pDC, const DRAWRECT* pDest, LONG nPosition);

    INT Play(LONG nPosition, LONG nVolume, LONG nBalance);
    INT PlayFromStart();
    HRESULT Seek(LONG nPosition);
    INT Stop(LONG nPosition, INT nIgnored);
    void SetVolumeBalance(LONG nVolume, LONG nBalance);

    BOOL IsRunning();

    void* m_pOwner;
    INT m_Status;
    CString* m_pTempPath;
    BITMAPINFOHEADER* m_pFrameFormat;
    IAMMultiMediaStream* m_pMMStream;
    IMediaStream* m_pVideoStream;
    IDirectDrawMediaStream* m_pDDStream;
    CDrawSurface* m_pFrameSurface;
    IDirectDrawStreamSample* m_pSample;
    IBasicAudio* m_pAudio;
    LONG m_Volume;
    LONG m_Balance;
    // Milliseconds; at least 1 while the clip is open, 0 when closed.
    LONG m_Length;
    LONG m_CurrentPosition;
    INT m_ExtensionIndex;
    DWORD m_Flags;

private:
    void Reset();
    INT FailStream();
    // Brings the frame of position p (already clamped) into the frame surface.
    void StepTo(LONG p);

    // The empty file that reserved the temporary name, when the copy has a
    // name of its own.
    CString m_ReservedName;
};
