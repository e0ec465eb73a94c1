// DIB bitmaps: reading, masks, palettes and drawing.
#include "engine/media/CDIBitmap.h"
#include "engine/database/CMemBlock.h"
#include "engine/database/LittleEndian.h"
#include "engine/media/CDisplayDevice.h"
#include "engine/media/CDrawSurface.h"
#include "engine/media/GifCodec.h"

#include "platform/core/CFile.h"
#include "platform/core/Exceptions.h"
#include "platform/core/MessageBox.h"
#include "platform/kernel/Memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Largest pixel area or GIF image memory that a bitmap takes.
const ULONGLONG kMaxImageBytes = 0x20000000ull;
// Rows of 4 GiB or more are refused: their size does not fit the header.
const ULONGLONG kMaxStride = 0x100000000ull;

const char kSelectError[] = "Select the DIB into the DC エラー";

// The zeroed memory matters: table entries that a picture does not fill stay black, and
// MapToPalette and CreateMask count on that. The block comes from calloc, so it goes back through
// std::free.
BITMAPINFO* NewInfo()
{
    return static_cast<BITMAPINFO*>(std::calloc(1, kDibInfoSize));
}

bool IsIndexed(int bits)
{
    return bits == 1 || bits == 4 || bits == 8;
}

bool IsKnownBitCount(int bits)
{
    return IsIndexed(bits) || bits == 16 || bits == 24 || bits == 32;
}

// The height must not be INT32_MIN, whose negation overflows; Create, ParsePackedDib and
// CreateMask refuse that value.
LONG AbsHeight(const BITMAPINFOHEADER& h)
{
    return h.biHeight < 0 ? -h.biHeight : h.biHeight;
}

} // namespace

// Rows are padded to whole 32-bit units. A width of 3 at 24 bits is 72 bits, (72 + 31) / 32 = 3
// units, so 12 bytes. The sum is done in 64 bits so that a huge width cannot wrap before the
// callers compare it with their limits.
ULONGLONG CDIBitmap::StrideOf(LONG width, int bits)
{
    return ((static_cast<ULONGLONG>(width) * static_cast<ULONGLONG>(bits) + 31) / 32) * 4;
}

CDIBitmap::CDIBitmap()
{
    Reset();
}

// The result of Create is left in m_Status, the one place where a caller of this constructor can
// see a failure.
CDIBitmap::CDIBitmap(CDC* pDC, LONG width, LONG height, int bits, BOOL bTransparent)
{
    Reset();
    Create(pDC, width, height, bits, bTransparent);
}

CDIBitmap::~CDIBitmap()
{
    Free();
}

// Sets the start values without releasing anything, so it belongs on a new object; on a loaded one
// it would leak the handles and buffers. A kind of -1 means that nothing has been parsed yet.
void CDIBitmap::Reset()
{
    m_Status = 0;
    m_pPalette = nullptr;
    m_pOldPalette = nullptr;
    m_Kind = -1;
    m_StretchMode = COLORONCOLOR;
    m_pWorkSurface = nullptr;
    m_hBitmap = nullptr;
    m_hOldBitmap = nullptr;
    m_pInfo = nullptr;
    m_pBits = nullptr;
    m_Stride = 0;
    m_hMask = nullptr;
    m_hOldMask = nullptr;
    m_pMaskInfo = nullptr;
    m_pMaskBits = nullptr;
    m_bTransparent = 0;
    m_pImages = nullptr;
    m_pImagesBase = nullptr;
    m_ImagesSize = 0;
    m_ImageCount = 0;
    m_ImageSize = 0;
    m_CurrentImage = 0;
    m_pPictureSurface = nullptr;
    m_pDC = nullptr;
    m_nDCUses = 0;
    m_pMaskDC = nullptr;
    m_nMaskDCUses = 0;
}

void CDIBitmap::Free()
{
    FreeImage();
    FreeMask();
}

// Leaves the mask and m_bTransparent alone. The load methods therefore call FreeMask as well,
// while a refused parse drops just the picture.
void CDIBitmap::FreeImage()
{
    FreeSection();
    FreeImages();
    m_Kind = -1;
}

// The DIB section with its context, header and palette.
void CDIBitmap::FreeSection()
{
    m_pWorkSurface = nullptr; // the work surfaces live only during one draw
    // GDI does not delete a bitmap that is still selected into a context, so the old bitmap goes
    // back in before the context and then the section are deleted. This holds whatever the use
    // count is, so a pointer from GetDC is dead afterwards.
    if (m_pDC) {
        ::SelectObject(m_pDC->m_hDC, m_hOldBitmap);
        delete m_pDC;
        m_pDC = nullptr;
        m_nDCUses = 0;
    }
    m_hOldBitmap = nullptr;
    if (m_hBitmap) {
        ::DeleteObject(m_hBitmap);
        m_hBitmap = nullptr;
    }
    // The pixels belong to the section and went with it, so the pointer is just cleared.
    m_pBits = nullptr;
    std::free(m_pInfo);
    m_pInfo = nullptr;
    delete m_pPalette;
    m_pPalette = nullptr;
    m_pOldPalette = nullptr;
    m_Stride = 0;
}

void CDIBitmap::FreeImages()
{
    if (m_pImagesBase)
        VirtualFree(m_pImagesBase, 0, MEM_RELEASE);
    m_pImagesBase = nullptr;
    m_pImages = nullptr;
    m_ImagesSize = 0;
    m_ImageCount = 0;
    m_ImageSize = 0;
    m_CurrentImage = 0;
}

