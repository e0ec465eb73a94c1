/*
 * Builds a material from a database row and writes it back. The row's blob is unpacked if need be
 * and then read as a file path, as a container with the media data inside or as the data itself,
 * while the kind text chooses the loader. The material owns its medium and motion path; the
 * placements in the global program list only borrow the media, so replacing a medium must be
 * followed by a rebind. A medium that fails to load from a row empties the whole material, but a
 * blob that fails to unpack leaves it unchanged.
 */
#include "engine/database/CObjectData.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/database/CGraphicMove.h"
#include "engine/database/CObjectTableSet.h"
#include "engine/database/CProgramData.h"
#include "engine/database/ProjectGlobals.h"
#include "engine/database/SceneLists.h"
#include "engine/media/CClockSurface.h"
#include "engine/media/CContinuousPicture.h"
#include "engine/media/CDIBitmap.h"
#include "engine/media/CDrawSurface.h"
#include "engine/media/CMovieClip.h"
#include "engine/media/CSoundClip.h"
#include "engine/media/PictureFiles.h"
#include "engine/media/CTextSurface.h"
#include "platform/core/CFile.h"
#include "platform/core/CFileFind.h"
#include "platform/core/Exceptions.h"

namespace {

// Compared byte for byte with stored data, so the literal must be compiled in that code page: in
// UTF-8 the same five characters take 15 bytes and the comparison of 10 would fail.
const char kPackedPrefix[] = "圧縮データ";  // 10 bytes in code page 932
// The 10 prefix bytes and the 4-byte unpacked length; the zlib stream follows them.
const DWORD kPackedHeader = 14;
// MakeUniqueObjectName treats this name as taken and so does not hand it out.
const char kBackgroundName[] = "背景背景背景だじょー";
const char kKindPicture[] = "bmp";
const char kKindSound[] = "wav";
const char kKindMovie[] = "avi";
const char kKindText[] = "strings";
const char kKindClock[] = "watch";
const char kKindContinuous[] = "連続画像";
const char kTagMotion[] = "GraphicMoveType";
const char kTagBlack[] = "黒を透明とする,";
const char kTagSubFolder[] = "SubFolder In,";
const char kTagContinue[] = "ContinueGraphics(";
// The package's first string starts here; "Package" is looked for in the
// texts that start before it.
const DWORD kPackageStrings = 73;

// Put together from single bytes in little-endian order, so the position in a blob needs no
// alignment. Each byte is widened before its shift, which keeps the top bit of p[3] from becoming
// a sign.
DWORD ReadU32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }

// Offset of the first occurrence of the bytes, or -1.
INT_PTR FindBytes(const BYTE* pBlob, DWORD nLength, const char* pWhat, DWORD nWhat, DWORD nFrom = 0)
{
    if (nLength < nWhat)
        return -1;
    for (DWORD i = nFrom; i + nWhat <= nLength; ++i) {
        if (std::memcmp(pBlob + i, pWhat, nWhat) == 0)
            return INT_PTR(i);
    }
    return -1;
}

// Length of the text at nOffset up to its NUL; FALSE when the blob ends first.
BOOL TerminatedLength(const BYTE* pBlob, DWORD nLength, DWORD nOffset, DWORD& nText)
{
    // Also keeps the subtraction in the search below from wrapping when nOffset is past the end.
    if (nOffset >= nLength)
        return FALSE;
    const void* nul = std::memchr(pBlob + nOffset, 0, nLength - nOffset);
    if (nul == nullptr)
        return FALSE;
    nText = DWORD(static_cast<const BYTE*>(nul) - (pBlob + nOffset));
    return TRUE;
}

BOOL PathExists(const CString& path)
{
    CFileFind finder;
    BOOL found = finder.FindFile(path);
    finder.Close();
    return found;
}

// Null until SetIconHook is called; icon updates do nothing while it is.
CObjectData::IconHook g_IconHook = nullptr;

const BYTE* BlobData(const CByteArray& blob) { return blob.GetData(); }
DWORD BlobSize(const CByteArray& blob) { return DWORD(blob.GetSize()); }

}  // namespace

CObjectData::CObjectData()
    : m_pSourcePath(nullptr), m_pMovie(nullptr), m_pPicture(nullptr), m_pSound(nullptr), m_pText(nullptr),
      m_pClock(nullptr), m_pContinuousPicture(nullptr), m_pGraphicMove(nullptr)
{
    Reset();
}

