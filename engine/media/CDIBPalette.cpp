// The logical palette of an indexed DIB.
#include "engine/media/CDIBPalette.h"
#include "engine/media/CDIBitmap.h"

#include "platform/gdi/CDC.h"

#include <vector>

// Converts between the colour table of a DIB and a GDI logical palette. Create builds one entry
// per used colour, 256 at most, and gives no palette when biClrUsed is 0. SetEntriesFromDIB later
// overwrites a full palette in place, while MakeIdentity replaces the entries by those the display
// really holds, so that an index may then name another colour than the DIB's table does.
BOOL CDIBPalette::Create(CDIBitmap* pBitmap)
{
    if (!pBitmap || !pBitmap->m_pInfo)
        return FALSE;
    DWORD used = pBitmap->m_pInfo->bmiHeader.biClrUsed;
    if (used == 0)
        return FALSE;
    if (used > 256)
        used = 256;
    std::vector<BYTE> mem(sizeof(LOGPALETTE) + used * sizeof(PALETTEENTRY));
    LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(mem.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = static_cast<WORD>(used);
    for (DWORD i = 0; i < used; ++i) {
        const RGBQUAD& q = pBitmap->m_pInfo->bmiColors[i];
        lp->palPalEntry[i] = PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
    }
    return CreatePalette(lp);
}

int CDIBPalette::SetEntriesFromDIB(CDIBitmap* pBitmap)
{
    if (!pBitmap || !pBitmap->m_pInfo || GetNumColors() < 256)
        return 1;
    PALETTEENTRY entries[256];
    for (int i = 0; i < 256; ++i) {
        const RGBQUAD& q = pBitmap->m_pInfo->bmiColors[i];
        entries[i] = PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
    }
    SetPaletteEntries(0, 256, entries);
    return 0;
}

int CDIBPalette::MakeIdentity()
{
    CDC dc;
    if (!dc.CreateCompatibleDC(nullptr) || !m_hObject)
        return 0;
    int caps = dc.GetDeviceCaps(RASTERCAPS);
    int size = dc.GetDeviceCaps(SIZEPALETTE);
    if (!(caps & RC_PALETTE) || size < 0 || size > 256)
        return 0;
    // The system palette is read back only after this palette has been realized, because realizing
    // is what puts its colours there.
    SetSystemPaletteUse(dc.m_hDC, SYSPAL_NOSTATIC);
    SetSystemPaletteUse(dc.m_hDC, SYSPAL_STATIC);
    CPalette* old = dc.SelectPalette(this, FALSE);
    dc.RealizePalette();
    if (old)
        dc.SelectPalette(old, FALSE);
    if (size == 0)
        return 1;
    PALETTEENTRY entries[256] = {};
    GetSystemPaletteEntries(dc.m_hDC, 0, static_cast<UINT>(size), entries);
    // NUMRESERVED counts both ends together. With 256 entries and 20 reserved, 0 to 9 and 246 to
    // 255 get no flag, and 10 to 245 get PC_NOCOLLAPSE.
    int reserved = dc.GetDeviceCaps(NUMRESERVED) / 2;
    for (int i = 0; i < size; ++i)
        entries[i].peFlags = (i < reserved || i >= size - reserved) ? 0 : PC_NOCOLLAPSE;
    ResizePalette(static_cast<UINT>(size));
    SetPaletteEntries(0, static_cast<UINT>(size), entries);
    return 1;
}

int CDIBPalette::GetNumColors() const
{
    // For a palette GetObject writes just a WORD with the entry count.
    WORD n = 0;
    if (!m_hObject || !GetObject(sizeof n, &n))
        return 0;
    return n;
}
