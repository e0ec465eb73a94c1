// A material: one medium that placements put on the world (a picture, a
// movie, a sound, a text, a clock or a continuous-picture sequence), built
// from one row of the materials table, with the motion path that its
// placements copy and the flags that the row's other-data text carries.
//
// The row's blob takes one of these forms:
//   - packed: "圧縮データ", a u32 uncompressed length, a zlib stream;
//   - a NUL-terminated absolute path ('/' first) of a file or folder;
//   - for pictures, packaged data: "Package" in the first 73 bytes, then at
//     offset 73 three strings and a length-prefixed picture;
//   - for sounds and movies, RIFF data, possibly behind a header whose last
//     4 bytes hold its length;
//   - for texts and clocks, the serialised text or clock;
//   - for continuous pictures, a "CONG" blob or a folder path;
//   - otherwise the raw bytes of the medium file.
// Every reader stays inside the blob it is given.
#pragma once

#include "platform/core/Arrays.h"
#include "platform/core/CString.h"
#include "platform/core/Types.h"

class CClockSurface;
class CContinuousPicture;
class CDIBitmap;
class CDrawSurface;
class CGraphicMove;
class CMovieClip;
class CSoundClip;
class CTextSurface;

class CObjectData {
public:
    enum { kindNone = -1, kindPicture = 0, kindMovie = 1, kindSound = 2, kindText = 3, kindClock = 4,
           kindContinuous = 5 };
    // Flag bit 0: black is drawn transparent.
    enum { flagBlackTransparent = 0x1 };
    // Motion flag bits.
    enum { motionPresent = 0x1, motionRandom = 0x2 };
    // Load results.
    enum { loadOK = 0, loadFailed = 1, loadNoRow = 1, loadRowFailed = 2, loadUnpackFailed = 5,
           loadException = 5, loadAlreadySet = 10, loadNever = 255 };
    // The ID of a material whose row failed to reload: it belongs to no row,
    // so WriteDB writes nothing for it.
    static constexpr DWORD kNoRowID = 0xFFFFFFFFu;

    CObjectData();
    CObjectData(void* pOwner, DWORD nID, LPCTSTR lpszName, const CByteArray& blob, LPCTSTR lpszKind,
                LPCTSTR lpszOtherData);
    CObjectData(const CObjectData&) = delete;
    CObjectData& operator=(const CObjectData&) = delete;
    ~CObjectData();

    INT CreateFromRecord(void* pOwner, DWORD nID, LPCTSTR lpszName, const CByteArray& blob, LPCTSTR lpszKind,
                         LPCTSTR lpszOtherData);
    // Composes the other data and writes the row with the material's ID.
    void WriteDB();
    // 0, 1 when no row has the ID, 2 when the row did not load. Placements
    // of this material are rebound to its new media either way; a loaded
    // picture or continuous-picture material gets its list image again.
    INT ReadDB(DWORD nID);
    // Recreates the medium from the source path: 0, or 1 (the old medium
    // stays).
    INT ReloadMedia();
    INT SetTextData(const BYTE* pData, DWORD nLength, BOOL bTransparent);
    INT SetClockData(const BYTE* pData, DWORD nLength, BOOL bTransparent);
    void SetGraphicMove(const CGraphicMove* pMove);
    INT GetMoveType() const;
    // Width of the medium's picture, -1 without a visual medium.
    INT GetMediaWidth();

    void FreeMedia();
    void Reset();

    // The material's image in the editor's materials list: made from the
    // picture (a bitmap, or a picture surface; null gives a blank image) by
    // the step the editor installs. The saver installs none, and nothing
    // happens there.
    typedef void (*IconHook)(CObjectData* pObject, CDIBitmap* pPicture, CDrawSurface* pSurface);
    // Returns the step that was installed.
    static IconHook SetIconHook(IconHook hook);
    static void UpdateIcon(CObjectData* pObject, CDIBitmap* pPicture);
    static void UpdatePictureIcon(CObjectData* pObject, CDrawSurface* pSurface);

    // Blob readers. Each looks only at the nLength bytes given.
    // TRUE for a NUL-terminated absolute path; the path is returned.
    static BOOL IsPathBlob(const BYTE* pBlob, DWORD nLength, CString* pPath);
    // TRUE when the packed-blob prefix is there (its data may still fail).
    static BOOL IsPackedBlob(const BYTE* pBlob, DWORD nLength);
    // Inflates a packed blob; FALSE (out untouched) when it does not unpack.
    static BOOL UnpackBlob(const BYTE* pBlob, DWORD nLength, CByteArray& out);
    static BOOL IsPackageBlob(const BYTE* pBlob, DWORD nLength);
    // The embedded picture of packaged data; FALSE when its strings or its
    // length reach past the blob.
    static BOOL FindPackageData(const BYTE* pBlob, DWORD nLength, DWORD& nOffset, DWORD& nSize);
    // RIFF data behind a header: the offset of "RIFF" and the length stored
    // in the 4 bytes before it. FALSE for no match (also for a blob that
    // begins with "RIFF", and for a stored length past the blob's end:
    // *pbOverrun is then set).
    static BOOL FindRiffData(const BYTE* pBlob, DWORD nLength, DWORD& nOffset, DWORD& nSize,
                             BOOL* pbOverrun = nullptr);
    // The "ContinueGraphics(a,b)," values of an other-data text (0 and 100
    // without the tag).
    static void ParseContinueValues(LPCTSTR lpszOtherData, INT& a, INT& b);

    DWORD m_nID;
    CString m_strName;
    CString m_strKind;
    CString m_strOtherData;
    INT m_nImageIndex;
    INT m_nReserved;
    CString* m_pSourcePath;
    INT m_nKindCode;
    CMovieClip* m_pMovie;
    CDrawSurface* m_pPicture;
    CSoundClip* m_pSound;
    CTextSurface* m_pText;
    CClockSurface* m_pClock;
    CContinuousPicture* m_pContinuousPicture;
    BYTE m_bSubFolders;
    DWORD m_nFlags;
    CGraphicMove* m_pGraphicMove;
    DWORD m_nMoveFlags;
    INT m_nLoadResult;

private:
    INT LoadPicture(const BYTE* pBlob, DWORD nLength, CDrawSurface** ppPicture);
    INT LoadSound(const BYTE* pBlob, DWORD nLength, CSoundClip** ppSound);
    INT LoadMovie(const BYTE* pBlob, DWORD nLength, CMovieClip** ppMovie);
    template <class Clip, class OpenFile, class OpenData>
    INT LoadClip(const BYTE* pBlob, DWORD nLength, Clip** ppClip, OpenFile openFile, OpenData openData);
    INT LoadContinuous(void* pOwner, const BYTE* pBlob, DWORD nLength, CContinuousPicture* pPictures);
    void SetSourcePath(const CString& path);
    void EnsureGraphicMove();
    void RefreshMoveFlags();
    INT Fail(INT nCode);
    void RebindPlacements();
};

// IsMaterialFile for a string passed by value.
BOOL IsMaterialFileString(CString path);

// base, or base followed by 0, 1, ... until no placement (other than
// pIgnoreProgram) is named exactly so, no material (other than
// pIgnoreObject) has a name containing it, and it is not the background's
// background's reserved name.
class CProgramData;
CString MakeUniqueObjectName(LPCTSTR lpszBase, const CObjectData* pIgnoreObject,
                             const CProgramData* pIgnoreProgram);
