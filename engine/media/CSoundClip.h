// A sound medium (WAV, MP3, AIF or MIDI): a private temporary copy played as
// a multimedia stream through the default audio renderer, with volume,
// balance, looping and positions in milliseconds.
#pragma once

#include "platform/core/CObject.h"
#include "platform/core/CString.h"
#include "platform/media/MultiMediaStream.h"

// 1 for ".wav", ".mp3", ".aif" and ".mid" (with or without the dot, any
// case); 0 for anything else.
INT IsSoundFile(LPCTSTR lpszExtension);

class CSoundClip : public CObject {
public:
    CSoundClip();
    explicit CSoundClip(LPCTSTR lpszPath);
    CSoundClip(const void* pBytes, DWORD nLength);
    CSoundClip(INT nIgnored1, INT nIgnored2);
    ~CSoundClip() override;

    INT LoadFile(LPCTSTR lpszPath);
    INT LoadMemory(const void* pBytes, DWORD nLength);
    void Close();

    INT Play(LONG nPosition, LONG nVolume, LONG nBalance);
    INT PlayFromStart();
    LONG Seek(LONG nPosition);
    INT Stop(LONG nPosition);
    void SetVolumeBalance(LONG nVolume, LONG nBalance);

    BOOL IsRunning();

    // Milliseconds; at least 1 while loaded, 0 when empty.
    LONG m_Length;
    LONG m_CurrentPosition;
    CString* m_pTempPath;
    DWORD m_Flags;
    LONG m_Volume;
    LONG m_Balance;
    INT m_Status;
    IAMMultiMediaStream* m_pMMStream;
    IBasicAudio* m_pAudio;
    BYTE m_bPlaying;
    LONG m_LastRequestedPosition;

private:
    // Picks the temporary name for a medium that begins with the header
    // bytes: 0, 9 (MIDI without a MIDI output) or 15 (no name).
    INT PrepareTempPath(const BYTE* pHeader, DWORD nHeader);
    BOOL OpenStream(LPCTSTR lpszPath);

    // The empty file that reserved the temporary name, when the copy has a
    // name of its own.
    CString m_ReservedName;
};
