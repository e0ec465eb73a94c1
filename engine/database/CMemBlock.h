// A block of raw bytes from one of four allocators, used as a growable buffer
// and, read as an array of 32-bit values, as a DWORD list.
#pragma once

#include "platform/core/Types.h"

class CMemBlock {
public:
    enum : BYTE {
        kindGlobal = 0,    // fixed global-heap block
        kindVirtual = 1,   // reserved and committed virtual memory
        kindNew = 2,       // operator new
        kindMalloc = 3,    // malloc
        kindNone = 255
    };

    CMemBlock() = default;
    explicit CMemBlock(DWORD nSize);
    ~CMemBlock();
    CMemBlock(const CMemBlock&) = delete;
    CMemBlock& operator=(const CMemBlock&) = delete;

    void Free();
    // Moves the bytes into a new allocation of nSize bytes (keeping the
    // first min(old, new) of them) and returns the size the block now has:
    // the old size when no allocator could give the memory.
    DWORD Resize(DWORD nSize, BYTE nPreferredKind);

    DWORD GetSize() const { return m_nSize; }
    BYTE GetKind() const { return m_nKind; }
    BYTE* GetData() const { return m_pData; }
    BOOL IsEmpty() const { return m_nSize == 0; }

    // DWORD list.
    DWORD GetCount() const { return m_nSize / 4; }
    void CopyFrom(const CMemBlock& other);
    // Index of the new element, or -1 when the list could not grow.
    INT AddDword(DWORD value);
    DWORD RemoveDwords(DWORD nIndex, DWORD nCount);
    INT FindDword(DWORD value, DWORD nStart) const;
    DWORD GetDword(INT nIndex) const;
    void SetDword(INT nIndex, DWORD value);
    void SortDwords(INT bDescending);

    // Test hook: while set, an allocation of a kind for which the function
    // returns TRUE fails.
    typedef BOOL (*AllocFailHook)(BYTE nKind);
    static void SetAllocFailHook(AllocFailHook pfn);

private:
    DWORD m_nSize = 0;
    BYTE m_nKind = kindNone;
    BYTE* m_pData = nullptr;
    void* m_pReserveBase = nullptr;
};
