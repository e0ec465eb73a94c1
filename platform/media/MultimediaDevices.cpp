#include "platform/media/MultimediaDevices.h"

#include "platform/media/AudioOutput.h"
#include "platform/media/MediaTestHooks.h"
#include "platform/media/MidiRenderer.h"

#include <atomic>
#include <cstring>

namespace {

std::atomic<int> g_waveOverride{-1}, g_midiOverride{-1}, g_auxOverride{-1}, g_mixerOverride{-1};
std::atomic<HRESULT> g_openFailure{S_OK};

UINT Counted(const std::atomic<int>& fixed, UINT real)
{
    int v = fixed.load();
    return v >= 0 ? static_cast<UINT>(v) : real;
}

UINT OutputCount()
{
    return velmedia::CAudioOutput::Instance().OutputDeviceCount();
}

}  // namespace

namespace velmedia {
HRESULT OpenFailureHook()
{
    return g_openFailure.load();
}
}  // namespace velmedia

UINT waveOutGetNumDevs()
{
    if (g_waveOverride.load() >= 0)
        return static_cast<UINT>(g_waveOverride.load());
    return OutputCount();
}

// The synthesizer plays through the wave output with the sound font.
UINT midiOutGetNumDevs()
{
    if (g_midiOverride.load() >= 0)
        return static_cast<UINT>(g_midiOverride.load());
    return waveOutGetNumDevs() > 0 && !velmedia::FindSoundFont().empty() ? 1 : 0;
}

// One auxiliary line, the output's master volume, where there is an output.
UINT auxGetNumDevs()
{
    return Counted(g_auxOverride, OutputCount() > 0 ? 1 : 0);
}

UINT mixerGetNumDevs()
{
    return Counted(g_mixerOverride, OutputCount() > 0 ? 1 : 0);
}

MMRESULT auxGetDevCaps(UINT_PTR uDeviceID, AUXCAPS* pac, UINT cbac)
{
    if (!pac || cbac < sizeof(AUXCAPS))
        return MMSYSERR_INVALPARAM;
    if (uDeviceID >= auxGetNumDevs())
        return MMSYSERR_BADDEVICEID;
    std::memset(pac, 0, sizeof(AUXCAPS));
    pac->vDriverVersion = 0x0100;
    std::strncpy(pac->szPname, "Master Volume", MAXPNAMELEN - 1);
    pac->wTechnology = AUXCAPS_AUXIN;
    pac->dwSupport = AUXCAPS_VOLUME | AUXCAPS_LRVOLUME;
    return MMSYSERR_NOERROR;
}

MMRESULT auxGetVolume(UINT uDeviceID, DWORD* pdwVolume)
{
    if (!pdwVolume)
        return MMSYSERR_INVALPARAM;
    if (uDeviceID >= auxGetNumDevs())
        return MMSYSERR_BADDEVICEID;
    *pdwVolume = 0xFFFFFFFF;
    return MMSYSERR_NOERROR;
}

void MediaTestSetOpenFailure(HRESULT hr)
{
    g_openFailure = hr;
}

void MediaTestSetAudioDeviceFailure(HRESULT hr)
{
    velmedia::CAudioOutput::Instance().SetFailure(hr);
}

void MediaTestSetDeviceCounts(int waveOut, int midiOut, int aux, int mixer)
{
    g_waveOverride = waveOut;
    g_midiOverride = midiOut;
    g_auxOverride = aux;
    g_mixerOverride = mixer;
}

void MediaTestResetAudio()
{
    velmedia::CAudioOutput::Instance().Reset();
}

LONGLONG MediaTestFramesPlayed()
{
    return velmedia::CAudioOutput::Instance().FramesPlayed();
}

void MediaTestSetSoundFont(const char* path)
{
    velmedia::SetSoundFontOverride(path);
}
