/*
 * Keeps a block of bytes that changes size by allocating anew, copying and then releasing the old
 * memory. The kind stored with the block decides how it is released, so kind, pointer, size and
 * reserve base are set together. The DWORD list operations grow and shrink through the same
 * resize, which makes earlier data pointers stale.
 */
#include "engine/database/CMemBlock.h"

#include "platform/kernel/Memory.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
CMemBlock::AllocFailHook g_pfnAllocFail = nullptr;

// One attempt with one allocator; null when it fails.
BYTE* Allocate(BYTE nKind, DWORD nSize, void** ppReserve)
{
    *ppReserve = nullptr;
    // Asked before any allocator is called, so a refused kind fails just like one that has run out
    // of memory.
    if (g_pfnAllocFail != nullptr && g_pfnAllocFail(nKind))
        return nullptr;
    switch (nKind) {
    case CMemBlock::kindGlobal:
        return static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, nSize));
    case CMemBlock::kindVirtual: {
        void* base = VirtualAlloc(nullptr, nSize, MEM_RESERVE, PAGE_READWRITE);
        if (base == nullptr)
            return nullptr;
        void* p = VirtualAlloc(base, nSize, MEM_COMMIT, PAGE_READWRITE);
        if (p == nullptr) {
            // Without this the reserved address range would stay taken after a failed commit.
            VirtualFree(base, 0, MEM_RELEASE);
            return nullptr;
        }
        *ppReserve = base;
        return static_cast<BYTE*>(p);
    }
    case CMemBlock::kindNew:
        return new (std::nothrow) BYTE[nSize];
    case CMemBlock::kindMalloc:
        return static_cast<BYTE*>(std::malloc(nSize));
    default:
        return nullptr;
    }
}
} // namespace

CMemBlock::CMemBlock(DWORD nSize)
{
    Resize(nSize, kindGlobal);
}

CMemBlock::~CMemBlock()
{
    Free();
}

void CMemBlock::SetAllocFailHook(AllocFailHook pfn)
{
    g_pfnAllocFail = pfn;
}

void CMemBlock::Free()
{
    // Memory must go back to the allocator it came from. An empty block has kindNone and is only
    // reset, so a repeated call is harmless.
    switch (m_nKind) {
    case kindGlobal:
        GlobalFree(m_pData);
        break;
    case kindVirtual:
        VirtualFree(m_pData, m_nSize, MEM_DECOMMIT);
        VirtualFree(m_pReserveBase, 0, MEM_RELEASE);
        break;
    case kindNew:
        delete[] m_pData;
        break;
    case kindMalloc:
        std::free(m_pData);
        break;
    default:
        break;
    }
    m_nKind = kindNone;
    m_nSize = 0;
    m_pData = nullptr;
    m_pReserveBase = nullptr;
}

DWORD CMemBlock::Resize(DWORD nSize, BYTE nPreferredKind)
{
    if (nSize == 0) {
        Free();
        return 0;
    }
    // A block that holds memory keeps its kind; nPreferredKind counts only for an empty one.
    bool holds = m_nKind != kindNone || m_nSize != 0;
    BYTE kind = holds ? m_nKind : nPreferredKind;
    void* reserve = nullptr;
    BYTE* p = kind <= kindMalloc ? Allocate(kind, nSize, &reserve) : nullptr;
    // Falls back in the order global, virtual, new, malloc. The kind that has just failed gets a
    // second try when its turn comes.
    for (BYTE k = kindGlobal; p == nullptr && k <= kindMalloc; ++k) {
        p = Allocate(k, nSize, &reserve);
        if (p != nullptr)
            kind = k;
    }
    // The old memory has not been touched yet, so the block keeps its data.
    if (p == nullptr)
        return m_nSize;
    if (holds) {
        if (m_pData != nullptr)
            std::memcpy(p, m_pData, m_nSize < nSize ? m_nSize : nSize);
        Free();
    }
    m_pData = p;
    m_nSize = nSize;
    m_nKind = kind;
    m_pReserveBase = reserve;
    return nSize;
}

void CMemBlock::CopyFrom(const CMemBlock& other)
{
    if (&other == this)
        return;
    // Bytes that do not fill a DWORD are dropped, so 10 bytes are copied as 8.
    DWORD n = other.m_nSize / 4 * 4;
    if (Resize(n, kindGlobal) == n && n != 0)
        std::memcpy(m_pData, other.m_pData, n);
}

INT CMemBlock::AddDword(DWORD value)
{
    // At 0xFFFFFFFC bytes the sum below would wrap to 0, and Resize would free the list.
    if (m_nSize > 0xFFFFFFFFu - 4)
        return -1;
    DWORD want = GetCount() * 4 + 4;
    if (Resize(want, kindGlobal) != want)
        return -1;
    INT index = static_cast<INT>(GetCount() - 1);
    SetDword(index, value);
    return index;
}

DWORD CMemBlock::RemoveDwords(DWORD nIndex, DWORD nCount)
{
    DWORD count = GetCount();
    if (nIndex >= count || nCount == 0)
        return m_nSize;
    // Compared as a difference, because nIndex + nCount could overflow.
    if (nCount > count - nIndex)
        nCount = count - nIndex;
    // Removing 2 of 5 elements at index 1 moves elements 3 and 4 to places 1 and 2 and leaves 12
    // bytes. The ranges can overlap, hence memmove.
    std::memmove(m_pData + nIndex * 4, m_pData + (nIndex + nCount) * 4, (count - nIndex - nCount) * 4);
    return Resize(m_nSize - nCount * 4, kindGlobal);
}

INT CMemBlock::FindDword(DWORD value, DWORD nStart) const
{
    for (DWORD i = nStart; i < GetCount(); ++i)
        if (GetDword(static_cast<INT>(i)) == value)
            return static_cast<INT>(i);
    return -1;
}

DWORD CMemBlock::GetDword(INT nIndex) const
{
    DWORD v;
    // The index is not checked, so it must be below GetCount.
    std::memcpy(&v, m_pData + static_cast<size_t>(nIndex) * 4, 4);
    return v;
}

void CMemBlock::SetDword(INT nIndex, DWORD value)
{
    std::memcpy(m_pData + static_cast<size_t>(nIndex) * 4, &value, 4);
}

void CMemBlock::SortDwords(INT bDescending)
{
    DWORD count = GetCount();
    for (DWORD i = 0; i + 1 < count; ++i) {
        for (DWORD j = i + 1; j < count; ++j) {
            DWORD a = GetDword(static_cast<INT>(i));
            DWORD b = GetDword(static_cast<INT>(j));
            // Values compare as unsigned, so 0xFFFFFFFF is the largest. When the inner loop ends,
            // place i has its final value.
            if (bDescending ? a < b : a > b) {
                SetDword(static_cast<INT>(i), b);
                SetDword(static_cast<INT>(j), a);
            }
        }
    }
}
