#include "engine/media/MediaStreamUtil.h"

#include "platform/core/CString.h"
#include "platform/imaging/WideChar.h"

#include <limits>
#include <cmath>
#include <cstring>
#include <vector>

BOOL IsStreamRunning(IAMMultiMediaStream* pStream)
{
    STREAM_STATE state = STREAMSTATE_STOP;
    return pStream != nullptr && SUCCEEDED(pStream->GetState(&state)) && state == STREAMSTATE_RUN;
}

void RewindStreamAtEnd(IAMMultiMediaStream* pStream, LONG nLength, LONG nPosition)
{
    STREAM_TIME now = 0;
    if (SUCCEEDED(pStream->GetTime(&now)) && now / kStreamUnitsPerMs >= nLength)
        pStream->Seek(STREAM_TIME(nPosition) * kStreamUnitsPerMs);
}

// An extension with or without its dot, compared in lower case against a
// table of dotted extensions.
INT MatchMediaExtension(LPCTSTR lpszExtension, const char* const* table, INT count)
{
    if (lpszExtension == nullptr)
        return 0;
    size_t n = std::strlen(lpszExtension);
    if (n == 0 || n >= MAX_PATH)
        return 0;
    CString ext(lpszExtension);
    ext.MakeLower();
    bool dotted = ext[0] == '.';
    for (INT i = 0; i < count; ++i) {
        const char* entry = dotted ? table[i] : table[i] + 1;
        if (std::strcmp(ext, entry) == 0)
            return i + 1;
    }
    return 0;
}

// Milliseconds of a stop time in seconds, truncated. An open medium is never
// shorter than 1 ms, so that positions below its length exist.
LONG MediaLengthFromStopTime(REFTIME stop)
{
    if (!(stop > 0.0))
        return 1;
    double ms = std::trunc(stop * 1000.0);
    constexpr LONG kLongest = std::numeric_limits<LONG>::max();
    if (ms >= double(kLongest))
        return kLongest;
    return ms < 1.0 ? 1 : LONG(ms);
}

// Wide form of a code-page-932 path for the stream; empty on failure.
std::u16string WidePath(LPCTSTR lpszPath)
{
    int n = MultiByteToWideChar(CP_ACP, 0, lpszPath, -1, nullptr, 0);
    if (n <= 0)
        return std::u16string();
    std::vector<WCHAR> buffer(size_t(n) + 1, 0);
    if (MultiByteToWideChar(CP_ACP, 0, lpszPath, -1, buffer.data(), n) <= 0)
        return std::u16string();
    return std::u16string(buffer.data());
}

