// A numbered picture sequence (a flip book): one drawable surface per
// picture, in the order of the numbers in the file names, loaded from a
// folder of picture files or rebuilt from a "CONG" blob, with the two
// settings that tell a placement how to step through it.
//
// CONG blob, little-endian: "CONG", u32 count, then per entry a u32 length L
// and L bytes. An entry is a whole picture file, or a BMP file packed as the
// marker "圧縮CO", its u32 length and its zlib stream. An entry of length 0
// stands for a picture the writer could not read.
#pragma once

#include "engine/media/CDrawSurface.h"
#include "platform/core/Arrays.h"
#include "platform/core/CString.h"
#include "platform/core/Types.h"

class CMemBlock;

typedef CArray<CMemBlock*, CMemBlock*> CMemBlockArray;

class CContinuousPicture : public CArray<CDrawSurface*, CDrawSurface*> {
public:
    enum : INT {
        kBadMagic = 1,     // ReadBlob: not a CONG blob
        kNoPicture = 5     // LoadFolder: no picture loaded
    };

    CContinuousPicture();
    ~CContinuousPicture() override;

    // Deletes every frame and undecoded entry, forgets the names and the
    // source, and puts the settings back to their defaults.
    void Clear();
    // 1 when the source paths, the key-position flags, the intervals, the
    // black-transparent flags or the sub-folder settings differ, else 0.
    INT IsDifferent(const CContinuousPicture* pOther) const;
    // Replaces this set by a copy of the other (its frames decoded first).
    void Copy(CContinuousPicture* pOther);

    // Loads the pictures that match lpszSource (folder plus search pattern),
    // from the sub-folders too when m_SubFolders is set. 0, or kNoPicture.
    INT LoadFolder(void* pIgnored, LPCTSTR lpszSource, BYTE bBlackTransparent, BYTE bKeyPosition, INT nInterval,
                   DWORD nBitsPerPixel);
    // Rebuilds the frames from a CONG blob, never reading past nLength. 0, or
    // kBadMagic.
    INT ReadBlob(void* pIgnored, const BYTE* pBlob, DWORD nLength, BYTE bBlackTransparent, BYTE bKeyPosition,
                 INT nInterval);
    // Packs the source file of every frame into the block as a CONG blob and
    // returns its bytes (the block's size is the blob's length), or null when
    // there is no frame or no memory.
    BYTE* WriteBlob(CMemBlock* pBlock);

    // The frame at the index, decoding it from its entry when needed; an
    // entry that does not decode becomes a 1 x 1 black frame. Null for an
    // index outside the sequence.
    CDrawSurface* DecodeFrame(INT nIndex);
    // The frame; frame 0 for an index out of range; null without frames.
    CDrawSurface* GetFrame(INT nIndex);
    // The frame's size, 1 without a frame.
    DWORD GetFrameWidth(INT nIndex);
    DWORD GetFrameHeight(INT nIndex);

    // Renders the frame (frame 0 for an index out of range) with key colour
    // 0 and remembers the index drawn; nothing without frames.
    void Draw(CDrawSurface* pTarget, const DRAWRECT* pDest, const DRAWRECT* pSource, BOOL bUseKey, FLOAT fOpacity,
              INT nIndex, DWORD nEffectFlags, DWORD nProgress);

    // Reads "ContinueGraphics(flag,interval)," from a material's other data;
    // a text without the tag changes nothing.
    void ParseSettings(LPCTSTR lpszOtherData);
    // out := "ContinueGraphics(flag,interval),"; returns out.
    CString& FormatSettings(CString& out) const;

    CStringArray m_Names;          // source file of each frame (folder loads)
    CString m_Source;              // folder plus search pattern
    CMemBlockArray* m_pEntries;    // undecoded blob entries, or null
    BYTE m_KeyPositionFlag;        // "cgrposset" keys choose the reference time
    INT m_Interval;                // milliseconds each picture shows
    BYTE m_BlackTransparent;
    INT m_CurrentIndex;            // the frame drawn last
    BYTE m_SubFolders;             // scan the sub-folders too

private:
    void FreeFrames();
    void FreeEntries();
};

// The scan lists of the folder loads: the folders to search and the picture
// files found, emptied at the start and the end of each load.
extern CStringArray g_ContinuousFolderList;
extern CStringArray g_ContinuousFileList;
