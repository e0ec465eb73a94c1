// Multimedia streams over a filter graph: a movie or sound file opened for
// reading, its primary video stream decoded into caller memory through stream
// samples, its primary audio stream played through the audio renderer, with
// the graph's position and audio (volume and balance) interfaces.
#pragma once

#include "platform/display/DirectDraw.h"
#include "platform/media/MediaTypes.h"

struct IMediaStream;
struct IDirectDrawStreamSample;

// Interface identifiers of this layer's media objects.
inline constexpr IID IID_IGraphBuilder = {0x56A868A9, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IMediaPosition = {0x56A868B2, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IBasicAudio = {0x56A868B3, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IAMMultiMediaStream = {0x7E1E5A01, 0x3B5C, 0x4F20, {0x9A, 0x10, 0x56, 0x45, 0x4C, 0x4D, 0x00, 0x01}};
inline constexpr IID IID_IMediaStream = {0x7E1E5A01, 0x3B5C, 0x4F20, {0x9A, 0x10, 0x56, 0x45, 0x4C, 0x4D, 0x00, 0x02}};
inline constexpr IID IID_IDirectDrawMediaStream = {0x7E1E5A01, 0x3B5C, 0x4F20, {0x9A, 0x10, 0x56, 0x45, 0x4C, 0x4D, 0x00, 0x03}};
inline constexpr IID IID_IDirectDrawStreamSample = {0x7E1E5A01, 0x3B5C, 0x4F20, {0x9A, 0x10, 0x56, 0x45, 0x4C, 0x4D, 0x00, 0x04}};
inline constexpr IID IID_IAudioMediaStream = {0x7E1E5A01, 0x3B5C, 0x4F20, {0x9A, 0x10, 0x56, 0x45, 0x4C, 0x4D, 0x00, 0x05}};

// Volume in hundredths of a decibel, balance the attenuation of the other side.
#define MEDIA_VOLUME_SILENT (-10000)
#define MEDIA_VOLUME_FULL 0
#define MEDIA_BALANCE_LEFT (-10000)
#define MEDIA_BALANCE_RIGHT 10000

struct IMediaPosition : IUnknown {
    virtual HRESULT get_Duration(REFTIME* plength) = 0;
    virtual HRESULT put_CurrentPosition(REFTIME llTime) = 0;
    virtual HRESULT get_CurrentPosition(REFTIME* pllTime) = 0;
    virtual HRESULT get_StopTime(REFTIME* pllTime) = 0;
    virtual HRESULT put_StopTime(REFTIME llTime) = 0;
};

struct IBasicAudio : IUnknown {
    virtual HRESULT put_Volume(long lVolume) = 0;
    virtual HRESULT get_Volume(long* plVolume) = 0;
    virtual HRESULT put_Balance(long lBalance) = 0;
    virtual HRESULT get_Balance(long* plBalance) = 0;
};

// The graph that a multimedia stream reads through. RenderFile opens a file
// in it; QueryInterface gives its IMediaPosition and IBasicAudio.
struct IGraphBuilder : IUnknown {
    virtual HRESULT RenderFile(LPCWSTR lpcwstrFile, LPCWSTR lpcwstrPlayList) = 0;
};

struct IAMMultiMediaStream : IUnknown {
    virtual HRESULT Initialize(STREAM_TYPE StreamType, DWORD dwFlags, IGraphBuilder* pFilterGraph) = 0;
    virtual HRESULT GetFilterGraph(IGraphBuilder** ppGraphBuilder) = 0;
    // The primary audio stream of a file that is open already needs a file
    // with sound: MS_E_NOSTREAM otherwise.
    virtual HRESULT AddMediaStream(IUnknown* pStreamObject, const MSPID* PurposeId, DWORD dwFlags,
                                   IMediaStream** ppNewStream) = 0;
    // A NULL file name closes what is open.
    virtual HRESULT OpenFile(LPCWSTR pszFileName, DWORD dwFlags) = 0;
    virtual HRESULT GetMediaStream(REFMSPID idPurpose, IMediaStream** ppMediaStream) = 0;
    // S_FALSE past the last stream.
    virtual HRESULT EnumMediaStreams(long Index, IMediaStream** ppMediaStream) = 0;
    virtual HRESULT GetState(STREAM_STATE* pCurrentState) = 0;
    virtual HRESULT SetState(STREAM_STATE NewState) = 0;
    virtual HRESULT GetTime(STREAM_TIME* pCurrentTime) = 0;
    virtual HRESULT GetDuration(STREAM_TIME* pDuration) = 0;
    virtual HRESULT Seek(STREAM_TIME SeekTime) = 0;
};

struct IMediaStream : IUnknown {
    virtual HRESULT GetMultiMediaStream(IAMMultiMediaStream** ppMultiMediaStream) = 0;
    virtual HRESULT GetInformation(MSPID* pPurposeId, STREAM_TYPE* pType) = 0;
};

struct IAudioMediaStream : IMediaStream {
    // The track's own format as stored in the file.
    virtual HRESULT GetFormat(WAVEFORMATEX* pWaveFormatCurrent) = 0;
};

struct IDirectDrawMediaStream : IMediaStream {
    virtual HRESULT GetFormat(MEDIA_VIDEO_FORMAT* pCurrent) = 0;
    // The native format as a surface description: width, height and 32-bit
    // RGB. There are no palettes: *ppDirectDrawPalette becomes NULL; the
    // desired format equals the current one.
    virtual HRESULT GetFormat(DDSURFACEDESC* pDDSDCurrent, void** ppDirectDrawPalette, DDSURFACEDESC* pDDSDDesired,
                              DWORD* pdwFlags) = 0;
    // A sample that decodes into a rectangle of a surface (16-bit 565, 24 or
    // 32-bit RGB), locking the surface around each update. The sample holds a
    // reference on the surface.
    virtual HRESULT CreateSample(IDirectDrawSurface* pSurface, const RECT* pRect, DWORD dwFlags,
                                 IDirectDrawStreamSample** ppSample) = 0;
    // A sample that decodes into the rectangle (left, top, right, bottom) of
    // the target; NULL means the whole target. The target must outlive the
    // sample.
    virtual HRESULT CreateSample(IMediaFrameTarget* pTarget, const RECT* pRect, DWORD dwFlags,
                                 IDirectDrawStreamSample** ppSample) = 0;
    // The same on a fixed block of memory.
    virtual HRESULT CreateSampleOnBuffer(const MEDIA_FRAME_BUFFER* pBuffer, const RECT* pRect, DWORD dwFlags,
                                         IDirectDrawStreamSample** ppSample) = 0;
};

struct IDirectDrawStreamSample : IUnknown {
    virtual HRESULT GetMediaStream(IMediaStream** ppMediaStream) = 0;
    // Times of the frame the last update delivered.
    virtual HRESULT GetSampleTimes(STREAM_TIME* pStartTime, STREAM_TIME* pEndTime, STREAM_TIME* pCurrentTime) = 0;
    // Decodes the frame for the stream's current time into the target:
    // S_OK, MS_S_ENDOFSTREAM past the last frame, MS_E_NOTRUNNING when the
    // stream is stopped.
    virtual HRESULT Update(DWORD dwFlags, HANDLE hEvent, void* pfnAPC, DWORD_PTR dwAPCData) = 0;
    virtual HRESULT CompletionStatus(DWORD dwFlags, DWORD dwMilliseconds) = 0;
};

// In place of creating the classes of the multimedia stream and the graph.
HRESULT CreateAMMultiMediaStream(IAMMultiMediaStream** ppStream);
HRESULT CreateFilterGraph(IGraphBuilder** ppGraph);
