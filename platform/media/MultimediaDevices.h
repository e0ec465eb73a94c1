// Device counts and the auxiliary and mixer devices of the Windows multimedia
// calls. A mixer exists when the machine has an audio output; it has one
// destination, the speakers, with a two-channel volume control.
#pragma once

#include "platform/media/MediaTypes.h"

// Includes the terminator, so a name has at most 31 characters.
#define MAXPNAMELEN 32
typedef UINT MMVERSION;

// auxGetDevCaps needs a buffer of at least this size and overwrites the whole structure.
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
// Signals separate left and right levels, matching the two words that auxGetVolume returns.
#define AUXCAPS_LRVOLUME 0x0002

UINT waveOutGetNumDevs();
UINT midiOutGetNumDevs();
UINT auxGetNumDevs();
UINT mixerGetNumDevs();
MMRESULT auxGetDevCaps(UINT_PTR uDeviceID, AUXCAPS* pac, UINT cbac);
// Low word the left volume, high word the right, 0xFFFF full.
MMRESULT auxGetVolume(UINT uDeviceID, DWORD* pdwVolume);

// The mixer.
struct HMIXER__;
typedef HMIXER__* HMIXER;
typedef HMIXER* LPHMIXER;
// Holds an open HMIXER or a mixer number cast to a handle, so null stands for mixer 0.
typedef HANDLE HMIXEROBJ;

#define MIXER_SHORT_NAME_CHARS 16
#define MIXER_LONG_NAME_CHARS 64
// Mixer errors count up from here: MIXERR_INVALCONTROL is 1025.
#define MIXERR_BASE 1024
#define MIXERR_INVALLINE (MIXERR_BASE + 0)
#define MIXERR_INVALCONTROL (MIXERR_BASE + 1)
#define MIXERR_INVALVALUE (MIXERR_BASE + 2)

#define MIXER_OBJECTF_MIXER 0x00000000L
// Lies outside the query masks, so the line and control queries ignore it, while mixerOpen refuses
// it.
#define MIXER_OBJECTF_HMIXER 0x80000000L
#define MIXER_GETLINEINFOF_DESTINATION 0x00000000L
#define MIXER_GETLINEINFOF_QUERYMASK 0x0000000FL
#define MIXER_GETLINECONTROLSF_ALL 0x00000000L
#define MIXER_GETLINECONTROLSF_ONEBYID 0x00000001L
#define MIXER_GETLINECONTROLSF_ONEBYTYPE 0x00000002L
#define MIXER_GETLINECONTROLSF_QUERYMASK 0x0000000FL
#define MIXER_GETCONTROLDETAILSF_VALUE 0x00000000L
#define MIXER_GETCONTROLDETAILSF_QUERYMASK 0x0000000FL

#define MIXERLINE_LINEF_ACTIVE 0x00000001L
#define MIXERLINE_COMPONENTTYPE_DST_SPEAKERS 0x00000004L
#define MIXERLINE_TARGETTYPE_WAVEOUT 1
#define MIXERCONTROL_CONTROLF_UNIFORM 0x00000001L
#define MIXERCONTROL_CONTROLF_DISABLED 0x80000000L
#define MIXERCONTROL_CONTROLTYPE_VOLUME 0x50030001L

struct MIXERCAPS {
    WORD wMid;
    WORD wPid;
    MMVERSION vDriverVersion;
    CHAR szPname[MAXPNAMELEN];
    DWORD fdwSupport;
    DWORD cDestinations;
};

// The caller sets cbStruct and dwDestination before mixerGetLineInfo. The call rewrites everything
// except dwUser, which it preserves.
struct MIXERLINE {
    DWORD cbStruct;
    DWORD dwDestination;
    DWORD dwSource;
    DWORD dwLineID;
    DWORD fdwLine;
    DWORD_PTR dwUser;
    DWORD dwComponentType;
    DWORD cChannels;
    DWORD cConnections;
    DWORD cControls;
    CHAR szShortName[MIXER_SHORT_NAME_CHARS];
    CHAR szName[MIXER_LONG_NAME_CHARS];
    struct {
        DWORD dwType;
        DWORD dwDeviceID;
        WORD wMid;
        WORD wPid;
        MMVERSION vDriverVersion;
        CHAR szPname[MAXPNAMELEN];
    } Target;
};

struct MIXERCONTROL {
    DWORD cbStruct;
    DWORD dwControlID;
    DWORD dwControlType;
    DWORD fdwControl;
    DWORD cMultipleItems;
    CHAR szShortName[MIXER_SHORT_NAME_CHARS];
    CHAR szName[MIXER_LONG_NAME_CHARS];
    // The volume control fills the unsigned view, 0 to 0xFFFF. The six reserved words fix the
    // union at 24 bytes whichever view is used.
    union {
        struct {
            LONG lMinimum;
            LONG lMaximum;
        };
        struct {
            DWORD dwMinimum;
            DWORD dwMaximum;
        };
        DWORD dwReserved[6];
    } Bounds;
    union {
        DWORD cSteps;
        DWORD cbCustomData;
        DWORD dwReserved[6];
    } Metrics;
};

// The caller owns the pamxctrl array and must set cbStruct, cControls and cbmxctrl before the
// query; one element is written.
struct MIXERLINECONTROLS {
    DWORD cbStruct;
    DWORD dwLineID;
    // Set dwControlID for a ONEBYID query or dwControlType for ONEBYTYPE. Writing one overwrites
    // the other, and an ALL query reads neither.
    union {
        DWORD dwControlID;
        DWORD dwControlType;
    };
    DWORD cControls;
    DWORD cbmxctrl;
    MIXERCONTROL* pamxctrl;
};

// paDetails must have room for cChannels blocks of cbDetails bytes: two channels of 4 bytes need
// 8. cbStruct is checked before anything is written.
struct MIXERCONTROLDETAILS {
    DWORD cbStruct;
    DWORD dwControlID;
    DWORD cChannels;
    // mixerGetControlDetails reads neither member.
    union {
        void* hwndOwner;
        DWORD cMultipleItems;
    };
    DWORD cbDetails;
    LPVOID paDetails;
};

struct MIXERCONTROLDETAILS_UNSIGNED {
    DWORD dwValue;
};

// The callback arguments are ignored. The handle it gives, or a null one, is what the line and
// control queries accept.
MMRESULT mixerOpen(LPHMIXER phmx, UINT uMxId, DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen);
MMRESULT mixerClose(HMIXER hmx);
MMRESULT mixerGetDevCaps(UINT_PTR uMxId, MIXERCAPS* pmxcaps, UINT cbmxcaps);
MMRESULT mixerGetLineInfo(HMIXEROBJ hmxobj, MIXERLINE* pmxl, DWORD fdwInfo);
MMRESULT mixerGetLineControls(HMIXEROBJ hmxobj, MIXERLINECONTROLS* pmxlc, DWORD fdwControls);
MMRESULT mixerGetControlDetails(HMIXEROBJ hmxobj, MIXERCONTROLDETAILS* pmxcd, DWORD fdwDetails);
