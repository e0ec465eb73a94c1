/*
 * Loads, stores and draws the scene's background: a colour, a picture, a movie or a child saver.
 * ReadRow decodes a table row, loads its medium and fills the back surface; WriteDB writes the
 * same layout back. Draw first brings the back surface up to date for the frame and then copies it
 * to the target, or fills the target directly when the surface is one plain colour.
 * StartChildSaver and StopChildSaver switch m_bRunning for the kinds other than the saver, whose
 * state is handled by the link functions.
 */
#include "engine/media/CBKObjectData.h"

#include "engine/database/CObjectTableSet.h"
#include "engine/database/PathUtil.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/media/CDrawSurface.h"
#include "engine/media/ChildSaverLink.h"
#include "engine/media/CMovieClip.h"
#include "platform/core/CFile.h"
#include "platform/core/Exceptions.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/kernel/Handles.h"

#include <cstring>
#include <new>

CBKObjectData* g_pBackground = nullptr;

// These texts are stored data: WriteDB finds its row by the reserved name, and ReadRow recognises
// a background by its kind text. Changing one cuts the link to rows already written.
const char* const CBKObjectData::kReservedName = "背景背景背景だじょー";
const char* const CBKObjectData::kKindColour = "背景 色";
const char* const CBKObjectData::kKindPicture = "背景 画像";
const char* const CBKObjectData::kKindMovie = "背景 動画";
const char* const CBKObjectData::kKindSaver = "背景 SCR";