CObjectData::CObjectData(void* pOwner, DWORD nID, LPCTSTR lpszName, const CByteArray& blob, LPCTSTR lpszKind,
                         LPCTSTR lpszOtherData)
    : CObjectData()
{
    // The delegated constructor has set the pointers to null, so there is nothing stale to free.
    // The result is stored after the call, because the Reset inside it sets this field to
    // loadNever.
    m_nLoadResult = CreateFromRecord(pOwner, nID, lpszName, blob, lpszKind, lpszOtherData);
}

CObjectData::~CObjectData() { FreeMedia(); }

// Only forgets the pointers. The media must have been deleted before, as FreeMedia does, or they
// leak.
void CObjectData::Reset()
{
    m_nID = 0;
    m_strName.Empty();
    m_strKind.Empty();
    m_strOtherData.Empty();
    m_nImageIndex = 0;
    m_nReserved = -2;
    m_pSourcePath = nullptr;
    m_nKindCode = kindNone;
    m_pMovie = nullptr;
    m_pPicture = nullptr;
    m_pSound = nullptr;
    m_pText = nullptr;
    m_pClock = nullptr;
    m_pContinuousPicture = nullptr;
    m_bSubFolders = 0;
    m_nFlags = 0;
    m_pGraphicMove = nullptr;
    m_nMoveFlags = 0;
    m_nLoadResult = loadNever;
}

// Clears the rest of the material too, including its ID, name and image index, so a caller that
// needs one of these must save it first.
void CObjectData::FreeMedia()
{
    delete m_pSourcePath;
    delete m_pPicture;
    delete m_pMovie;
    delete m_pSound;
    delete m_pText;
    delete m_pClock;
    delete m_pContinuousPicture;
    delete m_pGraphicMove;
    Reset();
}

// Lets a branch of CreateFromRecord clean up and return in one step: the material goes back to its
// empty state and the code is passed on.
INT CObjectData::Fail(INT nCode)
{
    FreeMedia();
    return nCode;
}

// ---------------------------------------------------------------------------
// Blob readers

BOOL CObjectData::IsPathBlob(const BYTE* pBlob, DWORD nLength, CString* pPath)
{
    DWORD nText = 0;
    // The path must have its NUL inside the blob: "/a.bmp" with its NUL takes 7 bytes and gives 6
    // characters. Bytes after the NUL are ignored.
    if (pBlob == nullptr || nLength < 2 || pBlob[0] != '/' || !TerminatedLength(pBlob, nLength, 0, nText))
        return FALSE;
    if (pPath != nullptr)
        *pPath = CString(reinterpret_cast<LPCTSTR>(pBlob), int(nText));
    return TRUE;
}

BOOL CObjectData::IsPackedBlob(const BYTE* pBlob, DWORD nLength)
{
    return pBlob != nullptr && nLength >= 10 && std::memcmp(pBlob, kPackedPrefix, 10) == 0;
}

// The stream is expanded into a separate buffer, so out keeps its content when the data is bad.
BOOL CObjectData::UnpackBlob(const BYTE* pBlob, DWORD nLength, CByteArray& out)
{
    if (!IsPackedBlob(pBlob, nLength) || nLength < kPackedHeader)
        return FALSE;
    DWORD nStated = ReadU32(pBlob + 10);
    if (nStated == 0)
        return FALSE;
    // A zlib stream cannot grow more than about 1032 times, so a stated
    // length beyond that is never reached and need not be reserved.
    ULONGLONG nBound = ULONGLONG(nLength - kPackedHeader) * 1032 + 64;
    // A stream of 100 bytes has the bound 100 * 1032 + 64 = 103264, so a stated length of
    // 4000000000 reserves no more than that. The product is formed in 64 bits because it can
    // exceed 32.
    uLongf nCapacity = uLongf(nStated < nBound ? nStated : nBound);
    BYTE* pOut = new (std::nothrow) BYTE[nCapacity];
    if (pOut == nullptr)
        return FALSE;
    uLongf nOut = nCapacity;
    int rc = uncompress(pOut, &nOut, pBlob + kPackedHeader, uLong(nLength - kPackedHeader));
    // A stream that yields more than nCapacity fails here too, so the stated length may not be too
    // small. One that is too large is accepted, and nOut gives the real size.
    if (rc != Z_OK) {
        delete[] pOut;
        return FALSE;
    }
    out.SetSize(INT_PTR(nOut));
    if (nOut > 0)
        std::memcpy(out.GetData(), pOut, nOut);
    delete[] pOut;
    return TRUE;
}

