// The machine's sound devices, counted once when the program starts. The
// mixer count says whether sound is available at all; without a MIDI output
// no MIDI sound is loaded.
#pragma once

#include "platform/media/MultimediaDevices.h"

class CSoundDevices {
public:
    CSoundDevices();
    virtual ~CSoundDevices();

    CSoundDevices(const CSoundDevices&) = delete;
    CSoundDevices& operator=(const CSoundDevices&) = delete;

    MMRESULT m_LastResult;
    UINT m_WaveOutCount;
    UINT m_MidiOutCount;
    AUXCAPS m_AuxCaps;
    DWORD m_AuxVolume;
    UINT m_MixerId;
    UINT m_MixerCount;
    DWORD m_SpeakerControlId;
    INT m_ChannelCount;
    DWORD* m_pValues;
    DWORD m_ControlMinimum;
    DWORD m_ControlMaximum;
};

extern CSoundDevices g_SoundDevices;
