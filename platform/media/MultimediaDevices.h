// Device counts and the auxiliary and mixer devices of the Windows multimedia
// calls. A mixer exists when the machine has an audio output.
#pragma once

#include "platform/media/MediaTypes.h"

#define MAXPNAMELEN 32
typedef UINT MMVERSION;

struct AUXCAPS {
    WORD wMid;
    WORD wPid;
    MMVERSION vDriverVersion;
    CHAR szPname[MAXPNAMELEN];
    WORD wTechnology;
    WORD wReserved1;
    DWORD dwSupport;
};
#define AUXCAPS_CDAUDIO 1
#define AUXCAPS_AUXIN 2
#define AUXCAPS_VOLUME 0x0001
#define AUXCAPS_LRVOLUME 0x0002

UINT waveOutGetNumDevs();
UINT midiOutGetNumDevs();
UINT auxGetNumDevs();
UINT mixerGetNumDevs();
MMRESULT auxGetDevCaps(UINT_PTR uDeviceID, AUXCAPS* pac, UINT cbac);
// Low word the left volume, high word the right, 0xFFFF full.
MMRESULT auxGetVolume(UINT uDeviceID, DWORD* pdwVolume);
