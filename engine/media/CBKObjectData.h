// The world's background: the one layer drawn behind every placement. It is
// a plain colour, a picture, a movie or another screen saver, kept in one
// reserved row of the materials table and composed into a surface of the
// project's size.
//
// Row data (little-endian):
//   colour kind:    the COLORREF (4 bytes);
//   path form:      0, the path with its NUL, the placement byte, the colour;
//   embedded form:  1, u32 L, the L bytes of the medium file, the placement
//                   byte, the colour, one spare byte.
// A reader takes any form byte but 0 as the embedded form and always clears
// the colour's high byte.
#pragma once

#include "engine/database/CObjectData.h"
#include "platform/core/CString.h"
#include "platform/core/Types.h"
#include "platform/kernel/Process.h"

class CDC;
class CDrawSurface;
class CObjectTableSet;
class CWnd;

class CBKObjectData : public CObjectData {
public:
    enum { placeCentre = 0, placeTile = 1, placeFit = 2 };
    enum { bkColour = 0, bkPicture = 1, bkMovie = 2, bkSaver = 3 };
    // Load status of a screen saver that could not be extracted.
    enum { statusExtractFailed = 50 };
    // WriteDB and Draw: an exception was caught.
    enum { resultException = 100 };

    static const char* const kReservedName;
    static const char* const kKindColour;
    static const char* const kKindPicture;
    static const char* const kKindMovie;
    static const char* const kKindSaver;

    // From the open materials table (g_pObjectTableSet). With useProjectBits
    // zero the surface takes the desktop's depth.
    explicit CBKObjectData(INT useProjectBits);
    // From one kind text and data block; nothing is written back.
    CBKObjectData(LPCTSTR lpszKind, const CByteArray& data);
    ~CBKObjectData();

    // Path-form and embedded-form bodies; pCursor moves past what was read,
    // never beyond pEnd. The result is the load status.
    INT ReadMediaPath(const BYTE*& pCursor, const BYTE* pEnd, LPCTSTR lpszKindWord);
    INT ReadMediaData(const BYTE*& pCursor, const BYTE* pEnd, LPCTSTR lpszKindWord);

    // Writes the background row: embed 0 the path form, else the embedded
    // form. 0, or 100 when the table failed (its error is shown).
    INT WriteDB(CObjectTableSet* pTable, INT embed);

    INT Draw(LONG nFrame, CDrawSurface* pTarget, LONG x, LONG y, double scale);
    // TRUE when Draw at (0, 0), scale 1.0, sets every pixel of the target
    // whatever it held: a colour or a picture, whose surface is drawn
    // whole every time, at least as large as the target.
    BOOL CoversTarget(CDrawSurface* pTarget);
    void Present(CDrawSurface* pTarget, LONG x, LONG y, double scale);
    void ComposeMedia(CDrawSurface* pSurface);
    void FillColour();
    void StartChildSaver(CWnd* pHostWindow);
    void StopChildSaver(CWnd* pHostWindow);
    void DrawToDC(LONG nFrame, CDC* pDC, LONG x, LONG y, double scale);

    // The kind text of a background kind, null for none.
    static LPCTSTR KindText(INT nKind);

    // The composed background. A colour background is drawn by filling the
    // target with the surface's one pixel value while the surface holds
    // nothing but what FillColour put there; code of this class that draws
    // anything else on it says so (m_bSolidSurface), and any other code
    // that draws on it leaves the kind other than colour while it does.
    CDrawSurface* m_pBackSurface;
    BYTE m_nPlacement;
    BYTE m_nKind;
    COLORREF m_Colour;
    CString m_strPath;
    LONG m_nComposedPosition;
    BOOL m_bRunning;
    LONG m_nPlayedPosition;
    INT m_nLoadStatus;
    CWnd* m_pHostWindow;
    HANDLE m_hStandbyMutex;
    HANDLE m_hAckMutex;
    PROCESS_INFORMATION m_ChildProcess;
    HANDLE m_hFrameMapping;
    // The host's read-only view of the frame mapping, made at the first
    // exchange and kept until the objects are closed; null before.
    const BYTE* m_pFrameView;
    size_t m_nFrameViewSize;
    // Holds the name of the child's start-up atom while the connection
    // lives, so that no other host picks the same name.
    HANDLE m_hAtomClaim;

private:
    void SetDefaults();
    void CreateSurface(INT useProjectBits);
    // Reads one background row's kind text and data. FALSE when the kind
    // text is no background kind.
    BOOL ReadRow(LPCTSTR lpszKind, const BYTE* pData, DWORD nLength, DWORD nRowID, LPCTSTR lpszRowName,
                 LPCTSTR lpszRowOther);
    // The background shows black for this run; the stored row is kept.
    void ShowBlack();
    INT LoadMedium(const CByteArray& block, LPCTSTR lpszKindWord);
    BOOL DrawSaverPlaceholder();
    // Draw of the colour kind at scale 1.0 inside the target: a colour
    // fill of the pixels the copy of the surface would cover, with the
    // same value. FALSE when the surface must be copied instead.
    BOOL FillSolid(CDrawSurface* pTarget, LONG x, LONG y, double scale);

    // The background surface holds one pixel value throughout, the raw
    // m_nSolidPixel of its own format (set by FillColour).
    BOOL m_bSolidSurface;
    DWORD m_nSolidPixel;
    DWORD m_nRowID;
    CString m_strRowName;
    CString m_strRowOther;
};

// The program's one background.
extern CBKObjectData* g_pBackground;
