// Helpers that the movie and sound clips share: extension tables, media
// lengths, stream times, releasing interfaces and the wide form of a path for
// the streams.
#pragma once

#include "platform/core/Types.h"
#include "platform/media/MediaTypes.h"
#include "platform/media/MultiMediaStream.h"

#include <string>

// Stream times are in 100-nanosecond units.
constexpr STREAM_TIME kStreamUnitsPerMs = 10000;

// Releases an interface pointer when it holds one and clears it.
template <class T>
void ReleaseInterface(T*& p)
{
    if (p != nullptr) {
        p->Release();
        p = nullptr;
    }
}

// TRUE when there is a stream and it runs.
BOOL IsStreamRunning(IAMMultiMediaStream* pStream);

// A looping clip asked to play while its stream runs: once the stream time
// has reached the clip's length (ms), the stream is sent back to nPosition.
void RewindStreamAtEnd(IAMMultiMediaStream* pStream, LONG nLength, LONG nPosition);

// 1-based index of the extension (with or without its dot, any case) in a
// table of dotted lower-case extensions; 0 when absent, empty or 260 bytes
// or longer.
INT MatchMediaExtension(LPCTSTR lpszExtension, const char* const* table, INT count);

// Milliseconds of a stop time in seconds, truncated, and never below 1.
LONG MediaLengthFromStopTime(REFTIME stop);

// UTF-16 form of a code-page-932 path; empty when it cannot be converted.
std::u16string WidePath(LPCTSTR lpszPath);
