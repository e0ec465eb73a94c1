// An array of doubles over the framework's object-pointer array: each
// element points to its own 8-byte global-heap cell, which the array owns.
#pragma once

#include "platform/core/Arrays.h"
#include "platform/core/Types.h"

class CDoubleArray : public CObArray {
public:
    CDoubleArray() = default;
    ~CDoubleArray() override;

    // Shrinking frees the cells of the removed elements; growing gives every
    // new element a cell holding 0.0.
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1);
    void SetAt(INT_PTR nIndex, double value);
    double GetAt(INT_PTR nIndex) const;
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1);
    void RemoveAll();
};