BOOL CObjectData::IsPackageBlob(const BYTE* pBlob, DWORD nLength)
{
    // "Package" must lie in a NUL-terminated text (or one ended by the blob)
    // that starts before the package strings.
    if (pBlob == nullptr)
        return FALSE;
    DWORD nSegment = 0;
    // nSegment is the start of the current text. A text that starts at 70 is searched to its end,
    // even past offset 73, while one that starts at 73 ends the loop.
    for (DWORD i = 0; i < nLength && nSegment < kPackageStrings; ++i) {
        if (pBlob[i] == 0) {
            nSegment = i + 1;
            continue;
        }
        if (i + 7 <= nLength && std::memcmp(pBlob + i, "Package", 7) == 0)
            return TRUE;
    }
    return FALSE;
}

BOOL CObjectData::FindPackageData(const BYTE* pBlob, DWORD nLength, DWORD& nOffset, DWORD& nSize)
{
    // From here follow two texts, 16 bytes, a third text, a 4-byte length and the data. With texts
    // of one character each, pos goes from 73 to 75, 77, 93 and 95, the length is read at 95 and
    // the data starts at 99.
    DWORD pos = kPackageStrings;
    DWORD nText = 0;
    if (!TerminatedLength(pBlob, nLength, pos, nText))  // s1
        return FALSE;
    pos += nText + 1;
    if (!TerminatedLength(pBlob, nLength, pos, nText))  // s2
        return FALSE;
    pos += nText + 1;
    // The NUL was found inside the blob, so pos is at most nLength and the difference cannot wrap.
    if (nLength - pos < 16)
        return FALSE;
    pos += 16;
    if (!TerminatedLength(pBlob, nLength, pos, nText))  // s3
        return FALSE;
    pos += nText + 1;
    if (nLength - pos < 4)
        return FALSE;
    DWORD nData = ReadU32(pBlob + pos);
    pos += 4;
    // A length that runs past the blob is refused. The outputs are written only after this last
    // test, so they are not set on failure.
    if (nData > nLength - pos)
        return FALSE;
    nOffset = pos;
    nSize = nData;
    return TRUE;
}

BOOL CObjectData::FindRiffData(const BYTE* pBlob, DWORD nLength, DWORD& nOffset, DWORD& nSize, BOOL* pbOverrun)
{
    if (pbOverrun != nullptr)
        *pbOverrun = FALSE;
    if (pBlob == nullptr)
        return FALSE;
    // The first "RIFF" of the blob decides. It counts only when it does not
    // start a text (the blob's start or the byte after a NUL), and it needs
    // its 4-byte length in front of it.
    INT_PTR at = FindBytes(pBlob, nLength, "RIFF", 4);
    if (at <= 0 || pBlob[at - 1] == 0 || at < 4)
        return FALSE;
    DWORD nStart = DWORD(at);
    DWORD nData = ReadU32(pBlob + nStart - 4);
    // The match lies inside the blob, so the difference cannot wrap. An overrun is told apart from
    // a plain miss because LoadClip gives up on the first but tries the whole blob after the
    // second.
    if (nData > nLength - nStart) {
        if (pbOverrun != nullptr)
            *pbOverrun = TRUE;
        return FALSE;
    }
    nOffset = nStart;
    nSize = nData;
    return TRUE;
}

void CObjectData::ParseContinueValues(LPCTSTR lpszOtherData, INT& a, INT& b)
{
    // "ContinueGraphics(3,33)," gives 3 and 33, since atoi stops at the first character that does
    // not belong to the number. Without the tag the pair stays 0 and 100; without a comma behind
    // it only b keeps its default.
    a = 0;
    b = 100;
    CString text(lpszOtherData);
    int at = text.Find(kTagContinue);
    if (at < 0)
        return;
    CString rest = text.Mid(at + int(std::strlen(kTagContinue)));
    a = std::atoi(rest);
    int comma = rest.Find(',');
    if (comma >= 0)
        b = std::atoi(rest.Mid(comma + 1));
}

// ---------------------------------------------------------------------------
// Loaders

void CObjectData::SetSourcePath(const CString& path)
{
    if (m_pSourcePath == nullptr)
        m_pSourcePath = new CString(path);
    else
        *m_pSourcePath = path;
}

