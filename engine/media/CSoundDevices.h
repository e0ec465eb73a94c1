// The machine's sound devices, counted once, when a program first asks. The
// mixer count says whether sound is available at all; without a MIDI output
// no MIDI sound is loaded.
#pragma once

#include "platform/media/MultimediaDevices.h"

class CSoundDevices {
public:
    CSoundDevices();
    virtual ~CSoundDevices();

    // The one object of the process, made (and the devices counted) on the
    // first call: counting opens the audio subsystem, which a program that
    // never plays a sound should not pay for at start.
    static CSoundDevices& Instance();

    CSoundDevices(const CSoundDevices&) = delete;
    CSoundDevices& operator=(const CSoundDevices&) = delete;

    // Reads the speaker volume control's current values into m_pValues.
    // MMSYSERR_NOERROR, or MMSYSERR_ERROR when no control was found.
    MMRESULT ReadSpeakerVolume();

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
    MIXERCONTROLDETAILS m_ControlDetails;
    DWORD m_ControlMinimum;
    DWORD m_ControlMaximum;

private:
    // The speakers' volume control on mixer 0; FALSE when there is none.
    BOOL FindSpeakerVolume();
};

#define g_SoundDevices (CSoundDevices::Instance())
