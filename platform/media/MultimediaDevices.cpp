/*
 * Answers the Windows multimedia device-count, auxiliary and mixer calls from the number of
 * outputs that CAudioOutput reports, plus fixed descriptions of one volume line and one speaker
 * mixer. Test values held in atomics can replace each count, and the id checks go through those
 * counts, so an override also changes which ids are accepted. Volume reads give full scale, as no
 * level is stored here. The MediaTest functions at the end set the overrides or pass through to
 * the audio output and the sound font lookup.
 */
#include "platform/media/MultimediaDevices.h"

#include "platform/media/AudioOutput.h"
#include "platform/media/MediaTestHooks.h"
#include "platform/media/MidiRenderer.h"

#include <atomic>
#include <cstring>

namespace {

// A negative value means no override. Zero is a real override and imitates a machine without that
// kind of device.
std::atomic<int> g_waveOverride{-1}, g_midiOverride{-1}, g_auxOverride{-1}, g_mixerOverride{-1};
// S_OK means that no failure is forced.
std::atomic<HRESULT> g_openFailure{S_OK};

UINT Counted(const std::atomic<int>& fixed, UINT real)
{
    // Loaded once, so the test and the returned count use the same value even if another thread
    // changes the override.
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
    // Checked first, so a forced count does not touch CAudioOutput.
    if (g_waveOverride.load() >= 0)
        return static_cast<UINT>(g_waveOverride.load());
    return OutputCount();
}

// The synthesizer plays through the wave output with the sound font.
UINT midiOutGetNumDevs()
{
    if (g_midiOverride.load() >= 0)
        return static_cast<UINT>(g_midiOverride.load());
    // Goes through waveOutGetNumDevs, so the wave override counts here too: a wave override of 0
    // with no MIDI override gives 0, even with an output and a sound font present.
    return waveOutGetNumDevs() > 0 && !velmedia::FindSoundFont().empty() ? 1 : 0;
}

// One auxiliary line, the output's master volume, where there is an output.
UINT auxGetNumDevs()
{
    // Reads OutputCount directly, so the wave override has no effect. Three outputs still give one
    // line.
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
    // Leaves wMid and wPid zero and supplies the terminator for the strncpy below, which writes at
    // most 31 of the 32 characters.
    std::memset(pac, 0, sizeof(AUXCAPS));
    pac->vDriverVersion = 0x0100;
    std::strncpy(pac->szPname, "Master Volume", MAXPNAMELEN - 1);
    pac->wTechnology = AUXCAPS_AUXIN;
    pac->dwSupport = AUXCAPS_VOLUME | AUXCAPS_LRVOLUME;
    return MMSYSERR_NOERROR;
}

// On a refused id the caller's value stays untouched; otherwise both channel words read 0xFFFF.
MMRESULT auxGetVolume(UINT uDeviceID, DWORD* pdwVolume)
{
    if (!pdwVolume)
        return MMSYSERR_INVALPARAM;
    if (uDeviceID >= auxGetNumDevs())
        return MMSYSERR_BADDEVICEID;
    *pdwVolume = 0xFFFFFFFF;
    return MMSYSERR_NOERROR;
}

// The one mixer: destination 0 is the speakers (line 0xFFFF0000) with one
// volume control (id 1), two channels at full volume.
namespace {

constexpr DWORD kSpeakerLine = 0xFFFF0000;
constexpr DWORD kVolumeControl = 1;
// An arbitrary value that is compared but not dereferenced. Every successful open returns it, so
// handles carry no state of their own.
HMIXER__* const kMixerHandle = reinterpret_cast<HMIXER__*>(static_cast<uintptr_t>(0x4D580001));

bool ValidMixer(HMIXEROBJ obj)
{
    // Either an open handle or mixer id 0.
    return mixerGetNumDevs() > 0 && (obj == static_cast<HMIXEROBJ>(kMixerHandle) || obj == nullptr);
}

// size is the whole array. One byte less is copied into the zeroed buffer, so a longer text is cut
// but still terminated: a 16-byte short name holds 15 characters.
void Name(CHAR* out, size_t size, const char* text)
{
    std::memset(out, 0, size);
    std::strncpy(out, text, size - 1);
}

}  // namespace

MMRESULT mixerOpen(LPHMIXER phmx, UINT uMxId, DWORD_PTR, DWORD_PTR, DWORD fdwOpen)
{
    if (!phmx)
        return MMSYSERR_INVALPARAM;
    *phmx = nullptr;
    // MIXER_OBJECTF_MIXER is 0, so a call with any flag set is refused. The output handle is
    // already null by then.
    if (fdwOpen != MIXER_OBJECTF_MIXER)
        return MMSYSERR_INVALPARAM;
    if (uMxId >= mixerGetNumDevs())
        return MMSYSERR_BADDEVICEID;
    *phmx = kMixerHandle;
    return MMSYSERR_NOERROR;
}

MMRESULT mixerClose(HMIXER hmx)
{
    // There is nothing to release; the handle still compares as valid afterwards.
    return hmx == kMixerHandle ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

MMRESULT mixerGetDevCaps(UINT_PTR uMxId, MIXERCAPS* pmxcaps, UINT cbmxcaps)
{
    if (!pmxcaps || cbmxcaps < sizeof(MIXERCAPS))
        return MMSYSERR_INVALPARAM;
    // The parameter carries either an index or the open handle as an integer, so the handle must
    // be let through before the range check would reject it.
    if (uMxId != reinterpret_cast<UINT_PTR>(kMixerHandle) && uMxId >= mixerGetNumDevs())
        return MMSYSERR_BADDEVICEID;
    std::memset(pmxcaps, 0, sizeof(MIXERCAPS));
    pmxcaps->vDriverVersion = 0x0100;
    Name(pmxcaps->szPname, sizeof(pmxcaps->szPname), "Audio Output Mixer");
    pmxcaps->cDestinations = 1;
    return MMSYSERR_NOERROR;
}

static void SpeakerLine(MIXERLINE* l)
{
    // dwUser belongs to the caller, so it is saved across the clearing of the structure.
    DWORD_PTR user = l->dwUser;
    std::memset(l, 0, sizeof(MIXERLINE));
    l->cbStruct = sizeof(MIXERLINE);
    l->dwLineID = kSpeakerLine;
    l->fdwLine = MIXERLINE_LINEF_ACTIVE;
    l->dwUser = user;
    l->dwComponentType = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
    l->cChannels = 2;
    l->cControls = 1;
    Name(l->szShortName, sizeof(l->szShortName), "Speakers");
    Name(l->szName, sizeof(l->szName), "Speakers");
    l->Target.dwType = MIXERLINE_TARGETTYPE_WAVEOUT;
    l->Target.vDriverVersion = 0x0100;
    Name(l->Target.szPname, sizeof(l->Target.szPname), "Audio Output");
}

MMRESULT mixerGetLineInfo(HMIXEROBJ hmxobj, MIXERLINE* pmxl, DWORD fdwInfo)
{
    if (!pmxl || pmxl->cbStruct < sizeof(MIXERLINE))
        return MMSYSERR_INVALPARAM;
    if (!ValidMixer(hmxobj))
        return MMSYSERR_INVALHANDLE;
    // The mask drops flags above the low four bits: MIXER_OBJECTF_HMIXER alone becomes 0 and
    // passes as a destination query.
    if ((fdwInfo & MIXER_GETLINEINFOF_QUERYMASK) != MIXER_GETLINEINFOF_DESTINATION)
        return MMSYSERR_NOTSUPPORTED;
    // Must be read before SpeakerLine clears the structure.
    if (pmxl->dwDestination != 0)
        return MIXERR_INVALLINE;
    SpeakerLine(pmxl);
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineControls(HMIXEROBJ hmxobj, MIXERLINECONTROLS* pmxlc, DWORD fdwControls)
{
    if (!pmxlc || pmxlc->cbStruct < sizeof(MIXERLINECONTROLS) || !pmxlc->pamxctrl ||
        pmxlc->cbmxctrl < sizeof(MIXERCONTROL) || pmxlc->cControls < 1)
        return MMSYSERR_INVALPARAM;
    if (!ValidMixer(hmxobj))
        return MMSYSERR_INVALHANDLE;
    DWORD query = fdwControls & MIXER_GETLINECONTROLSF_QUERYMASK;
    // The control id and type share storage, so the query kind decides how that value is read. A
    // lookup by id does not look at dwLineID.
    if (query == MIXER_GETLINECONTROLSF_ONEBYID) {
        if (pmxlc->dwControlID != kVolumeControl)
            return MIXERR_INVALCONTROL;
    } else {
        if (pmxlc->dwLineID != kSpeakerLine)
            return MIXERR_INVALLINE;
        if (query == MIXER_GETLINECONTROLSF_ONEBYTYPE && pmxlc->dwControlType != MIXERCONTROL_CONTROLTYPE_VOLUME)
            return MIXERR_INVALCONTROL;
        // A query for all controls must ask for exactly the line's one control; the lookups by id
        // and type accept a larger count.
        if (query == MIXER_GETLINECONTROLSF_ALL && pmxlc->cControls != 1)
            return MMSYSERR_INVALPARAM;
    }
    MIXERCONTROL* c = pmxlc->pamxctrl;
    std::memset(c, 0, sizeof(MIXERCONTROL));
    c->cbStruct = sizeof(MIXERCONTROL);
    c->dwControlID = kVolumeControl;
    c->dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    Name(c->szShortName, sizeof(c->szShortName), "Volume");
    Name(c->szName, sizeof(c->szName), "Master Volume");
    c->Bounds.dwMinimum = 0;
    c->Bounds.dwMaximum = 0xFFFF;
    // The range 0 to 0xFFFF holds 65536 distinct values, hence 0x10000.
    c->Metrics.cSteps = 0x10000;
    // Tells a caller that searched by control id which line owns the control.
    pmxlc->dwLineID = kSpeakerLine;
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetControlDetails(HMIXEROBJ hmxobj, MIXERCONTROLDETAILS* pmxcd, DWORD fdwDetails)
{
    if (!pmxcd || pmxcd->cbStruct < sizeof(MIXERCONTROLDETAILS) || !pmxcd->paDetails ||
        pmxcd->cbDetails < sizeof(MIXERCONTROLDETAILS_UNSIGNED))
        return MMSYSERR_INVALPARAM;
    if (!ValidMixer(hmxobj))
        return MMSYSERR_INVALHANDLE;
    if ((fdwDetails & MIXER_GETCONTROLDETAILSF_QUERYMASK) != MIXER_GETCONTROLDETAILSF_VALUE)
        return MMSYSERR_NOTSUPPORTED;
    if (pmxcd->dwControlID != kVolumeControl)
        return MIXERR_INVALCONTROL;
    // One value a channel, or one for all with a single channel.
    if (pmxcd->cChannels != 1 && pmxcd->cChannels != 2)
        return MMSYSERR_INVALPARAM;
    // Byte addressing, because the caller sets the stride: with cbDetails 8 the second channel's
    // value goes to byte 8, not 4.
    auto* values = static_cast<BYTE*>(pmxcd->paDetails);
    for (DWORD i = 0; i < pmxcd->cChannels; ++i)
        reinterpret_cast<MIXERCONTROLDETAILS_UNSIGNED*>(values + i * pmxcd->cbDetails)->dwValue = 0xFFFF;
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

// A negative argument restores the real count for that device.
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
