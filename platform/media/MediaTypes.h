// Times, states, flags, results and plain structures of the multimedia
// streams, filter graphs and sound devices of the layer.
#pragma once

#include "platform/core/Unknown.h"

typedef LONGLONG STREAM_TIME;  // 100-nanosecond units
typedef double REFTIME;        // seconds
typedef GUID MSPID;
typedef const MSPID& REFMSPID;
typedef UINT MMRESULT;

enum STREAM_TYPE { STREAMTYPE_READ = 0, STREAMTYPE_WRITE = 1, STREAMTYPE_TRANSFORM = 2 };
enum STREAM_STATE { STREAMSTATE_STOP = 0, STREAMSTATE_RUN = 1 };

// Initialize flags
#define AMMSF_NOGRAPHTHREAD 0x00000001
// AddMediaStream flags
#define AMMSF_ADDDEFAULTRENDERER 0x00000001
#define AMMSF_CREATEPEER 0x00000002
#define AMMSF_STOPIFNOSAMPLES 0x00000004
#define AMMSF_NOSTALL 0x00000008
// OpenFile flags
#define AMMSF_RENDERTYPEMASK 0x00000003
#define AMMSF_RENDERTOEXISTING 0x00000000
#define AMMSF_RENDERALLSTREAMS 0x00000001
#define AMMSF_NORENDER 0x00000002
#define AMMSF_NOCLOCK 0x00000004
#define AMMSF_RUN 0x00000008

// Sample update and completion flags
#define SSUPDATE_ASYNC 0x00000001
#define SSUPDATE_CONTINUOUS 0x00000002
#define COMPSTAT_NOUPDATEOK 0x00000001
#define COMPSTAT_WAIT 0x00000002
#define COMPSTAT_ABORT 0x00000004

#ifndef INFINITE
#define INFINITE 0xFFFFFFFF
#endif

// Results of the multimedia streams.
#define MS_S_PENDING ((HRESULT)0x00040001L)
#define MS_S_NOUPDATE ((HRESULT)0x00040002L)
#define MS_S_ENDOFSTREAM ((HRESULT)0x00040003L)
#define MS_E_SAMPLEALLOC ((HRESULT)0x80040401L)
#define MS_E_PURPOSEID ((HRESULT)0x80040402L)
#define MS_E_NOSTREAM ((HRESULT)0x80040403L)
#define MS_E_NOSEEKING ((HRESULT)0x80040404L)
#define MS_E_INCOMPATIBLE ((HRESULT)0x80040405L)
#define MS_E_BUSY ((HRESULT)0x80040406L)
#define MS_E_NOTINIT ((HRESULT)0x80040407L)
#define MS_E_SOURCEALREADYDEFINED ((HRESULT)0x80040408L)
#define MS_E_INVALIDSTREAMTYPE ((HRESULT)0x80040409L)
#define MS_E_NOTRUNNING ((HRESULT)0x8004040AL)
// Results of the filter graphs.
#define VFW_E_NOT_FOUND ((HRESULT)0x80040216L)
#define VFW_E_CANNOT_RENDER ((HRESULT)0x80040218L)
#define VFW_E_INVALID_FILE_FORMAT ((HRESULT)0x8004022FL)
#define VFW_E_UNKNOWN_FILE_TYPE ((HRESULT)0x80040240L)
#define VFW_E_NO_AUDIO_HARDWARE ((HRESULT)0x80040256L)
#define HRESULT_FROM_WIN32_FILE_NOT_FOUND ((HRESULT)0x80070002L)

// Results of the Windows multimedia calls.
#define MMSYSERR_NOERROR 0
#define MMSYSERR_ERROR 1
#define MMSYSERR_BADDEVICEID 2
#define MMSYSERR_INVALHANDLE 5
#define MMSYSERR_NODRIVER 6
#define MMSYSERR_NOTSUPPORTED 8
#define MMSYSERR_INVALPARAM 11

// Purpose ids of the primary streams.
inline constexpr MSPID MSPID_PrimaryVideo = {0xA35FF56A, 0x9FDA, 0x11D0, {0x8F, 0xDF, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0x9D}};
inline constexpr MSPID MSPID_PrimaryAudio = {0xA35FF56B, 0x9FDA, 0x11D0, {0x8F, 0xDF, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0x9D}};

#pragma pack(push, 2)
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
#pragma pack(pop)
#define WAVE_FORMAT_PCM 1

// Pixel layouts a decoded video frame can be written in. Rows are 'pitch'
// bytes apart, top row first; pixels are little-endian words.
enum MEDIA_PIXEL_FORMAT {
    MEDIA_PIXEL_XRGB32 = 0,  // 0x00RRGGBB per 32-bit word
    MEDIA_PIXEL_RGB24 = 1,   // bytes B, G, R
    MEDIA_PIXEL_RGB565 = 2,  // rrrrrggggggbbbbb per 16-bit word
};

// A block of pixels the video is decoded into: a surface's locked memory or
// any caller's buffer.
struct MEDIA_FRAME_BUFFER {
    void* bits;
    LONG width;
    LONG height;
    LONG pitch;
    MEDIA_PIXEL_FORMAT format;
};

// What a stream sample draws into. A surface implements it by locking
// itself; the sample locks it around every decoded frame.
struct IMediaFrameTarget {
    virtual HRESULT LockFrame(MEDIA_FRAME_BUFFER* pBuffer) = 0;
    virtual void UnlockFrame() = 0;

protected:
    virtual ~IMediaFrameTarget() = default;
};

// The native frame format of a video stream.
struct MEDIA_VIDEO_FORMAT {
    DWORD dwWidth;
    DWORD dwHeight;
    DWORD dwRGBBitCount;
};
