/*
 * Holds a numbered sequence of pictures as surfaces, filled either from files on disk (LoadFolder)
 * or from one packed block (ReadBlob). Block entries wait in m_pEntries until DecodeFrame turns
 * each into a surface and frees its bytes; drawing and size queries go through DecodeFrame too.
 * m_Names runs parallel to the frames after LoadFolder and is empty after ReadBlob. WriteBlob
 * reads the files named there again instead of saving the surfaces. m_SubFolders must be set
 * before LoadFolder, and Clear resets it.
 */
#include "engine/media/CContinuousPicture.h"

#include "engine/database/LittleEndian.h"

#include "engine/database/CMemBlock.h"
#include "engine/media/PictureFiles.h"
#include "platform/core/CFile.h"
#include "platform/core/CFileFind.h"
#include "platform/core/Exceptions.h"
#include "platform/kernel/Kernel.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

// Working lists of LoadFolder, emptied at its start and again once the frames are loaded. A folder
// in the list ends in a separator or is empty, so a file name can be appended directly.
CStringArray g_ContinuousFolderList;
CStringArray g_ContinuousFileList;

namespace {

const BYTE kMagic[4] = {'C', 'O', 'N', 'G'};
const char kPackedMarker[] = "圧縮CO";   // 6 bytes in code page 932
const DWORD kPackedMarkerLength = 6;
// Marker plus the 4-byte unpacked size: 10 bytes before the deflate data.
const DWORD kPackedHeaderLength = kPackedMarkerLength + 4;
const int kCompressLevel = 4;
// No deflate stream expands by more than this factor; a packed entry that
// claims more is damaged.
const ULONGLONG kMaxInflateRatio = 1032;

// Frames are always plain CDrawSurface objects, made here.
void DeleteFrame(CDrawSurface* pFrame)
{
    delete pFrame;
}

CDrawSurface* MakeBlackFrame()
{
    CDrawSurface* frame = new CDrawSurface(1, 1, 16);
    frame->Fill(0);
    return frame;
}

// Number of a frame: the decimal digits of its path in order, the last five
// of them when there are more; -1 without a digit.
INT FrameNumber(const CString& path)
{
    // Digits in folder names count too: "shots2024/img0012.jpg" collects "20240012", is cut to
    // "40012" and gets the number 40012.
    CString digits;
    for (int i = 0; i < path.GetLength(); ++i) {
        char c = path[i];
        if (c >= '0' && c <= '9')
            digits += c;
    }
    if (digits.IsEmpty())
        return -1;
    if (digits.GetLength() > 5)
        digits = digits.Right(5);
    return std::atoi(digits);
}

// An index is unique only within its volume, so both values are needed to recognise a folder
// reached by another path.
struct FolderId {
    ULONGLONG volume;
    ULONGLONG index;
    bool operator==(const FolderId& o) const { return volume == o.volume && index == o.index; }
};

// Adds the folder and, depth first in listing order, every folder below it.
// A folder that is one of its own ancestors (reached again through a link)
// is not entered a second time.
void CollectFolders(const CString& folder, std::vector<FolderId>& chain)
{
    // Added before its subfolders, so a folder's own files are listed ahead of those below it.
    g_ContinuousFolderList.Add(folder);
    CFileFind finder;
    BOOL more = finder.FindFile(folder + "*");
    if (!more)
        return;
    // The names are gathered first and the search closed before descending, so deep trees do not
    // hold one open search per level.
    std::vector<CString> subFolders;
    while (more) {
        more = finder.FindNextFile();
        if (finder.IsDirectory() && !finder.IsDots())
            subFolders.push_back(folder + finder.GetFileName() + "/");
    }
    finder.Close();
    for (const CString& sub : subFolders) {
        FolderId id;
        // Without an identity a loop could not be detected, so such a folder is left out.
        if (!vel::GetFileIdentity(sub, &id.volume, &id.index))
            continue;
        bool loop = false;
        for (const FolderId& a : chain)
            loop = loop || a == id;
        if (loop)
            continue;
        // The chain holds only the folders on the current path. A folder reached through two
        // separate branches is therefore searched twice; only a cycle is cut.
        chain.push_back(id);
        CollectFolders(sub, chain);
        chain.pop_back();
    }
}

// The whole file, quietly: false when it cannot be opened or read, or does
// not fit a blob entry.
bool ReadFileQuietly(LPCTSTR lpszPath, std::vector<BYTE>& out)
{
    out.clear();
    CFile file;
    if (!file.Open(lpszPath, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    try {
        ULONGLONG length = file.GetLength();
        // Leaves room for the 10-byte packed header and the 4-byte length within 32 bits.
        if (length > 0xFFFFFFFFull - kPackedHeaderLength - 4)
            return false;
        out.resize(static_cast<size_t>(length));
        size_t done = 0;
        while (done < out.size()) {
            size_t want = out.size() - done;
            // Reads at most 1 MiB at a time. Getting nothing before the expected length means the
            // file became shorter, and counts as failure.
            UINT n = file.Read(out.data() + done, want > 0x100000 ? 0x100000u : static_cast<UINT>(want));
            if (n == 0)
                return false;
            done += n;
        }
        file.Close();
    } catch (CException* e) {
        e->Delete();
        // Abort closes the file without throwing, unlike Close.
        file.Abort();
        return false;
    } catch (const std::bad_alloc&) {
        file.Abort();
        return false;
    }
    return true;
}

// Appends bytes to the block, growing it in steps; false when it cannot
// grow.
class BlobWriter {
public:
    // The block is borrowed, not owned, and writing starts at its first byte whatever it held.
    explicit BlobWriter(CMemBlock* pBlock) : m_pBlock(pBlock) {}

    bool Put(const void* pBytes, DWORD n)
    {
        if (n == 0)
            return true;
        // Added in 64 bits, as the 32-bit sum could wrap and pass the size check.
        if (ULONGLONG(m_nUsed) + n > 0xFFFFFFFFull)
            return false;
        DWORD need = m_nUsed + n;
        if (need > m_pBlock->GetSize()) {
            // Doubling keeps the number of reallocations low. A 100-byte block that needs 130
            // bytes grows to 200; one that needs 250 grows to exactly 250. If the doubled size is
            // refused, the exact need is tried.
            ULONGLONG grown = ULONGLONG(m_pBlock->GetSize()) * 2;
            DWORD size = grown > need && grown <= 0xFFFFFFFFull ? DWORD(grown) : need;
            if (m_pBlock->Resize(size, CMemBlock::kindGlobal) != size &&
                m_pBlock->Resize(need, CMemBlock::kindGlobal) != need)
                return false;
        }
        // The data pointer is fetched after the resize, which may have moved the block.
        std::memcpy(m_pBlock->GetData() + m_nUsed, pBytes, n);
        m_nUsed = need;
        return true;
    }
    bool PutU32(DWORD v)
    {
        BYTE b[4];
        WriteLE32(b, v);
        return Put(b, 4);
    }
    // Cuts the block to the bytes written.
    bool Finish() { return m_pBlock->Resize(m_nUsed, CMemBlock::kindGlobal) == m_nUsed; }

private:
    CMemBlock* m_pBlock;
    DWORD m_nUsed = 0;
};

} // namespace

CContinuousPicture::CContinuousPicture()
    : m_pEntries(nullptr), m_KeyPositionFlag(1), m_Interval(1000), m_BlackTransparent(0), m_CurrentIndex(0),
      m_SubFolders(0)
{
}

CContinuousPicture::~CContinuousPicture()
{
    Clear();
}

// Slots may still be null, which delete accepts. Names and undecoded entries are left to the
// caller.
void CContinuousPicture::FreeFrames()
{
    for (INT_PTR i = 0; i < GetSize(); ++i)
        DeleteFrame(GetAt(i));
    RemoveAll();
}

void CContinuousPicture::FreeEntries()
{
    if (!m_pEntries)
        return;
    for (INT_PTR i = 0; i < m_pEntries->GetSize(); ++i)
        delete m_pEntries->GetAt(i);
    delete m_pEntries;
    m_pEntries = nullptr;
}

void CContinuousPicture::Clear()
{
    FreeFrames();
    FreeEntries();
    // The names belong to the frames: kept, they would name the wrong
    // files after the next load.
    m_Names.RemoveAll();
    m_Source = "";
    m_KeyPositionFlag = 1;
    m_Interval = 1000;
    m_BlackTransparent = 0;
    m_CurrentIndex = 0;
    m_SubFolders = 0;
}

// Compares the source text and the settings, not the pictures or the current index. The source
// comparison is case-sensitive.
INT CContinuousPicture::IsDifferent(const CContinuousPicture* pOther) const
{
    if (!pOther)
        return 1;
    if (std::strcmp(m_Source, pOther->m_Source) != 0)
        return 1;
    if (m_KeyPositionFlag != pOther->m_KeyPositionFlag || m_Interval != pOther->m_Interval ||
        m_BlackTransparent != pOther->m_BlackTransparent || m_SubFolders != pOther->m_SubFolders)
        return 1;
    return 0;
}

void CContinuousPicture::Copy(CContinuousPicture* pOther)
{
    // Copying onto itself must stop here, because Clear would destroy the frames to be copied.
    if (!pOther || pOther == this)
        return;
    Clear();
    for (INT i = 0; i < INT(pOther->GetSize()); ++i) {
        // Decoding may fill slots of the source, which is why pOther is not const. The copy gets
        // finished surfaces and no entries of its own.
        CDrawSurface* source = pOther->DecodeFrame(i);
        Add(source ? new CDrawSurface(*source) : MakeBlackFrame());
    }
    m_Names.Copy(pOther->m_Names);
    m_Source = pOther->m_Source;
    m_KeyPositionFlag = pOther->m_KeyPositionFlag;
    m_Interval = pOther->m_Interval;
    m_BlackTransparent = pOther->m_BlackTransparent;
    m_CurrentIndex = pOther->m_CurrentIndex;
    m_SubFolders = pOther->m_SubFolders;
}

// Returns 0, or kNoPicture when no file could be loaded; the settings are taken over in both
// cases. The first parameter is unused.
INT CContinuousPicture::LoadFolder(void*, LPCTSTR lpszSource, BYTE bBlackTransparent, BYTE bKeyPosition,
                                   INT nInterval, DWORD nBitsPerPixel)
{
    FreeFrames();
    FreeEntries();
    m_Names.RemoveAll();
    m_KeyPositionFlag = bKeyPosition;
    m_Interval = nInterval;
    m_Source = lpszSource ? lpszSource : "";
    m_BlackTransparent = bBlackTransparent;

    char dir[_MAX_PATH] = {}, fname[_MAX_PATH] = {}, ext[_MAX_PATH] = {};
    CString folder, pattern;
    // A source too long for the path buffers leaves the pattern empty, so nothing is searched and
    // the result is kNoPicture.
    if (m_Source.GetLength() < _MAX_PATH) {
        _splitpath(m_Source, nullptr, dir, fname, ext);
        folder = dir;
        pattern = CString(fname) + ext;
    }
    g_ContinuousFolderList.RemoveAll();
    g_ContinuousFileList.RemoveAll();

    if (!pattern.IsEmpty()) {
        if (m_SubFolders) {
            std::vector<FolderId> chain;
            FolderId id;
            // The starting folder goes into the chain first, so that a link back to it is
            // recognised. An empty folder part means the current directory.
            if (vel::GetFileIdentity(folder.IsEmpty() ? "." : static_cast<LPCTSTR>(folder), &id.volume, &id.index))
                chain.push_back(id);
            CollectFolders(folder, chain);
        } else {
            g_ContinuousFolderList.Add(folder);
        }
        for (INT_PTR f = 0; f < g_ContinuousFolderList.GetSize(); ++f) {
            const CString& searched = g_ContinuousFolderList[f];
            CFileFind finder;
            BOOL more = finder.FindFile(searched + pattern);
            while (more) {
                // FindNextFile makes the next entry current and tells whether another follows, so
                // the entry is examined after the call even when more becomes false.
                more = finder.FindNextFile();
                if (finder.IsDirectory())
                    continue;
                CString name = finder.GetFileName();
                char nameExt[_MAX_PATH] = {};
                if (name.GetLength() < _MAX_PATH)
                    _splitpath(name, nullptr, nullptr, nullptr, nameExt);
                // The pattern may be as wide as "*", so the extension is tested as well.
                if (IsPictureFile(nameExt))
                    g_ContinuousFileList.Add(searched + name);
            }
        }
    }

    for (INT_PTR i = 0; i < g_ContinuousFileList.GetSize(); ++i) {
        const CString& path = g_ContinuousFileList[i];
        CDrawSurface* frame = new CDrawSurface(path, nBitsPerPixel);
        // A file that does not load is dropped together with its name, which keeps m_Names and the
        // frames at the same indexes.
        if (frame->m_Status != 0 || !frame->m_pDDSurface) {
            DeleteFrame(frame);
            continue;
        }
        Add(frame);
        m_Names.Add(path);
    }
    g_ContinuousFolderList.RemoveAll();
    g_ContinuousFileList.RemoveAll();
    if (GetSize() == 0)
        return kNoPicture;

    // Ascending by number; the exchange order decides between equal numbers.
    const INT count = INT(GetSize());
    std::vector<INT> numbers(static_cast<size_t>(count));
    for (INT i = 0; i < count; ++i)
        numbers[size_t(i)] = FrameNumber(m_Names[i]);
    // Frames, names and numbers are exchanged together. The method is not stable: numbers 2 (a), 2
    // (b), 1 become 1, 2 (b), 2 (a), because a trades places with the 1. Another sorting method
    // could change the playing order. Paths without digits, numbered -1, come first.
    for (INT i = 0; i < count; ++i) {
        for (INT j = i + 1; j < count; ++j) {
            if (numbers[size_t(i)] > numbers[size_t(j)]) {
                std::swap(numbers[size_t(i)], numbers[size_t(j)]);
                std::swap(ElementAt(i), ElementAt(j));
                CString name = m_Names[i];
                m_Names[i] = m_Names[j];
                m_Names[j] = name;
            }
        }
    }
    return 0;
}

INT CContinuousPicture::ReadBlob(void*, const BYTE* pBlob, DWORD nLength, BYTE bBlackTransparent,
                                 BYTE bKeyPosition, INT nInterval)
{
    m_Interval = nInterval;
    m_KeyPositionFlag = bKeyPosition;
    m_BlackTransparent = bBlackTransparent;
    // On a bad header the new settings are already stored, but the old frames remain.
    if (!pBlob || nLength < 8 || std::memcmp(pBlob, kMagic, 4) != 0)
        return kBadMagic;

    FreeFrames();
    FreeEntries();
    m_Names.RemoveAll();
    m_pEntries = new CMemBlockArray;

    // Every entry holds its own place, so a picture that the writer could
    // not read shows as a black frame and the later ones keep their
    // numbers. A count or a length that runs past the blob ends the
    // sequence at the last entry that starts inside it.
    const DWORD count = ReadLE32(pBlob + 4);
    DWORD pos = 8;
    // pos never passes nLength, so the unsigned subtraction cannot wrap.
    for (DWORD i = 0; i < count && nLength - pos >= 4; ++i) {
        DWORD length = ReadLE32(pBlob + pos);
        pos += 4;
        CMemBlock* entry = nullptr;
        // With a 20-byte blob, count 3, a first entry of 4 bytes and a second claiming 50, pos is
        // 20 and no bytes remain. The second becomes a null entry and the loop ends with two
        // frames, the last one black.
        if (length > nLength - pos) {
            m_pEntries->Add(nullptr);
            break;
        }
        // A zero length leaves the entry null, which DecodeFrame shows as black.
        if (length > 0) {
            entry = new CMemBlock;
            if (entry->Resize(length, CMemBlock::kindGlobal) == length) {
                std::memcpy(entry->GetData(), pBlob + pos, length);
            } else {
                delete entry;
                entry = nullptr;
            }
        }
        m_pEntries->Add(entry);
        pos += length;
    }

    // The new slots are null, which DecodeFrame takes as not yet decoded.
    SetSize(m_pEntries->GetSize());
    for (INT i = 0; i < INT(GetSize()); ++i)
        DecodeFrame(i);
    return 0;
}

// Returns the frame of an index, decoding it on first use. The surface stays owned by this object;
// null is returned for an index out of range.
CDrawSurface* CContinuousPicture::DecodeFrame(INT nIndex)
{
    if (nIndex < 0 || nIndex >= INT(GetSize()))
        return nullptr;
    // A reference to the array slot, so assigning to frame stores the surface in the sequence.
    CDrawSurface*& frame = ElementAt(nIndex);
    if (frame || !m_pEntries)
        return frame;

    CMemBlock* entry = nIndex < INT(m_pEntries->GetSize()) ? m_pEntries->GetAt(nIndex) : nullptr;
    if (!entry) {
        frame = MakeBlackFrame();
        return frame;
    }
    const BYTE* bytes = entry->GetData();
    const DWORD length = entry->GetSize();
    CDrawSurface* decoded = nullptr;
    if (length >= kPackedMarkerLength && std::memcmp(bytes, kPackedMarker, kPackedMarkerLength) == 0) {
        if (length >= kPackedHeaderLength) {
            const DWORD size = ReadLE32(bytes + kPackedMarkerLength);
            const DWORD packed = length - kPackedHeaderLength;
            // Checked before allocating: 100 packed bytes can yield at most 103200, so a larger
            // claim is refused.
            if (size > 0 && ULONGLONG(size) <= ULONGLONG(packed) * kMaxInflateRatio) {
                std::vector<BYTE> file;
                try {
                    file.resize(size);
                } catch (const std::bad_alloc&) {
                    file.clear();
                }
                // Goes in as the buffer's capacity and comes back as the bytes written, which must
                // match the stored size exactly.
                uLongf produced = size;
                if (!file.empty() &&
                    uncompress(file.data(), &produced, bytes + kPackedHeaderLength, packed) == Z_OK &&
                    produced == size)
                    decoded = new CDrawSurface(file.data(), size);
            }
        }
    } else {
        decoded = new CDrawSurface(bytes, length);
    }
    if (decoded && (decoded->m_Status != 0 || !decoded->m_pDDSurface)) {
        DeleteFrame(decoded);
        decoded = nullptr;
    }
    // A failed decode also fills the slot and gives up its entry, so it is not tried again at
    // every draw.
    frame = decoded ? decoded : MakeBlackFrame();
    delete entry;
    // Set to null after the delete, or FreeEntries would delete the entry again.
    m_pEntries->SetAt(nIndex, nullptr);
    return frame;
}

CDrawSurface* CContinuousPicture::GetFrame(INT nIndex)
{
    if (GetSize() == 0)
        return nullptr;
    // An index out of range falls back to the first frame, where DecodeFrame alone would return
    // null.
    if (nIndex < 0 || nIndex >= INT(GetSize()))
        nIndex = 0;
    return DecodeFrame(nIndex);
}

DWORD CContinuousPicture::GetFrameWidth(INT nIndex)
{
    CDrawSurface* frame = GetFrame(nIndex);
    return frame ? frame->GetWidth() : 1;
}

DWORD CContinuousPicture::GetFrameHeight(INT nIndex)
{
    CDrawSurface* frame = GetFrame(nIndex);
    return frame ? frame->GetHeight() : 1;
}

void CContinuousPicture::Draw(CDrawSurface* pTarget, const DRAWRECT* pDest, const DRAWRECT* pSource, BOOL bUseKey,
                              FLOAT fOpacity, INT nIndex, DWORD nEffectFlags, DWORD nProgress)
{
    if (GetSize() == 0)
        return;
    if (nIndex < 0 || nIndex >= INT(GetSize()))
        nIndex = 0;
    // Records the index actually drawn, after the fallback to 0.
    m_CurrentIndex = nIndex;
    CDrawSurface* frame = DecodeFrame(nIndex);
    if (frame)
        frame->Render(pTarget, pDest, pSource, bUseKey, 0, 0, fOpacity, nEffectFlags, nProgress);
}

// Reads what FormatSettings writes: "ContinueGraphics(1,500)," gives flag 1 and interval 500. Text
// without the tag changes nothing, and without a comma the interval is kept.
void CContinuousPicture::ParseSettings(LPCTSTR lpszOtherData)
{
    static const char kTag[] = "ContinueGraphics(";
    if (!lpszOtherData)
        return;
    const char* tag = std::strstr(lpszOtherData, kTag);
    if (!tag)
        return;
    const char* first = tag + sizeof(kTag) - 1;
    m_KeyPositionFlag = BYTE(std::atoi(first));
    if (const char* comma = std::strchr(first, ','))
        m_Interval = std::atoi(comma + 1);
}

CString& CContinuousPicture::FormatSettings(CString& out) const
{
    out.Format("ContinueGraphics(%d,%d),", INT(m_KeyPositionFlag), m_Interval);
    return out;
}

// The returned pointer belongs to pBlock and lasts only as long as its data. Null means no frames
// or a failure, and the block is then left freed.
BYTE* CContinuousPicture::WriteBlob(CMemBlock* pBlock)
{
    if (!pBlock)
        return nullptr;
    pBlock->Free();
    const DWORD count = DWORD(GetSize());
    if (count == 0)
        return nullptr;

    BlobWriter out(pBlock);
    bool ok = out.Put(kMagic, 4) && out.PutU32(count);
    std::vector<BYTE> file, packed;
    for (DWORD i = 0; ok && i < count; ++i) {
        // A set rebuilt from a blob has no source files: its frames are
        // written as empty entries.
        CString path = INT_PTR(i) < m_Names.GetSize() ? m_Names[INT_PTR(i)] : CString();
        // Lower case serves only the extension test; the file is opened under its original name.
        CString lower = path;
        lower.MakeLower();
        const bool isBmp = lower.GetLength() >= 4 && lower.Right(4) == ".bmp";
        if (path.IsEmpty() || !ReadFileQuietly(path, file)) {
            // An unreadable file still takes its place as a zero length, so the count stays right
            // and later frames keep their numbers.
            ok = out.PutU32(0);
            continue;
        }
        if (!isBmp) {
            ok = out.PutU32(DWORD(file.size())) && out.Put(file.data(), DWORD(file.size()));
            continue;
        }
        // The worst-case size for the buffer; compress2 replaces it with the real length, so
        // packedLength, not packed.size(), is written.
        uLongf packedLength = compressBound(uLong(file.size()));
        bool packedOk = false;
        try {
            packed.resize(packedLength);
            packedOk = compress2(packed.data(), &packedLength, file.data(), uLong(file.size()), kCompressLevel) ==
                           Z_OK &&
                       ULONGLONG(packedLength) + kPackedHeaderLength <= 0xFFFFFFFFull;
        } catch (const std::bad_alloc&) {
            packedOk = false;
        }
        if (!packedOk) {
            ok = out.PutU32(0);
            continue;
        }
        // A BMP of 5000 bytes packed to 1200 is written as length 1210, the 6-byte marker, the
        // size 5000 and the 1200 bytes, taking 1214 bytes in the blob.
        ok = out.PutU32(DWORD(kPackedHeaderLength + packedLength)) && out.Put(kPackedMarker, kPackedMarkerLength) &&
             out.PutU32(DWORD(file.size())) && out.Put(packed.data(), DWORD(packedLength));
    }
    // A partly written blob is discarded whole. Finish also trims the spare room left by doubling,
    // so the block's size is the blob's length.
    if (!ok || !out.Finish()) {
        pBlock->Free();
        return nullptr;
    }
    return pBlock->GetData();
}
