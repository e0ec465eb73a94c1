/*
 * Keeps doubles in an array of object pointers by casting the address of a heap cell to CObject*
 * and back; no CObject exists behind those pointers. SetSize allocates the cells and RemoveAt
 * frees them, also for shrinking, RemoveAll and the destructor.
 */
#include "engine/database/CDoubleArray.h"

#include "platform/kernel/Memory.h"

#include <cstring>

namespace {
double* Cell(CObject* p)
{
    return reinterpret_cast<double*>(p);
}
} // namespace

CDoubleArray::~CDoubleArray()
{
    RemoveAll();
}

void CDoubleArray::SetSize(INT_PTR nNewSize, INT_PTR nGrowBy)
{
    INT_PTR old = GetSize();
    if (nNewSize < 0)
        nNewSize = 0;
    if (nNewSize < old) {
        // Shrinking from 10 to 4 elements becomes RemoveAt(4, 6).
        RemoveAt(nNewSize, old - nNewSize);
        return;
    }
    if (nNewSize == old)
        return;
    CObArray::SetSize(nNewSize, nGrowBy);
    for (INT_PTR i = old; i < nNewSize; ++i) {
        void* cell = GlobalAlloc(GMEM_FIXED, sizeof(double));
        if (cell == nullptr) {
            // Keep only the elements that have a cell.
            CObArray::SetSize(i);
            AfxThrowMemoryException();
        }
        const double zero = 0.0;
        std::memcpy(cell, &zero, sizeof zero);
        CObArray::SetAt(i, reinterpret_cast<CObject*>(cell));
    }
}

void CDoubleArray::SetAt(INT_PTR nIndex, double value)
{
    // The value goes into an existing cell, so SetSize must have covered the index first.
    std::memcpy(Cell(CObArray::GetAt(nIndex)), &value, sizeof value);
}

double CDoubleArray::GetAt(INT_PTR nIndex) const
{
    double value;
    std::memcpy(&value, Cell(CObArray::GetAt(nIndex)), sizeof value);
    return value;
}

void CDoubleArray::RemoveAt(INT_PTR nIndex, INT_PTR nCount)
{
    if (nCount <= 0)
        return;
    // The cells are freed while the base array still holds their addresses.
    for (INT_PTR i = nIndex; i < nIndex + nCount && i < GetSize(); ++i)
        GlobalFree(CObArray::GetAt(i));
    CObArray::RemoveAt(nIndex, nCount);
}

void CDoubleArray::RemoveAll()
{
    if (GetSize() != 0)
        RemoveAt(0, GetSize());
}