INT CObjectData::LoadPicture(const BYTE* pBlob, DWORD nLength, CDrawSurface** ppPicture)
{
    // The target must be null on entry. After a failure it may hold a surface that did not load,
    // which is the caller's to free: CreateFromRecord does so through Fail, ReloadMedia by
    // deleting its local pointer.
    if (*ppPicture != nullptr)
        return loadAlreadySet;
    try {
        CString path;
        if (IsPathBlob(pBlob, nLength, &path)) {
            if (!PathExists(path))
                return loadFailed;
            // This path is what ReloadMedia loads from again and what WriteDB stores in place of
            // the data.
            SetSourcePath(path);
            {
                // The file is opened once before a surface is made; an open that throws ends in
                // the catch block as loadException.
                CFile probe(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
                probe.Close();
            }
            *ppPicture = new CDrawSurface();
            return (*ppPicture)->LoadFile(path, DWORD(g_nProjectBits));
        }
        const BYTE* pData = pBlob;
        DWORD nData = nLength;
        DWORD nBits = DWORD(g_nProjectBits);
        // Only the data part of a package is loaded, with a bit count of 0 where other sources get
        // the project's.
        if (IsPackageBlob(pBlob, nLength)) {
            DWORD nOffset = 0;
            if (!FindPackageData(pBlob, nLength, nOffset, nData))
                return loadFailed;
            pData = pBlob + nOffset;
            nBits = 0;
        }
        *ppPicture = new CDrawSurface();
        (*ppPicture)->LoadMemory(pData, nData, nBits);
        // Data from memory is judged by the surface's status and has one failure code, while the
        // file branch above passes on the result of LoadFile.
        return (*ppPicture)->m_Status != 0 ? loadFailed : loadOK;
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
        return loadException;
    }
}

// A sound or movie medium: a file named by a path blob, a RIFF file found
// inside the blob, or else the whole blob. openFile and openData give the
// clip's load result (0 when it opened); inside a found RIFF file any
// failure is a plain load failure.
template <class Clip, class OpenFile, class OpenData>
INT CObjectData::LoadClip(const BYTE* pBlob, DWORD nLength, Clip** ppClip, OpenFile openFile, OpenData openData)
{
    // The same rule as in LoadPicture: a clip that did not open stays in *ppClip, and the caller
    // frees it.
    if (*ppClip != nullptr)
        return loadAlreadySet;
    try {
        CString path;
        if (IsPathBlob(pBlob, nLength, &path)) {
            if (!PathExists(path))
                return loadFailed;
            SetSourcePath(path);
            *ppClip = new Clip();
            return openFile(**ppClip, path);
        }
        DWORD nOffset = 0, nSize = 0;
        BOOL bOverrun = FALSE;
        if (FindRiffData(pBlob, nLength, nOffset, nSize, &bOverrun)) {
            *ppClip = new Clip();
            return openData(**ppClip, pBlob + nOffset, nSize) != 0 ? loadFailed : loadOK;
        }
        // Here a RIFF file was found but its length runs past the blob, so the blob is not tried
        // as plain data.
        if (bOverrun)
            return loadFailed;
        *ppClip = new Clip();
        return openData(**ppClip, pBlob, nLength);
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
        return loadException;
    }
}

INT CObjectData::LoadSound(const BYTE* pBlob, DWORD nLength, CSoundClip** ppSound)
{
    // The lambdas carry the clip's own method names, so LoadClip needs no common base class for
    // sounds and movies.
    return LoadClip(
        pBlob, nLength, ppSound, [](CSoundClip& clip, const CString& path) { return clip.LoadFile(path); },
        [](CSoundClip& clip, const BYTE* pData, DWORD nSize) { return clip.LoadMemory(pData, nSize); });
}

INT CObjectData::LoadMovie(const BYTE* pBlob, DWORD nLength, CMovieClip** ppMovie)
{
    return LoadClip(
        pBlob, nLength, ppMovie, [](CMovieClip& clip, const CString& path) { return clip.OpenFile(path); },
        [](CMovieClip& clip, const BYTE* pData, DWORD nSize) { return clip.OpenData(pData, nSize); });
}

INT CObjectData::LoadContinuous(void* pOwner, const BYTE* pBlob, DWORD nLength, CContinuousPicture* pPictures)
{
    // The values come from m_strOtherData and the transparency from m_nFlags, so both must be set
    // before this call.
    INT a = 0, b = 100;
    ParseContinueValues(m_strOtherData, a, b);
    BYTE black = BYTE(m_nFlags & flagBlackTransparent);
    try {
        // A blob that starts with CONG goes to ReadBlob. Any other is taken as a folder name that
        // ends at its NUL or, without one, at the end of the blob.
        if (nLength >= 4 && std::memcmp(pBlob, "CONG", 4) == 0)
            return pPictures->ReadBlob(pOwner, pBlob, nLength, black, BYTE(a), b);
        const void* nul = std::memchr(pBlob, 0, nLength);
        DWORD nText = nul != nullptr ? DWORD(static_cast<const BYTE*>(nul) - pBlob) : nLength;
        CString folder(reinterpret_cast<LPCTSTR>(pBlob), int(nText));
        return pPictures->LoadFolder(pOwner, folder, black, BYTE(a), b, DWORD(g_nProjectBits));
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
        return loadException;
    }
}

// ---------------------------------------------------------------------------
// Building from a row

void CObjectData::EnsureGraphicMove()
{
    // Material whose text names no motion gets type 1, spline motion, and the added tag becomes
    // part of its text.
    if (m_strOtherData.Find(kTagMotion) < 0)
        m_strOtherData += "GraphicMoveType1,";
    if (m_pGraphicMove == nullptr)
        m_pGraphicMove = new CGraphicMove();
    m_pGraphicMove->SetMotionText(m_strOtherData);
    m_pGraphicMove->Rebuild();
}

void CObjectData::RefreshMoveFlags()
{
    m_nMoveFlags = 0;
    if (m_pGraphicMove == nullptr)
        return;
    m_nMoveFlags = motionPresent;
    // This tests a bit and not a value: type 2 sets the flag, types 0 and 1 do not.
    if ((m_pGraphicMove->GetType() & 2) != 0)
        m_nMoveFlags |= motionRandom;
}

INT CObjectData::CreateFromRecord(void* pOwner, DWORD nID, LPCTSTR lpszName, const CByteArray& blobIn,
                                  LPCTSTR lpszKind, LPCTSTR lpszOtherData)
{
    CByteArray unpacked;
    const CByteArray* pBlob = &blobIn;
    // Unpacking comes before FreeMedia, so a packed blob that cannot be expanded leaves the
    // present material in place.
    if (IsPackedBlob(BlobData(blobIn), BlobSize(blobIn))) {
        if (!UnpackBlob(BlobData(blobIn), BlobSize(blobIn), unpacked))
            return loadUnpackFailed;
        pBlob = &unpacked;
    }
    // The arguments may be this material's own strings.
    CString name(lpszName), kind(lpszKind), other(lpszOtherData);
    FreeMedia();
    m_nID = nID;
    m_strName = name;
    m_strKind = kind;
    m_strOtherData = other;

    // A path named by the text is built for any kind, so a sound can have one too. The visual
    // kinds below get one in any case through EnsureGraphicMove.
    if (m_strOtherData.Find(kTagMotion) >= 0) {
        m_pGraphicMove = new CGraphicMove();
        m_pGraphicMove->SetMotionText(m_strOtherData);
        m_pGraphicMove->Rebuild();
    }
    if (m_strOtherData.Find(kTagBlack) >= 0)
        m_nFlags |= flagBlackTransparent;
    if (m_strOtherData.Find(kTagSubFolder) >= 0)
        m_bSubFolders = 1;

    const BYTE* pData = BlobData(*pBlob);
    DWORD nData = BlobSize(*pBlob);
    BOOL bTransparent = (m_nFlags & flagBlackTransparent) != 0;
    // The kind is replaced by one fixed string, because ReadDB compares it with that string and
    // WriteDB stores it. An empty blob is accepted and gives a material without a picture.
    if (IsPictureFile(m_strKind)) {
        m_strKind = kKindPicture;
        if (nData > 0) {
            INT rc = LoadPicture(pData, nData, &m_pPicture);
            if (rc != 0)
                return Fail(rc);
        }
        m_nKindCode = kindPicture;
        EnsureGraphicMove();
    } else if (m_strKind == kKindSound) {
        if (nData > 0) {
            INT rc = LoadSound(pData, nData, &m_pSound);
            if (rc != 0)
                return Fail(rc);
        }
        m_nKindCode = kindSound;
    } else if (IsMovieFile(m_strKind)) {
        m_strKind = kKindMovie;
        if (nData > 0) {
            INT rc = LoadMovie(pData, nData, &m_pMovie);
            if (rc != 0)
                return Fail(rc);
        }
        m_nKindCode = kindMovie;
        EnsureGraphicMove();
    } else if (m_strKind == kKindText) {
        if (m_pText == nullptr)
            m_pText = new CTextSurface();
        // Text and clock must have data, whereas pictures, sounds, movies and picture sets may
        // come without.
        if (nData == 0)
            return Fail(loadFailed);
        INT rc = m_pText->SetFromBlob(pData, nData, bTransparent);
        if (rc != 0)
            return Fail(rc);
        m_nKindCode = kindText;
        EnsureGraphicMove();
    } else if (m_strKind == kKindClock) {
        if (m_pClock == nullptr)
            m_pClock = new CClockSurface();
        if (nData == 0)
            return Fail(loadFailed);
        INT rc = m_pClock->SetFromBlob(pData, nData, bTransparent);
        if (rc != 0)
            return Fail(rc);
        m_nKindCode = kindClock;
        EnsureGraphicMove();
    } else if (m_strKind == kKindContinuous) {
        m_nKindCode = kindContinuous;
        if (nData > 0) {
            m_pContinuousPicture = new CContinuousPicture();
            // This must come before LoadContinuous, which parses the string, and before
            // EnsureGraphicMove, whose tag would make it non-empty. A frame time of 33 gives
            // "ContinueGraphics(0,33),".
            if (m_strOtherData.IsEmpty())
                m_strOtherData.Format("ContinueGraphics(%d,%d),", 0, INT(g_dFrameTime));
            // LoadContinuous does not pass the sub-folder option on, so the picture set must have
            // it before the load.
            m_pContinuousPicture->m_SubFolders = m_bSubFolders;
            INT rc = LoadContinuous(pOwner, pData, nData, m_pContinuousPicture);
            m_pContinuousPicture->ParseSettings(m_strOtherData);
            SetSourcePath(m_pContinuousPicture->m_Source);
            if (rc != 0)
                return Fail(rc);
        }
        EnsureGraphicMove();
    } else {
        // An unknown kind is not an error: the name, kind and other data are kept and no medium is
        // loaded.
        return loadOK;
    }
    // Comes after the kinds, because EnsureGraphicMove may only just have made the path.
    RefreshMoveFlags();
    return loadOK;
}

// ---------------------------------------------------------------------------
// The row

void CObjectData::WriteDB()
{
    // FormatMotionText replaces the whole string, so the other settings are added again from the
    // flags and the picture set; otherwise the next load would miss them.
    if (m_pGraphicMove != nullptr) {
        m_pGraphicMove->FormatMotionText(m_strOtherData);
        if ((m_nFlags & flagBlackTransparent) != 0)
            m_strOtherData += kTagBlack;
        if (m_nKindCode == kindContinuous && m_pContinuousPicture != nullptr) {
            CString settings;
            m_strOtherData += m_pContinuousPicture->FormatSettings(settings);
        }
    }
    if (m_bSubFolders != 0)
        m_strOtherData += kTagSubFolder;

    CObjectTableSet* pTable = g_pObjectTableSet;
    // The string above is brought up to date even when there is no table or row to write it to.
    if (pTable == nullptr || m_nID == kNoRowID)
        return;
    try {
        if (!pTable->SeekID(LONG(m_nID)))
            return;
        pTable->Edit();
        pTable->m_lID = LONG(m_nID);
        pTable->m_strName = m_strName;
        // With a source path the row holds just that path, and n + 1 takes in the NUL that
        // IsPathBlob looks for. Text and clock write their own data. In the remaining cases
        // m_Object is not assigned, because the material does not keep the raw bytes it was loaded
        // from.
        if (m_pSourcePath != nullptr) {
            int n = m_pSourcePath->GetLength();
            pTable->m_Object.SetSize(n + 1);
            std::memcpy(pTable->m_Object.GetData(), m_pSourcePath->GetString(), size_t(n) + 1);
        }
        else if (m_strKind == kKindText && m_pText != nullptr) {
            m_pText->Serialize(pTable->m_Object);
        }
        else if (m_strKind == kKindClock && m_pClock != nullptr) {
            m_pClock->Serialize(pTable->m_Object);
        }
        pTable->m_strKind = m_strKind;
        pTable->m_strOtherData = m_strOtherData;
        pTable->Update();
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
    }
}

INT CObjectData::ReadDB(DWORD nID)
{
    CObjectTableSet* pTable = g_pObjectTableSet;
    if (pTable == nullptr)
        return loadNoRow;
    // Saved because CreateFromRecord resets the index through FreeMedia.
    INT nImage = m_nImageIndex;
    INT rc = loadOK;
    try {
        if (!pTable->SeekID(LONG(nID)))
            return loadNoRow;
        CByteArray blob;
        blob.Copy(pTable->m_Object);
        CString name = pTable->m_strName, kind = pTable->m_strKind, other = pTable->m_strOtherData;
        rc = CreateFromRecord(nullptr, nID, name, blob, kind, other);
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
        rc = loadException;
    }
    // The placements that show this material borrowed the media just freed.
    RebindPlacements();
    // Put back on success and on failure alike; some kinds replace it below.
    m_nImageIndex = nImage;
    // After Fail the kind, name and ID are all empty, and the test below recognises that state.
    // After a failed unpack the old material is still whole and keeps its ID.
    if (rc != loadOK) {
        // The row did not load. A material left at ID 0 would later write
        // itself over row 0; this one belongs to no row any more.
        if (m_nKindCode == kindNone && m_strName.IsEmpty())
            m_nID = kNoRowID;
        // Whatever went wrong with the row, the caller gets this one code; a missing table or row
        // has returned loadNoRow before.
        return loadRowFailed;
    }
    // Sounds, movies, texts and clocks use the fixed images 0 to 3, while pictures and picture
    // sets leave theirs to the icon hook.
    if (m_strKind == kKindPicture) {
        UpdatePictureIcon(this, m_pPicture);
    } else if (m_strKind == kKindSound) {
        m_nImageIndex = 0;
    } else if (m_strKind == kKindMovie) {
        m_nImageIndex = 1;
    } else if (m_strKind == kKindText) {
        m_nImageIndex = 2;
    } else if (m_strKind == kKindClock) {
        m_nImageIndex = 3;
    } else if (m_strKind == kKindContinuous && g_IconHook != nullptr) {
        // Picture 0 of the set; a set without pictures gets a blank image.
        CDrawSurface* pFirst = m_pContinuousPicture != nullptr ? m_pContinuousPicture->GetFrame(0) : nullptr;
        // Lives only until the end of this branch, so the hook must not keep the pointer it is
        // given.
        CDIBitmap picture;
        if (pFirst != nullptr && pFirst->ToDIBitmap(&picture) == 0)
            UpdateIcon(this, &picture);
        else
            UpdateIcon(this, nullptr);
    }
    return loadOK;
}

// The old hook is returned so that a caller can put it back afterwards.
CObjectData::IconHook CObjectData::SetIconHook(IconHook hook)
{
    IconHook previous = g_IconHook;
    g_IconHook = hook;
    return previous;
}

// The hook gets a bitmap as its second argument here and a surface as its third from
// UpdatePictureIcon, with null for the other one.
void CObjectData::UpdateIcon(CObjectData* pObject, CDIBitmap* pPicture)
{
    if (g_IconHook != nullptr && pObject != nullptr)
        g_IconHook(pObject, pPicture, nullptr);
}

void CObjectData::UpdatePictureIcon(CObjectData* pObject, CDrawSurface* pSurface)
{
    if (g_IconHook != nullptr && pObject != nullptr)
        g_IconHook(pObject, nullptr, pSurface);
}

// Must run after a medium of this material has been replaced, since its placements hold the old
// pointer until then. Null entries in the list are skipped.
void CObjectData::RebindPlacements()
{
    for (INT_PTR i = 0; i < g_ProgramList.GetSize(); ++i) {
        CProgramData* pProgram = static_cast<CProgramData*>(g_ProgramList[i]);
        if (pProgram != nullptr && pProgram->m_pObject == this)
            pProgram->RebindObject();
    }
}

// Loads the medium again from the source path, without the database. The old medium is deleted
// only once the new one has loaded, so a failure leaves it in use. Text and clock have no branch
// here, and their surfaces stay as they are.
INT CObjectData::ReloadMedia()
{
    CByteArray blob;
    if (m_pSourcePath != nullptr) {
        int n = m_pSourcePath->GetLength();
        // The path is put into the form of a row's blob, with its NUL, so that the row loaders can
        // be used unchanged.
        blob.SetSize(n + 1);
        std::memcpy(blob.GetData(), m_pSourcePath->GetString(), size_t(n) + 1);
    }
    const BYTE* pData = BlobData(blob);
    DWORD nData = BlobSize(blob);
    if (m_nKindCode == kindPicture) {
        // The loaders refuse a pointer that is already set, so the new picture goes into a local
        // one and not into m_pPicture.
        CDrawSurface* pNew = nullptr;
        if (LoadPicture(pData, nData, &pNew) != 0) {
            delete pNew;
            return loadFailed;
        }
        delete m_pPicture;
        m_pPicture = pNew;
    } else if (m_nKindCode == kindSound) {
        CSoundClip* pNew = nullptr;
        if (LoadSound(pData, nData, &pNew) != 0) {
            delete pNew;
            return loadFailed;
        }
        delete m_pSound;
        m_pSound = pNew;
    } else if (m_nKindCode == kindMovie) {
        CMovieClip* pNew = nullptr;
        if (LoadMovie(pData, nData, &pNew) != 0) {
            delete pNew;
            return loadFailed;
        }
        delete m_pMovie;
        m_pMovie = pNew;
    }
    // The new set gets its position flag and interval from the set in use and its sub-folder
    // option from the material; the settings text is not parsed again.
    if (m_pContinuousPicture != nullptr) {
        CContinuousPicture* pNew = new CContinuousPicture();
        pNew->m_SubFolders = m_bSubFolders;
        CString source = m_pSourcePath != nullptr ? *m_pSourcePath : CString();
        // Keeps this value when LoadFolder throws, so the failure branch below covers exceptions
        // too.
        INT rc = loadException;
        try {
            rc = pNew->LoadFolder(nullptr, source, BYTE(m_nFlags & flagBlackTransparent),
                                  m_pContinuousPicture->m_KeyPositionFlag, m_pContinuousPicture->m_Interval, 0);
        } catch (CException* e) {
            e->ReportError();
            e->Delete();
        }
        if (rc != 0) {
            delete pNew;
            return loadFailed;
        }
        delete m_pContinuousPicture;
        m_pContinuousPicture = pNew;
    }
    // Up to here placements may still point at the deleted medium, so none of them may be used
    // between the delete and this call.
    RebindPlacements();
    return loadOK;
}

// The new surface takes the place of the old one even when SetFromBlob reports an error, and the
// result tells the caller so. The placements are bound again in both cases.
INT CObjectData::SetTextData(const BYTE* pData, DWORD nLength, BOOL bTransparent)
{
    CTextSurface* pNew = new CTextSurface();
    INT rc = pNew->SetFromBlob(pData, nLength, bTransparent);
    delete m_pText;
    m_pText = pNew;
    RebindPlacements();
    return rc;
}

// Follows the same order as SetTextData: fill the new surface, delete the old one, store, rebind,
// and only then return the result.
INT CObjectData::SetClockData(const BYTE* pData, DWORD nLength, BOOL bTransparent)
{
    CClockSurface* pNew = new CClockSurface();
    INT rc = pNew->SetFromBlob(pData, nLength, bTransparent);
    delete m_pClock;
    m_pClock = pNew;
    RebindPlacements();
    return rc;
}

// The path is copied, so pMove stays the caller's. m_strOtherData does not follow at once; WriteDB
// formats it from the path.
void CObjectData::SetGraphicMove(const CGraphicMove* pMove)
{
    if (pMove == nullptr)
        return;
    if (m_pGraphicMove == nullptr)
        m_pGraphicMove = new CGraphicMove();
    m_pGraphicMove->Copy(*pMove);
    RefreshMoveFlags();
}

// -1 stands for no path, because 0 already means linear motion.
INT CObjectData::GetMoveType() const { return m_pGraphicMove != nullptr ? m_pGraphicMove->GetType() : -1; }

// The first medium that exists answers, and -1 means there is none with a width, as for a sound. A
// picture set gives the width of its current picture, so the result can change as the set
// advances.
INT CObjectData::GetMediaWidth()
{
    if (m_pMovie != nullptr)
        return INT(m_pMovie->GetWidth());
    if (m_pPicture != nullptr)
        return INT(m_pPicture->GetWidth());
    if (m_pText != nullptr)
        return INT(m_pText->GetWidth());
    if (m_pClock != nullptr)
        return INT(m_pClock->GetWidth());
    if (m_pContinuousPicture != nullptr)
        return INT(m_pContinuousPicture->GetFrameWidth(m_pContinuousPicture->m_CurrentIndex));
    return -1;
}

// ---------------------------------------------------------------------------

BOOL IsMaterialFileString(CString path) { return IsMaterialFile(path); }

// Tries the base name and then the base with 0, 1, 2 and so on: with materials "Cat" and "Cat0"
// the result is "Cat1". The number is added to the base and not to the last candidate. The two
// ignored objects let something that is being renamed keep its own name.
CString MakeUniqueObjectName(LPCTSTR lpszBase, const CObjectData* pIgnoreObject, const CProgramData* pIgnoreProgram)
{
    CString base(lpszBase);
    CString candidate = base;
    for (int n = 0;; ++n) {
        BOOL bTaken = candidate == kBackgroundName;
        for (INT_PTR i = 0; !bTaken && i < g_ProgramList.GetSize(); ++i) {
            const CProgramData* pProgram = static_cast<const CProgramData*>(g_ProgramList[i]);
            if (pProgram != nullptr && pProgram != pIgnoreProgram && pProgram->m_strObjectName == candidate)
                bTaken = TRUE;
        }
        for (INT_PTR i = 0; !bTaken && i < g_ObjectList.GetSize(); ++i) {
            const CObjectData* pObject = static_cast<const CObjectData*>(g_ObjectList[i]);
            // A material's name blocks a candidate that it merely contains, so "MyCat" rules out
            // "Cat". Placement names above must be equal to count.
            if (pObject != nullptr && pObject != pIgnoreObject && pObject->m_strName.Find(candidate) >= 0)
                bTaken = TRUE;
        }
        if (!bTaken)
            return candidate;
        candidate.Format("%s%d", base.GetString(), n);
    }
}