// Clears the transparency flag too. A caller that still needs the flag, as CreateMask does when it
// replaces a mask, has to save it first.
void CDIBitmap::FreeMask()
{
    if (m_pMaskDC) {
        ::SelectObject(m_pMaskDC->m_hDC, m_hOldMask);
        delete m_pMaskDC;
        m_pMaskDC = nullptr;
        m_nMaskDCUses = 0;
    }
    m_hOldMask = nullptr;
    if (m_hMask) {
        ::DeleteObject(m_hMask);
        m_hMask = nullptr;
    }
    m_pMaskBits = nullptr;
    std::free(m_pMaskInfo);
    m_pMaskInfo = nullptr;
    m_pPictureSurface = nullptr;
    m_bTransparent = 0;
}

LONG CDIBitmap::GetHeight() const
{
    return m_pInfo ? AbsHeight(m_pInfo->bmiHeader) : 0;
}

// Builds a packed DIB in memory and hands it to Parse, so that a new bitmap gets its section,
// palette and mask by the same path as a loaded one. A negative height makes a top-down bitmap.
LONG CDIBitmap::Create(CDC* pDC, LONG width, LONG height, int bits, BOOL bTransparent)
{
    Free();
    CDC temp;
    CDC* dc = pDC;
    if (!dc) {
        temp.CreateCompatibleDC(nullptr);
        dc = &temp;
    }
    // A depth of 0 asks for that of the device; 8 bits or fewer become 16, so no palette is needed
    // then.
    if (bits == 0) {
        bits = dc->GetDeviceCaps(BITSPIXEL);
        if (bits < 9)
            bits = 16;
    }
    // INT32_MIN is refused before the sign is turned, since its positive value does not fit a
    // LONG.
    if (width <= 0 || height == 0 || height == INT32_MIN || !IsKnownBitCount(bits))
        return m_Status = DIB_NO_MEMORY;
    LONG absHeight = height < 0 ? -height : height;
    const ULONGLONG stride = StrideOf(width, bits);
    if (stride >= kMaxStride)
        return m_Status = DIB_NO_MEMORY;
    ULONGLONG pixels = stride * static_cast<ULONGLONG>(absHeight);
    if (pixels > kMaxImageBytes)
        return m_Status = DIB_NO_MEMORY;
    std::vector<BYTE> dib;
    try {
        // The buffer has room for the largest colour table at every depth. Everything behind the
        // header keeps the fill value 0x14, so a 24-bit bitmap starts as a uniform dark grey of
        // 20, 20, 20.
        dib.assign(static_cast<size_t>(kDibInfoSize + 4 + pixels), 0x14);
    } catch (const std::bad_alloc&) {
        return m_Status = DIB_NO_MEMORY;
    }
    BITMAPINFOHEADER h{};
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bits);
    h.biCompression = BI_RGB;
    h.biClrImportant = 1;
    if (IsIndexed(bits)) {
        h.biClrUsed = h.biClrImportant = 1u << bits;
        if (bits == 8)
            h.biXPelsPerMeter = h.biYPelsPerMeter = 11808;
    }
    std::memcpy(dib.data(), &h, sizeof h);
    // The data begins with the header size, 40, and so matches neither "BM" nor "GIF"; Parse reads
    // it as a plain packed DIB.
    return m_Status = Parse(pDC, dib.data(), static_cast<DWORD>(dib.size()), bTransparent);
}

// The old picture and mask are released before the file is opened, so a load that fails leaves the
// object empty. The file is read whole and its format is told from the bytes, not from the
// extension.
LONG CDIBitmap::LoadFile(CDC* pDC, LPCTSTR lpszPath, BOOL bTransparent)
{
    FreeImage();
    FreeMask();
    std::vector<BYTE> bytes;
    try {
        CFile file;
        // Read beside anyone else who reads it (another editor, a saver).
        if (!file.Open(lpszPath, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary))
            return m_Status = DIB_CANNOT_OPEN;
        ULONGLONG len = file.GetLength();
        // Parse takes its size as a DWORD, so a longer file is refused here instead of having its
        // length cut.
        if (len > 0xFFFFFFFFull)
            return m_Status = DIB_CANNOT_OPEN;
        bytes.resize(static_cast<size_t>(len));
        UINT got = bytes.empty() ? 0 : file.Read(bytes.data(), static_cast<UINT>(len));
        // After a short read the size shrinks to what arrived, so the bounds checks in Parse work
        // with real data. An empty file ends in Parse as DIB_NO_MEMORY.
        bytes.resize(got);
    } catch (CException* e) {
        e->Delete();
        return m_Status = DIB_CANNOT_OPEN;
    } catch (const std::bad_alloc&) {
        return m_Status = DIB_NO_MEMORY;
    }
    return m_Status = Parse(pDC, bytes.data(), static_cast<DWORD>(bytes.size()), bTransparent);
}

LONG CDIBitmap::LoadMemory(CDC* pDC, const BYTE* pBytes, DWORD nSize, BOOL bTransparent)
{
    // Loading again replaces what was loaded.
    FreeImage();
    // The GIF images and the section are gone by now, so pBytes must not point into this object's
    // own memory.
    FreeMask();
    return m_Status = Parse(pDC, pBytes, nSize, bTransparent);
}

