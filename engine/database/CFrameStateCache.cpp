/*
 * Looks a frame's flags up in a byte buffer and rebuilds the whole buffer when the frame is not
 * covered. The buffer is allocated on the first request; a window start of -1 makes the next
 * lookup refill it.
 */
#include "engine/database/CFrameStateCache.h"

#include "engine/database/CProgramData.h"

#include <climits>
#include <cstdlib>
#include <cstring>

// The window spans 250 to 750 frames.
CFrameStateCache::CFrameStateCache() : m_nWindowSize(std::rand() % 501 + 250) {}

BYTE CFrameStateCache::GetFlags(CProgramData* pPlacement, INT nFrame)
{
    // The timeline has no cells before frame 0.
    if (pPlacement == nullptr || nFrame < 0)
        return 0;
    if (m_pBytes == nullptr) {
        DWORD size = Resize(DWORD(m_nWindowSize), kindGlobal);
        if (size == 0 || GetData() == nullptr)
            return 0;
        m_nWindowSize = INT(size);
        m_pBytes = GetData();
        std::memset(m_pBytes, 0, size_t(size));
        m_nWindowStart = -1;
    }
    if (m_nWindowStart == -1 || nFrame < m_nWindowStart ||
        (long long)nFrame >= (long long)m_nWindowStart + m_nWindowSize) {
        // The window is centred on the frame: frame 1000 with 400 frames covers 800 to 1199. The
        // two limits keep every evaluated frame between 0 and INT_MAX.
        INT start = nFrame - m_nWindowSize / 2;
        if (start < 0)
            start = 0;
        if ((long long)start + m_nWindowSize - 1 > (long long)INT_MAX)
            start = INT_MAX - m_nWindowSize + 1;
        // The refill evaluates without driving the material's clips: they
        // may be playing for the real scene at this moment.
        BYTE drives = pPlacement->m_bDrivesMedia;
        pPlacement->m_bDrivesMedia = 0;
        for (INT i = 0; i < m_nWindowSize; ++i) {
            pPlacement->SeekFrame(start + i, 0, TRUE);
            BYTE flags = BYTE(pPlacement->m_nStateFlags & CProgramData::stateShown);
            // Media flags of 5 move up to 10, and a shown placement makes the byte 11.
            flags |= BYTE((pPlacement->m_nMediaFlags & 0x7) << 1);
            m_pBytes[i] = flags;
        }
        pPlacement->m_bDrivesMedia = drives;
        m_nWindowStart = start;
    }
    return m_pBytes[nFrame - m_nWindowStart];
}