namespace {

// Passed to CreateFromRecord as the kind of medium, and compared again in LoadMedium and
// ReadMediaData to tell the kinds apart.
const char* const kWordPicture = "bmp";
const char* const kWordMovie = "avi";
const char* const kWordSaver = "SCR";

DWORD ReadLe32(const BYTE* p)
{
    return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}

void AppendLe32(CByteArray& out, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        out.Add(BYTE(v >> (8 * i)));
}

void AppendBytes(CByteArray& out, const void* p, size_t n)
{
    // SetSize may move the array's memory, so p must not point into out itself.
    INT_PTR at = out.GetSize();
    out.SetSize(at + INT_PTR(n));
    if (n != 0)
        std::memcpy(out.GetData() + at, p, n);
}

// The whole file, or FALSE when it cannot be read.
BOOL ReadWholeFile(LPCTSTR lpszPath, CByteArray& out)
{
    CFile file;
    if (!file.Open(lpszPath, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary))
        return FALSE;
    try {
        ULONGLONG n = file.GetLength();
        // Keeps the length within a 32-bit UINT and a positive INT_PTR, so the casts below lose
        // nothing.
        if (n > 0x7FFFFFF0u)
            return FALSE;
        out.SetSize(INT_PTR(n));
        UINT got = n != 0 ? file.Read(out.GetData(), UINT(n)) : 0;
        file.Close();
        // A short read counts as failure; out then holds incomplete data and must not be used.
        return got == UINT(n);
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
}

// Holds a surface's device context for one scope and gives it back on each way out, exceptions
// included. A null surface or a failed GetDC leaves get() null, which users have to test before
// drawing.
class SurfaceDC {
public:
    explicit SurfaceDC(CDrawSurface* s) : m_pSurface(s), m_pDC(s != nullptr ? s->GetDC() : nullptr) {}
    ~SurfaceDC()
    {
        if (m_pDC != nullptr)
            m_pSurface->ReleaseDC(m_pDC);
    }
    SurfaceDC(const SurfaceDC&) = delete;
    SurfaceDC& operator=(const SurfaceDC&) = delete;
    CDC* get() const { return m_pDC; }

private:
    CDrawSurface* m_pSurface;
    CDC* m_pDC;
};

}  // namespace

// Searches the object table for the first row with a background kind. ReadRow also returns TRUE
// for a background whose medium fails to load, which ends the search, so that row is not
// overwritten by the black default below. An exception is reported and leaves a usable object,
// possibly without a back surface; this is why later methods test that pointer.
CBKObjectData::CBKObjectData(INT useProjectBits)
{
    SetDefaults();
    try {
        CreateSurface(useProjectBits);
        CObjectTableSet* pTable = g_pObjectTableSet;
        if (pTable == nullptr) {
            FillColour();
            return;
        }
        pTable->MoveFirst();
        while (!pTable->IsEOF()) {
            if (ReadRow(pTable->m_strKind, pTable->m_Object.GetData(), DWORD(pTable->m_Object.GetSize()),
                        DWORD(pTable->m_lID), pTable->m_strName, pTable->m_strOtherData))
                return;
            pTable->MoveNext();
        }
        // No background row yet: the project gets a black one.
        m_nKind = bkColour;
        m_Colour = 0;
        FillColour();
        WriteDB(pTable, 0);
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
    }
}

// Builds the background from a kind and its data alone, without reading the table. An unknown kind
// shows black, as does a medium that fails to load.
CBKObjectData::CBKObjectData(LPCTSTR lpszKind, const CByteArray& data)
{
    SetDefaults();
    try {
        CreateSurface(TRUE);
        if (!ReadRow(lpszKind, data.GetData(), DWORD(data.GetSize()), 0, kReservedName, ""))
            ShowBlack();
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
    }
}

CBKObjectData::~CBKObjectData()
{
    // A child saver still registered is ended at once.
    EndChildSaverHard(*this);
    delete m_pBackSurface;
}

void CBKObjectData::SetDefaults()
{
    // Has to run before CreateSurface: if that throws, the destructor and the null checks still
    // find a null pointer here.
    m_pBackSurface = nullptr;
    m_nPlacement = placeCentre;
    m_nKind = bkColour;
    m_Colour = 0;
    m_strPath.Empty();
    // -1 stands for no position yet, since 0 is a real movie position; Draw relies on this to
    // compose the first frame.
    m_nComposedPosition = -1;
    m_bRunning = FALSE;
    m_nPlayedPosition = -1;
    m_nLoadStatus = 0;
    m_pHostWindow = nullptr;
    m_hStandbyMutex = nullptr;
    m_hAckMutex = nullptr;
    std::memset(&m_ChildProcess, 0, sizeof(m_ChildProcess));
    m_hFrameMapping = nullptr;
    m_pFrameView = nullptr;
    m_nFrameViewSize = 0;
    m_hAtomClaim = nullptr;
    m_bSolidSurface = FALSE;
    m_nSolidPixel = 0;
    m_nRowID = 0;
}

void CBKObjectData::CreateSurface(INT useProjectBits)
{
    m_pBackSurface = new CDrawSurface(DWORD(g_nProjectWidth), DWORD(g_nProjectHeight),
                                      useProjectBits != 0 ? DWORD(g_nProjectBits) : 0);
}

// Returns null for an unknown kind, which WriteDB uses to store such a background as a colour.
LPCTSTR CBKObjectData::KindText(INT nKind)
{
    switch (nKind) {
    case bkColour:
        return kKindColour;
    case bkPicture:
        return kKindPicture;
    case bkMovie:
        return kKindMovie;
    case bkSaver:
        return kKindSaver;
    default:
        return nullptr;
    }
}

// Returns FALSE only when the kind is not a background kind. A background whose data is broken
// still gives TRUE, shows black and leaves the reason in m_nLoadStatus. A colour row is 4
// little-endian bytes. The other kinds hold a flag byte (0 for a path, otherwise embedded data),
// the medium, a placement byte and 4 colour bytes; with the path "a.bmp" that makes 1 + 6 + 1 + 4
// = 12 bytes.
BOOL CBKObjectData::ReadRow(LPCTSTR lpszKind, const BYTE* pData, DWORD nLength, DWORD nRowID, LPCTSTR lpszRowName,
                            LPCTSTR lpszRowOther)
{
    if (lpszKind == nullptr)
        return FALSE;
    if (std::strcmp(lpszKind, kKindColour) == 0) {
        if (nLength < 4) {
            m_nLoadStatus = CObjectData::loadFailed;
            ShowBlack();
            return TRUE;
        }
        m_nKind = bkColour;
        // Keeps the three colour bytes; DrawSaverPlaceholder and DrawToDC use m_Colour without
        // masking it again.
        m_Colour = ReadLe32(pData) & 0xFFFFFFu;
        m_nLoadStatus = 0;
        FillColour();
        return TRUE;
    }
    INT kind;
    LPCTSTR word;
    if (std::strcmp(lpszKind, kKindPicture) == 0) {
        kind = bkPicture;
        word = kWordPicture;
    } else if (std::strcmp(lpszKind, kKindMovie) == 0) {
        kind = bkMovie;
        word = kWordMovie;
    } else if (std::strcmp(lpszKind, kKindSaver) == 0) {
        kind = bkSaver;
        word = kWordSaver;
    } else {
        return FALSE;
    }

    // Set before the medium is read, because LoadMedium passes these three on to CreateFromRecord.
    m_nRowID = nRowID;
    m_strRowName = lpszRowName;
    m_strRowOther = lpszRowOther;
    const BYTE* pEnd = pData + nLength;
    INT status = CObjectData::loadFailed;
    const BYTE* p = pData;
    if (nLength >= 1) {
        ++p;
        // Both readers take p by reference and, on success, leave it just behind the medium, where
        // the placement byte starts.
        status = pData[0] == 0 ? ReadMediaPath(p, pEnd, word) : ReadMediaData(p, pEnd, word);
    }
    // The placement and the colour follow the medium.
    if (status == 0 && pEnd - p < 5)
        status = CObjectData::loadFailed;
    m_nLoadStatus = status;
    if (status != 0) {
        ShowBlack();
        return TRUE;
    }
    // The kind changes only after the medium and its trailing fields have been accepted;
    // ComposeMedia below depends on it.
    m_nKind = BYTE(kind);
    m_nPlacement = p[0];
    m_Colour = ReadLe32(p + 1) & 0xFFFFFFu;
    // The colour goes down first, so it stays visible around a picture smaller than the surface. A
    // movie is not composed here: its first Draw does that.
    FillColour();
    if (kind == bkPicture)
        ComposeMedia(m_pBackSurface);
    return TRUE;
}

void CBKObjectData::ShowBlack()
{
    // A medium that does not load leaves the stored row as it is: the user's
    // setting comes back once the file is there again.
    FreeMedia();
    m_nKind = bkColour;
    m_Colour = 0;
    FillColour();
}

// Hands the block to CreateFromRecord and returns its status. For pictures and movies a status of
// 0 is not enough: the matching pointer must also be set, since ComposeMedia would otherwise have
// nothing to draw.
INT CBKObjectData::LoadMedium(const CByteArray& block, LPCTSTR lpszKindWord)
{
    INT status = CreateFromRecord(nullptr, m_nRowID, m_strRowName, block, lpszKindWord, m_strRowOther);
    if (status != 0)
        return status;
    // A block that gave no medium (an empty embedded file) is no background.
    if ((std::strcmp(lpszKindWord, kWordPicture) == 0 && m_pPicture == nullptr) ||
        (std::strcmp(lpszKindWord, kWordMovie) == 0 && m_pMovie == nullptr)) {
        FreeMedia();
        return CObjectData::loadFailed;
    }
    return 0;
}

// Expects a path ended by a zero byte. The search stops at pEnd, so data without a terminator
// fails instead of being read past its end.
INT CBKObjectData::ReadMediaPath(const BYTE*& pCursor, const BYTE* pEnd, LPCTSTR lpszKindWord)
{
    const BYTE* nul = pCursor < pEnd ? static_cast<const BYTE*>(std::memchr(pCursor, 0, size_t(pEnd - pCursor)))
                                     : nullptr;
    if (nul == nullptr) {
        pCursor = pEnd;
        return CObjectData::loadFailed;
    }
    m_strPath = CString(reinterpret_cast<const char*>(pCursor), int(nul - pCursor));
    CByteArray block;
    // The block includes the terminator: "a.bmp" gives 6 bytes, and the cursor moves on by the
    // same 6.
    AppendBytes(block, pCursor, size_t(nul - pCursor) + 1);
    pCursor = nul + 1;
    return LoadMedium(block, lpszKindWord);
}

// Expects a 4-byte little-endian length followed by that many bytes of the medium's file.
INT CBKObjectData::ReadMediaData(const BYTE*& pCursor, const BYTE* pEnd, LPCTSTR lpszKindWord)
{
    m_nLoadStatus = 0;
    if (pEnd - pCursor < 4) {
        pCursor = pEnd;
        return CObjectData::loadFailed;
    }
    DWORD n = ReadLe32(pCursor);
    pCursor += 4;
    // Compares with what is left before moving the cursor, so a damaged length cannot carry it
    // beyond pEnd.
    if (DWORD(pEnd - pCursor) < n) {
        pCursor = pEnd;
        return CObjectData::loadFailed;
    }
    // An embedded saver goes to ExtractChildSaver instead of LoadMedium. On failure the cursor
    // stays put, which does no harm because ReadRow stops using it once the status is not 0.
    if (std::strcmp(lpszKindWord, kWordSaver) == 0) {
        INT status = ExtractChildSaver(pCursor, n, m_strPath);
        if (status == 0)
            pCursor += n;
        return status;
    }
    CByteArray block;
    AppendBytes(block, pCursor, n);
    pCursor += n;
    return LoadMedium(block, lpszKindWord);
}

// Writes the background into its one row, found by the reserved name, or adds that row. With embed
// not 0 it stores the medium's file itself, otherwise its path. Returns 0, or resultException for
// a null table or a reported exception.
INT CBKObjectData::WriteDB(CObjectTableSet* pTable, INT embed)
{
    if (pTable == nullptr)
        return resultException;
    try {
        if (pTable->FindText(1, kReservedName)) {
            pTable->Edit();
        } else {
            pTable->AddNew();
            // IDs count from 0, so the number of records is the next one in the sequence.
            pTable->m_lID = pTable->GetRecordCount();
        }
        pTable->m_strName = kReservedName;
        CByteArray data;
        // Colour is the fallback for an unknown kind, so the row gets a kind text that ReadRow
        // knows.
        INT kind = KindText(m_nKind) != nullptr ? INT(m_nKind) : INT(bkColour);
        if (kind == bkColour) {
            AppendLe32(data, m_Colour & 0xFFFFFFu);
        } else {
            CByteArray file;
            // A medium that cannot be read for embedding keeps its path, so
            // the row still names it.
            if (embed != 0 && ReadWholeFile(m_strPath, file)) {
                // The flag byte 1 makes ReadRow expect a length and the file's bytes; the 0 in the
                // other branch makes it expect a path.
                data.Add(1);
                AppendLe32(data, DWORD(file.GetSize()));
                AppendBytes(data, file.GetData(), size_t(file.GetSize()));
                data.Add(m_nPlacement);
                AppendLe32(data, m_Colour & 0xFFFFFFu);
                // ReadRow asks for at least 5 bytes behind the medium and ignores this additional
                // one.
                data.Add(0);
            } else {
                data.Add(0);
                // The added byte is the string's terminator, which ReadMediaPath needs to find the
                // end of the path.
                AppendBytes(data, m_strPath.GetString(), size_t(m_strPath.GetLength()) + 1);
                data.Add(m_nPlacement);
                AppendLe32(data, m_Colour & 0xFFFFFFu);
            }
        }
        pTable->m_Object.Copy(data);
        pTable->m_strKind = KindText(kind);
        pTable->m_strOtherData = "";
        pTable->Update();
        return 0;
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
        return resultException;
    }
}

// Updates the back surface according to the kind and then presents it. A null pTarget is allowed
// and does the update alone, which DrawToDC uses. The result 0 does not prove that something was
// drawn: a missing movie or a failed placeholder also returns it. Exceptions end here as
// resultException, without a message.
INT CBKObjectData::Draw(LONG nFrame, CDrawSurface* pTarget, LONG x, LONG y, double scale)
{
    try {
        // Whatever the other kinds draw on the surface is more than its colour.
        if (m_nKind != bkColour)
            m_bSolidSurface = FALSE;
        switch (m_nKind) {
        case bkColour:
            // A direct fill replaces the copy; when its conditions are not met, the surface is
            // presented like the other kinds.
            if (FillSolid(pTarget, x, y, scale))
                return 0;
            break;
        case bkPicture:
            break;
        case bkMovie: {
            if (m_pMovie == nullptr)
                return 0;
            LONG length = m_pMovie->m_Length;
            // The product is kept in 64 bits, because a high frame number can exceed a LONG in
            // milliseconds.
            long long ms = static_cast<long long>(double(nFrame) * g_dFrameTime);
            LONG p = 0;
            if (length > 0) {
                // Repeats the movie: at 50 ms per frame and a length of 3000, frame 100 gives 5000
                // % 3000 = 2000. Frame -10 gives -500, which the correction below turns into 2500.
                p = LONG(ms % length);
                if (p < 0)
                    p += length;
            }
            if (m_bRunning) {
                // The first draw after StartChildSaver begins playback at the current position.
                if (m_nPlayedPosition == -1)
                    m_pMovie->Play(p, 0, 0);
                // A position behind the last one means that the movie has wrapped round or the
                // frame has moved back, so playback must be set there. Moving forward needs no
                // seek.
                if (m_nPlayedPosition > p)
                    m_pMovie->Seek(p);
                m_nPlayedPosition = p;
            }
            // Drawing the same position again reuses the frame already on the back surface.
            if (p != m_nComposedPosition) {
                m_nComposedPosition = p;
                ComposeMedia(m_pBackSurface);
            }
            break;
        }
        case bkSaver:
            if (m_bRunning) {
                ExchangeChildFrame(*this);
            } else {
                // A child that lost its connection may end any time later.
                ReapChildSaver(*this);
                if (!DrawSaverPlaceholder())
                    return 0;
            }
            break;
        default:
            return 0;
        }
        Present(pTarget, x, y, scale);
        return 0;
    } catch (CException* e) {
        e->Delete();
        return resultException;
    } catch (std::bad_alloc&) {
        return resultException;
    }
}

// Compares sizes only, so the answer holds for a draw at (0, 0) with a scale of at least 1. Movies
// and savers give FALSE whatever their size.
BOOL CBKObjectData::CoversTarget(CDrawSurface* pTarget)
{
    if (pTarget == nullptr || m_pBackSurface == nullptr || m_pBackSurface->m_pDDSurface == nullptr)
        return FALSE;
    if (m_nKind != bkColour && m_nKind != bkPicture)
        return FALSE;
    return m_pBackSurface->GetWidth() >= pTarget->GetWidth() && m_pBackSurface->GetHeight() >= pTarget->GetHeight();
}

// Writes the saver's path on the back surface while no child is running. FALSE means that the
// device context or the font could not be had, and Draw then presents nothing.
BOOL CBKObjectData::DrawSaverPlaceholder()
{
    m_bSolidSurface = FALSE;
    SurfaceDC dc(m_pBackSurface);
    if (dc.get() == nullptr)
        return FALSE;
    if (dc.get()->SelectStockObject(SYSTEM_FONT) == nullptr)
        return FALSE;
    // Inverts the colour bits to set the text off from its ground: black 0x000000 gives white
    // 0xFFFFFF.
    dc.get()->SetTextColor(~m_Colour & 0xFFFFFFu);
    dc.get()->SetBkColor(m_Colour);
    dc.get()->SetBkMode(OPAQUE);
    // The path shows 5 pixels inside the top-left corner wherever the
    // background is drawn.
    dc.get()->TextOut(5, 5, m_strPath);
    return TRUE;
}

void CBKObjectData::Present(CDrawSurface* pTarget, LONG x, LONG y, double scale)
{
    if (pTarget == nullptr || m_pBackSurface == nullptr)
        return;
    LONG w = LONG(m_pBackSurface->GetWidth());
    LONG h = LONG(m_pBackSurface->GetHeight());
    DRAWRECT source = {0, 0, w, h};
    // A DRAWRECT holds a position and a size, not two corners. The scaled size loses its fraction:
    // 640 x 480 at 0.33 gives 211 x 158.
    DRAWRECT dest = {x, y, LONG(double(w) * scale), LONG(double(h) * scale)};
    m_pBackSurface->Render(pTarget, &dest, &source, FALSE, 0, 0, 1.0f, 0, 0);
}

// Paints the picture or the current movie frame on pSurface according to the placement. It does
// not clear the surface first, so what the medium leaves uncovered keeps its earlier content, such
// as the colour from FillColour.
void CBKObjectData::ComposeMedia(CDrawSurface* pSurface)
{
    if (pSurface == nullptr)
        return;
    // The surface is about to hold more than one colour, so FillSolid must no longer stand in for
    // a copy of it.
    if (pSurface == m_pBackSurface)
        m_bSolidSurface = FALSE;
    LONG W = LONG(pSurface->GetWidth());
    LONG H = LONG(pSurface->GetHeight());
    if (m_nKind == bkPicture && m_pPicture != nullptr) {
        LONG pw = LONG(m_pPicture->GetWidth());
        LONG ph = LONG(m_pPicture->GetHeight());
        // Also protects the tile loops, which would not end with a width or height of 0.
        if (pw <= 0 || ph <= 0)
            return;
        SurfaceDC target(pSurface);
        SurfaceDC source(m_pPicture);
        if (target.get() == nullptr || source.get() == nullptr)
            return;
        switch (m_nPlacement) {
        case placeFit:
            target.get()->StretchBlt(0, 0, W, H, source.get(), 0, 0, pw, ph, SRCCOPY);
            break;
        case placeTile:
            // Tiles start at the top-left corner and cover the surface: with W = 640 and pw = 200
            // they begin at 0, 200, 400 and 600, and the last one is clipped.
            for (LONG j = 0; j * ph < H; ++j)
                for (LONG i = 0; i * pw < W; ++i)
                    target.get()->BitBlt(i * pw, j * ph, pw, ph, source.get(), 0, 0, SRCCOPY);
            break;
        default:
            // A larger picture gets a negative origin and is cropped on both sides: 640 / 2 - 800
            // / 2 = -80.
            target.get()->BitBlt(W / 2 - pw / 2, H / 2 - ph / 2, pw, ph, source.get(), 0, 0, SRCCOPY);
            break;
        }
    } else if (m_nKind == bkMovie && m_pMovie != nullptr) {
        LONG nw = LONG(m_pMovie->GetWidth());
        LONG nh = LONG(m_pMovie->GetHeight());
        if (nw <= 0 || nh <= 0 || m_pMovie->m_pFrameSurface == nullptr)
            return;
        // The source is the whole frame surface, while the destinations below use the movie's own
        // size; the two may differ.
        DRAWRECT source = {0, 0, LONG(m_pMovie->m_pFrameSurface->GetWidth()),
                           LONG(m_pMovie->m_pFrameSurface->GetHeight())};
        // Before the first composed frame the position is -1, and the movie's start is shown
        // instead.
        LONG position = m_nComposedPosition < 0 ? 0 : m_nComposedPosition;
        switch (m_nPlacement) {
        case placeFit: {
            DRAWRECT dest = {0, 0, W, H};
            m_pMovie->DrawToSurface(pSurface, &dest, &source, FALSE, position, 1.0f, 0, 0);
            break;
        }
        case placeTile:
            for (LONG j = 0; j * nh < H; ++j)
                for (LONG i = 0; i * nw < W; ++i) {
                    DRAWRECT dest = {i * nw, j * nh, nw, nh};
                    m_pMovie->DrawToSurface(pSurface, &dest, &source, FALSE, position, 1.0f, 0, 0);
                }
            break;
        default: {
            // Centred like a picture: a larger movie is cropped evenly.
            DRAWRECT dest = {W / 2 - nw / 2, H / 2 - nh / 2, nw, nh};
            m_pMovie->DrawToSurface(pSurface, &dest, &source, FALSE, position, 1.0f, 0, 0);
            break;
        }
        }
    }
}

// Fills the back surface with m_Colour and then reads one pixel back, so that FillSolid can repeat
// the same value without converting the colour itself.
void CBKObjectData::FillColour()
{
    // Cleared first, so each early return below leaves the direct fill switched off.
    m_bSolidSurface = FALSE;
    if (m_pBackSurface == nullptr)
        return;
    {
        // The inner block ends this device context before Lock is called; DirectDraw does not
        // allow a lock while the context is held.
        SurfaceDC dc(m_pBackSurface);
        if (dc.get() == nullptr)
            return;
        CBrush brush(m_Colour & 0xFFFFFFu);
        RECT rc = {0, 0, LONG(m_pBackSurface->GetWidth()), LONG(m_pBackSurface->GetHeight())};
        dc.get()->FillRect(&rc, &brush);
    }
    // The pixel value the brush gave, in the surface's own format, for the
    // fills that stand for copies of the surface.
    const DWORD nBytes = m_pBackSurface->GetBitCount() / 8;
    // The pixel is put together from 2 to 4 whole bytes; with other depths, such as 8 bits, Draw
    // keeps copying the surface.
    if (nBytes < 2 || nBytes > 4 || m_pBackSurface->GetWidth() == 0 || m_pBackSurface->GetHeight() == 0)
        return;
    const BYTE* pBits = static_cast<const BYTE*>(m_pBackSurface->Lock());
    if (pBits == nullptr)
        return;
    DWORD nPixel = 0;
    // The first pixel speaks for the whole surface. Its lowest byte comes first: 0x1F, 0xF8 at 16
    // bits gives 0xF81F.
    for (DWORD i = 0; i < nBytes; ++i)
        nPixel |= DWORD(pBits[i]) << (8 * i);
    m_pBackSurface->Unlock(const_cast<BYTE*>(pBits));
    m_nSolidPixel = nPixel;
    m_bSolidSurface = TRUE;
}

// Fills the background's area of the target with the stored pixel value instead of copying the
// surface. FALSE means that nothing was filled, or that the fill failed, and Draw then falls back
// to Present.
BOOL CBKObjectData::FillSolid(CDrawSurface* pTarget, LONG x, LONG y, double scale)
{
    if (!m_bSolidSurface || pTarget == nullptr || m_pBackSurface == nullptr || scale != 1.0 ||
        pTarget->m_pDDSurface == nullptr || m_pBackSurface->m_pDDSurface == nullptr)
        return FALSE;
    // Only where the copy is a plain one of the same pixel values: the same
    // format, the whole surface inside the target.
    if (pTarget->GetBitCount() != m_pBackSurface->GetBitCount())
        return FALSE;
    const LONG w = LONG(m_pBackSurface->GetWidth()), h = LONG(m_pBackSurface->GetHeight());
    const LONG tw = LONG(pTarget->GetWidth()), th = LONG(pTarget->GetHeight());
    // Written as a subtraction so that a large x or y cannot overflow. It also rejects a surface
    // larger than the target: with tw = 600 and w = 640 the limit is -40, which no x from 0 up can
    // meet.
    if (w <= 0 || h <= 0 || x < 0 || y < 0 || x > tw - w || y > th - h)
        return FALSE;
    // Unlike a DRAWRECT, this RECT takes the right and bottom edges, not a width and height.
    RECT rc = {x, y, x + w, y + h};
    DDBLTFX fx;
    std::memset(&fx, 0, sizeof(fx));
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = m_nSolidPixel;
    return SUCCEEDED(pTarget->m_pDDSurface->Blt(&rc, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx));
}

// Puts the background into its running state. A saver is started through its link; for the other
// kinds m_bRunning makes Draw treat a movie as playing.
void CBKObjectData::StartChildSaver(CWnd* pHostWindow)
{
    if (m_nKind == bkSaver) {
        StartChildSaverLink(*this, pHostWindow, GetProgramBaseName());
        return;
    }
    if (m_nKind == bkMovie) {
        // Both positions return to -1, so the next Draw starts playback and composes a frame even
        // if the position has not changed.
        m_nComposedPosition = -1;
        m_nPlayedPosition = -1;
        m_pHostWindow = pHostWindow;
    }
    m_bRunning = TRUE;
}

void CBKObjectData::StopChildSaver(CWnd* pHostWindow)
{
    if (m_nKind == bkSaver) {
        StopChildSaverLink(*this, pHostWindow);
        return;
    }
    // Saved before the reset, because the movie is stopped at the position last composed; if there
    // was none, at 0.
    LONG remembered = m_nComposedPosition;
    m_nComposedPosition = -1;
    m_nPlayedPosition = -1;
    m_pHostWindow = nullptr;
    m_bRunning = FALSE;
    if (m_nKind == bkMovie && m_pMovie != nullptr)
        m_pMovie->Stop(remembered < 0 ? 0 : remembered, 0);
}

// Works in two steps: Draw without a target brings the back surface up to date, then GDI copies it
// to pDC. For a running movie the first step also starts or seeks playback, just as a normal draw
// does.
void CBKObjectData::DrawToDC(LONG nFrame, CDC* pDC, LONG x, LONG y, double scale)
{
    if (pDC == nullptr || m_pBackSurface == nullptr)
        return;
    // Bring the surface up to date without presenting it anywhere.
    Draw(nFrame, nullptr, 0, 0, 1.0);
    int w = int(m_pBackSurface->GetWidth());
    int h = int(m_pBackSurface->GetHeight());
    int sw = int(double(w) * scale);
    int sh = int(double(h) * scale);
    SurfaceDC source(m_pBackSurface);
    if (source.get() == nullptr) {
        pDC->FillSolidRect(0, 0, sw, sh, m_Colour);
        return;
    }
    // At a scale of exactly 1 a plain copy is enough; other scales stretch the whole surface to
    // the truncated size sw x sh.
    if (scale == 1.0)
        pDC->BitBlt(int(x), int(y), w, h, source.get(), 0, 0, SRCCOPY);
    else
        pDC->StretchBlt(int(x), int(y), sw, sh, source.get(), 0, 0, w, h, SRCCOPY);
}