// Tells the format from the first bytes and brings each one down to a packed DIB for
// ParsePackedDib. It returns the status without storing it; Create and the load methods put it in
// m_Status.
LONG CDIBitmap::Parse(CDC* pDC, const BYTE* pBytes, DWORD nSize, BOOL bTransparent)
{
    // The flag is only ever set here. It must stand before ParsePackedDib runs, which looks at it
    // to decide on a mask; clearing it is the work of FreeMask.
    if (bTransparent)
        m_bTransparent = 1;
    if (!pBytes || nSize < 2)
        return DIB_NO_MEMORY;
    if (nSize >= 10 && std::memcmp(pBytes + 6, "JFIF", 4) == 0) {
        // A JPEG goes through a drawable surface: decoded by the surface
        // loader, copied out as a packed DIB, and that is parsed.
        CMemBlock block;
        {
            CDrawSurface surface;
            if (surface.LoadMemory(pBytes, nSize, 0) != 0)
                return surface.m_Status;
            if (surface.ToPackedDIB(&block) != 0)
                return DIB_CANNOT_OPEN;
        }
        return Parse(pDC, block.GetData(), block.GetSize(), bTransparent);
    }
    bool gif = nSize >= 3 && std::memcmp(pBytes, "GIF", 3) == 0;
    if (!gif && m_pImagesBase) {
        // A single picture parsed over a GIF replaces its images.
        FreeImages();
        m_Kind = -1;
    }
    if (pBytes[0] == 'B' && pBytes[1] == 'M') {
        if (nSize < sizeof(BITMAPFILEHEADER))
            return DIB_NO_MEMORY;
        DWORD offBits = ReadLE32(pBytes + 10);
        DWORD pixelOffset = 0;
        // The file counts the offset from its own start, ParsePackedDib from the info header. An
        // offset of 54 becomes 54 - 14 = 40, right behind a 40-byte header. With 0 the pixels are
        // taken to follow the colour table.
        if (offBits != 0) {
            if (offBits < sizeof(BITMAPFILEHEADER) || offBits > nSize)
                return DIB_NO_MEMORY;
            pixelOffset = offBits - static_cast<DWORD>(sizeof(BITMAPFILEHEADER));
        }
        return ParsePackedDib(pDC, pBytes + sizeof(BITMAPFILEHEADER),
                              nSize - static_cast<DWORD>(sizeof(BITMAPFILEHEADER)), pixelOffset);
    }
    if (gif) {
        m_Kind = 2; // also over a single picture parsed before
        // Decodes all images first; the section is then made from record 0, which has the layout
        // of a packed DIB. ParsePackedDib reads straight from m_pImages, so that buffer must stay
        // alive during the call.
        LONG r = LoadGifImages(pBytes, nSize);
        if (r != DIB_OK) {
            FreeImage();
            return r;
        }
        return ParsePackedDib(pDC, m_pImages, m_ImageSize, 0);
    }
    return ParsePackedDib(pDC, pBytes, nSize, 0);
}

// The packed DIB at pBytes: header, colour table, then the pixels (at
// nPixelOffset from the header when that is not 0).
LONG CDIBitmap::ParsePackedDib(CDC* pDC, const BYTE* pBytes, DWORD nSize, DWORD nPixelOffset)
{
    // A kind of 2, set by Parse for a GIF, is kept. The size bookkeeping below and Draw both
    // depend on it.
    if (m_Kind == -1)
        m_Kind = 0;
    // Every failure goes through here, so that no half-built header, palette or section stays
    // behind. For a GIF this also releases the images that pBytes points into, hence nothing may
    // be read from pBytes after a refusal.
    auto refuse = [this](LONG status) {
        FreeImage();
        return status;
    };
    // Parsing over an earlier picture replaces it.
    FreeSection();
    if (nSize < sizeof(BITMAPINFOHEADER))
        return refuse(DIB_NO_MEMORY);
    BITMAPINFOHEADER h;
    std::memcpy(&h, pBytes, sizeof h);
    // Longer headers (the later versions) are read as their first 40 bytes;
    // the colour table follows the whole header.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > nSize)
        return refuse(DIB_NO_MEMORY);
    if (h.biCompression != BI_RGB)
        return refuse(DIB_COMPRESSED);
    int bits = h.biBitCount;
    if (!IsKnownBitCount(bits) || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN)
        return refuse(DIB_NO_MEMORY);
    // The stride and the area are checked in 64 bits before they are narrowed to DWORD for
    // m_Stride and biSizeImage.
    const ULONGLONG stride = StrideOf(h.biWidth, bits);
    if (stride >= kMaxStride)
        return refuse(DIB_NO_MEMORY); // a row of 4 GiB or more
    LONG absHeight = AbsHeight(h);
    ULONGLONG imageBytes = stride * static_cast<ULONGLONG>(absHeight);
    if (imageBytes > kMaxImageBytes)
        return refuse(DIB_NO_MEMORY);

    // For 16 bits and more the table is optional, but its entries still take room: biClrUsed
    // counts toward the start of the pixels even though that table is not copied.
    ULONGLONG used = h.biClrUsed;
    bool indexed = IsIndexed(bits);
    if (indexed) {
        DWORD max = 1u << bits;
        if (used == 0 || used > max)
            used = max; // never more entries than the pixels can name
        h.biClrUsed = static_cast<DWORD>(used);
    }
    ULONGLONG tableEnd = static_cast<ULONGLONG>(h.biSize) + used * sizeof(RGBQUAD);
    ULONGLONG pixelStart = nPixelOffset ? nPixelOffset : tableEnd;
    // Everything read below has to lie inside nSize. An 8-bit picture of 10 x 10 with 256 colours
    // has its table end at 40 + 1024 = 1064, rows of 12 bytes and 120 bytes of pixels, so it needs
    // 1184 bytes. Indexed pixels may not begin inside the table, and no pixels may begin inside
    // the header. The sums are 64-bit and cannot wrap.
    if (tableEnd > nSize || (indexed && pixelStart < tableEnd) || pixelStart < h.biSize ||
        pixelStart + imageBytes > nSize)
        return refuse(DIB_NO_MEMORY); // the data is shorter than its header says

    m_pInfo = NewInfo();
    if (!m_pInfo)
        return refuse(DIB_NO_MEMORY);
    // The stored header is cut to the plain 40 bytes with bmiColors right behind it, which
    // CreateMask relies on when it steps biSize bytes to the table. From here on the file's own
    // header size can only be recovered from tableEnd.
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biSizeImage = static_cast<DWORD>(imageBytes);
    m_pInfo->bmiHeader = h;
    if (indexed) {
        // The table as given sits right after the file's own header.
        const BYTE* table = pBytes + (tableEnd - used * sizeof(RGBQUAD));
        std::memcpy(m_pInfo->bmiColors, table, static_cast<size_t>(used) * sizeof(RGBQUAD));
    }
    m_Stride = static_cast<DWORD>(stride);

    CDC temp;
    CDC* dc = pDC;
    if (!dc) {
        temp.CreateCompatibleDC(nullptr);
        dc = &temp;
    }
    // With DIB_PAL_COLORS the section takes its colours from the palette selected in dc, so
    // SelectPalette has to come before CreateDIBSection. It builds that palette from m_pInfo,
    // which is why the table was copied first.
    UINT usage = indexed ? DIB_PAL_COLORS : DIB_RGB_COLORS;
    CPalette* oldPalette = nullptr;
    if (indexed && !SelectPalette(dc, &oldPalette))
        return refuse(DIB_NO_MEMORY);

    // For DIB_PAL_COLORS the table behind the header holds 16-bit palette indices instead of
    // colours. Entry i names palette slot i, so a pixel value is directly a slot of m_pPalette.
    struct {
        BITMAPINFOHEADER h;
        WORD indices[256];
    } sectionInfo;
    sectionInfo.h = m_pInfo->bmiHeader;
    for (int i = 0; i < 256; ++i)
        sectionInfo.indices[i] = static_cast<WORD>(i);
    void* bitsOut = nullptr;
    m_hBitmap = ::CreateDIBSection(dc->m_hDC, reinterpret_cast<const BITMAPINFO*>(&sectionInfo), usage, &bitsOut,
                                   nullptr, 0);
    // Put back before the check below, because a refusal deletes m_pPalette and GDI must not have
    // it selected then.
    if (oldPalette)
        dc->SelectPalette(oldPalette, FALSE);
    if (!m_hBitmap)
        return refuse(DIB_NO_MEMORY);
    m_pBits = static_cast<BYTE*>(bitsOut);
    // The rows can be copied in one piece: a DIB section pads its rows to 32 bits just as StrideOf
    // does, and it got the same height with the same sign.
    std::memcpy(m_pBits, pBytes + pixelStart, static_cast<size_t>(imageBytes));
    if (m_Kind != 2)
        m_ImageSize = static_cast<DWORD>(imageBytes); // a GIF keeps its record size
    // The pixels still hold indices into the file's table, while the section shows palette slots.
    // MakeIdentity may have moved the colours, so the indices are translated.
    if (indexed)
        MapToPalette();
    if (m_bTransparent)
        CreateMask(dc, &m_pInfo->bmiHeader, m_pBits);
    return DIB_OK;
}

