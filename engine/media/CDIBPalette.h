// The logical palette of an indexed CDIBitmap.
#pragma once

#include "platform/gdi/CGdiObject.h"

class CDIBitmap;

class CDIBPalette : public CPalette {
public:
    CDIBPalette() = default;
    explicit CDIBPalette(CDIBitmap* pBitmap) { Create(pBitmap); }
    ~CDIBPalette() override = default;

    // One entry per used colour of the bitmap's colour table.
    BOOL Create(CDIBitmap* pBitmap);
    // 0 after taking all 256 entries from the bitmap's table; 1 (nothing
    // changed) when the palette has fewer entries.
    int SetEntriesFromDIB(CDIBitmap* pBitmap);
    // Matches the palette to the system palette on a palette-based display;
    // 0 on other displays.
    int MakeIdentity();
    int GetNumColors() const;
};
