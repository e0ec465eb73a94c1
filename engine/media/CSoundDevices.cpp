#include "engine/media/CSoundDevices.h"

#include <cstring>

CSoundDevices g_SoundDevices;

CSoundDevices::CSoundDevices()
    : m_LastResult(MMSYSERR_NOERROR),
      m_WaveOutCount(0),
      m_MidiOutCount(0),
      m_AuxVolume(0),
      m_MixerId(0),
      m_MixerCount(0),
      m_SpeakerControlId(DWORD(-1)),
      m_ChannelCount(-1),
      m_pValues(nullptr),
      m_ControlMinimum(0),
      m_ControlMaximum(0)
{
    std::memset(&m_AuxCaps, 0, sizeof(m_AuxCaps));
    m_MixerCount = mixerGetNumDevs();
    m_WaveOutCount = waveOutGetNumDevs();
    if (m_WaveOutCount != 0) {
        auxGetDevCaps(0, &m_AuxCaps, sizeof(m_AuxCaps));
        auxGetVolume(0, &m_AuxVolume);
    }
    m_MidiOutCount = midiOutGetNumDevs();
}

CSoundDevices::~CSoundDevices()
{
    delete[] m_pValues;
    m_pValues = nullptr;
}