// Stores each image as a record of the same size, header and 256-entry table followed by the rows,
// all in one block. The members are set at the very end, so every early return leaves the object
// without images.
LONG CDIBitmap::LoadGifImages(const BYTE* pBytes, DWORD nSize)
{
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[256];
    } info{};
    static_assert(sizeof info == kDibInfoSize, "header and table");
    FreeImages();
    int count = 0;
    // This first pass has no pixel buffer: it yields the number of images and the header from
    // which the memory is worked out.
    DecodeGifFrame(pBytes, nSize, nullptr, 0, kGifCountLimit, &count, reinterpret_cast<BITMAPINFO*>(&info));
    if (count <= 0)
        return DIB_NO_MEMORY;
    // A first image larger than its data could ever fill is damaged; it
    // would only take memory.
    if (static_cast<ULONGLONG>(info.h.biWidth) * static_cast<ULONGLONG>(info.h.biHeight) >
        GifMaxPixels(GifFirstImageDataBytes()))
        return DIB_NO_MEMORY;
    ULONGLONG rows = static_cast<ULONGLONG>(GifStride(info.h.biWidth)) * static_cast<ULONGLONG>(info.h.biHeight);
    // The header and table take 40 + 256 x 4 = 1064 bytes. With 5000 bytes of rows a record is
    // 6064 bytes, and image 2 starts at 2 x 6064 = 12128.
    ULONGLONG record = kDibInfoSize + rows;
    // Checked in 64 bits: count x record must not wrap.
    if (rows > kMaxImageBytes || record * static_cast<ULONGLONG>(count) > kMaxImageBytes)
        return DIB_NO_GIF_MEMORY;
    size_t total = static_cast<size_t>(record * static_cast<ULONGLONG>(count));
    BYTE* base = static_cast<BYTE*>(VirtualAlloc(nullptr, total, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (!base)
        return DIB_NO_GIF_MEMORY;
    BYTE* buffer = static_cast<BYTE*>(std::calloc(1, static_cast<size_t>(rows)));
    if (!buffer) {
        VirtualFree(base, 0, MEM_RELEASE);
        return DIB_NO_GIF_MEMORY;
    }
    int got = 0;
    // The first image must decode, since the section is made from it. DecodeGifNextFrame is not
    // given the file again and carries on from this call, so the loop has to follow it directly.
    if (DecodeGifFrame(pBytes, nSize, buffer, static_cast<DWORD>(rows), 0, &got,
                       reinterpret_cast<BITMAPINFO*>(&info)) != GIF_OK) {
        std::free(buffer);
        VirtualFree(base, 0, MEM_RELEASE);
        return DIB_NO_MEMORY;
    }
    std::memcpy(base, &info, kDibInfoSize);
    std::memcpy(base + kDibInfoSize, buffer, static_cast<size_t>(rows));
    // The same row buffer and colour table go through every round, and each record takes a full
    // copy of them. ShowImage can therefore jump to an image without replaying those before it.
    for (int i = 1; i < count; ++i) {
        BYTE* rec = base + static_cast<size_t>(record) * static_cast<size_t>(i);
        if (DecodeGifNextFrame(buffer, static_cast<DWORD>(rows), i, &got, info.colors) != GIF_OK) {
            // Only the count shrinks; the block and m_ImagesSize keep the size for the full number
            // of images.
            count = i; // keep the images that could be read
            break;
        }
        std::memcpy(rec, &info, kDibInfoSize);
        std::memcpy(rec + kDibInfoSize, buffer, static_cast<size_t>(rows));
    }
    std::free(buffer);
    m_pImagesBase = base;
    m_pImages = base;
    m_ImagesSize = static_cast<DWORD>(total);
    m_ImageCount = count;
    m_ImageSize = static_cast<DWORD>(record);
    m_CurrentImage = 0;
    return DIB_OK;
}

// Lends out one shared memory context with the section selected. The first call creates it, later
// ones just count and ignore pDC. Each call that returns a context needs one ReleaseDC; a null
// result needs none.
CDC* CDIBitmap::GetDC(CDC* pDC)
{
    if (!m_hBitmap)
        return nullptr;
    if (m_pDC) {
        ++m_nDCUses;
        return m_pDC;
    }
    CDC* dc = new CDC;
    if (!dc->CreateCompatibleDC(pDC)) {
        delete dc;
        return nullptr;
    }
    // The bitmap that came with the context is kept, because it must be selected again before the
    // section can be deleted.
    m_hOldBitmap = static_cast<HBITMAP>(::SelectObject(dc->m_hDC, m_hBitmap));
    if (!m_hOldBitmap) {
        AfxMessageBox(kSelectError, MB_OK);
        delete dc;
        return nullptr;
    }
    dc->SetStretchBltMode(m_StretchMode);
    m_pDC = dc;
    m_nDCUses = 1;
    return m_pDC;
}

// The last release takes the section out of the context and deletes the context. A call without a
// matching GetDC does nothing.
void CDIBitmap::ReleaseDC()
{
    if (!m_pDC || m_nDCUses == 0)
        return;
    if (--m_nDCUses == 0) {
        ::SelectObject(m_pDC->m_hDC, m_hOldBitmap);
        m_hOldBitmap = nullptr;
        delete m_pDC;
        m_pDC = nullptr;
    }
}

// Works like GetDC, with a context and a count of its own, so that picture and mask can be
// selected at the same time while Draw combines them.
CDC* CDIBitmap::GetMaskDC(CDC* pDC)
{
    if (!m_hMask)
        return nullptr;
    if (m_pMaskDC) {
        ++m_nMaskDCUses;
        return m_pMaskDC;
    }
    CDC* dc = new CDC;
    if (!dc->CreateCompatibleDC(pDC)) {
        delete dc;
        return nullptr;
    }
    m_hOldMask = static_cast<HBITMAP>(::SelectObject(dc->m_hDC, m_hMask));
    if (!m_hOldMask) {
        AfxMessageBox(kSelectError, MB_OK);
        delete dc;
        return nullptr;
    }
    dc->SetStretchBltMode(m_StretchMode);
    m_pMaskDC = dc;
    m_nMaskDCUses = 1;
    return m_pMaskDC;
}

void CDIBitmap::ReleaseMaskDC()
{
    if (!m_pMaskDC || m_nMaskDCUses == 0)
        return;
    if (--m_nMaskDCUses == 0) {
        ::SelectObject(m_pMaskDC->m_hDC, m_hOldMask);
        m_hOldMask = nullptr;
        delete m_pMaskDC;
        m_pMaskDC = nullptr;
    }
}

// Makes the palette on first use from the current colour table and fits it to the display, then
// selects and realizes it. It returns 0 when there is no usable palette, as for a picture with no
// used colours. After a 1 the caller must select the old palette again, or the context would keep
// one that FreeSection deletes.
int CDIBitmap::SelectPalette(CDC* pDC, CPalette** ppOldPalette)
{
    if (!pDC)
        return 0;
    if (!m_pPalette && m_pInfo) {
        m_pPalette = new CDIBPalette(this);
        m_pPalette->MakeIdentity();
    }
    if (!m_pPalette || !m_pPalette->m_hObject)
        return 0;
    CPalette* old = pDC->SelectPalette(m_pPalette, FALSE);
    if (ppOldPalette)
        *ppOldPalette = old;
    m_pOldPalette = old;
    pDC->RealizePalette();
    return 1;
}

// Brings a stored GIF image into the one section that all drawing uses. The number has to be
// within the sequence; Draw takes care of that with a remainder.
void CDIBitmap::ShowImage(int nImage)
{
    if (nImage == m_CurrentImage || !m_pImages || !m_pInfo || !m_pBits)
        return;
    const BYTE* rec = m_pImages + static_cast<size_t>(m_ImageSize) * static_cast<size_t>(nImage);
    // The header and table come first, because SetEntriesFromDIB reads the new colours from
    // m_pInfo.
    std::memcpy(m_pInfo, rec, kDibInfoSize);
    if (m_pPalette)
        m_pPalette->SetEntriesFromDIB(this);
    // For a GIF m_ImageSize is the size of the whole record, so the rows are what remains after
    // the header and table.
    std::memcpy(m_pBits, rec + kDibInfoSize, m_ImageSize - kDibInfoSize);
    m_CurrentImage = nImage;
}

// In the stretching branch right and bottom are a width and a height, not edges. When they are
// equal in both rectangles the picture is copied without scaling.
void CDIBitmap::Blit(CDC* pDC, CDC* pSrc, const RECT* pDst, const RECT* pSrcRect, DWORD rop)
{
    if (pDst->right == pSrcRect->right && pDst->bottom == pSrcRect->bottom)
        pDC->BitBlt(pDst->left, pDst->top, pSrcRect->right - pSrcRect->left, pSrcRect->bottom - pSrcRect->top, pSrc,
                    pSrcRect->left, pSrcRect->top, rop);
    else
        pDC->StretchBlt(pDst->left, pDst->top, pDst->right, pDst->bottom, pSrc, pSrcRect->left, pSrcRect->top,
                        pSrcRect->right, pSrcRect->bottom, rop);
}

void CDIBitmap::Draw(CDC* pDC, const RECT* pDst, const RECT* pSrc, BOOL bUseMask, int nImage, int nIgnored)
{
    (void)nIgnored;
    if (!pDC || !pDst || !pSrc || !m_hBitmap)
        return;
    if (nImage < 0)
        nImage = 0;
    // Image numbers wrap around: in a GIF of 3 images, number 7 shows image 7 % 3 = 1.
    if (m_Kind == 2 && m_ImageCount > 0)
        ShowImage(nImage % m_ImageCount);
    CDC* mem = GetDC(pDC);
    if (!mem)
        return;
    CPalette* old = nullptr;
    bool selected = false;
    // A GIF does not use m_hMask here: that mask was made from image 0 at load time and need not
    // fit the image just shown. DrawGifTransparent works from the current pixels instead.
    if (m_Kind == 2 && bUseMask) {
        if (!DrawGifTransparent(pDC, mem, pDst, pSrc)) {
            // Without the work surfaces the picture is copied opaquely.
            selected = m_pPalette && SelectPalette(pDC, &old);
            RECT unscaled = {pDst->left, pDst->top, pSrc->right, pSrc->bottom};
            Blit(pDC, mem, &unscaled, pSrc, SRCCOPY);
        }
    } else if (!m_hMask || !bUseMask) {
        selected = m_pPalette && SelectPalette(pDC, &old);
        Blit(pDC, mem, pDst, pSrc, SRCCOPY);
    } else {
        CDC* mask = GetMaskDC(pDC);
        if (mask) {
            // The mask is white where the picture is black. Over a target byte 0x5A the AND keeps
            // 0x5A there and gives 0 elsewhere; the OR below then adds 0x00, which leaves 0x5A, or
            // a picture byte 0x3C, which gives 0x3C. The two steps cannot change places.
            Blit(pDC, mask, pDst, pSrc, SRCAND);
            selected = m_pPalette && SelectPalette(pDC, &old);
            Blit(pDC, mem, pDst, pSrc, SRCPAINT);
            ReleaseMaskDC();
        }
    }
    // The destination gets its own palette back, so that ours can be freed.
    if (selected && old)
        pDC->SelectPalette(old, FALSE);
    ReleaseDC();
}

namespace {

// A surface's device context, restoring the surface once when it was lost.
HDC SurfaceDC(IDirectDrawSurface* surface)
{
    HDC dc = nullptr;
    if (SUCCEEDED(surface->GetDC(&dc)) && dc)
        return dc;
    // DirectDraw can take back the memory of a surface, for example on a mode change, and GetDC
    // then fails until Restore. Only the memory returns, not the former contents.
    surface->Restore();
    dc = nullptr;
    if (SUCCEEDED(surface->GetDC(&dc)) && dc)
        return dc;
    return nullptr;
}

} // namespace

// Black-is-transparent for a GIF image: the picture is keyed onto a white
// surface, so that its black pixels turn white, and that surface is ANDed
// onto the target before the picture is ORed over it. False when nothing was
// drawn.
bool CDIBitmap::DrawGifTransparent(CDC* pDC, CDC* pMem, const RECT* pDst, const RECT* pSrc)
{
    if (!g_pDisplayDevice)
        return false;
    DWORD width = static_cast<DWORD>(GetWidth()), height = static_cast<DWORD>(GetHeight());
    bool drawn = false;
    m_pWorkSurface = nullptr;
    m_pPictureSurface = nullptr;
    // Both surfaces have the size of the whole picture, so pSrc applies unchanged to the white one
    // as well. The second is tried only when the first exists.
    if (g_pDisplayDevice->CreateOffscreenSurface(&m_pWorkSurface, width, height) != 0)
        m_pWorkSurface = nullptr;
    if (m_pWorkSurface && g_pDisplayDevice->CreateOffscreenSurface(&m_pPictureSurface, width, height) != 0)
        m_pPictureSurface = nullptr;
    if (m_pWorkSurface && m_pPictureSurface) {
        DDCOLORKEY black = {0, 0};
        // With this key BltFast skips the black pixels of the picture, and the white beneath them
        // stays.
        m_pPictureSurface->SetColorKey(DDCKEY_SRCBLT, &black);
        HDC white = SurfaceDC(m_pWorkSurface);
        if (white) {
            ::BitBlt(white, 0, 0, static_cast<int>(width), static_cast<int>(height), nullptr, 0, 0, WHITENESS);
            // DirectDraw does not blit to or from a surface while its context is out, so both
            // contexts are given back before BltFast and the white one is fetched anew afterwards.
            m_pWorkSurface->ReleaseDC(white);
            HDC picture = SurfaceDC(m_pPictureSurface);
            if (picture) {
                CDC pictureDC;
                pictureDC.Attach(picture);
                CPalette* old = nullptr;
                bool selected = m_pPalette && SelectPalette(&pictureDC, &old);
                pictureDC.BitBlt(0, 0, static_cast<int>(width), static_cast<int>(height), pMem, 0, 0, SRCCOPY);
                if (selected && old)
                    pictureDC.SelectPalette(old, FALSE);
                // The context belongs to the surface. Without the Detach the CDC destructor would
                // delete it.
                pictureDC.Detach();
                m_pPictureSurface->ReleaseDC(picture);
                m_pWorkSurface->BltFast(0, 0, m_pPictureSurface, nullptr, DDBLTFAST_SRCCOLORKEY);
                white = SurfaceDC(m_pWorkSurface);
                if (white) {
                    CDC whiteDC;
                    whiteDC.Attach(white);
                    // Where the picture is black the surface is white and the target is kept.
                    // Elsewhere the AND leaves target & colour, and the OR below makes that the
                    // colour again: 0x5A & 0x3C = 0x18, and 0x18 | 0x3C = 0x3C.
                    Blit(pDC, &whiteDC, pDst, pSrc, SRCAND);
                    whiteDC.Detach();
                    CPalette* oldTarget = nullptr;
                    bool targetSelected = m_pPalette && SelectPalette(pDC, &oldTarget);
                    Blit(pDC, pMem, pDst, pSrc, SRCPAINT);
                    if (targetSelected && oldTarget)
                        pDC->SelectPalette(oldTarget, FALSE);
                    m_pWorkSurface->ReleaseDC(white);
                    drawn = true;
                }
            }
        }
    }
    // Reached after a failure at any step too, so the surfaces never outlive one draw.
    if (m_pPictureSurface)
        m_pPictureSurface->Release();
    if (m_pWorkSurface)
        m_pWorkSurface->Release();
    m_pPictureSurface = nullptr;
    m_pWorkSurface = nullptr;
    return drawn;
}

void CDIBitmap::DrawAt(CDC* pDC, POINT pt, BOOL bUseMask)
{
    RECT src = {0, 0, GetWidth(), GetHeight()};
    DrawRect(pDC, pt, &src, bUseMask, 0, 1);
}

void CDIBitmap::DrawRect(CDC* pDC, POINT pt, const RECT* pSrc, BOOL bUseMask, int nIgnored, int nImage)
{
    if (!pSrc)
        return;
    // A destination the size of the source's right and bottom is unscaled.
    RECT dst = {pt.x, pt.y, pSrc->right, pSrc->bottom};
    Draw(pDC, &dst, pSrc, bUseMask, nImage, nIgnored);
}

// Blackens the section itself, so later draws show it. The mask is not made anew, and for a GIF
// the stored images keep their pixels. FALSE without a bitmap.
BOOL CDIBitmap::FillBlack()
{
    CDC* mem = GetDC(nullptr);
    if (!mem)
        return FALSE;
    BOOL r = mem->BitBlt(0, 0, GetWidth(), GetHeight(), nullptr, 0, 0, BLACKNESS);
    ReleaseDC();
    return r;
}

// Makes a 16-bit mask of the picture's size, 0xFFFF for each black pixel and 0 for the others,
// which Draw uses for its AND. The table of an indexed picture must lie biSize bytes after
// pHeader, and pPixels must hold full padded rows. 32-bit pictures get no mask.
void CDIBitmap::CreateMask(CDC* pDC, const BITMAPINFOHEADER* pHeader, const BYTE* pPixels)
{
    if (!pHeader || !pPixels) {
        FreeMask();
        return;
    }
    int bits = pHeader->biBitCount;
    LONG width = pHeader->biWidth;
    LONG height = AbsHeight(*pHeader);
    bool known = IsIndexed(bits) || bits == 16 || bits == 24;
    if (!known || height < 1 || width < 1 || pHeader->biHeight == INT32_MIN) {
        FreeMask();
        return;
    }
    // Black of an indexed pixel is a black table entry; the table follows
    // the header and holds at most 2^bits entries.
    bool blackIndex[256] = {};
    if (IsIndexed(bits)) {
        const RGBQUAD* table =
            reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(pHeader) + pHeader->biSize);
        DWORD max = 1u << bits;
        DWORD used = pHeader->biClrUsed == 0 || pHeader->biClrUsed > max ? max : pHeader->biClrUsed;
        // Indices past the used entries count as black, like the cleared entries of m_pInfo. That
        // test stands first, so the table is not read beyond its used part.
        for (DWORD i = 0; i < max; ++i)
            blackIndex[i] = i >= used || (table[i].rgbRed == 0 && table[i].rgbGreen == 0 && table[i].rgbBlue == 0);
    }
    const ULONGLONG srcStride = StrideOf(width, bits);
    const ULONGLONG maskStride = StrideOf(width, 16);
    if (srcStride >= kMaxStride || maskStride * static_cast<ULONGLONG>(height) > kMaxImageBytes) {
        FreeMask();
        return;
    }
    // The mask is built in ordinary memory first, so a GDI section is made only once a black pixel
    // has been found.
    std::vector<BYTE> rows;
    try {
        rows.assign(static_cast<size_t>(maskStride) * static_cast<size_t>(height), 0);
    } catch (const std::bad_alloc&) {
        FreeMask();
        return;
    }
    bool anyBlack = false;
    for (LONG y = 0; y < height; ++y) {
        const BYTE* s = pPixels + static_cast<size_t>(y) * srcStride;
        BYTE* d = rows.data() + static_cast<size_t>(y) * maskStride;
        for (LONG x = 0; x < width; ++x) {
            bool black;
            switch (bits) {
            case 1:
                // The leftmost pixel is the highest bit. For x = 10 that is byte 1, shifted right
                // by 7 - 2 = 5.
                black = blackIndex[(s[x >> 3] >> (7 - (x & 7))) & 1];
                break;
            case 4:
                // Two pixels share a byte, the even one in the high half: x = 4 is the upper and x
                // = 5 the lower half of byte 2.
                black = blackIndex[(x & 1) ? (s[x >> 1] & 0x0F) : (s[x >> 1] >> 4)];
                break;
            case 8:
                black = blackIndex[s[x]];
                break;
            case 16:
                black = s[2 * x] == 0 && s[2 * x + 1] == 0;
                break;
            default:
                black = s[3 * x] == 0 && s[3 * x + 1] == 0 && s[3 * x + 2] == 0;
                break;
            }
            if (black) {
                d[2 * x] = 0xFF;
                d[2 * x + 1] = 0xFF;
                anyBlack = true;
            }
        }
    }
    // A mask is made anew for every picture.
    if (m_hMask) {
        // FreeMask clears the flag, but the picture is still to be drawn transparently, so it is
        // carried over.
        BYTE keep = m_bTransparent;
        FreeMask();
        m_bTransparent = keep;
    }
    // Without a black pixel nothing would show through, so the picture stays without a mask and
    // Draw copies it opaquely. The transparency flag is cleared with it.
    if (!anyBlack) {
        FreeMask();
        return;
    }
    m_pMaskInfo = NewInfo();
    if (!m_pMaskInfo) {
        FreeMask();
        return;
    }
    BITMAPINFOHEADER& mh = m_pMaskInfo->bmiHeader;
    mh.biSize = sizeof(BITMAPINFOHEADER);
    mh.biWidth = width;
    // The sign is taken over too, so that the mask has the same row order as the picture and the
    // rows copied below fit.
    mh.biHeight = pHeader->biHeight;
    mh.biPlanes = 1;
    mh.biBitCount = 16;
    mh.biCompression = BI_RGB;
    mh.biSizeImage = static_cast<DWORD>(rows.size());
    void* maskBits = nullptr;
    m_hMask = ::CreateDIBSection(pDC ? pDC->m_hDC : nullptr, m_pMaskInfo, DIB_RGB_COLORS, &maskBits, nullptr, 0);
    if (!m_hMask) {
        FreeMask();
        return;
    }
    m_pMaskBits = static_cast<BYTE*>(maskBits);
    std::memcpy(m_pMaskBits, rows.data(), rows.size());
}

