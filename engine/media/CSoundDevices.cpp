/*
 * Takes stock of the audio hardware through the Windows multimedia API: the constructor counts the
 * devices and looks for the speakers' volume control, and later reads reuse what it stored. The
 * search leaves a control id, a channel count and the value bounds in the members, and the
 * constructor then sizes the value buffer by that channel count. Reading opens the mixer afresh,
 * fills the buffer and closes the mixer again, so no handle is held between calls. Without a
 * usable control the buffer stays null, which makes a read return an error at once.
 */
#include "engine/media/CSoundDevices.h"

#include <cstring>
#include <vector>

CSoundDevices& CSoundDevices::Instance()
{
    static CSoundDevices devices;
    return devices;
}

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
    std::memset(&m_ControlDetails, 0, sizeof(m_ControlDetails));
    m_MixerCount = mixerGetNumDevs();
    m_WaveOutCount = waveOutGetNumDevs();
    // Without a wave output the auxiliary device is not asked, and its caps and volume keep their
    // zeros.
    if (m_WaveOutCount != 0) {
        auxGetDevCaps(0, &m_AuxCaps, sizeof(m_AuxCaps));
        auxGetVolume(0, &m_AuxVolume);
    }
    m_MidiOutCount = midiOutGetNumDevs();
    // The search has to run first, since it sets m_ChannelCount; a two-channel line then gives two
    // zeroed DWORDs.
    if (FindSpeakerVolume() && m_ChannelCount > 0)
        m_pValues = new DWORD[size_t(m_ChannelCount)]();
}

BOOL CSoundDevices::FindSpeakerVolume()
{
    HMIXER mixer = nullptr;
    if ((m_LastResult = mixerOpen(&mixer, m_MixerId, 0, 0, MIXER_OBJECTF_MIXER)) != MMSYSERR_NOERROR)
        return FALSE;
    HMIXEROBJ object = reinterpret_cast<HMIXEROBJ>(mixer);
    BOOL found = FALSE;
    MIXERCAPS caps;
    std::memset(&caps, 0, sizeof(caps));
    if ((m_LastResult = mixerGetDevCaps(m_MixerId, &caps, sizeof(caps))) == MMSYSERR_NOERROR) {
        for (DWORD d = 0; d < caps.cDestinations && !found; ++d) {
            MIXERLINE line;
            std::memset(&line, 0, sizeof(line));
            line.cbStruct = sizeof(line);
            line.dwDestination = d;
            m_LastResult = mixerGetLineInfo(object, &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_DESTINATION);
            // A failed query ends the whole search, and m_LastResult keeps its error code.
            if (m_LastResult != MMSYSERR_NOERROR)
                break;
            if (line.dwComponentType != MIXERLINE_COMPONENTTYPE_DST_SPEAKERS)
                continue;
            // Only the first speaker line is looked at.
            if (line.cControls != 0) {
                // The array must hold the count reported for the line, because the ALL query fills
                // one entry for each control.
                std::vector<MIXERCONTROL> controls(line.cControls);
                MIXERLINECONTROLS query;
                std::memset(&query, 0, sizeof(query));
                query.cbStruct = sizeof(query);
                query.dwLineID = line.dwLineID;
                query.cControls = line.cControls;
                query.cbmxctrl = sizeof(MIXERCONTROL);
                query.pamxctrl = controls.data();
                m_LastResult = mixerGetLineControls(object, &query, MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ALL);
                if (m_LastResult == MMSYSERR_NOERROR) {
                    for (const MIXERCONTROL& c : controls) {
                        if (c.dwControlType != MIXERCONTROL_CONTROLTYPE_VOLUME)
                            continue;
                        // The first volume control decides: when it is disabled, the break below
                        // still ends the loop and the function returns FALSE.
                        if (!(c.fdwControl & MIXERCONTROL_CONTROLF_DISABLED)) {
                            m_SpeakerControlId = c.dwControlID;
                            m_ChannelCount = INT(line.cChannels);
                            m_ControlMinimum = c.Bounds.dwMinimum;
                            m_ControlMaximum = c.Bounds.dwMaximum;
                            found = TRUE;
                        }
                        break;
                    }
                }
            }
            break;
        }
    }
    mixerClose(mixer);
    return found;
}

MMRESULT CSoundDevices::ReadSpeakerVolume()
{
    if (m_pValues == nullptr || m_SpeakerControlId == DWORD(-1) || m_ChannelCount <= 0)
        return MMSYSERR_ERROR;
    HMIXER mixer = nullptr;
    if ((m_LastResult = mixerOpen(&mixer, m_MixerId, 0, 0, MIXER_OBJECTF_MIXER)) != MMSYSERR_NOERROR)
        return m_LastResult;
    std::memset(&m_ControlDetails, 0, sizeof(m_ControlDetails));
    m_ControlDetails.cbStruct = sizeof(m_ControlDetails);
    m_ControlDetails.dwControlID = m_SpeakerControlId;
    m_ControlDetails.cChannels = DWORD(m_ChannelCount);
    // Size of one channel's value: with two channels the call writes 2 x 4 = 8 bytes, which is
    // what m_pValues holds.
    m_ControlDetails.cbDetails = sizeof(MIXERCONTROLDETAILS_UNSIGNED);
    m_ControlDetails.paDetails = m_pValues;
    m_LastResult = mixerGetControlDetails(reinterpret_cast<HMIXEROBJ>(mixer), &m_ControlDetails,
                                          MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_VALUE);
    mixerClose(mixer);
    return m_LastResult;
}

CSoundDevices::~CSoundDevices()
{
    delete[] m_pValues;
    m_pValues = nullptr;
}
