// The framework's arrays: CArray<TYPE, ARG_TYPE> and the fixed collections
// CByteArray, CWordArray, CUIntArray, CDWordArray, CStringArray, CObArray and
// CPtrArray. Indices are 0-based; new elements are zero (or empty). A growth
// that cannot be satisfied throws CMemoryException*. Object and pointer
// arrays never delete what their elements point to.
#pragma once

#include "platform/core/CObject.h"
#include "platform/core/CString.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Types.h"

#include <cassert>
#include <new>
#include <stdexcept>
#include <vector>

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_data.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_data.empty(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }

    // nGrowBy -1 keeps the current step (initially chosen from the size).
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1)
    {
        assert(nNewSize >= 0);
        if (nGrowBy >= 0)
            m_nGrowBy = nGrowBy;
        if (nNewSize < 0)
            nNewSize = 0;
        Grow(static_cast<size_t>(nNewSize));
        try {
            m_data.resize(static_cast<size_t>(nNewSize));
        } catch (const std::bad_alloc&) {
            AfxThrowMemoryException();
        } catch (const std::length_error&) {
            AfxThrowMemoryException();
        }
    }
    void FreeExtra() { m_data.shrink_to_fit(); }
    void RemoveAll() { std::vector<TYPE>().swap(m_data); }

    const TYPE& GetAt(INT_PTR nIndex) const { return m_data[Check(nIndex)]; }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_data[Check(nIndex)] = newElement; }
    TYPE& ElementAt(INT_PTR nIndex) { return m_data[Check(nIndex)]; }
    const TYPE& ElementAt(INT_PTR nIndex) const { return m_data[Check(nIndex)]; }
    const TYPE* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }
    TYPE* GetData() { return m_data.empty() ? nullptr : m_data.data(); }

    const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }

    // Sets the element, growing the array when nIndex is past its end.
    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement)
    {
        assert(nIndex >= 0);
        if (nIndex >= GetSize()) {
            TYPE copy(newElement);   // the argument may live in this array
            SetSize(nIndex + 1);
            m_data[static_cast<size_t>(nIndex)] = copy;
            return;
        }
        m_data[static_cast<size_t>(nIndex)] = newElement;
    }
    INT_PTR Add(ARG_TYPE newElement)
    {
        INT_PTR index = GetSize();
        SetAtGrow(index, newElement);
        return index;
    }
    // Appends the elements of src; returns the index of the first of them.
    INT_PTR Append(const CArray& src)
    {
        INT_PTR old = GetSize();
        std::vector<TYPE> copy(src.m_data);   // src may be this array
        SetSize(old + static_cast<INT_PTR>(copy.size()));
        for (size_t i = 0; i < copy.size(); ++i)
            m_data[static_cast<size_t>(old) + i] = copy[i];
        return old;
    }
    void Copy(const CArray& src)
    {
        if (&src == this)
            return;
        SetSize(src.GetSize());
        for (size_t i = 0; i < m_data.size(); ++i)
            m_data[i] = src.m_data[i];
    }

    // Inserts nCount copies of newElement at nIndex; an index past the end
    // grows the array first.
    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1)
    {
        assert(nIndex >= 0 && nCount >= 0);
        if (nIndex < 0 || nCount <= 0)
            return;
        TYPE copy(newElement);
        if (nIndex >= GetSize()) {
            SetSize(nIndex + nCount);
        } else {
            Grow(m_data.size() + static_cast<size_t>(nCount));
            try {
                m_data.insert(m_data.begin() + nIndex, static_cast<size_t>(nCount), TYPE());
            } catch (const std::bad_alloc&) {
                AfxThrowMemoryException();
            } catch (const std::length_error&) {
                AfxThrowMemoryException();
            }
        }
        for (INT_PTR i = 0; i < nCount; ++i)
            m_data[static_cast<size_t>(nIndex + i)] = copy;
    }
    void InsertAt(INT_PTR nStartIndex, CArray* pNewArray)
    {
        assert(pNewArray != nullptr && nStartIndex >= 0);
        if (pNewArray == nullptr || pNewArray->GetSize() == 0)
            return;
        std::vector<TYPE> copy(pNewArray->m_data);
        InsertAt(nStartIndex, copy[0], static_cast<INT_PTR>(copy.size()));
        for (size_t i = 0; i < copy.size(); ++i)
            m_data[static_cast<size_t>(nStartIndex) + i] = copy[i];
    }
    // Removes nCount elements from nIndex on; the range must lie inside.
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1)
    {
        assert(nIndex >= 0 && nCount >= 0 && nIndex + nCount <= GetSize());
        if (nIndex < 0 || nCount <= 0 || nIndex >= GetSize())
            return;
        if (nCount > GetSize() - nIndex)
            nCount = GetSize() - nIndex;
        m_data.erase(m_data.begin() + nIndex, m_data.begin() + nIndex + nCount);
    }

private:
    size_t Check(INT_PTR nIndex) const
    {
        assert(nIndex >= 0 && nIndex < GetSize());
        return static_cast<size_t>(nIndex);
    }
    // Reserves room for n elements in steps of the grow-by value.
    void Grow(size_t n)
    {
        if (n <= m_data.capacity())
            return;
        size_t step = m_nGrowBy > 0 ? static_cast<size_t>(m_nGrowBy) : 0;
        if (m_nGrowBy < 0 || step == 0) {
            step = m_data.size() / 8;
            step = step < 4 ? 4 : (step > 1024 ? 1024 : step);
        }
        size_t want = m_data.capacity() + step;
        if (want < n)
            want = n;
        try {
            if (want > m_data.max_size())
                AfxThrowMemoryException();
            m_data.reserve(want);
        } catch (const std::bad_alloc&) {
            AfxThrowMemoryException();
        } catch (const std::length_error&) {
            AfxThrowMemoryException();
        }
    }

    std::vector<TYPE> m_data;
    INT_PTR m_nGrowBy = -1;
};

class CByteArray : public CArray<BYTE, BYTE> {};
class CWordArray : public CArray<WORD, WORD> {};
class CUIntArray : public CArray<UINT, UINT> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CStringArray : public CArray<CString, const CString&> {};
class CObArray : public CArray<CObject*, CObject*> {};
class CPtrArray : public CArray<void*, void*> {};