// Gives the colours of the DIB's own table, not those of m_pPalette, which may be arranged
// differently. The caller provides room for the used entries, up to 256. The result is their
// number, 0 for a picture that is not indexed.
int CDIBitmap::GetPaletteEntries(PALETTEENTRY* pEntries) const
{
    if (!m_pInfo || !IsIndexed(m_pInfo->bmiHeader.biBitCount) || !pEntries)
        return 0;
    DWORD used = std::min<DWORD>(m_pInfo->bmiHeader.biClrUsed, 256);
    for (DWORD i = 0; i < used; ++i) {
        const RGBQUAD& q = m_pInfo->bmiColors[i];
        pEntries[i] = PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
    }
    return static_cast<int>(used);
}

// Rewrites the pixels from indices of the DIB's table to slots of m_pPalette. It must run once per
// set of pixels, since a second pass would take slots for table indices.
void CDIBitmap::MapToPalette()
{
    if (!m_pInfo || !m_pBits || !m_pPalette || !m_pPalette->m_hObject)
        return;
    int bits = m_pInfo->bmiHeader.biBitCount;
    if (bits != 4 && bits != 8)
        return; // 1-bit pixels stay as they are
    DWORD used = std::min<DWORD>(m_pInfo->bmiHeader.biClrUsed, 256);
    // An entry that the palette holds at its own index keeps it; indices past
    // the used colours stay and show the cleared (black) table entry.
    BYTE map[256];
    PALETTEENTRY pal[256] = {};
    UINT palCount = m_pPalette->GetPaletteEntries(0, 256, pal);
    for (DWORD i = 0; i < 256; ++i) {
        map[i] = static_cast<BYTE>(i);
        if (i >= used)
            continue;
        const RGBQUAD& q = m_pInfo->bmiColors[i];
        if (i < palCount && pal[i].peRed == q.rgbRed && pal[i].peGreen == q.rgbGreen && pal[i].peBlue == q.rgbBlue)
            continue;
        // The palette does not hold this colour at index i, so the pixel gets the slot with the
        // closest one.
        map[i] = static_cast<BYTE>(m_pPalette->GetNearestPaletteIndex(PALETTERGB(q.rgbRed, q.rgbGreen, q.rgbBlue)));
    }
    // The count covers whole rows with their padding, which is never shown, so the loops need no
    // row handling.
    size_t n = static_cast<size_t>(m_Stride) * static_cast<size_t>(GetHeight());
    if (bits == 8) {
        for (size_t i = 0; i < n; ++i)
            m_pBits[i] = map[m_pBits[i]];
    } else {
        for (size_t i = 0; i < n; ++i) {
            BYTE b = m_pBits[i];
            // Each half of the byte is a pixel of its own. If map[3] is 5 and map[10] is 2, the
            // byte 0x3A becomes 0x52.
            m_pBits[i] = static_cast<BYTE>(((map[b >> 4] & 0x0F) << 4) | (map[b & 0x0F] & 0x0F));
        }
    }
}
